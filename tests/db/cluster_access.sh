#!/usr/bin/env bash
# Who may reach the project's cluster: another local user gets nowhere, not even as the
# administrator; the login role needs its password; the server keeps PostgreSQL's durability.
# Environment from ./run test: KORVA_PGHOST, KORVA_PGPORT, KORVA_PGUSER (the administrator), PGPASSFILE.
set -uo pipefail
passed=0; failed=0
check() { # description, then a command that must succeed
    local what="$1"; shift
    if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); echo "ok     $what"
    else failed=$((failed + 1)); echo "FALHOU $what"; fi
}
refused() { ! "$@"; }
as_nobody() { runuser -u nobody -- env -u PGPASSFILE psql -X -w -h "$KORVA_PGHOST" -p "$KORVA_PGPORT" "$@"; }
q() { psql -X -w -tA -h "$KORVA_PGHOST" -p "$KORVA_PGPORT" "$@"; }

check "another local user cannot reach the socket as the administrator" \
    refused as_nobody -U "$KORVA_PGUSER" -d postgres -c 'select 1'
check "another local user cannot reach the socket as the login role" \
    refused as_nobody -U korva -d postgres -c 'select 1'
check "the socket folder is reachable by the server's user only" \
    test "$(stat -c '%a' "$KORVA_PGHOST")" = 700
check "the login role is refused without its password" \
    refused env PGPASSFILE=/dev/null psql -X -w -h "$KORVA_PGHOST" -p "$KORVA_PGPORT" -U korva -d postgres -c 'select 1'
check "the login role gets in with its password" \
    test "$(q -U korva -d postgres -c 'select 1')" = 1
check "the login role inherits nothing" \
    test "$(q -U "$KORVA_PGUSER" -d postgres -c "select rolinherit from pg_roles where rolname = 'korva'")" = f
for setting in fsync full_page_writes synchronous_commit; do
    check "$setting is on" test "$(q -U "$KORVA_PGUSER" -d postgres -c "show $setting")" = on
done

# A cluster start (what every ./run does) puts no secret on a command line: a poller reading
# every process's command line while it runs sees neither password nor anything made from one.
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
secrets_stay_off_command_lines() {
    local seen ready
    seen="$(mktemp)"; ready="$(mktemp)"
    python3 - "$seen" "$ready" <<'PY' &
import os, sys, time
seen, ready = sys.argv[1], sys.argv[2]
known = set()
with open(seen, 'wb') as out:
    open(ready + '.on', 'w').close()
    end = time.time() + 300
    while os.path.exists(ready) and time.time() < end:
        for pid in os.listdir('/proc'):
            if pid.isdigit():
                try:
                    with open('/proc/%s/cmdline' % pid, 'rb') as f:
                        line = f.read()
                except OSError:
                    continue
                if line not in known:
                    known.add(line)
                    out.write(line.replace(b'\0', b' ') + b'\n')
PY
    local poller=$!
    while [ ! -e "$ready.on" ]; do sleep 0.05; done
    local i started=1
    for i in 1 2 3; do
        ( step() { :; }; fail() { echo "$*" >&2; exit 1; }
          source "$ROOT/db/cluster/lib.sh"; cluster_start ) || started=0
    done
    rm -f "$ready" "$ready.on"; wait "$poller"
    [ "$started" = 1 ] || { rm -f "$seen"; return 1; }
    local login role
    login="$( step() { :; }; fail() { :; }; source "$ROOT/db/cluster/lib.sh"; cat "$PGVAR/login_password")"
    role="$( step() { :; }; fail() { :; }; source "$ROOT/db/cluster/lib.sh"; cat "$PGVAR/role_password")"
    local clean=0
    # the poller saw the start (its pg_ctl), and none of the secrets
    [ -n "$login" ] && [ -n "$role" ] && grep -qa 'pg_ctl' "$seen" && ! grep -qaF -e "$login" -e "$role" -e 'SCRAM-SHA-256$' "$seen" && clean=1
    rm -f "$seen"
    [ "$clean" = 1 ]
}
check "a cluster start puts no password nor verifier on a command line" secrets_stay_off_command_lines
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
