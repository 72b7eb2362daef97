-- Stages key 1 with the companies in :empresas (comma-separated) and key 2 with the stock locations
-- of those companies, split from param_balanco_empresa the way the report form does it.
delete from korva.clausula_in where chave in (1, 2);
insert into korva.clausula_in (chave, numero)
select 1, cast(btrim(c) as numeric) from unnest(string_to_array(:'empresas', ',')) c where btrim(c) <> '';
insert into korva.clausula_in (chave, numero)
select 2, case when btrim(p) ~ '^[+-]?[0-9]+$' then cast(btrim(p) as integer) else -1 end
  from korva_ger.param_balanco_empresa pb
 cross join regexp_split_to_table(pb.almoxarifados, ',') p
 where pb.codigo_empresa in (select numero from korva.clausula_in where chave = 1);
