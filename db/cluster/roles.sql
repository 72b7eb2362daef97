-- Cluster-wide roles; safe to run again.
do $$
declare
    membro name;
begin
    if not exists (select 1 from pg_roles where rolname = 'korva_user') then
        create role korva_user nologin;
    end if;
    -- Marks the login roles that may take the suite's role (after the password check); it holds
    -- no privilege of its own.
    if not exists (select 1 from pg_roles where rolname = 'korva_login') then
        create role korva_login nologin;
    end if;
    -- Reads what a report reads and writes nothing; its rows only after the role password was
    -- checked in the same transaction (schema/95_leitura.sql).
    if not exists (select 1 from pg_roles where rolname = 'korva_leitura') then
        create role korva_leitura nologin;
    end if;
    -- the login user of the host program and of the tests
    if not exists (select 1 from pg_roles where rolname = 'korva') then
        create role korva login;
    end if;
    if not exists (select 1 from pg_roles where rolname = 'korva_consulta') then
        create role korva_consulta login;
    end if;
    -- the WAL stream of the project's hot standby; it reads no database
    if not exists (select 1 from pg_roles where rolname = 'korva_replicacao') then
        create role korva_replicacao login replication;
    end if;
    -- Nobody is a member of the suite's role: a member could take it without the password
    -- (clusters made before this rule granted it to the login role).
    for membro in select m.rolname from pg_auth_members a join pg_roles m on m.oid = a.member
                   where a.roleid = (select oid from pg_roles where rolname = 'korva_user') loop
        execute format('revoke korva_user from %I', membro);
    end loop;
end $$;
grant korva_login to korva;
-- Granted once, on the primary: a standby takes no grant, and a report changes no catalog.
grant korva_leitura to korva;
-- The login role inherits nothing: whatever a DBA might grant it later reaches it only by SET ROLE.
alter role korva noinherit;
-- The role password travels as a bound value; statement logging must not echo bound values of
-- the login role's sessions (PostgreSQL logs them in full by default).
alter role korva set log_parameter_max_length = 0;
alter role korva set log_parameter_max_length_on_error = 0;
