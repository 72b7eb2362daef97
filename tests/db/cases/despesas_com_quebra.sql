-- Expense statement broken down by cost object; rows without object come last, each object
-- numbers its own rows. Figures in fixtures/despesas.sql.
\ir ../fixtures/base.sql
\ir ../fixtures/despesas.sql
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1,1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set listar_objeto_custo 1
\i :sqldir/qr_despesacontabil.sql
