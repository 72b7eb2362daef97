-- Composicao - estoque inicial (final = 0) ou final (final = 1) de um grupo do demonstrativo por
-- familia e grupo, por almoxarifado, material e produto.
-- The stock locations of the companies are bound as one integer array (almoxarifados).
-- One row per base row of the stock arm (qr_relatorio_estoques.sql): a material of the group
-- stocked in a staged location, once per product of the material (once when it has none), with
-- the stock routines' quantity, balance in the stock unit and average cost on the day the figure
-- is taken (the day before the period for the opening stock, its last day for the closing), each
-- value worked out as the arm works it out, so the group's figure is the sum of its rows.
with locais as (
    select al.codigo_almoxarifado, al.codigo_empresa
      from korva_mat.almoxarifado al
     where al.codigo_almoxarifado = any(cast(:almoxarifados as integer[]))
),
dia as (
    select case when cast(:final as integer) = 1 then cast(:data_final as date)
                else cast(:data_inicial as date) - 1 end as data
)
select al.codigo_almoxarifado as almoxarifado,
       al.codigo_empresa as empresa,
       d.data,
       m.codigo_material,
       m.descricao as material,
       pr.codigo_produto as produto,
       m.unidade,
       q.quantidade,
       coalesce(b.peso, 0) as peso,
       b.custo as custo_medio,
       round(coalesce(b.custo * b.peso, 0), 6) as valor
  from korva_mat.material m
  join korva_mat.familia f on f.codigo_familia = m.codigo_familia
  join korva_mat.grupo g on g.codigo_grupo = m.codigo_grupo and g.codigo_familia = f.codigo_familia
  join korva_mat.estoque es on es.codigo_material = m.codigo_material
  join locais al on al.codigo_almoxarifado = es.codigo_almoxarifado
 cross join dia d
  left join korva_ven.produto pr on pr.codigo_material = m.codigo_material
  left join lateral korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(
                        al.codigo_empresa, al.codigo_almoxarifado, m.codigo_material, d.data) q on true
 cross join lateral (select (select ea.quantidade_estoque from korva_mat.estoque_atual_almoxarifado_linha(m.codigo_material, al.codigo_almoxarifado, d.data) ea) as peso,
                            (select cm.custo_medio from korva_mat.custo_medio_linha(m.codigo_material, d.data, al.codigo_empresa) cm) as custo) b
 where m.tipo_material = 'P'
   and m.aplicacao_direta <> 1
   and g.codigo_familia = cast(:codigo_familia as integer)
   and g.codigo_grupo = cast(:codigo_grupo as integer)
 order by al.codigo_almoxarifado, m.codigo_material, pr.codigo_produto
