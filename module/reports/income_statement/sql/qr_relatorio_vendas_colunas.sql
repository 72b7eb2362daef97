-- Demonstrativo por familia e grupo - vendas de cada coluna do demonstrativo, por grupo.
-- The companies are bound as one integer array (empresas).
-- The columns are the periods in inicios and fins (first and last day, the column numbered by its
-- place in the lists); data_inicial and data_final are the first and last day any column covers.
-- Each title is summed once, in the stretch between two consecutive column edges its date falls in,
-- and each column adds up the stretches it covers - numeric sums are exact, so the rows of every
-- column are those qr_relatorio_vendas.sql gives for its dates alone, a total column included.
-- Rows go to qr_relatorio_colunas.sql as one JSON array, each with its column.
with colunas as (
    select c.coluna, c.inicio, c.fim
      from unnest(cast(:inicios as date[]), cast(:fins as date[])) with ordinality as c(inicio, fim, coluna)
),
-- the column edges in order - a date d lies in stretch width_bucket(d, datas), between two edges
limites as (
    select array_agg(distinct l.data order by l.data) as datas
      from colunas c
     cross join lateral (values (c.inicio), (c.fim + 1)) as l(data)
),
trechos as (
    select s.trecho, c.coluna
      from limites l
     cross join generate_series(1, cardinality(l.datas) - 1) as s(trecho)
      join colunas c on c.inicio <= l.datas[s.trecho] and l.datas[s.trecho + 1] <= c.fim + 1
)
select json_agg(v) as linhas
  from (select tc.coluna, x.codigo_grupo, coalesce(x.nome, 'TITULOS AVULSOS') as nome_grupo, x.codigo_familia,
               sum(x.venda_quantidade) as venda_quantidade,
               sum(x.venda_peso) as venda_peso,
               sum(x.venda_valor) as venda_valor
          from (select t.trecho,
                       g.codigo_grupo,
                       g.nome,
                       g.codigo_familia,
                       sum(inf.quantidade_volumes * t.r) as venda_quantidade,
                       sum(inf.quantidade * t.r) as venda_peso,
                       sum(case when t.nota_saida is null then t.valor
                                else t.valor * (inf.total_item / nullif(t.valor_total, 0)) end) as venda_valor
                  from (select width_bucket(t.data_emissao, (select l.datas from limites l)) as trecho,
                               t.valor,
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
                  left join korva_nfe.item_nota inf on inf.id_nota_fiscal = t.id_nota_fiscal
                  left join korva_mat.material m on m.codigo_material = inf.codigo_material
                  left join korva_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
                 group by t.trecho, g.codigo_familia, g.codigo_grupo, g.nome) x
          join trechos tc on tc.trecho = x.trecho
         group by tc.coluna, x.codigo_familia, x.codigo_grupo, x.nome
        having coalesce(sum(x.venda_quantidade), 0) <> 0
            or coalesce(sum(x.venda_peso), 0) <> 0
            or coalesce(sum(x.venda_valor), 0) <> 0
       ) v
