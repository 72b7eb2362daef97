-- The gross profit chain to the cent (figures in fixtures/lucro_bruto.sql), then a company without
-- any movement: the bound totals, blank returns and zero adjustments.
\ir ../fixtures/base.sql
\ir ../fixtures/lucro_bruto.sql
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set receitas_vendas 10000
\set estoque_inicial 3000
\set compras 5000
\set estoque_final 2500
\ir ../lucro_bruto.psql
\set empresas '''{3}'''
\set almoxarifados '''{}'''
\ir ../lucro_bruto.psql
