-- Demonstrativo por familia e grupo - vendas do periodo (titulos a receber), por grupo.
-- The companies are bound as one integer array (empresas).
-- An outgoing note of value zero gives no share - the share is null, as a null value
-- would be, and the rows it scales add nothing - instead of failing the whole statement.
-- Read apart from the other arms (on a session of its own, when the run has several) and met
-- with them by qr_relatorio.sql - its rows go there as one JSON array, every number in the
-- exact decimal text of the server.
select json_agg(v) as linhas
  from (select x.codigo_grupo, x.nome_grupo, x.codigo_familia,
              x.venda_quantidade, x.venda_peso, x.venda_valor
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
                          and t.codigo_empresa = any(cast(:empresas as integer[]))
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
       ) v
