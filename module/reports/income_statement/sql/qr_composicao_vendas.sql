-- Composicao - vendas de um grupo do demonstrativo por familia e grupo, titulo a titulo e item a
-- item; sem grupo (codigo_grupo nulo), a linha dos TITULOS AVULSOS.
-- The companies are bound as one integer array (empresas).
-- One row per receivable title of the period and item of its invoice (qr_relatorio_vendas.sql),
-- on the arm's joins: the item whole, the title's share of its note (title / note total) and the
-- item's volumes, quantity and value by that share - the title's whole value for a note without
-- number or a title without note - each worked out as the arm works it out, so the row's figures
-- are the sums of their rows. A title without note, or whose invoice has no item, gives one row
-- without item, which has no group.
-- The reader reads the two arms without group side by side, each behind the first arm (which
-- names the columns), and the first arm alone for a group.
-- The server plans only the arms of the case bound: a group of a family (found from the group's
-- materials and their items), or no group at all. The rows without group are the titles whose
-- invoice has no item and the items whose material has no group, each read apart: the titles of
-- the period met with every item of every invoice, to keep the few whose group is missing, cost
-- more than the whole sales arm of the statement.
with recursive codigos(codigo_material) as (
    -- the materials the items carry, each once, read down the index of the items by material
    -- (a code of an item whose material is missing is one of them too)
    select min(i.codigo_material)
      from korva_nfe.item_nota i
     where cast(:codigo_grupo as integer) is null
    union all
    select (select min(i.codigo_material)
              from korva_nfe.item_nota i
             where i.codigo_material > c.codigo_material)
      from codigos c
     where c.codigo_material is not null
),
sem_grupo as (
    select c.codigo_material
      from codigos c
     where c.codigo_material is not null
       and not exists (select 1
                         from korva_mat.material m
                         join korva_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
                        where m.codigo_material = c.codigo_material)
)
select v.empresa, v.titulo, v.nota, v.data, v.cliente, v.codigo_material, v.material, v.volumes, v.quantidade,
       v.unidade, v.valor_item, v.valor_titulo, v.parte, v.volumes_parte, v.quantidade_parte, v.valor_parte,
       v.id_item_nota
  from (
        -- the group's items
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
                    else t.valor * (inf.total_item / nullif(ns.valor_total, 0)) end as valor_parte,
               inf.id_item_nota
          from korva_fin.titulo_receber t
          left join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_titulo_receber = t.sequencial_titulo_receber
          left join korva_mat.nota_saida ns on ns.sequencial_nota_saida = rt.sequencial_nota_saida
          left join korva_nfe.item_nota inf on inf.id_nota_fiscal = ns.id_nota_fiscal
          left join korva_mat.material m on m.codigo_material = inf.codigo_material
          left join korva_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
          left join korva_fin.cliente cl on cl.codigo_cliente = t.codigo_cliente
         where cast(:codigo_grupo as integer) is not null
           and t.origem = 'F'
           and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and t.codigo_empresa = any(cast(:empresas as integer[]))
           and (ns.situacao = 'I' or ns.situacao is null)
           and g.codigo_familia = cast(:codigo_familia as integer)
           and g.codigo_grupo = cast(:codigo_grupo as integer)

        union all

        -- no group: the titles without note, or whose invoice has no item (asked of the index of
        -- the items by invoice, one probe a title)
        select t.codigo_empresa, t.sequencial_titulo_receber, ns.nota_saida, t.data_emissao, cl.nome,
               null, null, null, null, null, null,
               t.valor, t.valor / nullif(ns.valor_total, 0), null, null,
               case when ns.nota_saida is null then t.valor end,
               null
          from korva_fin.titulo_receber t
          left join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_titulo_receber = t.sequencial_titulo_receber
          left join korva_mat.nota_saida ns on ns.sequencial_nota_saida = rt.sequencial_nota_saida
          left join lateral (select 1 as existe
                               from korva_nfe.item_nota i
                              where i.id_nota_fiscal = ns.id_nota_fiscal
                              limit 1) item on true
          left join korva_fin.cliente cl on cl.codigo_cliente = t.codigo_cliente
         where cast(:codigo_grupo as integer) is null
           and t.origem = 'F'
           and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and t.codigo_empresa = any(cast(:empresas as integer[]))
           and (ns.situacao = 'I' or ns.situacao is null)
           and item.existe is null

        union all

        -- no group: the items without material, or whose material has no group, up to their titles
        select t.codigo_empresa, t.sequencial_titulo_receber, ns.nota_saida, t.data_emissao, cl.nome,
               inf.codigo_material, m.descricao, inf.quantidade_volumes, inf.quantidade, m.unidade, inf.total_item,
               t.valor, t.valor / nullif(ns.valor_total, 0),
               inf.quantidade_volumes * (t.valor / nullif(ns.valor_total, 0)),
               inf.quantidade * (t.valor / nullif(ns.valor_total, 0)),
               case when ns.nota_saida is null then t.valor
                    else t.valor * (inf.total_item / nullif(ns.valor_total, 0)) end,
               inf.id_item_nota
          from (select i.id_item_nota, i.id_nota_fiscal, i.codigo_material, i.quantidade_volumes, i.quantidade,
                       i.total_item
                  from korva_nfe.item_nota i
                 where cast(:codigo_grupo as integer) is null
                   and i.codigo_material is null
                union all
                select i.id_item_nota, i.id_nota_fiscal, i.codigo_material, i.quantidade_volumes, i.quantidade,
                       i.total_item
                  from sem_grupo s
                  join korva_nfe.item_nota i on i.codigo_material = s.codigo_material) inf
          -- the notes of those items by the index of the notes by invoice, one probe an item
          join lateral (select ns.sequencial_nota_saida, ns.nota_saida, ns.valor_total, ns.situacao
                          from korva_mat.nota_saida ns
                         where ns.id_nota_fiscal = inf.id_nota_fiscal
                        offset 0) ns on true
          join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_nota_saida = ns.sequencial_nota_saida
          join korva_fin.titulo_receber t on t.sequencial_titulo_receber = rt.sequencial_titulo_receber
          left join korva_mat.material m on m.codigo_material = inf.codigo_material
          left join korva_fin.cliente cl on cl.codigo_cliente = t.codigo_cliente
         where t.origem = 'F'
           and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and t.codigo_empresa = any(cast(:empresas as integer[]))
           and (ns.situacao = 'I' or ns.situacao is null)
       ) v
-- unordered: the reader orders the rows by date, title and item (the rows without item last)
