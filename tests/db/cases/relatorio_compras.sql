-- Purchases, period 01/03/2026 to 31/03/2026, company 1. Share S of a joined row =
-- (title / note total) x (account-57 allocation / title).
--   n1 (01/03, first day) total 1000: i1 m1 10 CX (factor 12), goods 600 + IPI 30 + freight 10
--        - discount 40 = 600 (null ICMS-ST and expenses count 0); i2 m2 4 UN, goods 400.
--        t1 600 allocates 450 to account 57 and 150 to 101  S = 0,6 x 0,75 = 0,45
--        t2 400 allocates 400 to account 57                 S = 0,4 x 1    = 0,4
--   n2 (31/03, last day) total 200: m1 2 UN (no factor row), goods 200; t3 200 all to 57, S = 1
--   left out: n3 status A, n4 without category, n5 of company 2, n6 on 01/04, n7 on 28/02,
--        n8 whose title allocates only to account 101.
-- Group 1/1  quantity 10x0,45 + 10x0,4 + 2 = 10,5; stock unit 120x0,45 + 120x0,4 + 2 = 104;
--            value 600x0,45 + 600x0,4 + 200 = 710
-- Group 1/2  quantity 4x0,85 = 3,4; stock unit 3,4; value 400x0,85 = 340. Total purchases 1050.
\ir ../fixtures/base.sql
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 1, 2, 'P', 0);
insert into korva_mat.conversao_unidade (codigo_material, unidade, fator) values (1, 'CX', 12);
insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, situacao, data_entrada, codigo_empresa, valor_total) values
    (1, 1, 'F', '2026-03-01', 1, 1000), (2, 1, 'F', '2026-03-31', 1, 200), (3, 1, 'A', '2026-03-10', 1, 100),
    (4, null, 'F', '2026-03-10', 1, 100), (5, 1, 'F', '2026-03-10', 2, 100), (6, 1, 'F', '2026-04-01', 1, 100),
    (7, 1, 'F', '2026-02-28', 1, 100), (8, 1, 'F', '2026-03-10', 1, 100);
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria,
                                    valor_ipi, valor_icms_st, valor_frete, despesas_acessorias, desconto_nota) values
    (1, 1, 10, 'CX', 600, 30, null, 10, null, 40), (1, 2, 4, 'UN', 400, null, null, null, null, null),
    (2, 1, 2, 'UN', 200, 0, 0, 0, 0, 0);
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria)
select n, 1, 100, 'UN', 100 from generate_series(3, 7) n;
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria) values
    (8, 2, 1, 'UN', 100);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, codigo_empresa, valor) values
    (1, 1, 1, 600), (2, 1, 1, 400), (3, 2, 1, 200);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, codigo_empresa, valor)
select n + 1, n, 1, 100 from generate_series(3, 8) n;
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values
    (1, 57, 450), (1, 101, 150), (2, 57, 400), (3, 57, 200), (9, 101, 100);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor)
select t, 57, 100 from generate_series(4, 8) t;
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
