-- The stock columns of the statement must equal what the stock routines give row by row.
-- Demo data with irregular balances: a third of the balance rows removed, balances booked under
-- another company than the location, an extra product for some materials; period 10/03/2026 to
-- 20/08/2026, so both dates fall between month-end balances. Key 2 also holds -1 and a location
-- twice. The reference calls the routines for each stocked material, location and product.
\setenv DBNAME :DBNAME
\setenv SQLDIR :sqldir
\! "$KORVA_ROOT/db/generate/demo.sh" "$DBNAME" 0.005 >/dev/null
delete from korva_mat.saldo_estoque where hashint8extended(codigo_material * 100 + codigo_almoxarifado + extract(month from data)::integer * 7, 5) % 3 = 0;
insert into korva_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, data, quantidade, quantidade_estoque)
select 6, s.codigo_almoxarifado, s.codigo_material, d, 777, 888
  from korva_mat.estoque s
 cross join (values (date '2026-03-05'), (date '2026-08-15')) x(d)
 where s.codigo_material % 4 = 1
on conflict do nothing;
insert into korva_ven.produto (codigo_material) select codigo_material from korva_mat.material where codigo_material % 5 = 0;
delete from korva_mat.custo_material where codigo_material % 7 = 0 and data > '2026-06-01';
\set empresas 1,2
\o /dev/null
\ir ../stage.sql
\o
select quote_literal(cast(cast(:almoxarifados as integer[]) || array[-1, 1] as text)) as almoxarifados \gset
\set data_inicial '''2026-03-10'''
\set data_final '''2026-08-20'''
\o /dev/null
\ir ../relatorio.psql
\o
\set qr_relatorio `cat "$SQLDIR/qr_relatorio.sql"`
create temp table relatorio as
:qr_relatorio
;
create temp table referencia as
select g.codigo_familia, g.codigo_grupo, g.nome as nome_grupo,
       sum((select q.quantidade from korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(al.codigo_empresa, al.codigo_almoxarifado, m.codigo_material, date '2026-03-09') q)) as qi,
       sum(coalesce(korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, date '2026-03-09'), 0)) as pi,
       sum(round(coalesce(korva_mat.custo_medio(m.codigo_material, date '2026-03-09', al.codigo_empresa)
                          * korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, date '2026-03-09'), 0), 6)) as vi,
       sum((select q.quantidade from korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(al.codigo_empresa, al.codigo_almoxarifado, m.codigo_material, date '2026-08-20') q)) as qf,
       sum(coalesce(korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, date '2026-08-20'), 0)) as pf,
       sum(round(coalesce(korva_mat.custo_medio(m.codigo_material, date '2026-08-20', al.codigo_empresa)
                          * korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, date '2026-08-20'), 0), 6)) as vf
  from korva_mat.material m
  join korva_mat.familia f on f.codigo_familia = m.codigo_familia
  join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = f.codigo_familia
  join korva_mat.estoque es on es.codigo_material = m.codigo_material
  join korva_mat.almoxarifado al on al.codigo_almoxarifado = es.codigo_almoxarifado
  left join korva_ven.produto pr on pr.codigo_material = m.codigo_material
 where al.codigo_almoxarifado = any(cast(:almoxarifados as integer[]))
   and m.tipo_material = 'P' and m.aplicacao_direta <> 1
 group by g.codigo_familia, g.codigo_grupo, g.nome;
delete from referencia
 where coalesce(qi, 0) = 0 and coalesce(pi, 0) = 0 and coalesce(vi, 0) = 0
   and coalesce(qf, 0) = 0 and coalesce(pf, 0) = 0 and coalesce(vf, 0) = 0;
-- every group with stock in the reference, with the same six figures; no other row with stock
select (select count(*) from referencia) > 20 as grupos_com_estoque,
       (select count(*) from referencia r
         where not exists (select 1 from relatorio x
                            where x.codigo_familia = r.codigo_familia and x.codigo_grupo = r.codigo_grupo
                              and x.nome_grupo = r.nome_grupo
                              and x.quantidade_estoque_inicial is not distinct from r.qi
                              and x.peso_estoque_inicial = r.pi and x.valor_estoque_inicial = r.vi
                              and x.quantidade_estoque_final is not distinct from r.qf
                              and x.peso_estoque_final = r.pf and x.valor_estoque_final = r.vf)) as divergentes,
       (select count(*) from relatorio x
         where not exists (select 1 from referencia r
                            where x.codigo_familia = r.codigo_familia and x.codigo_grupo = r.codigo_grupo
                              and x.nome_grupo = r.nome_grupo)
           and (x.quantidade_estoque_inicial <> 0 or x.peso_estoque_inicial <> 0 or x.valor_estoque_inicial <> 0
                or x.quantidade_estoque_final <> 0 or x.peso_estoque_final <> 0 or x.valor_estoque_final <> 0)) as sobrando;
