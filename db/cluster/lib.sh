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
# The hot standby of the cluster and the transaction pooler in front of it, started by the tests:
# each its own folder under var/, its own port, its socket beside the server's (the standby) or
# in its own folder (the pooler).
STANDBY_DIR="$PGVAR/standby"
STANDBY_PORT="${KORVA_STANDBY_PORT:-$((PGPORT + 1))}"
POOL_DIR="$PGVAR/pgbouncer"
POOL_PORT="${KORVA_POOL_PORT:-$((PGPORT + 2))}"
REPLICATION_ROLE=korva_replicacao

as_pg() { runuser -u postgres -- "$@"; }
psql_admin() { PGOPTIONS='-c client_min_messages=warning' as_pg "$PGBIN/../bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$PGSOCKDIR" -p "$PGPORT" -U "$PGADMIN" "$@"; }

# Who may connect, and how: the administrator only as the system users root and postgres (peer),
# every other role with its SCRAM password. Rewritten at every start, so an older cluster made
# with trust authentication is locked down too.
write_access_rules() {
    as_pg tee "$PGDATA_DIR/pg_hba.conf" >/dev/null <<HBA
# TYPE  DATABASE  USER      METHOD
local   all       $PGADMIN  peer map=korva_admin
local   all       all       scram-sha-256
# the standby's WAL stream, by the replication role's SCRAM password
local   replication $REPLICATION_ROLE scram-sha-256
HBA
    as_pg tee "$PGDATA_DIR/pg_ident.conf" >/dev/null <<IDENT
# MAPNAME      SYSTEM-USERNAME  PG-USERNAME
korva_admin    root             $PGADMIN
korva_admin    postgres         $PGADMIN
IDENT
}

# The server's own settings live in one file the configuration includes, rewritten at every
# start. Durability stays at PostgreSQL's defaults: this cluster is the embedded default a user
# may keep real data in.
write_server_settings() {
    as_pg tee "$PGDATA_DIR/korva.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$PGSOCKDIR'
unix_socket_permissions = 0700
port = $PGPORT
password_encryption = 'scram-sha-256'
shared_buffers = 1GB
work_mem = 64MB
maintenance_work_mem = 512MB
max_wal_size = 4GB
max_connections = 200
# Shared buffers on huge pages when the kernel has them reserved (see db/README.md for the count).
huge_pages = try
# Enough WAL for a standby made from this cluster (see standby_start) to follow it, and to catch
# up after a while stopped.
wal_level = replica
wal_keep_size = 1GB
hot_standby = on
jit = off
lc_messages = 'C'
log_parameter_max_length = 0
log_parameter_max_length_on_error = 0
CONF
    grep -q "^include_if_exists 'korva.conf'" "$PGDATA_DIR/postgresql.conf" \
        || echo "include_if_exists 'korva.conf'" | as_pg tee -a "$PGDATA_DIR/postgresql.conf" >/dev/null
}

# A random secret of upper-case letters and digits, made once and kept readable by root only.
make_secret() {
    if [ ! -s "$1" ]; then
        # The random bytes are read whole first: a pipe closed early would end the script.
        local pw
        pw="$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc 'A-Z0-9')"
        ( umask 077; printf '%s' "${pw:0:29}" >"$1" )
    fi
}

# Closes every descriptor above the standard three in the current (sub)shell.
close_inherited_descriptors() {
    local fd fds=()
    for fd in /proc/$BASHPID/fd/*; do fds+=("${fd##*/}"); done
    for fd in "${fds[@]}"; do
        [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
    done
    return 0
}

cluster_start() {
    [ -n "$PGBIN" ] || fail "PostgreSQL 15 não está instalado"
    mkdir -p "$PGVAR"
    chown postgres:postgres "$PGVAR"
    chmod 0711 "$PGVAR"
    if [ ! -f "$PGDATA_DIR/PG_VERSION" ]; then
        step "criando o cluster PostgreSQL em $PGDATA_DIR"
        as_pg "$PGBIN/initdb" -D "$PGDATA_DIR" -U "$PGADMIN" --auth-local=peer --auth-host=scram-sha-256 \
            -E UTF8 --locale=C.UTF-8 >/dev/null || fail "initdb falhou"
    fi
    write_access_rules
    write_server_settings
    # The socket folder is reachable by the server's user (and root) only.
    as_pg mkdir -p "$PGSOCKDIR"
    chown postgres:postgres "$PGSOCKDIR"
    chmod 0700 "$PGSOCKDIR"
    if ! as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1; then
        step "iniciando o PostgreSQL (socket em $PGSOCKDIR)"
        # A new session's first statement grows the backend's private memory page by page; glibc
        # asks the kernel for transparent huge pages for it instead (THP "madvise" mode, no kernel
        # setting), so far fewer page faults. Older glibc ignores the tunable.
        # The server outlives this script and keeps whatever descriptors it inherits: a lock
        # held around the script (`flock LOCK ./run test`) would stay taken while it runs.
        ( close_inherited_descriptors
          as_pg env GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" \
            "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -l "$PGVAR/postgresql.log" -w -t 60 start >/dev/null ) \
            || { tail -20 "$PGVAR/postgresql.log" >&2; fail "o PostgreSQL não iniciou"; }
    else
        as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" reload >/dev/null
    fi
    psql_admin -d postgres -f "$ROOT/db/cluster/roles.sql" >/dev/null || fail "papéis do cluster"
    # The suite role's password and the login roles' password are made once per cluster and kept
    # beside it, readable by root only; libpq finds the login password in the password file.
    # No secret, nor what is worked out from one, goes on a command line (any local user reads
    # those in the process list): they travel through descriptors and the shell's own builtins.
    make_secret "$PGVAR/role_password"
    make_secret "$PGVAR/login_password"
    local login; login="$(<"$PGVAR/login_password")"
    # The verifier is worked out once per password and kept (root only): a later start finds it
    # in place and sets nothing, so a pooler holding a copy (pgbouncer's auth file) still logs in.
    if [ ! -s "$PGVAR/login_verifier" ] || [ "$PGVAR/login_password" -nt "$PGVAR/login_verifier" ]; then
        ( umask 077; scram_verifier 3<"$PGVAR/login_password" >"$PGVAR/login_verifier.new" ) \
            && mv -f "$PGVAR/login_verifier.new" "$PGVAR/login_verifier" || fail "senha do papel de login"
    fi
    local role verifier current
    verifier="$(<"$PGVAR/login_verifier")"
    for role in korva korva_consulta; do
        current="$(psql_admin -d postgres -v role="$role" -tA <<<"select rolpassword from pg_catalog.pg_authid where rolname = :'role'")"
        [ "$current" = "$verifier" ] && continue
        # Sent already hashed (a SCRAM verifier), so no statement carries the password itself;
        # the verifier reaches psql on its standard input, in quotes no variable is read in.
        { printf "\\set verifier '%s'\n" "$verifier"
          printf '%s\n' "alter role :\"role\" password :'verifier';"
        } | psql_admin -d postgres -v role="$role" >/dev/null || fail "senha do papel de login"
    done
    # Replaced whole, so that a session starting meanwhile never reads it half-written.
    ( umask 077; {
        printf '*:*:*:korva:%s\n' "$login"
        printf '*:*:*:korva_consulta:%s\n' "$login"
    } >"$PGVAR/pgpass.new" ) && mv -f "$PGVAR/pgpass.new" "$PGVAR/pgpass" || fail "arquivo de senhas"
    export PGPASSFILE="$PGVAR/pgpass"
    export KORVA_ROLE_PASSWORD="$(cat "$PGVAR/role_password")"
}

# The SCRAM-SHA-256 verifier PostgreSQL stores for a password (RFC 5802/7677, 4096 iterations);
# the password is read from descriptor 3.
scram_verifier() {
    python3 - <<'PY'
import base64, hashlib, hmac, os, sys
with os.fdopen(3, 'rb') as f:
    pw = f.read()
salt = os.urandom(16)
salted = hashlib.pbkdf2_hmac('sha256', pw, salt, 4096)
client = hmac.new(salted, b'Client Key', 'sha256').digest()
stored = hashlib.sha256(client).digest()
server = hmac.new(salted, b'Server Key', 'sha256').digest()
b64 = lambda b: base64.b64encode(b).decode()
print(f"SCRAM-SHA-256$4096:{b64(salt)}${b64(stored)}:{b64(server)}")
PY
}

cluster_stop() {
    pooler_stop
    standby_stop
    if [ -f "$PGDATA_DIR/PG_VERSION" ] && as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1; then
        step "parando o PostgreSQL"
        as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -m fast -w stop >/dev/null
    fi
}

# ---- the hot standby ------------------------------------------------------------------------
# A copy of the cluster made by pg_basebackup -R that replays its WAL and answers read-only
# sessions. Its password is kept like the login roles' (var/replication_password, root only); the
# standby's server reads it from a password file of the postgres user's own, so no password is
# written into the standby's settings.
standby_running() { [ -f "$STANDBY_DIR/PG_VERSION" ] && as_pg "$PGBIN/pg_ctl" -D "$STANDBY_DIR" status >/dev/null 2>&1; }

system_identifier() { as_pg "$PGBIN/pg_controldata" -D "$1" 2>/dev/null | sed -n 's/^Database system identifier: *//p'; }

write_standby_settings() {
    as_pg tee "$STANDBY_DIR/korva.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$PGSOCKDIR'
unix_socket_permissions = 0700
port = $STANDBY_PORT
password_encryption = 'scram-sha-256'
shared_buffers = 256MB
work_mem = 64MB
max_connections = 200
hot_standby = on
# A read the replay conflicts with is ended after 5 s (the default 30 s would hold the replay,
# and the tests that wait for it, that long).
max_standby_streaming_delay = 5s
primary_conninfo = 'host=$PGSOCKDIR port=$PGPORT user=$REPLICATION_ROLE passfile=$PGVAR/replication.pgpass application_name=korva_standby'
jit = off
lc_messages = 'C'
log_parameter_max_length = 0
log_parameter_max_length_on_error = 0
CONF
    # pg_basebackup -R wrote its own primary_conninfo; ours (above) names the password file.
    as_pg sed -i '/^primary_conninfo/d' "$STANDBY_DIR/postgresql.auto.conf"
}

standby_make() {
    step "criando a réplica (hot standby) em $STANDBY_DIR"
    rm -rf "$STANDBY_DIR"
    ( close_inherited_descriptors
      as_pg env PGPASSFILE="$PGVAR/replication.pgpass" "$PGBIN/pg_basebackup" -D "$STANDBY_DIR" -R -X stream -c fast \
          -h "$PGSOCKDIR" -p "$PGPORT" -U "$REPLICATION_ROLE" -w ) || fail "pg_basebackup falhou"
}

# Waits until the standby has replayed everything the primary had written when asked.
standby_catch_up() {
    local seconds="${1:-60}" target
    target="$(psql_admin -d postgres -tAc 'select pg_current_wal_lsn()')" || return 1
    local i
    for ((i = 0; i < seconds * 10; i++)); do
        [ "$(psql_admin -p "$STANDBY_PORT" -d postgres -tAc "select coalesce(pg_last_wal_replay_lsn() >= '$target'::pg_lsn, false)" 2>/dev/null)" = t ] && return 0
        sleep 0.1
    done
    return 1
}

standby_launch() {
    ( close_inherited_descriptors
      as_pg "$PGBIN/pg_ctl" -D "$STANDBY_DIR" -l "$PGVAR/standby.log" -w -t 120 start >/dev/null ) \
        || { tail -20 "$PGVAR/standby.log" >&2; return 1; }
}

standby_start() {
    make_secret "$PGVAR/replication_password"
    local pw; pw="$(<"$PGVAR/replication_password")"
    # As for the login roles: the verifier is worked out from a descriptor and reaches psql on
    # its standard input, never on a command line.
    local verifier; verifier="$(scram_verifier 3<"$PGVAR/replication_password")" || fail "senha do papel de replicação"
    { printf "\\set verifier '%s'\n" "$verifier"
      printf '%s\n' "alter role :\"role\" password :'verifier';"
    } | psql_admin -d postgres -v role="$REPLICATION_ROLE" >/dev/null || fail "senha do papel de replicação"
    ( umask 077; printf '*:*:*:%s:%s\n' "$REPLICATION_ROLE" "$pw" >"$PGVAR/replication.pgpass" )
    chown postgres:postgres "$PGVAR/replication.pgpass"
    # A standby of an earlier cluster (made again since) cannot follow this one.
    if [ -f "$STANDBY_DIR/PG_VERSION" ] && [ "$(system_identifier "$STANDBY_DIR")" != "$(system_identifier "$PGDATA_DIR")" ]; then
        standby_stop
        rm -rf "$STANDBY_DIR"
    fi
    [ -f "$STANDBY_DIR/PG_VERSION" ] || standby_make
    write_standby_settings
    if standby_running; then
        as_pg "$PGBIN/pg_ctl" -D "$STANDBY_DIR" reload >/dev/null
    else
        step "iniciando a réplica (porta $STANDBY_PORT)"
        standby_launch || fail "a réplica não iniciou (log: $PGVAR/standby.log)"
    fi
    # Stopped for long, it may need WAL the primary no longer keeps: then it is made anew.
    if ! standby_catch_up 120; then
        step "a réplica não alcançou o servidor principal; refazendo-a"
        standby_stop
        standby_make
        write_standby_settings
        standby_launch || fail "a réplica não iniciou (log: $PGVAR/standby.log)"
        standby_catch_up 120 || fail "a réplica não alcançou o servidor principal (log: $PGVAR/standby.log)"
    fi
}

standby_stop() {
    if standby_running; then
        step "parando a réplica"
        as_pg "$PGBIN/pg_ctl" -D "$STANDBY_DIR" -m fast -w stop >/dev/null
    fi
}

# ---- the transaction pooler ------------------------------------------------------------------
# pgbouncer in transaction pooling mode in front of the primary, as a process of its own (not the
# system service), socket only. Clients authenticate by SCRAM against the same verifiers the
# server keeps (read back from the server), and pgbouncer logs into the server with the client's
# own SCRAM keys: no password is written anywhere for it.
pooler_pid() {
    local pid
    [ -f "$POOL_DIR/pgbouncer.pid" ] && pid="$(cat "$POOL_DIR/pgbouncer.pid" 2>/dev/null)" \
        && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pgbouncer ] \
        && printf '%s' "$pid"
}

pooler_start() {
    command -v pgbouncer >/dev/null || [ -x /usr/sbin/pgbouncer ] || fail "pgbouncer não está instalado"
    mkdir -p "$POOL_DIR"
    chown postgres:postgres "$POOL_DIR"
    chmod 0700 "$POOL_DIR"
    local users
    users="$(psql_admin -d postgres -tA -F ' ' <<'SQL'
select '"' || rolname || '" "' || rolpassword || '"' from pg_authid
 where rolname in ('korva', 'korva_consulta') and rolpassword like 'SCRAM-SHA-256$%' order by rolname
SQL
)" || fail "verificadores SCRAM para o pgbouncer"
    printf '%s\n' "$users" | as_pg tee "$POOL_DIR/userlist.txt" >/dev/null
    as_pg chmod 0600 "$POOL_DIR/userlist.txt"
    as_pg tee "$POOL_DIR/pgbouncer.ini" >/dev/null <<INI
[databases]
* = host=$PGSOCKDIR port=$PGPORT

[pgbouncer]
listen_addr =
listen_port = $POOL_PORT
unix_socket_dir = $POOL_DIR
unix_socket_mode = 0700
auth_type = scram-sha-256
auth_file = $POOL_DIR/userlist.txt
pool_mode = transaction
default_pool_size = 8
max_client_conn = 200
logfile = $POOL_DIR/pgbouncer.log
pidfile = $POOL_DIR/pgbouncer.pid
ignore_startup_parameters = extra_float_digits
INI
    local pid; pid="$(pooler_pid || true)"
    if [ -n "$pid" ]; then
        kill -HUP "$pid"
        return 0
    fi
    step "iniciando o pgbouncer (porta $POOL_PORT, modo transaction)"
    local bin; bin="$(command -v pgbouncer || echo /usr/sbin/pgbouncer)"
    ( close_inherited_descriptors
      as_pg "$bin" -d "$POOL_DIR/pgbouncer.ini" >/dev/null 2>&1 ) \
        || { tail -20 "$POOL_DIR/pgbouncer.log" >&2 2>/dev/null; fail "o pgbouncer não iniciou"; }
    local i
    for ((i = 0; i < 100; i++)); do
        [ -S "$POOL_DIR/.s.PGSQL.$POOL_PORT" ] && [ -n "$(pooler_pid || true)" ] && return 0
        sleep 0.1
    done
    tail -20 "$POOL_DIR/pgbouncer.log" >&2 2>/dev/null
    fail "o pgbouncer não iniciou (log: $POOL_DIR/pgbouncer.log)"
}

pooler_stop() {
    local pid; pid="$(pooler_pid || true)"
    [ -n "$pid" ] || return 0
    step "parando o pgbouncer"
    kill -TERM "$pid"
    local i
    for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
}

db_exists() {
    valid_name "$1"
    [ "$(psql_admin -d postgres -v name="$1" -tA <<<"select 1 from pg_database where datname = :'name'")" = 1 ]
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
    # Only the digest reaches the server; the password never appears in a statement.
    local digest; digest="$(printf '%s' "$KORVA_ROLE_PASSWORD" | sha256sum | cut -c1-64)"
    { printf "\\set digest '%s'\n" "$digest"
      printf '%s\n' "insert into korva.senha_papel values ('korva_user', :'digest')" \
                     "on conflict (papel) do update set digest = excluded.digest;"
    } | psql_admin -d "$1" >/dev/null 2>&1 || fail "falha ao gravar a senha do papel em $1"
}

# The test template is rebuilt only when a schema file changed.
# The schema a database was made with, as a stamp of the schema files kept in its comment: a
# database made from other files (an earlier version's) is made again where that is safe.
schema_stamp() { cat "$ROOT"/db/schema/*.sql | md5sum | cut -c1-32; }
db_current() {
    db_exists "$1" && [ "$(psql_admin -d "$1" -tAc "select shobj_description(oid, 'pg_database') from pg_database where datname = current_database()")" = "$(schema_stamp)" ]
}
db_stamp() { psql_admin -d postgres -c "comment on database $1 is '$(schema_stamp)'" >/dev/null; }

template_ensure() {
    db_current "$1" && return 0
    db_create "$1"
    db_stamp "$1"
}

db_url() {
    valid_name "$1"
    printf 'host=%s port=%s dbname=%s user=%s\n' "$PGSOCKDIR" "$PGPORT" "$1" "${KORVA_DB_USER:-korva}"
}
