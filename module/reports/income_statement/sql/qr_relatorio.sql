-- Demonstrativo por familia e grupo - estoque inicial, compras, vendas e estoque final.
-- korva.clausula_in - chave 1 = empresas, chave 2 = almoxarifados, chave 3 = contas de fornecedores.
-- The stock figures come from the stock routines of the database. The balance as a table function
-- is joined laterally, so the server expands it into this statement and reads it on the balance
-- index; the balance in the stock unit is asked once per date and row, the average cost once per
-- company and material. A material sold as several products counts its stock once per product.
-- A note, title or outgoing note of value zero gives no share - the share is null, as a null value
-- would be, and the rows it scales add nothing - instead of failing the whole statement.
with locais as (
    select al.codigo_almoxarifado, al.codigo_empresa
      from korva_mat.almoxarifado al
     where al.codigo_almoxarifado in (select cast(ci.numero as integer) from korva.clausula_in ci
                                  where ci.chave = 2 and ci.numero = trunc(ci.numero) and ci.numero between -2147483648 and 2147483647)
),
-- Average costs of each company and stocked material, asked once per pair and not once per
-- location of the company (materialized, so the calls are not copied into every stock row).
custos as materialized (
    select p.codigo_empresa,
           p.codigo_material,
           korva_mat.custo_medio(p.codigo_material, cast(:data_inicial as date) - 1, p.codigo_empresa) as custo_inicial,
           korva_mat.custo_medio(p.codigo_material, cast(:data_final as date), p.codigo_empresa) as custo_final
      from (select distinct l.codigo_empresa, es.codigo_material
              from korva_mat.estoque es
              join locais l on l.codigo_almoxarifado = es.codigo_almoxarifado) p
),
-- Share of each purchase note booked to account 57 - the sum over its titles and their account-57
-- allocations of (title / note total) x (allocation / title). An item times this sum equals the sum
-- of the item times each share (numeric products and sums are exact), and the divisions are
-- worked out only for notes that have an item of a grouped material, as per item they would be.
partes_compra as (
    select n.sequencial_nota_entrada,
           sum((t.valor / nullif(n.valor_total, 0)) * (ctp.valor / nullif(t.valor, 0))) as parte
      from korva_mat.nota_entrada n
      join korva_mat.categoria_nota_entrada c on c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
      join korva_fin.titulo_pagar t on t.sequencial_nota_entrada = n.sequencial_nota_entrada
      join korva_fin.custo_titulo_pagar ctp on ctp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                           and ctp.codigo_empenho = 57
     where n.situacao = 'F'
       and n.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
       and n.codigo_empresa in (select cast(ci.numero as integer) from korva.clausula_in ci
                                  where ci.chave = 1 and ci.numero = trunc(ci.numero) and ci.numero between -2147483648 and 2147483647)
       -- the grouped materials are found first, so each item is tested against them in one step
       and exists (select 1
                     from korva_mat.item_entrada i
                    where i.sequencial_nota_entrada = n.sequencial_nota_entrada
                      and i.codigo_material in (select m.codigo_material
                                                  from korva_mat.material m
                                                  join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = m.codigo_familia
                                                  join korva_mat.familia f on f.codigo_familia = g.codigo_familia))
     group by n.sequencial_nota_entrada
),
produtos as (
    select pr.codigo_material, count(*) as vezes
      from korva_ven.produto pr
     group by pr.codigo_material
),
movimento as (
    -- ESTOQUES
    select b.codigo_grupo,
           b.nome_grupo,
           b.codigo_familia,
           sum(b.vezes * b.quantidade_inicial) as quantidade_estoque_inicial,
           sum(b.vezes * coalesce(b.peso_inicial, 0)) as peso_estoque_inicial,
           sum(b.vezes * round(coalesce(b.custo_inicial * b.peso_inicial, 0), 6)) as valor_estoque_inicial,
           0 as compra_quantidade,
           0 as compra_peso,
           0 as compra_valor,
           0 as venda_quantidade,
           0 as venda_peso,
           0 as venda_valor,
           sum(b.vezes * b.quantidade_final) as quantidade_estoque_final,
           sum(b.vezes * coalesce(b.peso_final, 0)) as peso_estoque_final,
           sum(b.vezes * round(coalesce(b.custo_final * b.peso_final, 0), 6)) as valor_estoque_final
      from (select g.codigo_grupo,
                   g.nome as nome_grupo,
                   g.codigo_familia,
                   coalesce(pr.vezes, 1) as vezes,
                   qi.quantidade as quantidade_inicial,
                   korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado,
                                                        cast(:data_inicial as date) - 1) as peso_inicial,
                   c.custo_inicial,
                   qf.quantidade as quantidade_final,
                   korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado,
                                                        cast(:data_final as date)) as peso_final,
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

    union all

    -- COMPRAS
    select x.codigo_grupo, x.nome_grupo, x.codigo_familia,
           0, 0, 0,
           x.compra_quantidade, x.compra_peso, x.compra_valor,
           0, 0, 0,
           0, 0, 0
      from (select g.codigo_grupo,
                   g.nome as nome_grupo,
                   f.codigo_familia,
                   sum(i.quantidade * p.parte) as compra_quantidade,
                   sum(korva_mat.pkg_conta_corrente_estoque_quantidade_convertida(i.codigo_material, i.quantidade,
                                                                                  i.unidade_entrada)
                       * p.parte) as compra_peso,
                   sum((coalesce(i.valor_mercadoria, 0) + coalesce(i.valor_ipi, 0) + coalesce(i.valor_icms_st, 0)
                        + coalesce(i.valor_frete, 0) + coalesce(i.despesas_acessorias, 0) - coalesce(i.desconto_nota, 0))
                       * p.parte) as compra_valor
              from partes_compra p
              join korva_mat.item_entrada i on i.sequencial_nota_entrada = p.sequencial_nota_entrada
              join korva_mat.material m on m.codigo_material = i.codigo_material
              join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = m.codigo_familia
              join korva_mat.familia f on f.codigo_familia = g.codigo_familia
             group by f.codigo_familia, g.codigo_grupo, g.nome) x
     where coalesce(x.compra_quantidade, 0) <> 0
        or coalesce(x.compra_peso, 0) <> 0
        or coalesce(x.compra_valor, 0) <> 0

    union all

    -- VENDAS
    select x.codigo_grupo, x.nome_grupo, x.codigo_familia,
           0, 0, 0,
           0, 0, 0,
           x.venda_quantidade, x.venda_peso, x.venda_valor,
           0, 0, 0
      from (select g.codigo_grupo,
                   coalesce(g.nome, 'TITULOS AVULSOS') as nome_grupo,
                   g.codigo_familia,
                   sum(inf.quantidade_volumes * t.r) as venda_quantidade,
                   sum(inf.quantidade * t.r) as venda_peso,
                   sum(case when t.nota_saida is null then t.valor
                            else t.valor * (inf.total_item / nullif(t.valor_total, 0)) end) as venda_valor
              from (select t.valor,
                           ns.nota_saida,
                           ns.valor_total,
                           ns.id_nota_fiscal,
                           t.valor / nullif(ns.valor_total, 0) as r
                      from korva_fin.titulo_receber t
                      left join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_titulo_receber = t.sequencial_titulo_receber
                      left join korva_mat.nota_saida ns on ns.sequencial_nota_saida = rt.sequencial_nota_saida
                     where t.origem = 'F'
                       and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
                       and t.codigo_empresa in (select cast(ci.numero as integer) from korva.clausula_in ci
                                  where ci.chave = 1 and ci.numero = trunc(ci.numero) and ci.numero between -2147483648 and 2147483647)
                       and (ns.situacao = 'I' or ns.situacao is null)
                    -- the share of the title is worked out once per title, not once per item
                    offset 0) t
              -- the outgoing note and the items reference the electronic invoice by foreign key, so
              -- the items of the invoice are found by its key alone
              left join korva_nfe.item_nota inf on inf.id_nota_fiscal = t.id_nota_fiscal
              left join korva_mat.material m on m.codigo_material = inf.codigo_material
              left join korva_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
             group by g.codigo_familia, g.codigo_grupo, g.nome) x
     where coalesce(x.venda_quantidade, 0) <> 0
        or coalesce(x.venda_peso, 0) <> 0
        or coalesce(x.venda_valor, 0) <> 0
)
select mv.codigo_familia,
       mv.codigo_grupo,
       mv.nome_grupo,
       sum(mv.quantidade_estoque_inicial) as quantidade_estoque_inicial,
       sum(mv.peso_estoque_inicial) as peso_estoque_inicial,
       sum(mv.valor_estoque_inicial) as valor_estoque_inicial,
       sum(mv.compra_quantidade) as compra_quantidade,
       sum(mv.compra_peso) as compra_peso,
       sum(mv.compra_valor) as compra_valor,
       sum(mv.venda_quantidade) as venda_quantidade,
       sum(mv.venda_peso) as venda_peso,
       sum(mv.venda_valor) as venda_valor,
       sum(mv.quantidade_estoque_final) as quantidade_estoque_final,
       sum(mv.peso_estoque_final) as peso_estoque_final,
       sum(mv.valor_estoque_final) as valor_estoque_final,
       sum(sum(mv.venda_valor)) over () as receitas_vendas,
       sum(sum(mv.compra_valor)) over () as compras,
       sum(sum(mv.valor_estoque_inicial)) over () as estoque_inicial,
       sum(sum(mv.valor_estoque_final)) over () as estoque_final
  from movimento mv
 group by mv.codigo_familia, mv.codigo_grupo, mv.nome_grupo
 order by mv.codigo_familia, mv.codigo_grupo, mv.nome_grupo
