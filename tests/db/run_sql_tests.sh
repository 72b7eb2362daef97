#!/usr/bin/env bash
# Regression tests of the income statement datasets against the real PostgreSQL.
# Each case in cases/ runs in a database cloned from $KORVA_TEST_TEMPLATE: it loads its rows as the
# superuser, reconnects as the module's login user korva (which takes the suite's role as the
# module does, papel_do_sistema.psql), sets its lists (as array literals) and the parameters as
# psql variables and opens the statements; the output is compared with
# expected/<case>.out. Then two sessions run the datasets at the same time for different companies.
#   KORVA_TEST_TEMPLATE, KORVA_PGHOST, KORVA_PGPORT, KORVA_PGUSER (superuser) select the server.
#   run_sql_tests.sh [case-name-pattern]
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
SQLDIR="$ROOT/module/reports/income_statement/sql"
: "${KORVA_TEST_TEMPLATE:?defina KORVA_TEST_TEMPLATE}" "${KORVA_PGHOST:?defina KORVA_PGHOST}"
: "${KORVA_PGPORT:?defina KORVA_PGPORT}" "${KORVA_PGUSER:?defina KORVA_PGUSER}"
PATTERN="${1:-}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
psql_as() { # user db args...
    local u="$1" d="$2"; shift 2
    PGOPTIONS='-c client_min_messages=warning' psql -X -h "$KORVA_PGHOST" -p "$KORVA_PGPORT" -U "$u" -d "$d" "$@"
}
admin() { psql_as "$KORVA_PGUSER" postgres -q -v ON_ERROR_STOP=1 "$@"; }
DB="korva_sqltest_$$"
fresh_db() {
    admin -c "drop database if exists $DB with (force)" >/dev/null &&
    admin -c "create database $DB template $KORVA_TEST_TEMPLATE" >/dev/null
}
# Output is compared as text; numeric scale is not part of the figure, so trailing zeros of
# decimals go, as do the file and line prefixes of error messages.
normalize() {
    sed -E -e 's/^psql:[^:]*:[0-9]+: //' \
           -e 's/([0-9]\.[0-9]*[1-9])0+($|[^0-9])/\1\2/g' \
           -e 's/([0-9])\.0+($|[^0-9])/\1\2/g' \
           -e 's/([0-9]\.[0-9]*[1-9])0+($|[^0-9])/\1\2/g' \
           -e 's/([0-9])\.0+($|[^0-9])/\1\2/g'
}
run_case() { # case file -> normalized output on stdout
    KORVA_ROOT="$ROOT" psql_as "$KORVA_PGUSER" "$DB" -q -A -F '|' -P null= -v VERBOSITY=terse \
        -v sqldir="$SQLDIR" -v casedir="$HERE/cases" -f "$1" 2>&1 | normalize
}
passed=0; failed=0
ok() { passed=$((passed + 1)); printf 'ok     %s\n' "$1"; }
ko() { failed=$((failed + 1)); printf 'FALHOU %s\n' "$1"; }

for c in "$HERE"/cases/*.sql; do
    name="$(basename "$c" .sql)"
    [ -n "$PATTERN" ] && [[ "$name" != *$PATTERN* ]] && continue
    expected="$HERE/expected/$name.out"
    if ! fresh_db; then ko "$name (banco de teste)"; continue; fi
    run_case "$c" >"$WORK/$name.out"
    if [ -f "$expected" ] && diff -u "$expected" "$WORK/$name.out" >"$WORK/$name.diff"; then
        ok "$name"
    else
        ko "$name"; cat "$WORK/$name.diff" 2>/dev/null || cat "$WORK/$name.out"
    fi
done

# Two sessions, each with its own companies and locations, run the datasets at the same time:
# both must get exactly what each got alone. A barrier makes both take their lists before either
# reads.
if [ -z "$PATTERN" ] || [[ concurrent_sessions == *$PATTERN* ]]; then
    name=concurrent_sessions
    if fresh_db && KORVA_PGHOST="$KORVA_PGHOST" KORVA_PGPORT="$KORVA_PGPORT" KORVA_PGUSER="$KORVA_PGUSER" \
        "$ROOT/db/generate/demo.sh" "$DB" 0.005 >/dev/null 2>"$WORK/demo.err"; then
        session() { # companies barrier-mine barrier-other output
            psql_as korva "$DB" -q -A -F '|' -P null= -v ON_ERROR_STOP=1 -v empresas="$1" \
                -v mine="$2" -v other="$3" -v sqldir="$SQLDIR" -f "$HERE/concurrent_session.sql" >"$4" 2>&1
        }
        session 1,2 "" "" "$WORK/alone_a.out"
        session 3,4,5 "" "" "$WORK/alone_b.out"
        session 1,2 "$WORK/a.ready" "$WORK/b.ready" "$WORK/together_a.out" &
        pa=$!
        session 3,4,5 "$WORK/b.ready" "$WORK/a.ready" "$WORK/together_b.out" &
        pb=$!
        wait "$pa"; wait "$pb"
        if [ -s "$WORK/alone_a.out" ] && ! cmp -s "$WORK/alone_a.out" "$WORK/alone_b.out" \
           && grep -q '^receitas_vendas|' "$WORK/alone_a.out" \
           && cmp -s "$WORK/alone_a.out" "$WORK/together_a.out" && cmp -s "$WORK/alone_b.out" "$WORK/together_b.out"; then
            ok "$name"
        else
            ko "$name"
            diff -u "$WORK/alone_a.out" "$WORK/together_a.out" | head -20
            diff -u "$WORK/alone_b.out" "$WORK/together_b.out" | head -20
        fi
    else
        ko "$name (dados de demonstração)"; cat "$WORK/demo.err"
    fi
fi

admin -c "drop database if exists $DB with (force)" >/dev/null
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
