#!/usr/bin/env bash
# The batch front end over the scale-1 year (2026, companies 1 to 5): the four datasets read on the
# shared session alone against the same run on two sessions at once (one snapshot), and the whole
# run to the written PDF against the datasets' time. Medians of several runs; each run is a new
# process and so a new session, as a user's run of `dre` is.
# Goals: two sessions at most 0,65x the time of one; the PDF at most 1,15x the datasets' time.
#   bench/dre/run.sh [BUILD_DIR]   env: KORVA_BENCH_RUNS (5), KORVA_BENCH_DB (korva_bench)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build-release}"
RUNS="${KORVA_BENCH_RUNS:-5}"
DB="${KORVA_BENCH_DB:-korva_bench}"
DRE="$BUILD/apps/dre/dre"
[ -x "$DRE" ] || { echo "dre não encontrado em $BUILD" >&2; exit 1; }
source "$ROOT/bench/cluster_secrets.sh"
URL="$(cd "$ROOT" && ./run db url "$DB")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

ms() { # sessions output-option... -> milliseconds of one run
    local t0 t1
    t0="$(date +%s%N)"
    KORVA_DRE_SESSIONS="$1" QT_QPA_PLATFORM=offscreen "$DRE" --db "$URL" --companies 1,2,3,4,5 \
        --from 01/01/2026 --to 31/12/2026 "${@:2}" >/dev/null
    t1="$(date +%s%N)"
    echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

for ((r = 1; r <= RUNS; r++)); do
    ms 1 --json "$WORK/a.json" >>"$WORK/um"
    ms 2 --json "$WORK/b.json" >>"$WORK/dois"
    ms 2 --pdf "$WORK/c.pdf" >>"$WORK/pdf"
    cmp -s "$WORK/a.json" "$WORK/b.json" || { echo "ERRO: figuras diferentes com duas sessões" >&2; exit 1; }
done
um="$(median <"$WORK/um")"; dois="$(median <"$WORK/dois")"; pdf="$(median <"$WORK/pdf")"
printf 'medianas de %d execucoes do dre, %s (ms)\n' "$RUNS" "$DB"
printf '  conjuntos numa sessao (serial)        %8d\n' "$um"
printf '  conjuntos em duas sessoes (paralelo)  %8d  = %.2fx o serial (meta <= 0,65x)\n' "$dois" "$(awk -v a="$dois" -v b="$um" 'BEGIN { print a / b }')"
printf '  do inicio ao PDF gravado              %8d  = %.2fx os conjuntos (meta <= 1,15x)\n' "$pdf" "$(awk -v a="$pdf" -v b="$dois" 'BEGIN { print a / b }')"
