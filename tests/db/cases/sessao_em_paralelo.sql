-- Every process working on a statement sees what the session sees: a plan run by parallel
-- workers (forced here for every statement) reads the same bound lists and session rows as the
-- session itself, and a dataset over them gives the same figures.
--   titles of company 1 - tr1 300 and tr2 150, both without note, 450 to TITULOS AVULSOS;
--   tr3 of company 2 is left out.
\ir ../fixtures/base.sql
insert into korva_fin.titulo_receber (sequencial_titulo_receber, origem, data_emissao, codigo_empresa, valor) values
    (1, 'F', '2026-03-01', 1, 300), (2, 'F', '2026-03-02', 1, 150), (3, 'F', '2026-03-03', 2, 999);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{7,8}'''
insert into korva.korva_session (name, c_value) values ('x', 'y');
set force_parallel_mode = on;
set parallel_setup_cost = 0;
set parallel_tuple_cost = 0;
set min_parallel_table_scan_size = 0;
select count(*) as sessao from korva.korva_session;
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
