-- Error reporting on the server: the wording of failures for the user and the accounting
-- inconsistency records that the failure handler lists and clears.

-- Recorded inconsistencies belong to the session whose online posting failed, like the other
-- session rows: two users hitting a failed posting at the same time must neither see each other's
-- inconsistencies nor wipe them when their own listing is cleared ("DELETE FROM
-- korva_fis.inconsistencia_contabilizacao" clears what the session sees, nothing more).
alter table korva_fis.inconsistencia_contabilizacao rename to inconsistencia_contabilizacao_sessao;
alter table korva_fis.inconsistencia_contabilizacao_sessao
    add column sessao text not null default korva.sessao_atual();
create index inconsistencia_contabilizacao_sessao_sessao
    on korva_fis.inconsistencia_contabilizacao_sessao (sessao);
revoke all on korva_fis.inconsistencia_contabilizacao_sessao from public, korva_user;

create view korva_fis.inconsistencia_contabilizacao with (security_barrier) as
    select id, codigo_empresa, data, chave, especie, documento, descricao_erro
      from korva_fis.inconsistencia_contabilizacao_sessao
     where sessao = korva.sessao_atual();

-- Recording runs with the caller's rights, so the caller must be able to publish its own rows.
grant select, insert, delete on korva_fis.inconsistencia_contabilizacao to korva_user;

create or replace function korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia() returns void
language plpgsql as $$
begin
    insert into korva_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    select codigo_empresa, data, chave, especie, documento, descricao_erro
      from korva_fis.inconsistencia_pendente
     where sessao = korva.sessao_atual();
    delete from korva_fis.inconsistencia_pendente where sessao = korva.sessao_atual();
end $$;

-- A session that ends between recording and clearing leaves rows nobody can see again.
create or replace function korva.limpa_sessoes_encerradas() returns void
language sql security definer set search_path = pg_catalog, korva as $$
    delete from korva.clausula_in_sessao s
     where not exists (select 1 from pg_stat_activity a
                        where a.pid::text || '@' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS') = s.sessao);
    delete from korva.korva_session_sessao s
     where not exists (select 1 from pg_stat_activity a
                        where a.pid::text || '@' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS') = s.sessao);
    delete from korva_fis.inconsistencia_contabilizacao_sessao s
     where not exists (select 1 from pg_stat_activity a
                        where a.pid::text || '@' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS') = s.sessao);
$$;

-- The first double-quoted name of a server message ('relation "x" does not exist' → x).
create function korva.pkg_erro_nome_citado(mensagem text, ordem integer default 1) returns text
language sql immutable parallel safe as $$
    select (regexp_matches(mensagem, '"([^"]*)"', 'g'))[1] offset greatest(ordem, 1) - 1 limit 1
$$;

-- The sentence the user reads for a failure. The module keeps the technical text apart and
-- offers it for copying, so the wording may leave details out. Messages arrive as the database
-- driver words them: the server's text, possibly followed by the SQLSTATE in parentheses.
create or replace function korva.pkg_erro_mensagem_erro(mensagem text) returns text
language plpgsql stable as $$
declare
    m       text := coalesce(mensagem, '');
    estado  text := substring(m from '\(([0-9A-Z]{5})\)\s*$');
    nome    text := korva.pkg_erro_nome_citado(m);
begin
    if mensagem is null then
        return null;
    end if;

    if estado like '08%' or estado in ('57P01', '57P02', '57P03')
       or m ~* 'server closed the connection|no connection to the server|terminating connection'
       or m ~* 'could not connect|connection to server .*(lost|failed|closed)|ssl connection has been closed' then
        return 'A conexão com o servidor de banco de dados foi perdida. Feche a tela e entre novamente no sistema.';
    end if;

    if estado = '42501' or m ~* 'permission denied|must be owner|insufficient privilege' then
        return 'Permissão negada: o seu usuário não tem acesso a '
               || coalesce(substring(m from 'permission denied for \w+ ("?[^"\s]+"?)'), '"' || nome || '"', 'este recurso')
               || ' no banco de dados. Procure o administrador do sistema.';
    end if;

    if estado = '22012' or m ~* 'division by zero' then
        return 'Divisão por zero nos dados: um valor usado como divisor está zerado. Verifique os valores cadastrados.';
    end if;

    if m ~* 'invalid input syntax for type (numeric|integer|bigint|smallint|double precision|real)' then
        return 'Número inválido nos dados: '
               || coalesce('"' || nome || '"', 'um texto')
               || ' não é um número válido.';
    end if;
    if estado = '22003' or m ~* 'numeric field overflow|out of range for type (numeric|integer|bigint|smallint|double precision|real)' then
        return 'Número inválido nos dados: um valor é grande demais para o campo que o recebe.';
    end if;

    if estado = '42P01' or m ~* 'relation "[^"]*" does not exist' then
        return 'A tabela ou visão "' || coalesce(nome, '?') || '" não existe no banco de dados. Procure o administrador do sistema.';
    elsif estado = '42883' or m ~* '(function|procedure) .* does not exist' then
        return 'A rotina ' || coalesce(substring(m from '(?:function|procedure) (\S+\([^)]*\))'), '')
               || ' não existe no banco de dados. Procure o administrador do sistema.';
    elsif estado = '42703' or m ~* 'column .* does not exist' then
        return 'A coluna "' || coalesce(nome, '?') || '" não existe no banco de dados. Procure o administrador do sistema.';
    elsif estado in ('3F000', '42704') or m ~* '(schema|type|table|view|sequence) "[^"]*" does not exist' then
        return 'O objeto "' || coalesce(nome, '?') || '" não existe no banco de dados. Procure o administrador do sistema.';
    end if;

    if estado = '23505' or m ~* 'duplicate key value violates unique constraint' then
        return 'Registro duplicado: já existe um registro com esta chave (restrição "'
               || coalesce(nome, '?') || '").';
    end if;

    if m ~* 'update or delete on table "[^"]*" violates foreign key constraint' then
        return 'O registro não pode ser alterado ou excluído: ele ainda é usado na tabela "'
               || coalesce(korva.pkg_erro_nome_citado(m, 3), '?') || '".';
    elsif estado = '23503' or m ~* 'violates foreign key constraint' then
        return 'O registro faz referência a um registro que não existe (tabela "'
               || coalesce(nome, '?') || '", restrição "'
               || coalesce(korva.pkg_erro_nome_citado(m, 2), '?') || '").';
    end if;

    if m ~* 'invalid input syntax for type (date|timestamp)|date/time field value out of range' then
        return 'Data inválida nos dados.';
    end if;

    return mensagem;
end $$;

grant execute on all functions in schema korva, korva_fis to korva_user;
revoke execute on function korva.define_senha_papel(name, text) from korva_user;
