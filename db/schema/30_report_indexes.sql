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
