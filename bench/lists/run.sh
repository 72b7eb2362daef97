#!/usr/bin/env bash
# The lists of a run bound as arrays against the same lists staged as rows, side by side in one
# run: the five statements a run reads at once (the stock, purchase and sales arms, the
# gross-profit blocks, the expense statement) over the scale-1 year, companies 1 to 5, once as the
# module sends them (companies and stock locations bound as integer arrays) and once rewritten to
# the staged form (an IN over korva.clausula_in, after the session has deleted and inserted its
# rows, which the staged form pays for at every run and which is timed with it). The two forms
# alternate in each round and each round is a new session. A third form reads the arrays as a
# report does, in the reading role behind the proof of the role password (row-level security on
# every table it reads), against the suite's role. Prints the medians,
# "reading role/suite role ratio: X" and, last, "arrays/staged ratio: X" (below 1: the arrays are
# quicker).
#   bench/lists/run.sh   env: KORVA_BENCH_RUNS (5), KORVA_BENCH_DB (korva_bench; made at scale 1
#                        by ./run db demo when missing), KORVA_PGPORT
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SQLDIR="$ROOT/module/reports/income_statement/sql"
RUNS="${KORVA_BENCH_RUNS:-5}"
DB="${KORVA_BENCH_DB:-korva_bench}"
PORT="${KORVA_PGPORT:-54329}"
source "$ROOT/bench/cluster_secrets.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

if ! psql -X -h "$PROJECT_HOST" -p "$PORT" -U postgres -d postgres -tAc \
        "select 1 from pg_database where datname = '$DB'" 2>/dev/null | grep -q 1; then
    echo "== gerando $DB (escala 1)" >&2
    (cd "$ROOT" && ./run db demo "$DB" --scale 1 >"$WORK/gen.log" 2>&1) || { cat "$WORK/gen.log" >&2; exit 1; }
fi

STATEMENTS=(qr_relatorio_estoques qr_relatorio_compras qr_relatorio_vendas qr_lucrobruto_blocos qr_despesacontabil)
# The staged form, kept here only: each bound list becomes the IN over the staged rows the
# statements read before.
mkdir -p "$WORK/staged"
for s in "${STATEMENTS[@]}"; do
    sed -E \
        -e 's/= any\(cast\(:empresas as integer\[\]\)\)/in (select cast(ci.numero as integer) from korva.clausula_in ci where ci.chave = 1 and ci.numero = trunc(ci.numero) and ci.numero between -2147483648 and 2147483647)/g' \
        -e 's/= any\(cast\(:almoxarifados as integer\[\]\)\)/in (select cast(ci.numero as integer) from korva.clausula_in ci where ci.chave = 2 and ci.numero = trunc(ci.numero) and ci.numero between -2147483648 and 2147483647)/g' \
        "$SQLDIR/$s.sql" >"$WORK/staged/$s.sql"
    if grep -q ':empresas\|:almoxarifados' "$WORK/staged/$s.sql"; then
        echo "forma com linhas gravadas: lista sem reescrita em $s.sql" >&2; exit 1
    fi
done

round() { # first-form -> psql script of one round
    echo "\\set empresas 1,2,3,4,5"
    echo "\\set data_inicial '''2026-01-01'''"
    echo "\\set data_final '''2026-12-31'''"
    echo "\\set listar_objeto_custo 0"
    echo "\\o /dev/null"
    echo "\\ir $ROOT/tests/db/papel_do_sistema.psql"
    echo "\\ir $ROOT/tests/db/stage.sql"
    # a new session's first statement pays for memory the later ones reuse
    echo "\\i $SQLDIR/qr_despesacontabil.sql"
    echo "\\timing on"
    local forms=(arrays staged reading)
    [ "$1" = staged ] && forms=(staged reading arrays)
    [ "$1" = reading ] && forms=(reading arrays staged)
    for form in "${forms[@]}"; do
        if [ "$form" = reading ]; then
            # As a report reads: the reading role, whose rows show only behind the proof of the
            # role password, taken in the run's own transaction (and timed with it).
            echo "\\getenv senha KORVA_ROLE_PASSWORD"
            echo "\\echo @reading"
            echo "begin;"
            echo "\\echo @reading"
            echo "set local role korva_leitura;"
            echo "\\echo @reading"
            echo "select korva.prova_senha('korva_user', :'senha'), korva.prepara_transacao(1);"
        fi
        if [ "$form" = staged ]; then
            echo "\\echo @staged"
            echo "delete from korva.clausula_in where chave in (1, 2);"
            echo "\\echo @staged"
            echo "insert into korva.clausula_in (chave, numero) select 1, unnest(cast(:empresas as integer[]));"
            echo "\\echo @staged"
            echo "insert into korva.clausula_in (chave, numero) select 2, unnest(cast(:almoxarifados as integer[]));"
        fi
        for s in "${STATEMENTS[@]}"; do
            echo "\\echo @$form"
            if [ "$form" = staged ]; then echo "\\i $WORK/staged/$s.sql"; else echo "\\i $SQLDIR/$s.sql"; fi
        done
        [ "$form" = reading ] && { echo "\\echo @reading"; echo "commit;"; }
        echo "\\echo @end"
    done
    echo "delete from korva.clausula_in where chave in (1, 2);"
}

forms=(arrays staged reading)
for ((r = 1; r <= RUNS; r++)); do
    first="${forms[$((r % 3))]}"
    round "$first" >"$WORK/round.sql"
    psql -X -q -v ON_ERROR_STOP=1 -h "$PROJECT_HOST" -p "$PORT" -U korva -d "$DB" -f "$WORK/round.sql" >>"$WORK/out"
done

awk '
    /^@end/ { if (form != "") { n[form]++; t[form, n[form]] = sum }; form = ""; sum = 0; next }
    /^@/ { form = substr($0, 2); next }
    /^Time: / && form != "" { sum += $2 }
    function median(f,    i, j, x, a, k) {
        k = n[f]; for (i = 1; i <= k; i++) a[i] = t[f, i]
        for (i = 2; i <= k; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
        a = median("arrays"); s = median("staged"); l = median("reading")
        printf "  as cinco leituras de uma execucao, medianas de %d rodadas (ms)\n", n["arrays"]
        printf "    %-34s %10.1f\n", "listas como arrays", a
        printf "    %-34s %10.1f\n", "listas gravadas (com a gravacao)", s
        printf "    %-34s %10.1f\n", "arrays, papel de leitura com prova", l
        printf "reading role/suite role ratio: %.2f\n", l / a
        printf "arrays/staged ratio: %.2f\n", a / s
    }' "$WORK/out"
