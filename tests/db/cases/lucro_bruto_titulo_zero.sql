-- Payable shares of a title of value zero, period 01/03/2026 to 31/03/2026, company 1.
-- Share A = account-57 allocation / title; a zero title gives no share, and the amounts it would
-- scale add nothing; the settlement interest, taken whole, still counts.
--   tp1 400 allocates 100 to account 57, A = 0,25
--        payment discount 8 -> 2; interest 4; invoice cancellation 20 -> 5; rebate occurrence 5 of 12,00 -> 3
--   tp2 0 allocates 0 to account 57, no share
--        payment discount 6 -> nothing; interest 1; invoice cancellation 9 and rebate 7,00 -> nothing
-- Bound totals 0: discounts obtained 2 + 3 = 5; interest paid 4 + 1 = 5; payable write-offs 5;
-- updated gross profit 0 + 5 + 5 - 5 = 5
\ir ../fixtures/base.sql
insert into korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_especie_movimento,
        codigo_historico, origem, data, valor) values (1, 1, 2, 3, 'P', '2026-03-18', 500);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, origem, valor) values
    (1, 1, 1, 'N', 400), (2, 1, 1, 'N', 0);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values
    (1, 57, 100), (1, 101, 300), (2, 57, 0);
insert into korva_fin.pagamento_titulo (sequencial_titulo_pagar, codigo_tipo_baixa, sequencial_movimento_bancario, data,
        desconto1, desconto2, acrescimo1, acrescimo2) values
    (1, 1, 1, '2026-03-18', 8, 0, 4, 0), (2, 1, 1, '2026-03-18', 6, 0, 1, 0);
insert into korva_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, codigo_tipo_baixa, data, valor_bruto) values
    (1, 1, 2, '2026-03-19', 20), (2, 2, 2, '2026-03-19', 9);
insert into korva_fin.historico_ocorrencia (sequencial_titulo_pagar, id_ocorrencia_pagar, data, complemento) values
    (1, 5, '2026-03-20', '12,00'), (2, 5, '2026-03-20', '7,00');
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set receitas_vendas 0
\set estoque_inicial 0
\set compras 0
\set estoque_final 0
\ir ../lucro_bruto.psql
