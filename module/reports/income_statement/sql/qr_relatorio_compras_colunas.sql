-- Demonstrativo por familia e grupo - compras de cada coluna do demonstrativo, por grupo.
-- The companies are bound as one integer array (empresas).
-- The columns are the periods in inicios and fins (first and last day, the column numbered by its
-- place in the lists); data_inicial and data_final are the first and last day any column covers.
-- A column of one company names it in empresas_colunas (null for all the run's companies); with
-- por_empresa = 1 each stretch is summed per company as well, and a company's column adds up only
-- that company's stretches - its rows are then those of that statement for that company alone.
-- Each note is summed once, in the stretch between two consecutive column edges its date falls in,
-- and each column adds up the stretches it covers - numeric sums are exact, so the rows of every
-- column are those qr_relatorio_compras.sql gives for its dates alone, a total column included.
-- Rows go to qr_relatorio_colunas.sql as one JSON array, each with its column.
with colunas as (
    select c.coluna, c.inicio, c.fim, c.empresa
      from unnest(cast(:inicios as date[]), cast(:fins as date[]), cast(:empresas_colunas as integer[]))
           with ordinality as c(inicio, fim, empresa, coluna)
),
-- the column edges in order - a date d lies in stretch width_bucket(d, datas), between two edges
limites as (
    select array_agg(distinct l.data order by l.data) as datas
      from colunas c
     cross join lateral (values (c.inicio), (c.fim + 1)) as l(data)
),
trechos as (
    select s.trecho, c.coluna, c.empresa
      from limites l
     cross join generate_series(1, cardinality(l.datas) - 1) as s(trecho)
      join colunas c on c.inicio <= l.datas[s.trecho] and l.datas[s.trecho + 1] <= c.fim + 1
),
-- Share of each purchase note booked to account 57, as qr_relatorio_compras.sql works it out.
partes_compra as (
    select n.sequencial_nota_entrada,
           width_bucket(n.data_entrada, (select l.datas from limites l)) as trecho,
           case when cast(:por_empresa as integer) = 1 then n.codigo_empresa end as codigo_empresa,
           sum((t.valor / nullif(n.valor_total, 0)) * (ctp.valor / nullif(t.valor, 0))) as parte
      from korva_mat.nota_entrada n
      join korva_mat.categoria_nota_entrada c on c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
      join korva_fin.titulo_pagar t on t.sequencial_nota_entrada = n.sequencial_nota_entrada
      join korva_fin.custo_titulo_pagar ctp on ctp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                           and ctp.codigo_empenho = 57
     where n.situacao = 'F'
       and n.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
       and n.codigo_empresa = any(cast(:empresas as integer[]))
       and exists (select 1
                     from korva_mat.item_entrada i
                    where i.sequencial_nota_entrada = n.sequencial_nota_entrada
                      and i.codigo_material in (select m.codigo_material
                                                  from korva_mat.material m
                                                  join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = m.codigo_familia
                                                  join korva_mat.familia f on f.codigo_familia = g.codigo_familia))
     group by n.sequencial_nota_entrada, n.data_entrada, n.codigo_empresa
)
select json_agg(c) as linhas
  from (select tc.coluna, x.codigo_grupo, x.nome_grupo, x.codigo_familia,
               sum(x.compra_quantidade) as compra_quantidade,
               sum(x.compra_peso) as compra_peso,
               sum(x.compra_valor) as compra_valor
          from (select p.trecho,
                       p.codigo_empresa,
                       g.codigo_grupo,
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
                 group by p.trecho, p.codigo_empresa, f.codigo_familia, g.codigo_grupo, g.nome) x
          join trechos tc on tc.trecho = x.trecho and (tc.empresa is null or tc.empresa = x.codigo_empresa)
         group by tc.coluna, x.codigo_familia, x.codigo_grupo, x.nome_grupo
        having coalesce(sum(x.compra_quantidade), 0) <> 0
            or coalesce(sum(x.compra_peso), 0) <> 0
            or coalesce(sum(x.compra_valor), 0) <> 0
       ) c
