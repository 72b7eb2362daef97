-- Stock routines of the materials schema. The balance of a material in a location as of a date is
-- the balance row with the latest date on or before it; the average cost likewise per company.
-- Dates are taken as timestamps so callers may pass either a date or a date and time.
-- The income statement joins the balance table function laterally, once per stocked material and
-- location; the server expands it into the statement (and reads the balance index there) only while
-- it stays one SELECT in LANGUAGE sql, STABLE, not STRICT, without SECURITY DEFINER and without a
-- SET clause. The server expands no function returning one value that reads a table, so a scalar
-- routine called row by row is a statement of its own at every call; each is kept to one index
-- lookup, and the module's statements ask their row forms instead (below).

create function korva_mat.pkg_saldo_estoque_ppl_saldo_estoque_atual(
    p_empresa integer, p_almoxarifado integer, p_material integer, p_data timestamp)
returns table (quantidade numeric)
language sql stable as $$
    select s.quantidade
      from korva_mat.saldo_estoque s
     where s.codigo_empresa = p_empresa
       and s.codigo_almoxarifado = p_almoxarifado
       and s.codigo_material = p_material
       and s.data <= p_data
     order by s.data desc
     limit 1
$$;

-- The scalar routines below each read a table once per call, and a table read under row-level
-- security evaluates its policy with every such read: a routine called for each of a statement's
-- rows would check the reading role's proof as many times (korva_leitura, 95_leitura.sql). Each
-- keeps its one SELECT in a row form, a table function of one row at most, which the statements of
-- the module ask instead (as a scalar subquery or laterally): the server expands it into the
-- statement, whose policies are then evaluated once. The scalar routine reads its row form.

create function korva_mat.estoque_atual_almoxarifado_linha(
    p_material integer, p_almoxarifado integer, p_data timestamp)
returns table (quantidade_estoque numeric)
language sql stable as $$
    select s.quantidade_estoque
      from korva_mat.saldo_estoque s
     where s.codigo_almoxarifado = p_almoxarifado
       and s.codigo_material = p_material
       and s.data <= p_data
     order by s.data desc
     limit 1
$$;

create function korva_mat.estoque_atual_almoxarifado(
    p_material integer, p_almoxarifado integer, p_data timestamp)
returns numeric
language sql stable as $$
    select e.quantidade_estoque from korva_mat.estoque_atual_almoxarifado_linha(p_material, p_almoxarifado, p_data) e
$$;

create function korva_mat.custo_medio_linha(p_material integer, p_data timestamp, p_empresa integer)
returns table (custo_medio numeric)
language sql stable as $$
    select c.custo_medio
      from korva_mat.custo_material c
     where c.codigo_empresa = p_empresa
       and c.codigo_material = p_material
       and c.data <= p_data
     order by c.data desc
     limit 1
$$;

create function korva_mat.custo_medio(p_material integer, p_data timestamp, p_empresa integer)
returns numeric
language sql stable as $$
    select c.custo_medio from korva_mat.custo_medio_linha(p_material, p_data, p_empresa) c
$$;

create function korva_mat.quantidade_convertida_linha(
    p_material integer, p_quantidade numeric, p_unidade varchar)
returns table (quantidade numeric)
language sql stable as $$
    -- no factor row: the quantity is already in the stock unit
    select case when u.codigo_material is null then p_quantidade else p_quantidade * u.fator end
      from (select 1) um
      left join korva_mat.conversao_unidade u
        on u.codigo_material = p_material and u.unidade = p_unidade
$$;

create function korva_mat.pkg_conta_corrente_estoque_quantidade_convertida(
    p_material integer, p_quantidade numeric, p_unidade varchar)
returns numeric
language sql stable as $$
    select q.quantidade from korva_mat.quantidade_convertida_linha(p_material, p_quantidade, p_unidade) q
$$;

grant execute on all functions in schema korva_mat to korva_user;
