-- Composicao - vendas de um grupo do demonstrativo por familia e grupo, titulo a titulo e item a
-- item; sem grupo (codigo_grupo nulo), a linha dos TITULOS AVULSOS.
-- The companies are bound as one integer array (empresas).
-- One row per receivable title of the period and item of its invoice (qr_relatorio_vendas.sql),
-- on the arm's joins: the item whole, the title's share of its note (title / note total) and the
-- item's volumes, quantity and value by that share - the title's whole value for a note without
-- number or a title without note - each worked out as the arm works it out, so the row's figures
-- are the sums of their rows. A title without note, or whose invoice has no item, gives one row
-- without item, which has no group.
select t.codigo_empresa as empresa,
       t.sequencial_titulo_receber as titulo,
       ns.nota_saida as nota,
       t.data_emissao as data,
       cl.nome as cliente,
       inf.codigo_material,
       m.descricao as material,
       inf.quantidade_volumes as volumes,
       inf.quantidade,
       m.unidade,
       inf.total_item as valor_item,
       t.valor as valor_titulo,
       t.valor / nullif(ns.valor_total, 0) as parte,
       inf.quantidade_volumes * (t.valor / nullif(ns.valor_total, 0)) as volumes_parte,
       inf.quantidade * (t.valor / nullif(ns.valor_total, 0)) as quantidade_parte,
       case when ns.nota_saida is null then t.valor
            else t.valor * (inf.total_item / nullif(ns.valor_total, 0)) end as valor_parte
  from korva_fin.titulo_receber t
  left join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_titulo_receber = t.sequencial_titulo_receber
  left join korva_mat.nota_saida ns on ns.sequencial_nota_saida = rt.sequencial_nota_saida
  left join korva_nfe.item_nota inf on inf.id_nota_fiscal = ns.id_nota_fiscal
  left join korva_mat.material m on m.codigo_material = inf.codigo_material
  left join korva_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
  left join korva_fin.cliente cl on cl.codigo_cliente = t.codigo_cliente
 where t.origem = 'F'
   and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
   and t.codigo_empresa = any(cast(:empresas as integer[]))
   and (ns.situacao = 'I' or ns.situacao is null)
   -- a group of a family, or no group at all; the server plans only the case bound (for a group,
   -- from the group's materials and their items)
   and case when cast(:codigo_grupo as integer) is null then g.codigo_grupo is null
            else g.codigo_familia = cast(:codigo_familia as integer) and g.codigo_grupo = cast(:codigo_grupo as integer) end
 order by t.data_emissao, t.sequencial_titulo_receber, inf.id_item_nota
