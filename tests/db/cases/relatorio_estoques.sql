-- Opening and closing stock, period 01/03/2026 to 31/03/2026: opening as of 28/02, closing as of 31/03.
-- Key 1 holds only company 3, which has no location: it does not filter stock. Key 2 holds 1, 2, 2.
--   m1 (group 1/1, two products) in location 1 (company 1):
--      opening row 28/02 (the day before; the 01/03 row is later)  q 12, e 24, cost 2,5 (01/02)
--        value 2,5 x 24 = 60; doubled by the two products  q 24, e 48, v 120
--      closing row 31/03  q 15, e 30, cost 3,123457 (15/03)  value 93,70371; doubled q 30, e 60, v 187,40742
--      m1 in location 3 is not listed.
--   m2 (group 1/1, no product) in location 1  row 15/01 q 5, e 7,3333, cost 1,111111
--        value 7,3333 x 1,111111 = 8,1481102963, rounded 8,148110 (opening and closing alike)
--   m2 in location 2 (company 1): a row of company 2 dated 10/02 (q 8, e 16) and one of company 1
--        dated 10/01 (q 3, e 6). The quantity follows the company of the location (q 3), the
--        stock-unit balance the latest row whatever its company (e 16)  value 1,111111 x 16 = 17,777776
--   m8 (group 1/1) is stocked without any balance: null quantity, zero balance and value.
--   m3 (direct application), m6 (direct application null) and m4 (not a product) are left out;
--   m5 (group 2/1) has only zero balances, so group 2/1 does not appear.
-- Group 1/1  opening q 24+5+3 = 32, e 48+7,3333+16 = 71,3333, v 120+8,14811+17,777776 = 145,925886
--            closing q 30+5+3 = 38, e 60+7,3333+16 = 83,3333, v 187,40742+8,14811+17,777776 = 213,333306
\ir ../fixtures/base.sql
insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (1, 1), (2, 1), (3, 2);
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 1, 1, 'P', 0), (3, 1, 2, 'P', 1), (4, 2, 1, 'C', 0), (5, 2, 1, 'P', 0),
    (6, 1, 2, 'P', null), (8, 1, 1, 'P', 0);
insert into korva_ven.produto (codigo_material) values (1), (1), (5);
insert into korva_mat.estoque (codigo_almoxarifado, codigo_material) values
    (1, 1), (3, 1), (1, 2), (2, 2), (1, 3), (1, 4), (2, 5), (1, 6), (1, 8);
insert into korva_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, data, quantidade, quantidade_estoque) values
    (1, 1, 1, '2026-01-31', 10, 20), (1, 1, 1, '2026-02-28', 12, 24), (1, 1, 1, '2026-03-01', 99, 198),
    (1, 1, 1, '2026-03-31', 15, 30), (1, 1, 1, '2026-04-01', 1000, 2000),
    (2, 3, 1, '2026-01-31', 500, 500),
    (1, 1, 2, '2026-01-15', 5, 7.3333),
    (2, 2, 2, '2026-02-10', 8, 16), (1, 2, 2, '2026-01-10', 3, 6),
    (1, 1, 3, '2026-01-01', 50, 50), (1, 1, 4, '2026-01-01', 50, 50), (1, 1, 6, '2026-01-01', 50, 50),
    (1, 2, 5, '2026-01-01', 0, 0);
insert into korva_mat.custo_material (codigo_empresa, codigo_material, data, custo_medio) values
    (1, 1, '2026-02-01', 2.5), (1, 1, '2026-03-15', 3.123457), (1, 1, '2026-04-01', 100),
    (2, 1, '2026-01-01', 9), (1, 2, '2026-01-01', 1.111111), (2, 2, '2026-01-01', 50),
    (1, 3, '2026-01-01', 1), (1, 4, '2026-01-01', 1), (1, 5, '2026-01-01', 1), (1, 6, '2026-01-01', 1);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{3}'''
\set almoxarifados '''{1,2,2}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
