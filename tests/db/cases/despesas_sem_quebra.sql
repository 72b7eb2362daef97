-- Expense statement without the cost-object break; the figures are worked out in fixtures/despesas.sql.
\ir ../fixtures/base.sql
\ir ../fixtures/despesas.sql
\c - korva
\ir ../papel_do_sistema.psql
insert into korva.clausula_in (chave, numero) values (1, 1);
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set listar_objeto_custo 0
\i :sqldir/qr_despesacontabil.sql
