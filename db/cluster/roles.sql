-- Cluster-wide roles; safe to run again.
do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'korva_user') then
        create role korva_user nologin;
    end if;
    -- the login user of the host program and of the tests
    if not exists (select 1 from pg_roles where rolname = 'korva') then
        create role korva login;
    end if;
    if not exists (select 1 from pg_roles where rolname = 'korva_consulta') then
        create role korva_consulta login;
    end if;
end $$;
-- The login role is a member of the suite's role but does not inherit its privileges: they come
-- only with SET ROLE, which the module issues after the server has checked the role password.
grant korva_user to korva;
alter role korva noinherit;
-- The role password travels as a bound value; statement logging must not echo bound values of
-- the login role's sessions (PostgreSQL logs them in full by default).
alter role korva set log_parameter_max_length = 0;
alter role korva set log_parameter_max_length_on_error = 0;
