-- Composicao - uma linha do lucro bruto atualizado alimentada pelos blocos do periodo
-- (devolucoes, liquidacoes, abatimentos, baixas, outras receitas e creditos indefinidos):
-- os documentos do bloco (ou dos blocos) que a somam, cada um com o que contribui.
-- The companies are bound as one integer array (empresas).
-- :campo names the line (DEVOLUCAO_VENDAS, JUROS_COBRADOS, ...); the server plans only the blocks
-- of that line, each block read by a statement of its own, side by side. Every row of a block
-- stands on its own date, save in a block that holds a window ("over ("): the reader may read a
-- line of one such block over halves of the period side by side, and a block with a window whole. Each block below is the one of the same name in qr_lucrobruto_blocos.sql, on the
-- same frames, with one row per row that block sums and VALOR what that row adds to it, worked
-- out as that block works it out, so the line's figure is the sum of VALOR. A row that adds
-- nothing to the block (VALOR null, as a sum with a missing term, or zero) is no part of the
-- figure and is left out: most receipts have neither discount nor interest.
-- The receivable frame - titles of the chosen companies whose customer, collection kind and
-- account exist, dropped when linked to an outgoing note of a status other than I.
-- The payable frame - titles of the chosen companies (origin other than A) by their account-57
-- allocations (conta 57 fixa ate que o grupo financeiro seja definido como passivo, P), with the
-- share of the allocation in the title; a title of value zero has no share.
with receber as not materialized (
    select t.sequencial_titulo_receber,
           t.codigo_empresa,
           c.nome as cliente,
           et.sequencial_especie_titulo,
           t.origem,
           t.data_emissao,
           t.valor,
           ns.sequencial_nota_saida
      from korva_fin.titulo_receber t
      join korva_fin.cliente c on c.codigo_cliente = t.codigo_cliente
      join korva_fin.especie_cobranca es on es.id_especie_cobranca = t.id_especie_cobranca
      join korva_fis.conta_contabil e on e.conta = t.codigo_empenho
      left join korva_fin.especie_titulo et on et.sequencial_especie_titulo = t.sequencial_especie_titulo
      left join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_titulo_receber = t.sequencial_titulo_receber
      left join korva_mat.nota_saida ns on ns.sequencial_nota_saida = rt.sequencial_nota_saida
     where t.codigo_empresa = any(cast(:empresas as integer[]))
       and (ns.situacao = 'I' or ns.situacao is null)
       -- the origins some block takes, as the statement's frame has them
       and t.origem in ('F', 'O', 'D', 'T')
),
pagar as not materialized (
    select t.sequencial_titulo_pagar,
           t.codigo_empresa,
           f.nome as fornecedor,
           t.valor,
           ctp.valor as valor_custo
      from korva_fin.titulo_pagar t
      join korva_fin.custo_titulo_pagar ctp on ctp.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                           and ctp.codigo_empenho = 57
      join korva_fis.conta_contabil c on c.conta = ctp.codigo_empenho
      join korva_mat.fornecedor f on f.codigo_fornecedor = t.codigo_fornecedor
     where t.codigo_empresa = any(cast(:empresas as integer[]))
       and t.origem <> 'A'
)
select b.bloco, b.documento, b.numero, b.sequencial, b.empresa, b.data, b.contraparte, b.historico,
       b.valor_base, b.parte, b.valor
  from (
        -- DEVOLUCAO VENDAS - each entry note once per customer that reported it
        select cast('DEVOLUCAO VENDAS' as varchar) as bloco,
               cast('Nota de entrada' as varchar) as documento,
               ne.numero_nota as numero,
               ne.sequencial_nota_entrada as sequencial,
               ne.codigo_empresa as empresa,
               ne.data_entrada as data,
               c.nome as contraparte,
               cast(null as varchar) as historico,
               cast(null as numeric) as valor_base,
               cast(null as numeric) as parte,
               ne.valor_total as valor
          from (select distinct b.sequencial_nota_entrada, b.codigo_cliente
                  from korva_ven.boletim_ocorrencia_dev b
                  join korva_mat.nota_entrada ne on ne.sequencial_nota_entrada = b.sequencial_nota_entrada
                 where ne.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
                   and ne.codigo_empresa = any(cast(:empresas as integer[]))) bo
          join korva_fin.cliente c on c.codigo_cliente = bo.codigo_cliente
          join korva_mat.nota_entrada ne on ne.sequencial_nota_entrada = bo.sequencial_nota_entrada
         where cast(:campo as varchar) = 'DEVOLUCAO_VENDAS'
           and ne.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
           and ne.codigo_empresa = any(cast(:empresas as integer[]))

        union all

        -- DEVOLUCAO COMPRAS - each outgoing note once per return record
        select 'DEVOLUCAO COMPRAS', 'Nota de saída', ns.nota_saida, ns.sequencial_nota_saida, ns.codigo_empresa,
               ns.data_emissao, f.nome, null, null, null,
               ns.valor_total
          from korva_mat.nota_devolucao d
          join korva_mat.nota_saida ns on ns.sequencial_nota_saida = d.sequencial_nota_saida
          left join korva_mat.fornecedor f on f.codigo_fornecedor = ns.codigo_fornecedor
         where cast(:campo as varchar) = 'DEVOLUCAO_COMPRAS'
           and ns.situacao = 'I'
           and ns.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and ns.codigo_empresa = any(cast(:empresas as integer[]))

        union all

        -- BAIXA TIPO CANCELAMENTO
        select 'BAIXA TIPO CANCELAMENTO', 'Título a receber', null, t.sequencial_titulo_receber, t.codigo_empresa,
               r.data, t.cliente, tb.descricao, null, null,
               r.valor_bruto
          from receber t
          join korva_fin.recebimento_fatura r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
         where cast(:campo as varchar) = 'BAIXA_CANCELAMENTO'
           and t.origem in ('F', 'O', 'D')
           and t.sequencial_especie_titulo is not null
           and r.data between cast(:data_inicial as date) and cast(:data_final as date)
           and tb.tipo <> 'V'

        union all

        -- ABATIMENTOS (the commercial agreement, instruction 36, in its own line)
        select case when ic.codigo_instrucao_cobranca = 36 then 'ABATIMENTOS - ACORDO COMERCIAL' else 'ABATIMENTOS' end,
               'Título a receber', null, t.sequencial_titulo_receber, t.codigo_empresa,
               i.data, t.cliente, ic.descricao, null, null,
               korva.nls_numero(i.complemento)
          from receber t
          join korva_fin.instrucao_titulo i on i.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.instrucao_cobranca ic on ic.codigo_instrucao_cobranca = i.codigo_instrucao_cobranca
         where t.origem in ('F', 'O', 'D')
           and i.data between cast(:data_inicial as date) and cast(:data_final as date)
           and ic.campo_modificacao = 'A'
           and ic.tipo_modificacao = 'A'
           and ((cast(:campo as varchar) = 'ABATIMENTO_CONCEDIDO' and ic.codigo_instrucao_cobranca not in (12, 36))
             or (cast(:campo as varchar) = 'ABATIMENTO_ACORDO' and ic.codigo_instrucao_cobranca = 36))

        union all

        -- LIQUIDACOES - RECEBER - the discounts granted, or the interest charged, of each receipt
        select 'LIQUIDACOES - RECEBER', 'Título a receber', null, t.sequencial_titulo_receber, t.codigo_empresa,
               r.data, t.cliente, tb.descricao, null, null,
               r.valor
          -- the receipts with a discount (or interest) first, and the titles of those alone
          from (select r.sequencial_titulo_receber, r.codigo_tipo_baixa, r.sequencial_movimento_bancario, r.data,
                       case when cast(:campo as varchar) = 'DESCONTOS_CONCEDIDOS' then r.desconto1 + r.desconto2
                            else r.acrescimo1 + r.acrescimo2 end as valor
                  from korva_fin.recebimento_titulo r
                 where cast(:campo as varchar) in ('DESCONTOS_CONCEDIDOS', 'JUROS_COBRADOS')
                   and r.data between cast(:data_inicial as date) and cast(:data_final as date)
                   -- most receipts have neither; written "is true" over the very expression the
                   -- statistics of korva_fin.recebimento_titulo describe, the server's one
                   -- estimate of their number that the row security of the table leaves it
                   and (case when cast(:campo as varchar) = 'DESCONTOS_CONCEDIDOS' then r.desconto1 + r.desconto2 <> 0
                             else r.acrescimo1 + r.acrescimo2 <> 0 end) is true
                   and not exists (select 1
                                     from korva_fin.credito_identificado cid
                                    where cid.id_recebimento_titulo = r.id_recebimento_titulo)
                offset 0) r
          join receber t on t.sequencial_titulo_receber = r.sequencial_titulo_receber
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
          join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = r.sequencial_movimento_bancario
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
         where t.sequencial_especie_titulo is not null

        union all

        -- OUTRAS RECEITAS
        select 'OUTRAS RECEITAS', 'Título a receber', null, t.sequencial_titulo_receber, t.codigo_empresa,
               t.data_emissao, t.cliente, null, null, null,
               t.valor
          from receber t
         where cast(:campo as varchar) = 'RECEITAS_DIVERSAS'
           and t.origem = 'D'
           and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and not exists (select 1
                             from korva_mat.nota_devolucao d
                            where d.sequencial_nota_saida = t.sequencial_nota_saida)

        union all

        -- LIQUIDACOES FORNECEDORES - the discounts obtained by the account-57 share, each rounded,
        -- or the interest paid whole, once per account-57 allocation
        select 'LIQUIDACOES FORNECEDORES', 'Título a pagar', null, t.sequencial_titulo_pagar, t.codigo_empresa,
               pg.data, t.fornecedor, tb.descricao,
               case when cast(:campo as varchar) = 'DESCONTOS_OBTIDOS' then pg.desconto1 + pg.desconto2
                    else pg.acrescimo1 + pg.acrescimo2 end,
               case when cast(:campo as varchar) = 'DESCONTOS_OBTIDOS' then t.valor_custo / nullif(t.valor, 0) end,
               case when cast(:campo as varchar) = 'DESCONTOS_OBTIDOS'
                    then round((pg.desconto1 + pg.desconto2) * (t.valor_custo / nullif(t.valor, 0)), 2)
                    else pg.acrescimo1 + pg.acrescimo2 end
          from pagar t
          join korva_fin.pagamento_titulo pg on pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = pg.sequencial_movimento_bancario
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
         where cast(:campo as varchar) in ('DESCONTOS_OBTIDOS', 'JUROS_PAGOS')
           and pg.data between cast(:data_inicial as date) and cast(:data_final as date)
           -- as the receipts above: the payments with a discount (or interest) alone
           and (case when cast(:campo as varchar) = 'DESCONTOS_OBTIDOS' then pg.desconto1 + pg.desconto2 <> 0
                     else pg.acrescimo1 + pg.acrescimo2 <> 0 end) is true

        union all

        -- LIQUIDACOES - ADTO CLIENTES E CREDITOS INDEFINIDOS - the interest less the discounts of
        -- each receipt settled through an unidentified credit; the block is the total interest
        -- less the total discounts, so it adds nothing while either total is missing
        select x.bloco, x.documento, x.numero, x.sequencial, x.empresa, x.data, x.contraparte, x.historico,
               x.valor_base, x.parte,
               case when count(x.acrescimos) over () > 0 and count(x.descontos) over () > 0
                    then coalesce(x.acrescimos, 0) - coalesce(x.descontos, 0) end
          from (select 'LIQUIDACOES - ADTO CLIENTES E CREDITOS INDEFINIDOS' as bloco, 'Título a receber' as documento,
                       cast(null as integer) as numero, t.sequencial_titulo_receber as sequencial,
                       t.codigo_empresa as empresa, r.data, t.cliente as contraparte, tb.descricao as historico,
                       cast(null as numeric) as valor_base, cast(null as numeric) as parte,
                       r.acrescimos, r.descontos
                  -- the few receipts settled through an unidentified credit first, and the titles
                  -- of those alone: the frame of every title would be worked out otherwise
                  from (select r.sequencial_titulo_receber, r.codigo_tipo_baixa, r.data,
                               r.acrescimo1 + r.acrescimo2 as acrescimos,
                               r.desconto1 + r.desconto2 as descontos
                          from korva_fin.credito_identificado cid
                          join korva_fin.recebimento_titulo r on r.id_recebimento_titulo = cid.id_recebimento_titulo
                          join korva_fin.credito_indefinido ci on ci.id_credito_indefinido = cid.id_credito_indefinido
                          join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
                          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                         where cast(:campo as varchar) = 'JUROS_COBRADOS'
                           and r.data between cast(:data_inicial as date) and cast(:data_final as date)
                        offset 0) r
                  join receber t on t.sequencial_titulo_receber = r.sequencial_titulo_receber
                  join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
                 where t.origem in ('F', 'O', 'D')) x

        union all

        -- BAIXA CANCELAMENTO - FORNECEDORES (exceto conversoes e devolucoes)
        select 'BAIXA CANCELAMENTO - FORNECEDORES', 'Título a pagar', null, t.sequencial_titulo_pagar, t.codigo_empresa,
               pg.data, t.fornecedor, tb.descricao,
               pg.valor_bruto, t.valor_custo / nullif(t.valor, 0),
               round(pg.valor_bruto * (t.valor_custo / nullif(t.valor, 0)), 2)
          from pagar t
          join korva_fin.pagamento_fatura pg on pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
         where cast(:campo as varchar) = 'BAIXA_CANCELAMENTO_PAGAR'
           and pg.data between cast(:data_inicial as date) and cast(:data_final as date)
           and tb.tipo <> 'V'
           and not exists (select 1
                             from korva_mat.nota_devolucao_abatimento nda
                            where nda.id_pagamento_fatura = pg.id_pagamento_fatura)

        union all

        -- ABATIMENTOS - FORNECEDORES - by the account-57 share, each rounded
        select 'ABATIMENTOS - FORNECEDORES', 'Título a pagar', null, t.sequencial_titulo_pagar, t.codigo_empresa,
               h.data, t.fornecedor, o.descricao,
               korva.nls_numero(h.complemento), t.valor_custo / nullif(t.valor, 0),
               round(korva.nls_numero(h.complemento) * (t.valor_custo / nullif(t.valor, 0)), 2)
          from pagar t
          join korva_fin.historico_ocorrencia h on h.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.ocorrencia_pagar o on o.id_ocorrencia_pagar = h.id_ocorrencia_pagar
         where cast(:campo as varchar) = 'DESCONTOS_OBTIDOS'
           and h.data between cast(:data_inicial as date) and cast(:data_final as date)
           and o.id_ocorrencia_pagar = 5
           and o.atualiza_titulo = 1
           and o.campo_modificacao = 'A'
           and o.tipo_modificacao = 'S'

        union all

        -- CREDITOS INDEFINIDOS - DIFERENCA - the movement less the unidentified credit
        select 'CREDITOS INDEFINIDOS - DIFERENCA', 'Movimento bancário', null, m.sequencial_movimento_bancario,
               cc.codigo_empresa, m.data, cc.descricao, hb.descricao,
               m.valor, null,
               m.valor - ci.valor
          from korva_fin.movimento_bancario m
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
          join korva_fin.especie_movimento em on em.codigo_especie_movimento = m.codigo_especie_movimento
          join korva_fin.historico_bancario hb on hb.codigo_historico_bancario = m.codigo_historico
          join korva_fin.credito_indefinido ci on ci.sequencial_movimento_bancario = m.sequencial_movimento_bancario
         where cast(:campo as varchar) = 'AJUSTES_CC'
           and m.data between cast(:data_inicial as date) and cast(:data_final as date)
           and cc.codigo_empresa = any(cast(:empresas as integer[]))
           and ci.tipo in ('A', 'I')
       ) b
 where b.valor <> 0
-- unordered: the reader orders the rows by date, block and document (a sort of many wide rows
-- costs the server more than their reading)
