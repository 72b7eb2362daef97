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
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
