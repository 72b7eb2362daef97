-- Lucro bruto atualizado - os blocos de cada coluna do demonstrativo - devolucoes, ajustes, baixas,
-- outras receitas e creditos indefinidos.
-- The companies are bound as one integer array (empresas).
-- The columns are the periods in inicios and fins (first and last day, the column numbered by its
-- place in the lists); data_inicial and data_final are the first and last day any column covers.
-- The blocks, frames and conditions are those of qr_lucrobruto_blocos.sql. Each block sums its rows
-- once per stretch between two consecutive column edges, by the date that puts a row in the period,
-- and each column adds up the stretches it covers - numeric sums are exact, so the sums of every
-- column are those of that statement for its dates alone, a total column included. The interest
-- of receipts settled through unidentified credits is kept as its two sums, whose difference is
-- the figure of that block for the column.
-- The sums go to qr_lucrobrutoatualizado_colunas.sql as one JSON array, an object per column, every
-- number in the exact decimal text of the server, null where no row of the blocks has one.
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
),
receber as materialized (
    select t.sequencial_titulo_receber,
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
),
-- one row per block figure and stretch - the figure named, its sum over the stretch
blocos as (
        -- DEVOLUCAO VENDAS
        select bo.trecho, 'devolucao_vendas' as campo, sum(ne.valor_total) as valor
          from (select distinct width_bucket(ne.data_entrada, (select l.datas from limites l)) as trecho,
                       b.sequencial_nota_entrada, b.codigo_cliente
                  from korva_ven.boletim_ocorrencia_dev b
                  join korva_mat.nota_entrada ne on ne.sequencial_nota_entrada = b.sequencial_nota_entrada
                 where ne.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
                   and ne.codigo_empresa = any(cast(:empresas as integer[]))) bo
          join korva_fin.cliente c on c.codigo_cliente = bo.codigo_cliente
          join korva_mat.nota_entrada ne on ne.sequencial_nota_entrada = bo.sequencial_nota_entrada
         where ne.data_entrada between cast(:data_inicial as date) and cast(:data_final as date)
           and ne.codigo_empresa = any(cast(:empresas as integer[]))
         group by bo.trecho

        union all

        -- DEVOLUCAO COMPRAS
        select width_bucket(ns.data_emissao, (select l.datas from limites l)), 'devolucao_compras', sum(ns.valor_total)
          from korva_mat.nota_devolucao d
          join korva_mat.nota_saida ns on ns.sequencial_nota_saida = d.sequencial_nota_saida
          left join korva_mat.fornecedor f on f.codigo_fornecedor = ns.codigo_fornecedor
         where ns.situacao = 'I'
           and ns.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and ns.codigo_empresa = any(cast(:empresas as integer[]))
         group by 1

        union all

        -- BAIXA TIPO CANCELAMENTO
        select width_bucket(r.data, (select l.datas from limites l)), 'baixa_cancelamento', sum(r.valor_bruto)
          from receber t
          join korva_fin.recebimento_fatura r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
         where t.origem in ('F', 'O', 'D')
           and t.sequencial_especie_titulo is not null
           and r.data between cast(:data_inicial as date) and cast(:data_final as date)
           and tb.tipo <> 'V'
         group by 1

        union all

        -- ABATIMENTOS and ABATIMENTOS - ACORDO COMERCIAL (instruction 36)
        select width_bucket(i.data, (select l.datas from limites l)),
               case when ic.codigo_instrucao_cobranca = 36 then 'abatimento_acordo' else 'abatimento_concedido' end,
               sum(korva.nls_numero(i.complemento))
          from receber t
          join korva_fin.instrucao_titulo i on i.sequencial_titulo_receber = t.sequencial_titulo_receber
          join korva_fin.instrucao_cobranca ic on ic.codigo_instrucao_cobranca = i.codigo_instrucao_cobranca
         where t.origem in ('F', 'O', 'D')
           and i.data between cast(:data_inicial as date) and cast(:data_final as date)
           and ic.campo_modificacao = 'A'
           and ic.tipo_modificacao = 'A'
           and ic.codigo_instrucao_cobranca <> 12
         group by 1, 2

        union all

        -- LIQUIDACOES - RECEBER
        select s.trecho, v.campo, v.valor
          from (select width_bucket(r.data, (select l.datas from limites l)) as trecho,
                       sum(r.desconto1 + r.desconto2) as descontos,
                       sum(r.acrescimo1 + r.acrescimo2) as acrescimos
                  from receber t
                  join korva_fin.recebimento_titulo r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
                  join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
                  join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = r.sequencial_movimento_bancario
                  join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                 where t.sequencial_especie_titulo is not null
                   and r.data between cast(:data_inicial as date) and cast(:data_final as date)
                   and not exists (select 1
                                     from korva_fin.credito_identificado cid
                                    where cid.id_recebimento_titulo = r.id_recebimento_titulo)
                 group by 1) s
         cross join lateral (values ('descontos_concedidos', s.descontos), ('juros_cobrados', s.acrescimos)) as v(campo, valor)

        union all

        -- OUTRAS RECEITAS
        select width_bucket(t.data_emissao, (select l.datas from limites l)), 'receitas_diversas', sum(t.valor)
          from receber t
         where t.origem = 'D'
           and t.data_emissao between cast(:data_inicial as date) and cast(:data_final as date)
           and not exists (select 1
                             from korva_mat.nota_devolucao d
                            where d.sequencial_nota_saida = t.sequencial_nota_saida)
         group by 1

        union all

        -- LIQUIDACOES FORNECEDORES
        select s.trecho, v.campo, v.valor
          from (select width_bucket(pg.data, (select l.datas from limites l)) as trecho,
                       sum(round((pg.desconto1 + pg.desconto2) * (t.valor_custo / nullif(t.valor, 0)), 2)) as descontos,
                       sum(pg.acrescimo1 + pg.acrescimo2) as juros
                  from pagar t
                  join korva_fin.pagamento_titulo pg on pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                  join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = pg.sequencial_movimento_bancario
                  join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                  join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
                 where pg.data between cast(:data_inicial as date) and cast(:data_final as date)
                 group by 1) s
         cross join lateral (values ('descontos_obtidos', s.descontos), ('juros_pagos', s.juros)) as v(campo, valor)

        union all

        -- LIQUIDACOES - ADTO CLIENTES E CREDITOS INDEFINIDOS
        select r.trecho, v.campo, sum(v.valor)
          from receber t
          join (select width_bucket(r.data, (select l.datas from limites l)) as trecho,
                       r.sequencial_titulo_receber,
                       sum(r.desconto1 + r.desconto2) as descontos,
                       sum(r.acrescimo1 + r.acrescimo2) as acrescimos
                  from korva_fin.recebimento_titulo r
                  join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = r.codigo_tipo_baixa
                  join korva_fin.credito_identificado cid on cid.id_recebimento_titulo = r.id_recebimento_titulo
                  join korva_fin.credito_indefinido ci on ci.id_credito_indefinido = cid.id_credito_indefinido
                  join korva_fin.movimento_bancario m on m.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
                  join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
                 where r.data between cast(:data_inicial as date) and cast(:data_final as date)
                 group by 1, 2) r on r.sequencial_titulo_receber = t.sequencial_titulo_receber
         cross join lateral (values ('acrescimos_credito', r.acrescimos), ('descontos_credito', r.descontos)) as v(campo, valor)
         where t.origem in ('F', 'O', 'D')
         group by 1, 2

        union all

        -- BAIXA CANCELAMENTO - FORNECEDORES (exceto conversoes e devolucoes)
        select width_bucket(pg.data, (select l.datas from limites l)), 'baixa_cancelamento_pagar',
               sum(round(pg.valor_bruto * (t.valor_custo / nullif(t.valor, 0)), 2))
          from pagar t
          join korva_fin.pagamento_fatura pg on pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.tipo_baixa tb on tb.codigo_tipo_baixa = pg.codigo_tipo_baixa
         where pg.data between cast(:data_inicial as date) and cast(:data_final as date)
           and tb.tipo <> 'V'
           and not exists (select 1
                             from korva_mat.nota_devolucao_abatimento nda
                            where nda.id_pagamento_fatura = pg.id_pagamento_fatura)
         group by 1

        union all

        -- ABATIMENTOS - FORNECEDORES
        select width_bucket(h.data, (select l.datas from limites l)), 'descontos_obtidos',
               sum(round(korva.nls_numero(h.complemento) * (t.valor_custo / nullif(t.valor, 0)), 2))
          from pagar t
          join korva_fin.historico_ocorrencia h on h.sequencial_titulo_pagar = t.sequencial_titulo_pagar
          join korva_fin.ocorrencia_pagar o on o.id_ocorrencia_pagar = h.id_ocorrencia_pagar
         where h.data between cast(:data_inicial as date) and cast(:data_final as date)
           and o.id_ocorrencia_pagar = 5
           and o.atualiza_titulo = 1
           and o.campo_modificacao = 'A'
           and o.tipo_modificacao = 'S'
         group by 1

        union all

        -- CREDITOS INDEFINIDOS - DIFERENCA
        select width_bucket(m.data, (select l.datas from limites l)), 'ajustes_cc', sum(m.valor - ci.valor)
          from korva_fin.movimento_bancario m
          join korva_fin.conta_corrente cc on cc.sequencial_conta_corrente = m.sequencial_conta_corrente
          join korva_fin.especie_movimento em on em.codigo_especie_movimento = m.codigo_especie_movimento
          join korva_fin.historico_bancario hb on hb.codigo_historico_bancario = m.codigo_historico
          join korva_fin.credito_indefinido ci on ci.sequencial_movimento_bancario = m.sequencial_movimento_bancario
         where m.data between cast(:data_inicial as date) and cast(:data_final as date)
           and cc.codigo_empresa = any(cast(:empresas as integer[]))
           and ci.tipo in ('A', 'I')
         group by 1
),
-- the sums of each column, as the statement of a single period sums its blocks
somas as (
    select c.coluna,
           sum(b.valor) filter (where b.campo = 'devolucao_vendas') as devolucao_vendas,
           sum(b.valor) filter (where b.campo = 'devolucao_compras') as devolucao_compras,
           sum(b.valor) filter (where b.campo = 'descontos_concedidos') as descontos_concedidos,
           sum(b.valor) filter (where b.campo = 'juros_cobrados') as juros_cobrados,
           sum(b.valor) filter (where b.campo = 'acrescimos_credito') as acrescimos_credito,
           sum(b.valor) filter (where b.campo = 'descontos_credito') as descontos_credito,
           sum(b.valor) filter (where b.campo = 'abatimento_concedido') as abatimento_concedido,
           sum(b.valor) filter (where b.campo = 'abatimento_acordo') as abatimento_acordo,
           sum(b.valor) filter (where b.campo = 'baixa_cancelamento') as baixa_cancelamento,
           sum(b.valor) filter (where b.campo = 'baixa_cancelamento_pagar') as baixa_cancelamento_pagar,
           sum(b.valor) filter (where b.campo = 'descontos_obtidos') as descontos_obtidos,
           sum(b.valor) filter (where b.campo = 'juros_pagos') as juros_pagos,
           sum(b.valor) filter (where b.campo = 'receitas_diversas') as receitas_diversas,
           sum(b.valor) filter (where b.campo = 'ajustes_cc') as ajustes_cc
      from colunas c
      left join trechos tc on tc.coluna = c.coluna
      left join blocos b on b.trecho = tc.trecho
     group by c.coluna
)
select json_agg(s order by s.coluna) as blocos
  from (select o.coluna,
               o.devolucao_vendas,
               o.devolucao_compras,
               o.descontos_concedidos,
               -- the interest of ordinary receipts and the net interest of those settled through
               -- unidentified credits, either one alone when the other has none
               case when o.juros_cobrados is null then o.acrescimos_credito - o.descontos_credito
                    when o.acrescimos_credito - o.descontos_credito is null then o.juros_cobrados
                    else o.juros_cobrados + (o.acrescimos_credito - o.descontos_credito) end as juros_cobrados,
               o.abatimento_concedido,
               o.abatimento_acordo,
               o.baixa_cancelamento,
               o.baixa_cancelamento_pagar,
               o.descontos_obtidos,
               o.juros_pagos,
               o.receitas_diversas,
               o.ajustes_cc
          from somas o) s
