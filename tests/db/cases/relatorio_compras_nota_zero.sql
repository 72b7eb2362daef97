-- Purchases with an entry note of total zero, period 01/03/2026 to 31/03/2026, company 1.
-- Share S = (title / note total) x (account-57 allocation / title); a zero divisor gives no share,
-- and the rows it would scale add nothing, as a null value would.
--   n1 total 500: m1 5 UN, goods 500; t1 500 all to account 57, S = 1
--   n2 total 0 (a free shipment): m1 3 UN, goods 0; m2 2 CX (factor 6), goods 100;
--        t2 10 all to account 57, S = (10 / 0) x (10 / 10) -> no share, so neither item counts
-- Group 1/1  quantity 5, stock unit 5, value 500 (n1 alone); group 1/2 has no purchase and no row.
-- Total purchases 500.
\ir ../fixtures/base.sql
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 1, 2, 'P', 0);
insert into korva_mat.conversao_unidade (codigo_material, unidade, fator) values (2, 'CX', 6);
insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, situacao, data_entrada, codigo_empresa, valor_total) values
    (1, 1, 'F', '2026-03-10', 1, 500), (2, 1, 'F', '2026-03-11', 1, 0);
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria) values
    (1, 1, 5, 'UN', 500), (2, 1, 3, 'UN', 0), (2, 2, 2, 'CX', 100);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, codigo_empresa, valor) values
    (1, 1, 1, 500), (2, 2, 1, 10);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (1, 57, 500), (2, 57, 10);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
