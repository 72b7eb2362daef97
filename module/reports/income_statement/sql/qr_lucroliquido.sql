-- Lucro Líquido = Lucro Bruto - Total das Despesas
-- % sobre Vendas = Lucro liquido / Soma valor Vendas * 100
-- The expense total is credits minus debits, negative when expenses exceed income, so it is added.
select coalesce(cast(:lucro_bruto as numeric), 0) + coalesce(cast(:total_despesas as numeric), 0) as lucro_liquido,
       case when cast(:valor_Venda as numeric) <> 0
            then (coalesce(cast(:lucro_bruto as numeric), 0) + coalesce(cast(:total_despesas as numeric), 0))
                 / cast(:valor_Venda as numeric) * 100
            else 0
       end as perc_sobre_faturamento
  from korva.dual
