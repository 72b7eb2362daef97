-- Lucro Líquido = Lucro Bruto - Total das Despesas, de cada coluna do demonstrativo
-- % sobre Vendas = Lucro liquido / Soma valor Vendas * 100
-- The three figures come bound as lists, one number per column in the order of the columns, and
-- each column is worked out as qr_lucroliquido.sql works out one period. The expense total is
-- credits minus debits, negative when expenses exceed income, so it is added.
select c.coluna,
       coalesce(c.lucro_bruto, 0) + coalesce(c.total_despesas, 0) as lucro_liquido,
       case when c.valor_venda <> 0
            then (coalesce(c.lucro_bruto, 0) + coalesce(c.total_despesas, 0))
                 / c.valor_venda * 100
            else 0
       end as perc_sobre_faturamento
  from unnest(cast(:lucro_bruto as numeric[]), cast(:total_despesas as numeric[]), cast(:valor_Venda as numeric[]))
       with ordinality as c(lucro_bruto, total_despesas, valor_venda, coluna)
 order by c.coluna
