-- Lucro bruto atualizado - os blocos do periodo - devolucoes, ajustes, baixas, outras receitas e
-- creditos indefinidos, somados por coluna.
-- The companies are bound as one integer array (empresas).
-- The receivable frame - titles of the chosen companies whose customer, collection kind and
-- account exist, dropped when linked to an outgoing note of a status other than I.
-- The payable frame - titles of the chosen companies (origin other than A) by their account-57
-- allocations (conta 57 fixa ate que o grupo financeiro seja definido como passivo, P), with the
-- share of the allocation in the title; a title of value zero has no share, so the amounts it
-- would scale add nothing instead of failing the whole statement.
-- Each frame is worked out once and shared by its blocks. The share is taken only in the blocks,
-- on the rows they join.
-- Read apart from the family and group arms, whose totals it does not need (on a session of its
-- own, when the run has several); its sums go to qr_lucrobrutoatualizado.sql as one JSON object,
-- every number in the exact decimal text of the server, null where no row of the blocks has one.
with receber as materialized (
    select t.sequencial_titulo_receber,
           -- the title kind, looked up once here - null when it does not exist, and the blocks that
           -- require one test it (a join per block would be estimated at a fraction of the frame)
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
       -- the origins some block takes
       and t.origem in ('F', 'O', 'D', 'T')
),
pagar as materialized (
    select t.sequencial_titulo_pagar,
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
select row_to_json(s) as blocos
  from (select sum(b.receitas_vendas) as receitas_vendas,
               sum(b.devolucao_vendas) as devolucao_vendas,
               sum(b.estoque_inicial) as estoque_inicial,
               sum(b.compras) as compras,
               sum(b.devolucao_compras) as devolucao_compras,
               sum(b.estoque_final) as estoque_final,
               sum(b.descontos_concedidos) as descontos_concedidos,
               sum(b.juros_cobrados) as juros_cobrados,
               sum(b.abatimento_concedido) as abatimento_concedido,
               sum(b.abatimento_acordo) as abatimento_acordo,
               sum(b.baixa_cancelamento) as baixa_cancelamento,
               sum(b.baixa_cancelamento_pagar) as baixa_cancelamento_pagar,
               sum(b.descontos_obtidos) as descontos_obtidos,
               sum(b.juros_pagos) as juros_pagos,
               sum(b.receitas_diversas) as receitas_diversas,
               sum(b.ajustes_cc) as ajustes_cc
          from (
        -- the columns of the blocks, named and typed
        select cast(null as numeric) as receitas_vendas,
               cast(null as numeric) as devolucao_vendas,
               cast(null as numeric) as estoque_inicial,
               cast(null as numeric) as compras,
               cast(null as numeric) as devolucao_compras,
               cast(null as numeric) as estoque_final,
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
         where false

        union all

        -- DEVOLUCAO VENDAS
        select null,
               sum(ne.valor_total) as devolucao_vendas,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null
          from (select distinct b.sequencial_nota_entrada, b.codigo_cliente
                  from korva_ven.boletim_ocorrencia_dev b
                  join korva_mat.nota_entrada ne on ne.sequencial_nota_entrada = b.sequencial_nota_entrada
                 where ne.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
                   and ne.codigo_empresa = any(cast(:empresas as integer[]))) bo
          join korva_fin.cliente c on c.codigo_cliente = bo.codigo_cliente
          join korva_mat.nota_entrada ne on ne.sequencial_nota_entrada = bo.sequencial_nota_entrada
         where ne.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
           and ne.codigo_empresa = any(cast(:empresas as integer[]))

        union all

        -- DEVOLUCAO COMPRAS
        select null,
               null,
               null,
               null,
               sum(ns.valor_total) as devolucao_compras,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null
          from korva_mat.nota_devolucao d
          join korva_mat.nota_saida ns on ns.sequencial_nota_saida = d.sequencial_nota_saida
          left join korva_mat.fornecedor f on f.codigo_fornecedor = ns.codigo_fornecedor
         where ns.situacao = 'I'
           and ns.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and ns.codigo_empresa = any(cast(:empresas as integer[]))

        union all

        -- BAIXA TIPO CANCELAMENTO
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(r.valor_bruto) as baixa_cancelamento,
               null,
               null,
               null,
               null,
               null
          from receber t
          join korva_fin.recebimento_fatura r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
         where t.origem in ('F', 'O', 'D')
           and t.sequencial_especie_titulo is not null
           and r.data between cast(:data_inicial as date) and cast(:data_final as date)
           and tb.tipo <> 'V'

        union all

        -- ABATIMENTOS
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(korva.nls_numero(i.complemento)) as abatimento_concedido,
               null,
               null,
               null,
               null,
               null,
               null,
               null
          from receber t
          join korva_fin.instrucao_titulo i on i.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.instrucao_cobranca ic on ic.codigo_instrucao_cobranca = i.codigo_instrucao_cobranca
         where t.origem in ('F', 'O', 'D')
           and i.data between cast(:data_inicial as date) and cast(:data_final as date)
           and ic.campo_modificacao = 'A'
           and ic.tipo_modificacao = 'A'
           and ic.codigo_instrucao_cobranca not in (12, 36)

        union all

        -- ABATIMENTOS - ACORDO COMERCIAL
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(korva.nls_numero(i.complemento)) as abatimento_acordo,
               null,
               null,
               null,
               null,
               null,
               null
          from receber t
          join korva_fin.instrucao_titulo i on i.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.instrucao_cobranca ic on ic.codigo_instrucao_cobranca = i.codigo_instrucao_cobranca
         where t.origem in ('F', 'O', 'D')
           and i.data between cast(:data_inicial as date) and cast(:data_final as date)
           and ic.campo_modificacao = 'A'
           and ic.tipo_modificacao = 'A'
           and ic.codigo_instrucao_cobranca = 36

        union all

        -- LIQUIDACOES - RECEBER
        select null,
               null,
               null,
               null,
               null,
               null,
               sum(r.desconto1 + r.desconto2) as descontos_concedidos,
               sum(r.acrescimo1 + r.acrescimo2) as juros_cobrados,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null
          from receber t
          -- the receipts of the period met in one pass and summed once (numeric sums are exact, so
          -- this equals the sums per title added up, and a row with a missing discount or interest
          -- still adds nothing) - a sum per title would keep a group for almost every title
          join korva_fin.recebimento_titulo r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
          join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = r.sequencial_movimento_bancario
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
         where t.sequencial_especie_titulo is not null
           and r.data between cast(:data_inicial as date) and cast(:data_final as date)
           -- receipts settled through an unidentified credit are taken further below
           and not exists (select 1
                             from korva_fin.credito_identificado cid
                            where cid.id_recebimento_titulo = r.id_recebimento_titulo)

        union all

        -- OUTRAS RECEITAS
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(t.valor) as receitas_diversas,
               null
          from receber t
         where t.origem = 'D'
           and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and not exists (select 1
                             from korva_mat.nota_devolucao d
                            where d.sequencial_nota_saida = t.sequencial_nota_saida)

        union all

        -- LIQUIDACOES FORNECEDORES
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(round((pg.desconto1 + pg.desconto2) * (t.valor_custo / nullif(t.valor, 0)), 2)) as descontos_obtidos,
               sum(pg.acrescimo1 + pg.acrescimo2) as juros_pagos,
               null,
               null
          from pagar t
          join korva_fin.pagamento_titulo pg on pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = pg.sequencial_movimento_bancario
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
         where pg.data between cast(:data_inicial as date) and cast(:data_final as date)

        union all

        -- LIQUIDACOES - ADTO CLIENTES E CREDITOS INDEFINIDOS
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(r.acrescimos) - sum(r.descontos) as juros_cobrados,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null
          from receber t
          join (select r.sequencial_titulo_receber,
                       sum(r.desconto1 + r.desconto2) as descontos,
                       sum(r.acrescimo1 + r.acrescimo2) as acrescimos
                  from korva_fin.recebimento_titulo r
                  join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
                  join korva_fin.credito_identificado cid on cid.id_recebimento_titulo = r.id_recebimento_titulo
                  join korva_fin.credito_indefinido ci on ci.id_credito_indefinido = cid.id_credito_indefinido
                  join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
                  join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                 where r.data between cast(:data_inicial as date) and cast(:data_final as date)
                 group by r.sequencial_titulo_receber) r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
         where t.origem in ('F', 'O', 'D')

        union all

        -- BAIXA CANCELAMENTO - FORNECEDORES (exceto conversoes e devolucoes)
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(round(pg.valor_bruto * (t.valor_custo / nullif(t.valor, 0)), 2)) as baixa_cancelamento_pagar,
               null,
               null,
               null,
               null
          from pagar t
          join korva_fin.pagamento_fatura pg on pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
         where pg.data between cast(:data_inicial as date) and cast(:data_final as date)
           and tb.tipo <> 'V'
           and not exists (select 1
                             from korva_mat.nota_devolucao_abatimento nda
                            where nda.id_pagamento_fatura = pg.id_pagamento_fatura)

        union all

        -- ABATIMENTOS - FORNECEDORES
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               sum(round(korva.nls_numero(h.complemento) * (t.valor_custo / nullif(t.valor, 0)), 2)) as descontos_obtidos,
               null,
               null,
               null
          from pagar t
          join korva_fin.historico_ocorrencia h on h.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.ocorrencia_pagar o on o.id_ocorrencia_pagar = h.id_ocorrencia_pagar
         where h.data between cast(:data_inicial as date) and cast(:data_final as date)
           and o.id_ocorrencia_pagar = 5
           and o.atualiza_titulo = 1
           and o.campo_modificacao = 'A'
           and o.tipo_modificacao = 'S'

        union all

        -- CREDITOS INDEFINIDOS - DIFERENCA
        select null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               null,
               m.valor - ci.valor as ajustes_cc
          from korva_fin.movimento_bancario m
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
          join korva_fin.especie_movimento em on em.codigo_especie_movimento = m.codigo_especie_movimento
          join korva_fin.historico_bancario hb on hb.codigo_historico_bancario = m.codigo_historico
          join korva_fin.credito_indefinido ci on ci.sequencial_movimento_bancario = m.sequencial_movimento_bancario
         where m.data between cast(:data_inicial as date) and cast(:data_final as date)
           and cc.codigo_empresa = any(cast(:empresas as integer[]))
           and ci.tipo in ('A', 'I')
               ) b
       ) s
