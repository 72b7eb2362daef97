-- Demonstrativo por familia e grupo - estoque inicial, compras, vendas e estoque final de cada
-- coluna do demonstrativo.
-- The columns are the periods in inicios and fins (first and last day, the column numbered by its
-- place in the lists). Meets the arms read apart - the stock of each group on each date the columns
-- need, from one or more parts of qr_relatorio_estoques_colunas.sql (a JSON array of their arrays),
-- and the purchases and sales of each column from qr_relatorio_compras_colunas.sql and
-- qr_relatorio_vendas_colunas.sql. Each column opens with the stock of the day before its first
-- day and closes with that of its last day, and keeps a group as qr_relatorio_estoques.sql keeps
-- it; the rest is met column by column as qr_relatorio.sql meets one period, so the rows and
-- totals of each column are those of that statement for its dates alone. Stock rows kept per
-- location count, for a column, only the locations locais_coluna and locais_almoxarifado pair with
-- it (a column of one company: the locations of that company's parameters; the consolidated
-- column: those of every company), each location once.
with colunas as (
    select c.coluna, c.inicio, c.fim
      from unnest(cast(:inicios as date[]), cast(:fins as date[])) with ordinality as c(inicio, fim, coluna)
),
saldos as (
    select e.data, e.codigo_almoxarifado, e.codigo_grupo, e.nome_grupo, e.codigo_familia, e.quantidade, e.peso, e.valor
      from json_array_elements(cast(:linhas_estoques as json)) as parte(linhas)
     cross join lateral json_to_recordset(case when json_typeof(parte.linhas) = 'array' then parte.linhas end)
           as e(data date, codigo_almoxarifado integer, codigo_grupo integer, nome_grupo varchar, codigo_familia integer,
                quantidade numeric, peso numeric, valor numeric)
),
locais_colunas as (
    select distinct l.coluna, l.codigo_almoxarifado
      from unnest(cast(:locais_coluna as integer[]), cast(:locais_almoxarifado as integer[])) as l(coluna, codigo_almoxarifado)
),
-- the stock of each group at the opening and the closing of each column
estoques as (
    select c.coluna, s.codigo_grupo, s.nome_grupo, s.codigo_familia,
           sum(s.quantidade) filter (where s.data = c.inicio - 1) as quantidade_inicial,
           sum(s.peso) filter (where s.data = c.inicio - 1) as peso_inicial,
           sum(s.valor) filter (where s.data = c.inicio - 1) as valor_inicial,
           sum(s.quantidade) filter (where s.data = c.fim) as quantidade_final,
           sum(s.peso) filter (where s.data = c.fim) as peso_final,
           sum(s.valor) filter (where s.data = c.fim) as valor_final
      from colunas c
      join saldos s on s.data in (c.inicio - 1, c.fim)
     where s.codigo_almoxarifado is null
        or exists (select 1 from locais_colunas lc
                    where lc.coluna = c.coluna and lc.codigo_almoxarifado = s.codigo_almoxarifado)
     group by c.coluna, s.codigo_grupo, s.nome_grupo, s.codigo_familia
),
movimento as (
    -- ESTOQUES
    -- every group has its stock on every date, from the same base rows
    select e.coluna, e.codigo_grupo, e.nome_grupo, e.codigo_familia,
           e.quantidade_inicial as quantidade_estoque_inicial, e.peso_inicial as peso_estoque_inicial,
           e.valor_inicial as valor_estoque_inicial,
           0 as compra_quantidade, 0 as compra_peso, 0 as compra_valor,
           0 as venda_quantidade, 0 as venda_peso, 0 as venda_valor,
           e.quantidade_final as quantidade_estoque_final, e.peso_final as peso_estoque_final,
           e.valor_final as valor_estoque_final
      from estoques e
     where coalesce(e.quantidade_inicial, 0) <> 0
        or coalesce(e.peso_inicial, 0) <> 0
        or coalesce(e.valor_inicial, 0) <> 0
        or coalesce(e.quantidade_final, 0) <> 0
        or coalesce(e.peso_final, 0) <> 0
        or coalesce(e.valor_final, 0) <> 0

    union all

    -- COMPRAS
    select c.coluna, c.codigo_grupo, c.nome_grupo, c.codigo_familia,
           0, 0, 0,
           c.compra_quantidade, c.compra_peso, c.compra_valor,
           0, 0, 0,
           0, 0, 0
      from json_to_recordset(cast(:linhas_compras as json))
           as c(coluna integer, codigo_grupo integer, nome_grupo varchar, codigo_familia integer,
                compra_quantidade numeric, compra_peso numeric, compra_valor numeric)

    union all

    -- VENDAS
    select v.coluna, v.codigo_grupo, v.nome_grupo, v.codigo_familia,
           0, 0, 0,
           0, 0, 0,
           v.venda_quantidade, v.venda_peso, v.venda_valor,
           0, 0, 0
      from json_to_recordset(cast(:linhas_vendas as json))
           as v(coluna integer, codigo_grupo integer, nome_grupo varchar, codigo_familia integer,
                venda_quantidade numeric, venda_peso numeric, venda_valor numeric)
)
select mv.coluna,
       mv.codigo_familia,
       mv.codigo_grupo,
       mv.nome_grupo,
       sum(mv.quantidade_estoque_inicial) as quantidade_estoque_inicial,
       sum(mv.peso_estoque_inicial) as peso_estoque_inicial,
       sum(mv.valor_estoque_inicial) as valor_estoque_inicial,
       sum(mv.compra_quantidade) as compra_quantidade,
       sum(mv.compra_peso) as compra_peso,
       sum(mv.compra_valor) as compra_valor,
       sum(mv.venda_quantidade) as venda_quantidade,
       sum(mv.venda_peso) as venda_peso,
       sum(mv.venda_valor) as venda_valor,
       sum(mv.quantidade_estoque_final) as quantidade_estoque_final,
       sum(mv.peso_estoque_final) as peso_estoque_final,
       sum(mv.valor_estoque_final) as valor_estoque_final,
       sum(sum(mv.venda_valor)) over (partition by mv.coluna) as receitas_vendas,
       sum(sum(mv.compra_valor)) over (partition by mv.coluna) as compras,
       sum(sum(mv.valor_estoque_inicial)) over (partition by mv.coluna) as estoque_inicial,
       sum(sum(mv.valor_estoque_final)) over (partition by mv.coluna) as estoque_final
  from movimento mv
 group by mv.coluna, mv.codigo_familia, mv.codigo_grupo, mv.nome_grupo
 order by mv.coluna, mv.codigo_familia, mv.codigo_grupo, mv.nome_grupo
