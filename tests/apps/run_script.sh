#!/usr/bin/env bash
# What ./run settles before it builds or starts anything: a database name that is no name stops
# `./run dre` with that message (dre never runs), and without XDG_RUNTIME_DIR the script makes a
# private runtime folder instead of taking a fixed name another user could have planted.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
passed=0; failed=0
check() { # description, then a command that must succeed
    local what="$1"; shift
    if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); echo "ok     $what"
    else failed=$((failed + 1)); echo "FALHOU $what"; fi
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

out="$(KORVA_DB='p2;x' "$ROOT/run" dre --help 2>&1)"; code=$?
check "a bad KORVA_DB fails ./run dre" test "$code" -ne 0
check "the message names the bad name" grep -q 'nome de banco inválido: p2;x' <<<"$out"
check "dre does not run after it" bash -c '! grep -q "uso: dre" <<<"$1"' _ "$out"

# Another user's plant at the fixed name, in a /tmp of this test's own (a private mount).
if unshare --mount --propagation private true 2>/dev/null; then
    seen="$(unshare --mount --propagation private bash -c '
        mount -t tmpfs tmpfs /tmp || exit 1
        mkdir /tmp/victim && chmod 0755 /tmp/victim && ln -s /tmp/victim "/tmp/runtime-$(id -u)"
        env -u XDG_RUNTIME_DIR -u TMPDIR "$1" db url korva_template >/dev/null 2>&1
        echo "$(stat -c %a /tmp/victim) $(ls -A /tmp | sort | tr "\n" " ")"' _ "$ROOT/run")"
    check "a planted runtime folder keeps its mode" test "${seen%% *}" = 755
    check "the script's own runtime folder is gone after it" test "${seen#* }" = "runtime-$(id -u) victim "
else
    echo "skip   a planted runtime folder (a private /tmp needs root)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
