-- Composicao - uma linha do demonstrativo de despesas: os lancamentos do periodo na conta contabil
-- (e no objeto de custo, com a quebra por objeto de custo; sem objeto, os lancamentos sem ele).
-- The companies are bound as one integer array (empresas).
-- Each block below is the one of the same name in qr_despesacontabil.sql, with one row per row
-- that block adds to the account, its credit or debit worked out as the block works it out;
-- VALOR = credit - debit (a missing one taken as 0), so the row's balance is the sum of VALOR.
select u.origem, u.numero, u.data, u.historico, u.contraparte, u.credito, u.debito,
       coalesce(u.credito, 0) - coalesce(u.debito, 0) as valor
  from (
        -- CONTRA PARTIDA DRE - MOVIMENTO BANCARIO
        select cast('Movimento bancário' as varchar) as origem,
               m.sequencial_movimento_bancario as numero,
               m.data,
               h.descricao as historico,
               cc.descricao as contraparte,
               c.conta,
               o.codigo_objeto_custo,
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

        -- PAGAMENTOS DESPESAS - CONTRA PARTIDA EM DRE - the payment by the allocation's share
        select 'Pagamento de título',
               t.sequencial_titulo_pagar,
               m.data,
               h.descricao,
               f.nome,
               c.conta,
               o.codigo_objeto_custo,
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
          left join korva_mat.fornecedor f on f.codigo_fornecedor = t.codigo_fornecedor
          left join korva_ger.objeto_custo o
                 on o.codigo_objeto_custo = case when cast(:listar_objeto_custo as integer) = 1
                                                 then ctp.codigo_objeto_custo end
         where m.data between cast(:data_inicial as date) and cast(:data_final as date)
           and cc.codigo_empresa = any(cast(:empresas as integer[]))
           and t.origem <> 'A'
           -- account 57 and the loan accounts are not expenses
           and ctp.codigo_empenho not in (57, 49, 362, 1021, 1006, 1008, 1061, 128, 1067, 1071, 1073)

        union all

        -- CONTRA PARTIDA DRE - COMPENSACAO DE ADTO FORNECEDORES - the instalment by the
        -- allocation's share, on the entry note's date
        select 'Compensação de adiantamento',
               n.numero_nota,
               n.data_entrada,
               'Adiantamento ' || t.sequencial_titulo_pagar,
               f.nome,
               c.conta,
               o.codigo_objeto_custo,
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
 where u.conta = cast(:codigo_empenho as integer)
   -- a cost object, or none; the server plans only the case bound
   and case when cast(:codigo_objeto_custo as integer) is null then u.codigo_objeto_custo is null
            else u.codigo_objeto_custo = cast(:codigo_objeto_custo as integer) end
 order by u.data, u.origem, u.numero
