-- Credits equal to debits: the total is zero; each row is listed with its balance and no share
-- (debit 100 on 101 gives -100, credit 100 on 201 gives 100, total 0, percentage blank).
-- Nothing in the period (company 2): no row and no error.
\ir ../fixtures/base.sql
insert into korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_especie_movimento,
        codigo_historico, codigo_empenho, origem, data, valor) values
    (1, 1, 2, 3, 101, 'M', '2026-03-05', 100), (2, 1, 1, 3, 201, 'M', '2026-03-06', 100);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set listar_objeto_custo 0
\i :sqldir/qr_despesacontabil.sql
\set empresas '''{2}'''
\set almoxarifados '''{}'''
\i :sqldir/qr_despesacontabil.sql
