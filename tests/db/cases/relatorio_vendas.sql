-- Sales, period 01/03/2026 to 31/03/2026, company 1. Share R = title / note total.
--   tr1 300 with note ns1 (status I, total 500): m1 10 volumes, 120, item 400; m2 5, 60, item 100
--        R = 0,6  m1 6 vol, 72, value 300 x 400/500 = 240; m2 3 vol, 36, value 300 x 100/500 = 60
--   tr2 150 without note: 150 to TITULOS AVULSOS, no quantity
--   tr3 500 with a note of status C: dropped
--   tr4 80 with note ns3 without number (total 160): m1 2 vol, 24, item 100; m2 1, 12, item 60
--        R = 0,5  m1 1 vol, 12; m2 0,5 vol, 6; a note without number adds the whole title per item, 80 each
--   tr8 40 with a note without items: nothing
--   left out: tr5 of origin O, tr6 of company 2, tr7 dated 01/04
-- Group 1/1  7 vol, 84, 240 + 80 = 320; group 2/1  3,5 vol, 42, 60 + 80 = 140;
-- TITULOS AVULSOS last, quantities blank, 150. Sales total 610.
\ir ../fixtures/base.sql
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 2, 1, 'P', 0);
insert into korva_nfe.nota_fiscal (id_nota_fiscal) values (1), (2), (3), (4);
insert into korva_nfe.item_nota (id_nota_fiscal, codigo_material, quantidade_volumes, quantidade, total_item) values
    (1, 1, 10, 120, 400), (1, 2, 5, 60, 100), (2, 1, 1, 1, 500), (3, 1, 2, 24, 100), (3, 2, 1, 12, 60);
insert into korva_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, situacao, nota_saida, valor_total) values
    (1, 1, 'I', 1001, 500), (2, 2, 'C', 1002, 500), (3, 3, 'I', null, 160), (4, 4, 'I', 1004, 40);
insert into korva_fin.titulo_receber (sequencial_titulo_receber, origem, data_emissao, codigo_empresa, valor) values
    (1, 'F', '2026-03-01', 1, 300), (2, 'F', '2026-03-02', 1, 150), (3, 'F', '2026-03-03', 1, 500),
    (4, 'F', '2026-03-04', 1, 80), (8, 'F', '2026-03-31', 1, 40), (5, 'O', '2026-03-05', 1, 999),
    (6, 'F', '2026-03-06', 2, 999), (7, 'F', '2026-04-01', 1, 999);
insert into korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) values
    (1, 1), (3, 2), (4, 3), (8, 4), (5, 1);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
