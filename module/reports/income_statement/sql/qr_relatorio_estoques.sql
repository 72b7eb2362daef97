-- Demonstrativo por familia e grupo - estoque inicial e estoque final, por grupo.
-- The stock locations of the companies are bound as one integer array (almoxarifados).
-- The stock figures come from the stock routines of the database. The balance as a table function
-- is joined laterally, so the server expands it into this statement and reads it on the balance
-- index; the balance in the stock unit is asked once per date and row, the average cost once per
-- company and material. A material sold as several products counts its stock once per product.
-- Read apart from the other arms (on a session of its own, when the run has several) and met
-- with them by qr_relatorio.sql - its rows go there as one JSON array, every number in the
-- exact decimal text of the server.
with locais as (
    select al.codigo_almoxarifado, al.codigo_empresa
      from korva_mat.almoxarifado al
     where al.codigo_almoxarifado = any(cast(:almoxarifados as integer[]))
),
-- Average costs of each company and stocked material, asked once per pair and not once per
-- location of the company (materialized, so the calls are not copied into every stock row).
custos as materialized (
    select p.codigo_empresa,
           p.codigo_material,
           (select cm.custo_medio from korva_mat.custo_medio_linha(p.codigo_material, cast(:data_inicial as date) - 1, p.codigo_empresa) cm) as custo_inicial,
           (select cm.custo_medio from korva_mat.custo_medio_linha(p.codigo_material, cast(:data_final as date), p.codigo_empresa) cm) as custo_final
      from (select distinct l.codigo_empresa, es.codigo_material
              from korva_mat.estoque es
              join locais l on l.codigo_almoxarifado = es.codigo_almoxarifado) p
),
produtos as (
    select pr.codigo_material, count(*) as vezes
      from korva_ven.produto pr
     group by pr.codigo_material
)
select json_agg(e) as linhas
  from (select b.codigo_grupo,
              b.nome_grupo,
              b.codigo_familia,
              sum(b.vezes * b.quantidade_inicial) as quantidade_estoque_inicial,
              sum(b.vezes * coalesce(b.peso_inicial, 0)) as peso_estoque_inicial,
              sum(b.vezes * round(coalesce(b.custo_inicial * b.peso_inicial, 0), 6)) as valor_estoque_inicial,
              sum(b.vezes * b.quantidade_final) as quantidade_estoque_final,
              sum(b.vezes * coalesce(b.peso_final, 0)) as peso_estoque_final,
              sum(b.vezes * round(coalesce(b.custo_final * b.peso_final, 0), 6)) as valor_estoque_final
         from (select g.codigo_grupo,
                      g.nome as nome_grupo,
                      g.codigo_familia,
                      coalesce(pr.vezes, 1) as vezes,
                      qi.quantidade as quantidade_inicial,
                      (select ea.quantidade_estoque from korva_mat.estoque_atual_almoxarifado_linha(m.codigo_material, al.codigo_almoxarifado,
                                                           cast(:data_inicial as date) - 1) ea) as peso_inicial,
                      c.custo_inicial,
                      qf.quantidade as quantidade_final,
                      (select ea.quantidade_estoque from korva_mat.estoque_atual_almoxarifado_linha(m.codigo_material, al.codigo_almoxarifado,
                                                           cast(:data_final as date)) ea) as peso_final,
                      c.custo_final
                 from korva_mat.material m
                 join korva_mat.familia f on f.codigo_familia = m.codigo_familia
                 join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = f.codigo_familia
                 join korva_mat.estoque es on es.codigo_material = m.codigo_material
                 join locais al on al.codigo_almoxarifado = es.codigo_almoxarifado
                 left join produtos pr on pr.codigo_material = m.codigo_material
                 left join lateral korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(
                                       al.codigo_empresa, al.codigo_almoxarifado, m.codigo_material,
                                       cast(:data_inicial as date) - 1) qi on true
                 left join lateral korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(
                                       al.codigo_empresa, al.codigo_almoxarifado, m.codigo_material,
                                       cast(:data_final as date)) qf on true
                 left join custos c on c.codigo_empresa = al.codigo_empresa and c.codigo_material = m.codigo_material
                where m.tipo_material = 'P'
                  and m.aplicacao_direta <> 1
               -- each balance in the stock unit is asked once and read by two sums
               offset 0) b
        group by b.codigo_grupo, b.nome_grupo, b.codigo_familia
       having coalesce(sum(b.vezes * b.quantidade_inicial), 0) <> 0
           or coalesce(sum(b.vezes * coalesce(b.peso_inicial, 0)), 0) <> 0
           or coalesce(sum(b.vezes * round(coalesce(b.custo_inicial * b.peso_inicial, 0), 6)), 0) <> 0
           or coalesce(sum(b.vezes * b.quantidade_final), 0) <> 0
           or coalesce(sum(b.vezes * coalesce(b.peso_final, 0)), 0) <> 0
           or coalesce(sum(b.vezes * round(coalesce(b.custo_final * b.peso_final, 0), 6)), 0) <> 0

       ) e
