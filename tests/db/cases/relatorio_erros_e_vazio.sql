-- No company: no row (the form then shows its no-data message). A purchase note of total zero
-- whose title allocates to account 57 has no share: no error, and its only item adds nothing, so
-- there is still no row.
\ir ../fixtures/base.sql
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values (1, 1, 1, 'P', 0);
insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, situacao, data_entrada, codigo_empresa, valor_total) values
    (1, 1, 'F', '2026-03-10', 1, 0);
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria) values (1, 1, 1, 'UN', 0);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, codigo_empresa, valor) values (1, 1, 1, 10);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (1, 57, 10);
\c - korva
\ir ../papel_do_sistema.psql
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\set empresas '''{}'''
\set almoxarifados '''{}'''
\ir ../relatorio.psql
\set empresas '''{1}'''
\set almoxarifados '''{}'''
\ir ../relatorio.psql
