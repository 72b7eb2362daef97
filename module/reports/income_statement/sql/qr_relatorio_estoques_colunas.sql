-- Demonstrativo por familia e grupo - estoque inicial e estoque final de cada coluna do
-- demonstrativo, por grupo.
-- korva.clausula_in - chave 2 = almoxarifados.
-- The columns are the periods in inicios and fins (first and last day, the column numbered by its
-- place in the lists). A column opens with the stock of the day before its first day and closes
-- with the stock of its last day. The stock routines are asked once per date any column needs -
-- one more than the months for a year month by month, the closing of a month being the opening of
-- the next - and each column takes its two dates, so its rows are those qr_relatorio_estoques.sql
-- gives for its dates alone. The routines are called as that statement calls them, the balance as
-- a table function joined laterally, the average cost once per company, material and date.
-- Rows go to qr_relatorio_colunas.sql as one JSON array, each with its column.
with colunas as (
    select c.coluna, c.inicio, c.fim
      from unnest(cast(:inicios as date[]), cast(:fins as date[])) with ordinality as c(inicio, fim, coluna)
),
datas as (
    select distinct d.data
      from colunas c
     cross join lateral (values (c.inicio - 1), (c.fim)) as d(data)
),
locais as (
    select al.codigo_almoxarifado, al.codigo_empresa
      from korva_mat.almoxarifado al
     where al.codigo_almoxarifado in (select cast(ci.numero as integer) from korva.clausula_in ci
                                  where ci.chave = 2 and ci.numero = trunc(ci.numero) and ci.numero between -2147483648 and 2147483647)
),
custos as materialized (
    select p.codigo_empresa,
           p.codigo_material,
           d.data,
           korva_mat.custo_medio(p.codigo_material, d.data, p.codigo_empresa) as custo
      from (select distinct l.codigo_empresa, es.codigo_material
              from korva_mat.estoque es
              join locais l on l.codigo_almoxarifado = es.codigo_almoxarifado) p
     cross join datas d
),
produtos as (
    select pr.codigo_material, count(*) as vezes
      from korva_ven.produto pr
     group by pr.codigo_material
),
-- the stock of each group on each date
saldos as (
    select b.data,
           b.codigo_grupo,
           b.nome_grupo,
           b.codigo_familia,
           sum(b.vezes * b.quantidade) as quantidade,
           sum(b.vezes * coalesce(b.peso, 0)) as peso,
           sum(b.vezes * round(coalesce(b.custo * b.peso, 0), 6)) as valor
      from (select d.data,
                   g.codigo_grupo,
                   g.nome as nome_grupo,
                   g.codigo_familia,
                   coalesce(pr.vezes, 1) as vezes,
                   q.quantidade,
                   korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, d.data) as peso,
                   c.custo
              from korva_mat.material m
              join korva_mat.familia f on f.codigo_familia = m.codigo_familia
              join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = f.codigo_familia
              join korva_mat.estoque es on es.codigo_material = m.codigo_material
              join locais al on al.codigo_almoxarifado = es.codigo_almoxarifado
             cross join datas d
              left join produtos pr on pr.codigo_material = m.codigo_material
              left join lateral korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(
                                    al.codigo_empresa, al.codigo_almoxarifado, m.codigo_material, d.data) q on true
              left join custos c on c.codigo_empresa = al.codigo_empresa and c.codigo_material = m.codigo_material
                                and c.data = d.data
             where m.tipo_material = 'P'
               and m.aplicacao_direta <> 1
            -- each balance in the stock unit is asked once and read by two sums
            offset 0) b
     group by b.data, b.codigo_grupo, b.nome_grupo, b.codigo_familia
)
select json_agg(e) as linhas
  from (select c.coluna,
               i.codigo_grupo,
               i.nome_grupo,
               i.codigo_familia,
               i.quantidade as quantidade_estoque_inicial,
               i.peso as peso_estoque_inicial,
               i.valor as valor_estoque_inicial,
               f.quantidade as quantidade_estoque_final,
               f.peso as peso_estoque_final,
               f.valor as valor_estoque_final
          from colunas c
          join saldos i on i.data = c.inicio - 1
          -- every group has its stock on every date, the same base rows at each
          join saldos f on f.data = c.fim
                       and f.codigo_familia = i.codigo_familia
                       and f.codigo_grupo = i.codigo_grupo
                       and f.nome_grupo is not distinct from i.nome_grupo
         where coalesce(i.quantidade, 0) <> 0
            or coalesce(i.peso, 0) <> 0
            or coalesce(i.valor, 0) <> 0
            or coalesce(f.quantidade, 0) <> 0
            or coalesce(f.peso, 0) <> 0
            or coalesce(f.valor, 0) <> 0
       ) e
