-- One report run of the concurrency test; :mine and :other name the barrier files (empty = alone).
\set data_inicial '''2026-01-01'''
\set data_final '''2026-12-31'''
\setenv SQLDIR :sqldir
\set qr_despesacontabil `cat "$SQLDIR/qr_despesacontabil.sql"`
\o /dev/null
\ir papel_do_sistema.psql
\ir stage.sql
\o
select :'mine' <> '' as barreira \gset
\if :barreira
\setenv MINE :mine
\setenv OTHER :other
\! touch "$MINE"; i=0; while [ ! -f "$OTHER" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
\endif
\ir relatorio.psql
\set listar_objeto_custo 1
:qr_despesacontabil
;
select :empresas as empresas, :almoxarifados as almoxarifados;
\set qr_relatorio `cat "$SQLDIR/qr_relatorio.sql"`
select receitas_vendas, estoque_inicial, compras, estoque_final from (
:qr_relatorio
) r limit 1 \gset
\set listar_objeto_custo 0
select coalesce((select valor_total from (
:qr_despesacontabil
) d limit 1), 0) as total_despesas \gset
\ir lucro_bruto.psql
\set lucro_bruto 0
\set valor_Venda :receitas_vendas
\i :sqldir/qr_lucroliquido.sql
