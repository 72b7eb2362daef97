-- Net profit = updated gross profit + expense total (negative when expenses exceed income);
-- percentage of sales, 0 when sales are 0 or missing.
--   3663,82 - 680 = 2983,82; 2983,82 / 10000 x 100 = 29,8382
--   100 - 300 = -200 with sales 0 -> 0
--   500 - 700 = -200; -200 / 1000 x 100 = -20
--   all missing -> 0 and 0
--   250 + missing = 250; 250 / -1000 x 100 = -25
\c - korva
\ir ../papel_do_sistema.psql
\set lucro_bruto 3663.82
\set total_despesas -680
\set valor_Venda 10000
\i :sqldir/qr_lucroliquido.sql
\set lucro_bruto 100
\set total_despesas -300
\set valor_Venda 0
\i :sqldir/qr_lucroliquido.sql
\set lucro_bruto 500
\set total_despesas -700
\set valor_Venda 1000
\i :sqldir/qr_lucroliquido.sql
\set lucro_bruto NULL
\set total_despesas NULL
\set valor_Venda NULL
\i :sqldir/qr_lucroliquido.sql
\set lucro_bruto 250
\set valor_Venda -1000
\i :sqldir/qr_lucroliquido.sql
