-- Indexes of the income statement datasets.
--
-- The stock balance and the average cost as of a date are each the latest row on or before it.
-- The statements read them backwards from that date, one row or two per material; these indexes
-- carry the columns read, so the lookups stay in the index instead of visiting the table.
create index saldo_estoque_recente on korva_mat.saldo_estoque
    (codigo_almoxarifado, codigo_material, data) include (codigo_empresa, quantidade, quantidade_estoque);
create index custo_material_recente on korva_mat.custo_material
    (codigo_empresa, codigo_material, data) include (custo_medio);

-- The documents behind one group's figure (the lists that explain a figure) are found from the
-- group's materials: the invoice and entry note items of a material.
create index item_nota_material on korva_nfe.item_nota (codigo_material);
create index item_entrada_material on korva_mat.item_entrada (codigo_material);

-- The lists of the settlements' discounts and interest keep the receipts and payments that have
-- one, most having neither. Under the tables' row security the planner reads no statistics for a
-- comparison of numbers (not leak-proof), takes almost every row for one that has a discount, and
-- so worked out the receivable frame of every title before meeting the few receipts. The
-- statistics of the tests themselves, which the lists write as "(...) is true", give it their
-- share of the rows; no index, only what ANALYZE gathers.
create statistics korva_fin.recebimento_titulo_com_valor
    on ((desconto1 + desconto2 <> 0)), ((acrescimo1 + acrescimo2 <> 0)) from korva_fin.recebimento_titulo;
create statistics korva_fin.pagamento_titulo_com_valor
    on ((desconto1 + desconto2 <> 0)), ((acrescimo1 + acrescimo2 <> 0)) from korva_fin.pagamento_titulo;
