-- What a login role may do before it has taken the suite's role: check the role's password.
-- Everything else in the suite's schemas needs the role (see db/cluster/roles.sql).
revoke execute on all functions in schema korva from public;
grant execute on all functions in schema korva to korva_user;
revoke execute on function korva.define_senha_papel(name, text) from korva_user;
grant usage on schema korva to public;
grant execute on function korva.verifica_senha_papel(name, text) to public;
grant select on public.dual, korva.dual to public;
-- Called by the server at commit only.
revoke execute on function korva.revoga_papel_concedido() from korva_user;
