# Private PostgreSQL cluster of the project, shared by ./run and the tests.
# Sourced by ./run; expects ROOT, step and fail.
PGBIN="$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)"
PGPORT="${KORVA_PGPORT:-54329}"
PGADMIN=postgres
# The server runs as the postgres system user, which must reach the data folder; a work tree
# under a private home folder gets its cluster under /var/tmp instead.
if runuser -u postgres -- test -x "$ROOT" 2>/dev/null; then
    PGVAR="$ROOT/var"
else
    PGVAR="/var/tmp/korva-$(printf '%s' "$ROOT" | md5sum | cut -c1-12)"
fi
PGDATA_DIR="$PGVAR/pgdata"
PGSOCKDIR="$PGVAR/run"

as_pg() { runuser -u postgres -- "$@"; }
psql_admin() { PGOPTIONS='-c client_min_messages=warning' as_pg "$PGBIN/../bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$PGSOCKDIR" -p "$PGPORT" -U "$PGADMIN" "$@"; }

cluster_start() {
    [ -n "$PGBIN" ] || fail "PostgreSQL 15 não está instalado"
    mkdir -p "$PGVAR"
    chown postgres:postgres "$PGVAR"
    if [ ! -f "$PGDATA_DIR/PG_VERSION" ]; then
        step "criando o cluster PostgreSQL em $PGDATA_DIR"
        as_pg "$PGBIN/initdb" -D "$PGDATA_DIR" -U "$PGADMIN" --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null \
            || fail "initdb falhou"
        cat >>"$PGDATA_DIR/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$PGSOCKDIR'
port = $PGPORT
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 1GB
work_mem = 64MB
maintenance_work_mem = 512MB
max_wal_size = 4GB
max_connections = 200
jit = off
lc_messages = 'C'
CONF
    fi
    as_pg mkdir -p "$PGSOCKDIR"
    if ! as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1; then
        step "iniciando o PostgreSQL (socket em $PGSOCKDIR)"
        as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -l "$PGVAR/postgresql.log" -w -t 60 start >/dev/null \
            || { tail -20 "$PGVAR/postgresql.log" >&2; fail "o PostgreSQL não iniciou"; }
    fi
    psql_admin -d postgres -f "$ROOT/db/cluster/roles.sql" >/dev/null || fail "papéis do cluster"
    # The suite role's password is made once per cluster and kept beside it, readable by root only.
    if [ ! -s "$PGVAR/role_password" ]; then
        # The random bytes are read whole first: a pipe closed early would end the script.
        local pw
        pw="$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc 'A-Z0-9')"
        ( umask 077; printf '%s' "${pw:0:29}" >"$PGVAR/role_password" )
    fi
    export KORVA_ROLE_PASSWORD="$(cat "$PGVAR/role_password")"
}

cluster_stop() {
    if [ -f "$PGDATA_DIR/PG_VERSION" ] && as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1; then
        step "parando o PostgreSQL"
        as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -m fast -w stop >/dev/null
    fi
}

db_exists() {
    [ "$(psql_admin -d postgres -tAc "select 1 from pg_database where datname = '$1'")" = 1 ]
}

valid_name() { [[ "$1" =~ ^[a-z_][a-z0-9_]*$ ]] || fail "nome de banco inválido: $1 (use letras minúsculas, dígitos e _)"; }

db_create() {
    valid_name "$1"
    if db_exists "$1"; then
        step "removendo o banco $1"
        psql_admin -d postgres -c "drop database $1 with (force)" >/dev/null || fail "drop database $1"
    fi
    step "criando o banco $1"
    psql_admin -d postgres -c "create database $1" >/dev/null || fail "create database $1"
    local f
    for f in "$ROOT"/db/schema/*.sql; do
        step "esquema: $(basename "$f")"
        psql_admin -d "$1" -f "$f" >/dev/null || fail "falha ao aplicar $(basename "$f") em $1"
    done
    psql_admin -d "$1" >/dev/null 2>&1 <<'SQL' || fail "falha ao gravar a senha do papel em $1"
\getenv pw KORVA_ROLE_PASSWORD
select korva.define_senha_papel('korva_user', :'pw');
SQL
}

# The test template is rebuilt only when a schema file changed.
template_ensure() {
    local stamp; stamp="$(cat "$ROOT"/db/schema/*.sql | md5sum | cut -c1-32)"
    if db_exists "$1" && [ "$(psql_admin -d "$1" -tAc "select obj_description(oid, 'pg_database') from pg_database where datname = current_database()")" = "$stamp" ]; then
        return 0
    fi
    db_create "$1"
    psql_admin -d postgres -c "comment on database $1 is '$stamp'" >/dev/null
}

db_url() {
    valid_name "$1"
    printf 'host=%s port=%s dbname=%s user=%s\n' "$PGSOCKDIR" "$PGPORT" "$1" "${KORVA_DB_USER:-korva}"
}
