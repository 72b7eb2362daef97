-- The gross profit chain to the cent (figures in fixtures/lucro_bruto.sql), then a company without
-- any movement: the bound totals, blank returns and zero adjustments.
\ir ../fixtures/base.sql
\ir ../fixtures/lucro_bruto.sql
\c - korva
\ir ../papel_do_sistema.psql
insert into korva.clausula_in (chave, numero) values (1, 1);
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set receitas_vendas 10000
\set estoque_inicial 3000
\set compras 5000
\set estoque_final 2500
\ir ../lucro_bruto.psql
delete from korva.clausula_in where chave = 1;
insert into korva.clausula_in (chave, numero) values (1, 3);
\ir ../lucro_bruto.psql
