-- The stock columns follow the database's stock routines, whatever they compute. First the plan -
-- the balance table function is expanded into the statement (its table read in the plan, no
-- function scan). Then the balance table function and the row forms of the three scalar routines
-- are replaced by ones that give fixed figures.
--   balance as a table function   the day of the date (opening as of 28/02 -> 28, closing 31/03 -> 31)
--   balance in the stock unit      2 before March, 5 from March on
--   average cost                   1
--   quantity in the stock unit     the quantity x 100
-- Period 01/03/2026 to 31/03/2026, company 1, location 1 (company 1).
--   m1 (group 1/1, no product)    q 28, e 2, v 1 x 2 = 2;  closing q 31, e 5, v 5
--        purchase n1 total 100, m1 2 UN, goods 100, t1 100 all to account 57, S = 1
--        -> quantity 2, stock unit 2 x 100 = 200, value 100
--   m2 (group 1/2, two products)  each figure twice  q 56, e 4, v 4;  closing q 62, e 10, v 10
-- Totals  opening stock 6, purchases 100, closing stock 15.
\ir ../fixtures/base.sql
insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (1, 1);
insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta) values
    (1, 1, 1, 'P', 0), (2, 1, 2, 'P', 0);
insert into korva_ven.produto (codigo_material) values (2), (2);
insert into korva_mat.estoque (codigo_almoxarifado, codigo_material) values (1, 1), (1, 2);
insert into korva_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, data, quantidade, quantidade_estoque) values
    (1, 1, 1, '2026-01-31', 10, 20), (1, 1, 2, '2026-01-31', 10, 20);
insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, situacao, data_entrada, codigo_empresa, valor_total) values
    (1, 1, 'F', '2026-03-10', 1, 100);
insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada, valor_mercadoria) values
    (1, 1, 2, 'UN', 100);
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, codigo_empresa, valor) values (1, 1, 1, 100);
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (1, 57, 100);
\set empresas '''{1}'''
\set almoxarifados '''{1}'''
\setenv DBNAME :DBNAME
\setenv SQLDIR :sqldir
\set qr_relatorio_estoques `cat "$SQLDIR/qr_relatorio_estoques.sql"`
\set data_inicial '''2026-03-01'''
\set data_final '''2026-03-31'''
\o /tmp/:DBNAME.plano
explain (costs off)
:qr_relatorio_estoques
;
\o
\set plano `cat "/tmp/$DBNAME.plano"; rm -f "/tmp/$DBNAME.plano"`
select :'plano' ~ 'on saldo_estoque' as saldo_lido_no_plano,
       :'plano' !~ 'Function Scan' as nenhuma_funcao_como_tabela;
create or replace function korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(
    p_empresa integer, p_almoxarifado integer, p_material integer, p_data timestamp)
returns table (quantidade numeric)
language sql stable as $$ select cast(extract(day from p_data) as numeric) $$;
-- The scalar routines are asked through their row forms, which the scalar ones read too.
create or replace function korva_mat.estoque_atual_almoxarifado_linha(
    p_material integer, p_almoxarifado integer, p_data timestamp)
returns table (quantidade_estoque numeric)
language sql stable as $$ select case when p_data < timestamp '2026-03-01' then 2.0 else 5.0 end $$;
create or replace function korva_mat.custo_medio_linha(p_material integer, p_data timestamp, p_empresa integer)
returns table (custo_medio numeric)
language sql stable as $$ select 1.0 $$;
create or replace function korva_mat.quantidade_convertida_linha(
    p_material integer, p_quantidade numeric, p_unidade varchar)
returns table (quantidade numeric)
language sql stable as $$ select p_quantidade * 100 $$;
-- and a caller of a scalar routine gets what its row form gives
select korva_mat.estoque_atual_almoxarifado(1, 1, '2026-03-31') = 5.0 and korva_mat.custo_medio(1, '2026-03-31', 1) = 1.0
       and korva_mat.pkg_conta_corrente_estoque_quantidade_convertida(1, 2, 'UN') = 200 as rotinas_seguem_as_linhas;
\ir ../relatorio.psql
