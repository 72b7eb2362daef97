-- Lucro bruto atualizado de cada coluna do demonstrativo - receitas, devolucoes, CMV, lucro bruto
-- e os ajustes de cada periodo.
-- The totals of the family and group statement come bound as four lists, one number per column in
-- the order of the columns; the sums of the blocks, read apart by qr_lucrobruto_blocos_colunas.sql,
-- arrive as the JSON array it made, an object per column. Each column is worked out as
-- qr_lucrobrutoatualizado.sql works out one period, so its figures are exactly those.
with colunas as (
    select c.coluna, c.receitas_vendas, c.estoque_inicial, c.compras, c.estoque_final
      from unnest(cast(:receitas_vendas as numeric[]), cast(:estoque_inicial as numeric[]),
                  cast(:compras as numeric[]), cast(:estoque_final as numeric[]))
           with ordinality as c(receitas_vendas, estoque_inicial, compras, estoque_final, coluna)
)
select s.coluna,
       s.receitas_vendas,
       s.devolucao_vendas,
       coalesce(s.receitas_vendas, 0) - coalesce(s.devolucao_vendas, 0) as receita_liquida,
       s.estoque_inicial,
       s.compras,
       s.devolucao_compras,
       s.estoque_final,
       s.cmv,
       (coalesce(s.receitas_vendas, 0) - coalesce(s.devolucao_vendas, 0)) - s.cmv as lucro_bruto,
       s.descontos_concedidos,
       s.juros_cobrados,
       s.abatimento_concedido,
       s.abatimento_acordo,
       s.baixa_cancelamento,
       s.baixa_cancelamento_pagar,
       s.descontos_obtidos,
       s.juros_pagos,
       s.receitas_diversas,
       s.ajustes_cc,
       (coalesce(s.receitas_vendas, 0) - coalesce(s.devolucao_vendas, 0)) - s.cmv
       - s.descontos_concedidos + s.juros_cobrados - s.abatimento_concedido - s.abatimento_acordo
       - s.baixa_cancelamento + s.baixa_cancelamento_pagar + s.descontos_obtidos - s.juros_pagos
       + s.receitas_diversas + s.ajustes_cc as lucro_bruto_atualizado
  from (select c.coluna,
               sum(b.receitas_vendas) as receitas_vendas,
               sum(b.devolucao_vendas) as devolucao_vendas,
               sum(b.estoque_inicial) as estoque_inicial,
               sum(b.compras) as compras,
               sum(b.devolucao_compras) as devolucao_compras,
               sum(b.estoque_final) as estoque_final,
               coalesce(sum(b.estoque_inicial), 0) + coalesce(sum(b.compras), 0)
               - coalesce(sum(b.devolucao_compras), 0) - coalesce(sum(b.estoque_final), 0) as cmv,
               coalesce(sum(b.descontos_concedidos), 0) as descontos_concedidos,
               coalesce(sum(b.juros_cobrados), 0) as juros_cobrados,
               coalesce(sum(b.abatimento_concedido), 0) as abatimento_concedido,
               coalesce(sum(b.abatimento_acordo), 0) as abatimento_acordo,
               coalesce(sum(b.baixa_cancelamento), 0) as baixa_cancelamento,
               coalesce(sum(b.baixa_cancelamento_pagar), 0) as baixa_cancelamento_pagar,
               coalesce(sum(b.descontos_obtidos), 0) as descontos_obtidos,
               coalesce(sum(b.juros_pagos), 0) as juros_pagos,
               coalesce(sum(b.receitas_diversas), 0) as receitas_diversas,
               coalesce(sum(b.ajustes_cc), 0) as ajustes_cc
          from colunas c
         cross join lateral (
        -- VALORES PARAMETRIZADOS
        select c.receitas_vendas,
               cast(null as numeric) as devolucao_vendas,
               c.estoque_inicial,
               c.compras,
               cast(null as numeric) as devolucao_compras,
               c.estoque_final,
               cast(null as numeric) as descontos_concedidos,
               cast(null as numeric) as juros_cobrados,
               cast(null as numeric) as abatimento_concedido,
               cast(null as numeric) as abatimento_acordo,
               cast(null as numeric) as baixa_cancelamento,
               cast(null as numeric) as baixa_cancelamento_pagar,
               cast(null as numeric) as descontos_obtidos,
               cast(null as numeric) as juros_pagos,
               cast(null as numeric) as receitas_diversas,
               cast(null as numeric) as ajustes_cc

        union all

        -- OS BLOCOS
        select x.receitas_vendas,
               x.devolucao_vendas,
               x.estoque_inicial,
               x.compras,
               x.devolucao_compras,
               x.estoque_final,
               x.descontos_concedidos,
               x.juros_cobrados,
               x.abatimento_concedido,
               x.abatimento_acordo,
               x.baixa_cancelamento,
               x.baixa_cancelamento_pagar,
               x.descontos_obtidos,
               x.juros_pagos,
               x.receitas_diversas,
               x.ajustes_cc
          from json_to_recordset(cast(:blocos as json))
               as x(coluna integer,
                    receitas_vendas numeric,
                    devolucao_vendas numeric,
                    estoque_inicial numeric,
                    compras numeric,
                    devolucao_compras numeric,
                    estoque_final numeric,
                    descontos_concedidos numeric,
                    juros_cobrados numeric,
                    abatimento_concedido numeric,
                    abatimento_acordo numeric,
                    baixa_cancelamento numeric,
                    baixa_cancelamento_pagar numeric,
                    descontos_obtidos numeric,
                    juros_pagos numeric,
                    receitas_diversas numeric,
                    ajustes_cc numeric)
         where x.coluna = c.coluna
               ) b
         group by c.coluna
       ) s
 order by s.coluna
