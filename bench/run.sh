#!/usr/bin/env bash
# Runs every benchmark against the private cluster; called by ./run bench with the release build.
set -euo pipefail
BUILD="$1"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
url() { ./run db url "$1"; }

echo "== módulo: carga e DBSync"
./run db create korva_bench_host >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/bench/host/bench_dbsync" "$BUILD/module/libdre.so" "$(url korva_bench_host)" 15

for b in "$ROOT"/bench/*/run.sh; do
    echo "== $(basename "$(dirname "$b")")"
    bash "$b" "$BUILD"
done
for exe in "$BUILD"/bench/report/bench_report "$BUILD"/bench/reports/bench_income_statement; do
    [ -x "$exe" ] || continue
    echo "== $(basename "$exe")"
    QT_QPA_PLATFORM=offscreen "$exe"
done
