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
grant korva_user to korva;
