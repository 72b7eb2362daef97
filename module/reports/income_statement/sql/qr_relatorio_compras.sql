-- Demonstrativo por familia e grupo - compras do periodo, por grupo.
-- The companies are bound as one integer array (empresas).
-- A note or title of value zero gives no share - the share is null, as a null value
-- would be, and the rows it scales add nothing - instead of failing the whole statement.
-- Read apart from the other arms (on a session of its own, when the run has several) and met
-- with them by qr_relatorio.sql - its rows go there as one JSON array, every number in the
-- exact decimal text of the server.
-- Share of each purchase note booked to account 57 - the sum over its titles and their account-57
-- allocations of (title / note total) x (allocation / title). An item times this sum equals the sum
-- of the item times each share (numeric products and sums are exact), and the divisions are
-- worked out only for notes that have an item of a grouped material, as per item they would be.
with partes_compra as (
    select n.sequencial_nota_entrada,
           sum((t.valor / nullif(n.valor_total, 0)) * (ctp.valor / nullif(t.valor, 0))) as parte
      from korva_mat.nota_entrada n
      join korva_mat.categoria_nota_entrada c on c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
      join korva_fin.titulo_pagar t on t.sequencial_nota_entrada = n.sequencial_nota_entrada
      join korva_fin.custo_titulo_pagar ctp on ctp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                           and ctp.codigo_empenho = 57
     where n.situacao = 'F'
       and n.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
       and n.codigo_empresa = any(cast(:empresas as integer[]))
       -- the grouped materials are found first, so each item is tested against them in one step
       and exists (select 1
                     from korva_mat.item_entrada i
                    where i.sequencial_nota_entrada = n.sequencial_nota_entrada
                      and i.codigo_material in (select m.codigo_material
                                                  from korva_mat.material m
                                                  join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = m.codigo_familia
                                                  join korva_mat.familia f on f.codigo_familia = g.codigo_familia))
     group by n.sequencial_nota_entrada
)
select json_agg(c) as linhas
  from (select x.codigo_grupo, x.nome_grupo, x.codigo_familia,
              x.compra_quantidade, x.compra_peso, x.compra_valor
         from (select g.codigo_grupo,
                      g.nome as nome_grupo,
                      f.codigo_familia,
                      sum(i.quantidade * p.parte) as compra_quantidade,
                      sum((select qc.quantidade from korva_mat.quantidade_convertida_linha(i.codigo_material, i.quantidade,
                                                                                     i.unidade_entrada) qc)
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

       ) c
