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

# Each folder's script finds the project cluster by itself.
for b in "$ROOT"/bench/*/run.sh; do
    echo "== $(basename "$(dirname "$b")")"
    bash "$b"
done
echo "== bench_xlsx_export"
"$BUILD/bench/xlsx/bench_xlsx_export" "$(url korva_bench_host)" 100000 3
echo "== bench_report"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/report/bench_report"
echo "== bench_income_statement"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/reports/bench_income_statement" "$(url korva_bench)" 3
echo "== bench_columns"
"$BUILD/bench/reports/bench_columns" "$(url korva_bench)" 5
echo "== bench_composition"
"$BUILD/bench/reports/bench_composition" "$(url korva_bench)" 3
