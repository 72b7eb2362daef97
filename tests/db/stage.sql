-- The lists a run binds, from :empresas given as comma-separated codes: the companies, and the
-- stock locations of those companies split from param_balanco_empresa the way the report form
-- does it; both become array literals in :empresas and :almoxarifados.
select quote_literal('{' || coalesce(string_agg(btrim(c), ','), '') || '}') as empresas
  from unnest(string_to_array(:'empresas', ',')) c where btrim(c) <> '' \gset
select quote_literal('{' || coalesce(string_agg(case when btrim(p) ~ '^[+-]?[0-9]+$' then btrim(p) else '-1' end, ','), '') || '}')
       as almoxarifados
  from korva_ger.param_balanco_empresa pb
 cross join regexp_split_to_table(pb.almoxarifados, ',') p
 where pb.codigo_empresa = any(cast(:empresas as integer[])) \gset
