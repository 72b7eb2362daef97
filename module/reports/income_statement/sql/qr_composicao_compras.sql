-- Composicao - compras de um grupo do demonstrativo por familia e grupo, item a item.
-- The companies are bound as one integer array (empresas).
-- One row per item of the group in the purchase notes of the period (qr_relatorio_compras.sql):
-- the item whole, the note's share booked to account 57 (the sum over its titles and their
-- account-57 allocations of (title / note total) x (allocation / title), as the arm works it out
-- per note) and the item's quantity, quantity in the stock unit and value times that share, each
-- worked out as the arm works it out, so the group's figures are the sums of their rows.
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
       -- only the notes with an item of the group
       and exists (select 1
                     from korva_mat.item_entrada i
                     join korva_mat.material m on m.codigo_material = i.codigo_material
                    where i.sequencial_nota_entrada = n.sequencial_nota_entrada
                      and m.codigo_familia = cast(:codigo_familia as integer)
                      and m.codigo_grupo = cast(:codigo_grupo as integer))
     group by n.sequencial_nota_entrada
)
select n.codigo_empresa as empresa,
       n.numero_nota as nota,
       n.sequencial_nota_entrada as sequencial,
       n.data_entrada as data,
       fo.nome as fornecedor,
       i.codigo_material,
       m.descricao as material,
       i.quantidade,
       i.unidade_entrada as unidade,
       coalesce(i.valor_mercadoria, 0) + coalesce(i.valor_ipi, 0) + coalesce(i.valor_icms_st, 0)
       + coalesce(i.valor_frete, 0) + coalesce(i.despesas_acessorias, 0) - coalesce(i.desconto_nota, 0) as valor_item,
       p.parte,
       i.quantidade * p.parte as quantidade_parte,
       (select qc.quantidade from korva_mat.quantidade_convertida_linha(i.codigo_material, i.quantidade, i.unidade_entrada) qc)
       * p.parte as peso_parte,
       (coalesce(i.valor_mercadoria, 0) + coalesce(i.valor_ipi, 0) + coalesce(i.valor_icms_st, 0)
        + coalesce(i.valor_frete, 0) + coalesce(i.despesas_acessorias, 0) - coalesce(i.desconto_nota, 0))
       * p.parte as valor_parte
  from partes_compra p
  join korva_mat.nota_entrada n on n.sequencial_nota_entrada = p.sequencial_nota_entrada
  left join korva_mat.fornecedor fo on fo.codigo_fornecedor = n.codigo_fornecedor
  join korva_mat.item_entrada i on i.sequencial_nota_entrada = p.sequencial_nota_entrada
  join korva_mat.material m on m.codigo_material = i.codigo_material
  join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = m.codigo_familia
  join korva_mat.familia f on f.codigo_familia = g.codigo_familia
 where g.codigo_familia = cast(:codigo_familia as integer)
   and g.codigo_grupo = cast(:codigo_grupo as integer)
 order by n.data_entrada, n.sequencial_nota_entrada, i.sequencial_item_entrada
