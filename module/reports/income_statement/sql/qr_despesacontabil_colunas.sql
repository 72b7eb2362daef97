-- Demonstrativo de despesas de cada coluna do demonstrativo - creditos e debitos por conta
-- contabil, com quebra opcional por objeto de custo (listar_objeto_custo = 1).
-- The companies are bound as one integer array (empresas).
-- The columns are the periods in inicios and fins (first and last day, the column numbered by its
-- place in the lists); data_inicial and data_final are the first and last day any column covers.
-- The blocks and conditions are those of qr_despesacontabil.sql. The credits and debits of each account
-- are summed once per stretch between two consecutive column edges, by the date that puts a row in
-- the period, and each column adds up the stretches it covers - numeric sums are exact, so the rows,
-- balances, total and shares of every column are those of that statement for its dates alone
-- (a column whose credits equal its debits has a zero total, and its rows no share, as there).
with colunas as (
    select c.coluna, c.inicio, c.fim
      from unnest(cast(:inicios as date[]), cast(:fins as date[])) with ordinality as c(inicio, fim, coluna)
),
-- the column edges in order - a date d lies in stretch width_bucket(d, datas), between two edges
limites as (
    select array_agg(distinct l.data order by l.data) as datas
      from colunas c
     cross join lateral (values (c.inicio), (c.fim + 1)) as l(data)
),
trechos as (
    select s.trecho, c.coluna
      from limites l
     cross join generate_series(1, cardinality(l.datas) - 1) as s(trecho)
      join colunas c on c.inicio <= l.datas[s.trecho] and l.datas[s.trecho + 1] <= c.fim + 1
)
select d.coluna,
       d.codigo_empenho,
       d.conta_contabil,
       d.codigo_objeto_custo,
       d.descricao_objeto_custo,
       d.credito,
       d.debito,
       d.saldo,
       d.valor_total,
       round(d.saldo / nullif(d.valor_total, 0) * 100, 5) as percentual,
       d.linha_objeto_custo,
       -- the place of the account among the accounts of all columns, in the order of the rows
       dense_rank() over (order by d.codigo_objeto_custo, d.descricao_objeto_custo, d.codigo_empenho, d.conta_contabil)
           as ordem_conta
  from (select g.coluna,
               g.codigo_empenho,
               g.conta_contabil,
               g.codigo_objeto_custo,
               coalesce(g.descricao_objeto_custo, 'SEM OBJETO DE CUSTO') as descricao_objeto_custo,
               g.credito,
               g.debito,
               coalesce(g.credito, 0) - coalesce(g.debito, 0) as saldo,
               coalesce(sum(g.credito) over (partition by g.coluna), 0) - coalesce(sum(g.debito) over (partition by g.coluna), 0) as valor_total,
               row_number() over (partition by g.coluna, g.codigo_objeto_custo
                                  order by g.codigo_empenho, g.conta_contabil) as linha_objeto_custo
          from (select tc.coluna,
                       u.codigo_objeto_custo,
                       u.descricao_objeto_custo,
                       u.codigo_empenho,
                       u.conta_contabil,
                       sum(u.credito) as credito,
                       sum(u.debito) as debito
                  from (select u.trecho,
                               u.codigo_objeto_custo,
                               u.descricao_objeto_custo,
                               u.codigo_empenho,
                               u.conta_contabil,
                               sum(u.credito) as credito,
                               sum(u.debito) as debito
                          from (
                        -- CONTRA PARTIDA DRE - MOVIMENTO BANCARIO
                        select width_bucket(m.data, (select l.datas from limites l)) as trecho,
                               c.conta as codigo_empenho,
                               c.descricao as conta_contabil,
                               o.codigo_objeto_custo,
                               o.descricao as descricao_objeto_custo,
                               case when e.tipo = 'C' then m.valor end as credito,
                               case when e.tipo = 'D' then m.valor end as debito
                          from korva_fin.movimento_bancario m
                          join korva_fin.especie_movimento e on e.codigo_especie_movimento = m.codigo_especie_movimento
                          join korva_fin.historico_bancario h on h.codigo_historico_bancario = m.codigo_historico
                          join korva_fis.conta_contabil c on c.conta = coalesce(m.codigo_empenho, h.codigo_empenho)
                          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                          left join korva_ger.objeto_custo o
                                 on o.codigo_objeto_custo = case when cast(:listar_objeto_custo as integer) = 1
                                                                 then m.codigo_objeto_custo end
                         where m.data between cast(:data_inicial as date) and cast(:data_final as date)
                           and m.origem not in ('P', 'R')
                           and e.tipo in ('C', 'D')
                           and h.transferencia = 0
                           and c.conta <> 1074
                           and cc.codigo_empresa = any(cast(:empresas as integer[]))
                           -- profit and loss current accounts of the period
                           and cc.sequencial_conta_corrente not in (66, 76)

                        union all

                        -- PAGAMENTOS DESPESAS - CONTRA PARTIDA EM DRE
                        select width_bucket(m.data, (select l.datas from limites l)),
                               c.conta,
                               c.descricao,
                               o.codigo_objeto_custo,
                               o.descricao,
                               null,
                               pg.valor_liquido * (ctp.valor / nullif(t.valor, 0))
                          from korva_fin.movimento_bancario m
                          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                          join korva_fin.especie_movimento e on e.codigo_especie_movimento = m.codigo_especie_movimento
                          join korva_fin.historico_bancario h on h.codigo_historico_bancario = m.codigo_historico
                          join korva_fin.pagamento_titulo pg on pg.sequencial_movimento_bancario = m.sequencial_movimento_bancario
                          join korva_fin.titulo_pagar t on t.sequencial_titulo_pagar = pg.sequencial_titulo_pagar
                          join korva_fin.custo_titulo_pagar ctp on ctp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                          join korva_fis.conta_contabil c on c.conta = ctp.codigo_empenho
                          left join korva_ger.objeto_custo o
                                 on o.codigo_objeto_custo = case when cast(:listar_objeto_custo as integer) = 1
                                                                 then ctp.codigo_objeto_custo end
                         where m.data between cast(:data_inicial as date) and cast(:data_final as date)
                           and cc.codigo_empresa = any(cast(:empresas as integer[]))
                           and t.origem <> 'A'
                           -- account 57 and the loan accounts are not expenses
                           and ctp.codigo_empenho not in (57, 49, 362, 1021, 1006, 1008, 1061, 128, 1067, 1071, 1073)

                        union all

                        -- CONTRA PARTIDA DRE - COMPENSACAO DE ADTO FORNECEDORES
                        select width_bucket(n.data_entrada, (select l.datas from limites l)),
                               c.conta,
                               c.descricao,
                               o.codigo_objeto_custo,
                               o.descricao,
                               null,
                               vn.valor_pago * (ctp.valor / nullif(t.valor, 0))
                          from korva_fin.titulo_pagar t
                          join korva_mat.fornecedor f on f.codigo_fornecedor = t.codigo_fornecedor
                          join korva_fin.adiantamento_fornecedor adf on adf.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                          join korva_mat.vencimentos_nota vn on vn.sequencial_titulo_pagar = adf.sequencial_titulo_pagar
                          join korva_mat.nota_entrada n on n.sequencial_nota_entrada = vn.sequencial_nota_entrada
                          join korva_fin.custo_titulo_pagar ctp on ctp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                          join korva_fis.conta_contabil c on c.conta = ctp.codigo_empenho
                          left join korva_ger.objeto_custo o
                                 on o.codigo_objeto_custo = case when cast(:listar_objeto_custo as integer) = 1
                                                                 then ctp.codigo_objeto_custo end
                         where t.codigo_empresa = any(cast(:empresas as integer[]))
                           and n.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
                           and ctp.codigo_empenho <> 57
                               ) u
                         group by u.trecho, u.codigo_objeto_custo, u.descricao_objeto_custo, u.codigo_empenho, u.conta_contabil
                       ) u
                  join trechos tc on tc.trecho = u.trecho
                 group by tc.coluna, u.codigo_objeto_custo, u.descricao_objeto_custo, u.codigo_empenho, u.conta_contabil
               ) g
       ) d
 order by d.coluna, d.codigo_objeto_custo, d.descricao_objeto_custo, d.codigo_empenho, d.conta_contabil
