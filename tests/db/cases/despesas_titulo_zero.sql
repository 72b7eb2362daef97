-- Expense shares of payable titles of value zero, period 01/03/2026 to 31/03/2026, company 1.
-- Debit = amount paid x (allocation / title); a zero title gives no share, and its debits stay
-- blank, as a null amount would.
--   Payments through movement m1 (origin P, 10/03)
--     tp1 200 allocated 150 to 101 and 50 to 102, paid 100 -> 101 75, 102 25
--     tp2 0 allocated 0 to 101 and 0 to 201, paid 30       -> no share
--   Supplier advance tp3 0 (origin A) allocated 0 to 102; an entry note of 15/03 took 40 of it -> no share
-- Without the break  101 debit 75; 102 debit 25; 201 has only the zero title, so its row has no
--   debit and a zero balance; total -100; 101 75%, 102 25%, 201 0%.
-- With the break the same, every row without cost object.
\ir ../fixtures/base.sql
insert into korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_especie_movimento,
        codigo_historico, origem, data, valor) values (1, 1, 2, 3, 'P', '2026-03-10', 130);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, origem, valor) values
    (1, 1, 1, 'D', 200), (2, 1, 1, 'D', 0), (3, 1, 1, 'A', 0);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor) values
    (1, 101, null, 150), (1, 102, null, 50), (2, 101, null, 0), (2, 201, null, 0), (3, 102, null, 0);
insert into korva_fin.pagamento_titulo (sequencial_titulo_pagar, sequencial_movimento_bancario, data, valor_liquido) values
    (1, 1, '2026-03-10', 100), (2, 1, '2026-03-10', 30);
insert into korva_fin.adiantamento_fornecedor (sequencial_titulo_pagar) values (3);
insert into korva_mat.nota_entrada (sequencial_nota_entrada, situacao, data_entrada, codigo_empresa, valor_total) values
    (1, 'F', '2026-03-15', 1, 40);
insert into korva_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, valor_pago) values (1, 3, 40);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set listar_objeto_custo 0
\i :sqldir/qr_despesacontabil.sql
\set listar_objeto_custo 1
\i :sqldir/qr_despesacontabil.sql
