-- Server contract the module relies on: schemas, one-row table, session-private staging,
-- the session's current company, national-language settings, role activation, error wording,
-- the accounting inconsistency records.

create schema korva;
create schema korva_fis;
create schema korva_mat;
create schema korva_fin;
create schema korva_ven;
create schema korva_nfe;
create schema korva_ger;

-- "from dual" in the module's statements finds public.dual on the default search path.

create view public.dual as select 'X'::varchar(1) as dummy;
create view korva.dual as select 'X'::varchar(1) as dummy;

-- Identity of the current database session: the backend pid alone would be reused by a later
-- session, its start time makes it unique. A parallel worker has a pid of its own, so the
-- function runs only in the session's own process (parallel restricted): in a worker the staged
-- IN-lists and session rows would read as empty and a dataset would lose the rows it scanned.
-- It reads the server's activity as its owner: a session that took the suite's role sees the
-- start time of its own process only that way. The start time is written in UTC, whatever the
-- session's time zone, so that every session, wherever it is, names another one alike (the sweep
-- of ended sessions compares these names).
-- Every routine of ours that runs as its owner puts pg_temp last on its path and names every
-- object with its schema: a temporary object of the caller's (a view named pg_stat_activity, say)
-- is never what it reads.
create function korva.identidade_sessao(pid integer, inicio timestamptz) returns text
language sql stable parallel safe set search_path = pg_catalog, pg_temp as $$
    select pg_catalog.concat(pid, '@', pg_catalog.to_char(inicio at time zone 'UTC', 'YYYYMMDDHH24MISSUS'))
$$;

create function korva.sessao_atual() returns text
language sql stable parallel restricted security definer set search_path = pg_catalog, pg_temp as $$
    select korva.identidade_sessao(a.pid, a.backend_start)
      from pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a
$$;

-- National-language settings of the session: how text bound to number and date columns is read.
create function korva.set_nls_parameters() returns void
language plpgsql as $$
begin
    perform set_config('korva.nls_numeric_characters', ',.', false);
    perform set_config('korva.nls_date_format', 'DD/MM/YYYY', false);
    perform set_config('datestyle', 'ISO, DMY', false);
end $$;

create function korva.nls_numero(texto text) returns numeric
language plpgsql stable as $$
declare
    sep text := coalesce(nullif(current_setting('korva.nls_numeric_characters', true), ''), ',.');
    dec text := substr(sep, 1, 1);
    grp text := substr(sep, 2, 1);
    t text := btrim(texto);
begin
    if t is null or t = '' then
        return null;
    end if;
    if position(dec in t) > 0 then
        t := replace(replace(t, grp, ''), dec, '.');
    end if;
    return t::numeric;
end $$;

create function korva.nls_data(texto text) returns timestamp
language plpgsql stable as $$
declare
    t text := btrim(texto);
begin
    if t is null or t = '' then
        return null;
    end if;
    if t ~ '^\d{1,2}/\d{1,2}/\d{4}$' then
        return to_timestamp(t, 'DD/MM/YYYY')::timestamp;
    elsif t ~ '^\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}(:\d{2})?$' then
        return to_timestamp(t, 'DD/MM/YYYY HH24:MI:SS')::timestamp;
    end if;
    return t::timestamp;
end $$;

-- Current company of the session.
create function korva.pkg_korva_set_empresa(empresa numeric) returns void
language plpgsql as $$
begin
    perform set_config('korva.empresa', coalesce(trunc(empresa)::bigint::text, ''), false);
end $$;

create function korva.pkg_korva_get_empresa() returns integer
language sql stable parallel safe as $$
    select nullif(current_setting('korva.empresa', true), '')::integer
$$;

-- Role activation. The login roles are no members of the suite's role, so SET ROLE to it is
-- refused to them. The check below, once it has the role's password (only its digest is kept),
-- makes the session's login a member inside the caller's transaction, and a deferred trigger takes
-- that membership back as the transaction commits: the caller takes the role with SET ROLE in that
-- same transaction and keeps it for the session, while no other session ever sees the membership
-- (it is never committed). Only login roles that are members of korva_login may take the role.
create table korva.senha_papel (
    papel  name primary key,
    digest text not null
);
revoke all on korva.senha_papel from public;

-- Memberships granted for one transaction, taken back at its commit.
create table korva.papel_concedido (
    papel   name not null,
    usuario name not null
);
revoke all on korva.papel_concedido from public;

create function korva.revoga_papel_concedido() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
    execute format('revoke %I from %I', new.papel, new.usuario);
    delete from korva.papel_concedido where ctid = new.ctid;
    return null;
end $$;
revoke all on function korva.revoga_papel_concedido() from public;

create constraint trigger papel_concedido_ate_o_commit
    after insert on korva.papel_concedido
    deferrable initially deferred
    for each row execute function korva.revoga_papel_concedido();

create function korva.verifica_senha_papel(papel name, senha text) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    alvo name := lower(verifica_senha_papel.papel);
begin
    if not exists (select 1 from korva.senha_papel s
                    where s.papel = alvo
                      and s.digest = encode(sha256(convert_to(senha, 'UTF8')), 'hex')) then
        raise exception 'senha inválida para o papel %', papel using errcode = '28P01';
    end if;
    if not pg_has_role(session_user, 'korva_login', 'member') then
        raise exception 'o usuário % não pode usar o papel %', session_user, papel
            using errcode = '42501', hint = 'Os usuários do sistema são membros de korva_login.';
    end if;
    -- A login that already is a member (granted by hand) keeps what it has; otherwise the
    -- membership lasts until this transaction commits, and a check outside a transaction block
    -- ends with it taken back at once.
    if not exists (select 1 from pg_catalog.pg_auth_members m
                    where m.roleid = (select r.oid from pg_catalog.pg_roles r where r.rolname = alvo)
                      and m.member = (select r.oid from pg_catalog.pg_roles r where r.rolname = session_user)) then
        execute format('grant %I to %I', alvo, session_user);
        insert into korva.papel_concedido values (alvo, session_user);
    end if;
end $$;

create function korva.define_senha_papel(papel name, senha text) returns void
language sql as $$
    insert into korva.senha_papel values (lower(papel), encode(sha256(convert_to(senha, 'UTF8')), 'hex'))
    on conflict (papel) do update set digest = excluded.digest
$$;
revoke all on function korva.define_senha_papel(name, text) from public;

-- Companies and who may see them.
create table korva_fis.empresa (
    codigo_empresa integer primary key,
    razao_social   varchar(120),
    logotipo       bytea
);

create table korva.permissao_usuario_empresa (
    usuario        name    not null,
    codigo_empresa integer not null references korva_fis.empresa,
    primary key (usuario, codigo_empresa)
);

create function korva.permissao_empresa(codigo_empresa numeric) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select case when exists (select 1 from korva.permissao_usuario_empresa p
                              where p.usuario = session_user
                                and p.codigo_empresa = permissao_empresa.codigo_empresa)
                then 1 else 0 end
$$;

-- Rows private to the database session that wrote them. Readers and writers use the views;
-- the tables behind them are not granted to anybody.
create table korva.clausula_in_sessao (
    sessao    text not null default korva.sessao_atual(),
    chave     integer not null,
    numero    numeric,
    data      timestamp,
    caracter  varchar(4000)
);
create index clausula_in_sessao_chave on korva.clausula_in_sessao (sessao, chave);

create view korva.clausula_in with (security_barrier) as
    select chave, numero, data, caracter
      from korva.clausula_in_sessao
     where sessao = korva.sessao_atual();

create table korva.korva_session_sessao (
    sessao  text not null default korva.sessao_atual(),
    name    varchar(200) not null,
    c_value varchar(4000),
    n_value numeric
);
create index korva_session_sessao_name on korva.korva_session_sessao (sessao, name);

create view korva.korva_session with (security_barrier) as
    select name, c_value, n_value
      from korva.korva_session_sessao
     where sessao = korva.sessao_atual();


-- Accounting inconsistencies found by an online accounting posting. The posting leaves its
-- findings in the session's pending rows; recording publishes them for the listing (05_errors.sql).
create table korva_fis.inconsistencia_pendente (
    sessao         text not null default korva.sessao_atual(),
    codigo_empresa integer,
    data           timestamp,
    chave          numeric,
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro text
);

create function korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia() returns void
language plpgsql as $$
begin
    delete from korva_fis.inconsistencia_pendente where sessao = korva.sessao_atual();
end $$;


-- Privileges of the suite's role.
grant usage on schema korva, korva_fis, korva_mat, korva_fin, korva_ven, korva_nfe, korva_ger to korva_user;
grant select on public.dual, korva.dual to korva_user;
grant select, insert, delete on korva.clausula_in, korva.korva_session to korva_user;
grant select on korva_fis.empresa to korva_user;
grant select, insert, delete on korva_fis.inconsistencia_pendente to korva_user;
grant execute on all functions in schema korva, korva_fis to korva_user;
revoke execute on function korva.define_senha_papel(name, text) from korva_user;
