-- Sales with outgoing notes of total zero, period 01/03/2026 to 31/03/2026, company 1.
-- Share R = title / note total; the value of an item = title x (item / note total). A zero note
-- total gives no share, and the quantities and values it would scale add nothing.
--   tr1 100 with note ns1 (status I, number 5001, total 0): m1 2 volumes, 24, item 0 -> nothing
--   tr2 50 with note ns2 (number 5002, total 200): m1 4 volumes, 48, item 200
--        R = 0,25  1 volume, 12, value 50 x 200/200 = 50
--   tr3 30 with note ns3 without number (total 0): m2 1 volume, 12, item 0 -> no share for the
--        quantities, but a note without number adds the whole title, 30
-- Group 1/1  1 volume, 12, value 50; group 2/1  blank quantities, value 30. Sales total 80.
\ir ../fixtures/base.sql
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 2, 1, 'P', 0);
insert into korva_nfe.nota_fiscal (id_nota_fiscal) values (1), (2), (3);
insert into korva_nfe.item_nota (id_nota_fiscal, codigo_material, quantidade_volumes, quantidade, total_item) values
    (1, 1, 2, 24, 0), (2, 1, 4, 48, 200), (3, 2, 1, 12, 0);
insert into korva_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, situacao, nota_saida, valor_total) values
    (1, 1, 'I', 5001, 0), (2, 2, 'I', 5002, 200), (3, 3, 'I', null, 0);
insert into korva_fin.titulo_receber (sequencial_titulo_receber, origem, data_emissao, codigo_empresa, valor) values
    (1, 'F', '2026-03-02', 1, 100), (2, 'F', '2026-03-03', 1, 50), (3, 'F', '2026-03-04', 1, 30);
insert into korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) values
    (1, 1), (2, 2), (3, 3);
\c - korva
\ir ../papel_do_sistema.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\ir ../relatorio.psql
