-- Purchases with a payable title of value zero, period 01/03/2026 to 31/03/2026, company 1.
-- Share S = (title / note total) x (account-57 allocation / title); a zero title gives no share.
--   n1 total 300: m1 3 UN, goods 300
--        t1 300 all to account 57      S = (300 / 300) x (300 / 300) = 1
--        t2 0 (cancelled to zero), its allocation of 0 to account 57
--                                      S = (0 / 300) x (0 / 0) -> no share, adds nothing
--   n2 total 80: m2 4 UN, goods 80; its only title t3 0 allocates 0 to account 57 -> no share
-- Group 1/1  quantity 3, stock unit 3, value 300 (t1 alone); group 1/2 has no purchase and no row.
-- Total purchases 300.
\ir ../fixtures/base.sql
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 1, 2, 'P', 0);
insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, situacao, data_entrada, codigo_empresa, valor_total) values
    (1, 1, 'F', '2026-03-10', 1, 300), (2, 1, 'F', '2026-03-12', 1, 80);
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria) values
    (1, 1, 3, 'UN', 300), (2, 2, 4, 'UN', 80);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, codigo_empresa, valor) values
    (1, 1, 1, 300), (2, 1, 1, 0), (3, 2, 1, 0);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values
    (1, 57, 300), (2, 57, 0), (3, 57, 0);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
