-- Demonstrativo por familia e grupo - o estoque de cada grupo nas datas em que as colunas do
-- demonstrativo abrem e fecham.
-- The stock locations of the companies are bound as one integer array (almoxarifados).
-- The dates are those in datas - for a column, the day before its first day and its last day, the
-- closing of a month being the opening of the next. The stock routines are asked once per date,
-- as qr_relatorio_estoques.sql asks them for its two dates - the balance as a table function
-- joined laterally, the average cost once per company, material and date - so the stock of a group
-- on a date is exactly the one that statement sums for it. The dates of a run may be split among
-- several of these statements, read at once on several sessions. With por_local = 1 each group's
-- stock is kept per stock location as well, so that a column of one company adds up only the
-- locations that company's parameters give it.
-- Rows go to qr_relatorio_colunas.sql as one JSON array, each with its date - there each column
-- takes its two dates.
with datas as (
    select d.data, row_number() over (order by d.data) as ordem
      from (select distinct u.data from unnest(cast(:datas as date[])) as u(data)) d
),
locais as (
    select al.codigo_almoxarifado, al.codigo_empresa
      from korva_mat.almoxarifado al
     where al.codigo_almoxarifado = any(cast(:almoxarifados as integer[]))
),
-- Average costs of each company and stocked material on each date, asked once per pair and date
-- and not once per location of the company, kept in the order of the dates (one row per pair, so
-- the stock rows find theirs in one small lookup).
custos as materialized (
    select p.codigo_empresa,
           p.codigo_material,
           array_agg((select cm.custo_medio from korva_mat.custo_medio_linha(p.codigo_material, d.data, p.codigo_empresa) cm) order by d.ordem) as custos
      from (select distinct l.codigo_empresa, es.codigo_material
              from korva_mat.estoque es
              join locais l on l.codigo_almoxarifado = es.codigo_almoxarifado) p
     cross join datas d
     group by p.codigo_empresa, p.codigo_material
),
produtos as (
    select pr.codigo_material, count(*) as vezes
      from korva_ven.produto pr
     group by pr.codigo_material
),
-- the stock of each group on each date (and location, with por_local = 1)
saldos as (
    select b.data,
           b.codigo_almoxarifado,
           b.codigo_grupo,
           b.nome_grupo,
           b.codigo_familia,
           sum(b.vezes * b.quantidade) as quantidade,
           sum(b.vezes * coalesce(b.peso, 0)) as peso,
           sum(b.vezes * round(coalesce(b.custo * b.peso, 0), 6)) as valor
      from (select d.data,
                   case when cast(:por_local as integer) = 1 then al.codigo_almoxarifado end as codigo_almoxarifado,
                   g.codigo_grupo,
                   g.nome as nome_grupo,
                   g.codigo_familia,
                   coalesce(pr.vezes, 1) as vezes,
                   q.quantidade,
                   (select ea.quantidade_estoque from korva_mat.estoque_atual_almoxarifado_linha(m.codigo_material, al.codigo_almoxarifado, d.data) ea) as peso,
                   c.custos[d.ordem] as custo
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
             where m.tipo_material = 'P'
               and m.aplicacao_direta <> 1
            -- each balance in the stock unit is asked once and read by two sums
            offset 0) b
     group by b.data, b.codigo_almoxarifado, b.codigo_grupo, b.nome_grupo, b.codigo_familia
)
select json_agg(s) as linhas
  from saldos s
