-- Demonstrativo por familia e grupo - estoque inicial, compras, vendas e estoque final de cada
-- coluna do demonstrativo.
-- Meets the three arms read apart by qr_relatorio_estoques_colunas.sql,
-- qr_relatorio_compras_colunas.sql and qr_relatorio_vendas_colunas.sql, each row with its column,
-- as qr_relatorio.sql meets those of one period - column by column, so the rows and totals of
-- each column are those of that statement for its dates alone.
with movimento as (
    -- ESTOQUES
    select e.coluna, e.codigo_grupo, e.nome_grupo, e.codigo_familia,
           e.quantidade_estoque_inicial, e.peso_estoque_inicial, e.valor_estoque_inicial,
           0 as compra_quantidade, 0 as compra_peso, 0 as compra_valor,
           0 as venda_quantidade, 0 as venda_peso, 0 as venda_valor,
           e.quantidade_estoque_final, e.peso_estoque_final, e.valor_estoque_final
      from json_to_recordset(cast(:linhas_estoques as json))
           as e(coluna integer, codigo_grupo integer, nome_grupo varchar, codigo_familia integer,
                quantidade_estoque_inicial numeric, peso_estoque_inicial numeric, valor_estoque_inicial numeric,
                quantidade_estoque_final numeric, peso_estoque_final numeric, valor_estoque_final numeric)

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
