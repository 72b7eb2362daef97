-- Reading without writing: the reporting role and the proof that the role password was checked.
-- Taking korva_user means a grant inside the caller's transaction (00_base.sql), a write no hot
-- standby takes and a catalog change a report has no business making. A report therefore reads
-- as korva_leitura, a role that can read and nothing else, and which reads no business row until
-- the password has been checked in the same transaction on the same server process:
--   - korva.prova_senha(papel, senha) checks the password against its digest, writes nothing, and
--     leaves in the transaction-local setting korva.prova an HMAC, keyed by a secret only the
--     owner of these routines can read, of the server process and the transaction's start;
--   - every business table has row-level security whose policy for korva_leitura is
--     (select nullif(korva.prova_valida(), false)) is not null: one evaluation per statement,
--     true only while korva.prova holds the HMAC of this very process and transaction. Written
--     so, not as the bare (select korva.prova_valida()), for the planner: it takes a test of that
--     form to keep nearly every row (a bare boolean it takes to keep half), so a join of several
--     tables read under the policy is planned for its real size, not for 2^-n of it.
-- korva_user keeps every row as before (its policies are plain true).

create extension if not exists pgcrypto with schema korva;

create table korva.segredo_prova (segredo bytea not null);
insert into korva.segredo_prova values (korva.gen_random_bytes(32));
revoke all on korva.segredo_prova from public;

-- The proof for this server process and this transaction; for the two routines below only (a
-- caller who could run it would prove anything).
create function korva.prova_esperada() returns text
language sql stable parallel restricted security definer set search_path = pg_catalog, pg_temp as $$
    select pg_catalog.encode(
               korva.hmac(pg_catalog.convert_to(pg_catalog.concat(pg_catalog.pg_backend_pid(), '/',
                              extract(epoch from pg_catalog.transaction_timestamp())), 'UTF8'),
                          s.segredo, 'sha256'), 'hex')
      from korva.segredo_prova s
$$;
revoke all on function korva.prova_esperada() from public;

create function korva.prova_senha(papel name, senha text) returns void
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $$
begin
    if not exists (select 1 from korva.senha_papel s
                    where s.papel = pg_catalog.lower(prova_senha.papel)
                      and s.digest = pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to(senha, 'UTF8')), 'hex')) then
        raise exception 'senha inválida para o papel %', papel using errcode = '28P01';
    end if;
    if not pg_catalog.pg_has_role(session_user, 'korva_login', 'member') then
        raise exception 'o usuário % não pode usar o papel %', session_user, papel
            using errcode = '42501', hint = 'Os usuários do sistema são membros de korva_login.';
    end if;
    perform pg_catalog.set_config('korva.prova', korva.prova_esperada(), true);
end $$;
revoke all on function korva.prova_senha(name, text) from public;
grant execute on function korva.prova_senha(name, text) to public;

-- Parallel restricted: a parallel worker is another process, whose proof would differ.
create function korva.prova_valida() returns boolean
language sql stable parallel restricted security definer set search_path = pg_catalog, pg_temp as $$
    select coalesce(pg_catalog.current_setting('korva.prova', true) = korva.prova_esperada(), false)
$$;
revoke all on function korva.prova_valida() from public;
grant execute on function korva.prova_valida() to korva_user, korva_leitura;

-- The national-language settings (as korva.set_nls_parameters makes them) and the current
-- company, for the caller's transaction only.
create function korva.prepara_transacao(empresa numeric) returns void
language plpgsql as $$
begin
    perform pg_catalog.set_config('korva.nls_numeric_characters', ',.', true);
    perform pg_catalog.set_config('korva.nls_date_format', 'DD/MM/YYYY', true);
    perform pg_catalog.set_config('datestyle', 'ISO, DMY', true);
    perform pg_catalog.set_config('korva.empresa', coalesce(trunc(empresa)::bigint::text, ''), true);
end $$;
revoke all on function korva.prepara_transacao(numeric) from public;
grant execute on function korva.prepara_transacao(numeric) to korva_user, korva_leitura;

-- What a report reads, and only that.
grant usage on schema korva, korva_fis, korva_mat, korva_fin, korva_ven, korva_nfe, korva_ger to korva_leitura;
grant execute on function korva.pkg_korva_get_empresa(), korva.permissao_empresa(numeric), korva.nls_numero(text),
    korva.nls_data(text), korva.pkg_erro_mensagem_erro(text), korva.pkg_erro_nome_citado(text, integer)
    to korva_leitura;
grant execute on all functions in schema korva_mat to korva_leitura;

do $$
declare
    t record;
begin
    for t in select n.nspname, c.relname
               from pg_catalog.pg_class c
               join pg_catalog.pg_namespace n on n.oid = c.relnamespace
              where c.relkind in ('r', 'p')
                and n.nspname in ('korva_fis', 'korva_mat', 'korva_fin', 'korva_ven', 'korva_nfe', 'korva_ger')
                and c.relname not in ('inconsistencia_contabilizacao_sessao', 'inconsistencia_pendente') loop
        execute format('alter table %I.%I enable row level security', t.nspname, t.relname);
        execute format('create policy papel_do_sistema on %I.%I to korva_user using (true) with check (true)',
                       t.nspname, t.relname);
        execute format('create policy leitura_com_prova on %I.%I for select to korva_leitura'
                       ' using ((select nullif(korva.prova_valida(), false)) is not null)', t.nspname, t.relname);
        execute format('grant select on %I.%I to korva_leitura', t.nspname, t.relname);
    end loop;
end $$;
