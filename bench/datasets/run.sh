#!/usr/bin/env bash
# Time to open the four income statement datasets over a scale-1 year (2026, all five companies),
# with and without the cost-object break, against the scan floor: the time the same server takes,
# in the same run, to read once every row of the tables the datasets draw from (count(*) of each).
# Medians of several rounds; the goal is the four datasets within 3x the floor.
#   bench/datasets/run.sh [HOST [PORT [SUPERUSER]]]
#   env: KORVA_PGHOST/KORVA_PGPORT/KORVA_PGUSER (defaults: the project cluster), KORVA_BENCH_RUNS (5),
#        KORVA_BENCH_DB (korva_bench), KORVA_BENCH_PLAN=1 to print the plan of the slowest dataset.
# The scale-1 database is built once (about a minute) and reused while the schema is unchanged.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SQLDIR="$ROOT/module/reports/income_statement/sql"
HOST="${1:-${KORVA_PGHOST:-}}"
PORT="${2:-${KORVA_PGPORT:-54329}}"
ADMIN="${3:-${KORVA_PGUSER:-postgres}}"
if [ -z "$HOST" ]; then
    if runuser -u postgres -- test -x "$ROOT" 2>/dev/null; then HOST="$ROOT/var/run"
    else HOST="/var/tmp/korva-$(printf '%s' "$ROOT" | md5sum | cut -c1-12)/run"; fi
fi
DB="${KORVA_BENCH_DB:-korva_bench}"
RUNS="${KORVA_BENCH_RUNS:-5}"
psql_admin() { psql -X -q -v ON_ERROR_STOP=1 -h "$HOST" -p "$PORT" -U "$ADMIN" "$@"; }

stamp="scale1-$(cat "$ROOT"/db/schema/*.sql "$ROOT"/db/generate/demo.s* | md5sum | cut -c1-16)"
current="$(psql_admin -d postgres -tAc "select shobj_description(oid, 'pg_database') from pg_database where datname = '$DB'")"
if [ "$current" != "$stamp" ]; then
    echo "== construindo $DB (escala 1)"
    psql_admin -d postgres -c "drop database if exists $DB with (force)" -c "create database $DB"
    for f in "$ROOT"/db/schema/*.sql; do psql_admin -d "$DB" -f "$f" >/dev/null; done
    # The role password's digest, as ./run db create stores it, for the report benchmarks' sessions.
    psql_admin -d "$DB" -v digest="$(printf '%s' "${KORVA_ROLE_PASSWORD:-}" | sha256sum | cut -c1-64)" >/dev/null <<'SQL'
insert into korva.senha_papel values ('korva_user', :'digest') on conflict (papel) do update set digest = excluded.digest;
SQL
    KORVA_PGHOST="$HOST" KORVA_PGPORT="$PORT" KORVA_PGUSER="$ADMIN" "$ROOT/db/generate/demo.sh" "$DB" 1
    psql_admin -d postgres -c "comment on database $DB is '$stamp'"
fi

TABLES=(korva_mat.material korva_mat.familia korva_mat.grupo korva_mat.almoxarifado korva_mat.estoque
        korva_ven.produto korva_mat.saldo_estoque korva_mat.custo_material korva_mat.conversao_unidade
        korva_mat.nota_entrada korva_mat.categoria_nota_entrada korva_mat.item_entrada korva_fin.titulo_pagar
        korva_fin.custo_titulo_pagar korva_fin.titulo_receber korva_fin.relacionamento_titulo_receber
        korva_mat.nota_saida korva_nfe.nota_fiscal korva_nfe.item_nota korva_fin.movimento_bancario
        korva_fin.especie_movimento korva_fin.conta_corrente korva_fin.historico_bancario
        korva_fin.pagamento_titulo korva_fin.adiantamento_fornecedor korva_mat.fornecedor
        korva_mat.vencimentos_nota korva_ger.objeto_custo korva_fis.conta_contabil
        korva_ven.boletim_ocorrencia_dev korva_mat.nota_devolucao korva_mat.nota_devolucao_abatimento
        korva_fin.cliente korva_fin.especie_titulo korva_fin.especie_cobranca korva_fin.recebimento_fatura
        korva_fin.recebimento_titulo korva_fin.tipo_baixa korva_fin.instrucao_titulo
        korva_fin.instrucao_cobranca korva_fin.credito_identificado korva_fin.credito_indefinido
        korva_fin.pagamento_fatura korva_fin.historico_ocorrencia korva_fin.ocorrencia_pagar)

script="$(mktemp)"; out="$(mktemp)"
trap 'rm -f "$script" "$out"' EXIT
{
    echo "\\set empresas 1,2,3,4,5"
    echo "\\set data_inicial '''2026-01-01'''"
    echo "\\set data_final '''2026-12-31'''"
    echo "\\setenv SQLDIR $SQLDIR"
    echo "\\o /dev/null"
    echo "\\ir $ROOT/tests/db/stage.sql"
    echo "\\set qr_relatorio \`cat \"\$SQLDIR/qr_relatorio.sql\"\`"
    echo "\\set qr_despesacontabil \`cat \"\$SQLDIR/qr_despesacontabil.sql\"\`"
    echo "\\set listar_objeto_custo 0"
    echo "select receitas_vendas, estoque_inicial, compras, estoque_final from ("
    echo ":qr_relatorio"
    echo ") r limit 1 \\gset"
    echo "select coalesce((select valor_total from ("
    echo ":qr_despesacontabil"
    echo ") d limit 1), 0) as total_despesas \\gset"
    echo "\\set lucro_bruto 0"
    echo "\\set valor_Venda :receitas_vendas"
    echo "\\timing on"
    for ((r = 1; r <= RUNS; r++)); do
        echo "\\echo @relatorio"; echo "\\i $SQLDIR/qr_relatorio.sql"
        echo "\\set listar_objeto_custo 0"
        echo "\\echo @despesa_sem_quebra"; echo "\\i $SQLDIR/qr_despesacontabil.sql"
        echo "\\set listar_objeto_custo 1"
        echo "\\echo @despesa_com_quebra"; echo "\\i $SQLDIR/qr_despesacontabil.sql"
        echo "\\echo @lucro_bruto"; echo "\\i $SQLDIR/qr_lucrobrutoatualizado.sql"
        echo "\\echo @lucro_liquido"; echo "\\i $SQLDIR/qr_lucroliquido.sql"
        for t in "${TABLES[@]}"; do echo "\\echo @piso"; echo "select count(*) from $t;"; done
        # Lower bounds that any statement joining at read time pays: the sales items met with
        # their titles (no filter, no arithmetic), and two balance lookups per stock pair; each
        # against the count(*) of its own tables.
        echo "\\echo @juncao_vendas"
        echo "select count(*) from korva_fin.titulo_receber t"
        echo "  join korva_fin.relacionamento_titulo_receber rt on rt.sequencial_titulo_receber = t.sequencial_titulo_receber"
        echo "  join korva_mat.nota_saida ns on ns.sequencial_nota_saida = rt.sequencial_nota_saida"
        echo "  join korva_nfe.item_nota inf on inf.id_nota_fiscal = ns.id_nota_fiscal;"
        for t in korva_fin.titulo_receber korva_fin.relacionamento_titulo_receber korva_mat.nota_saida korva_nfe.item_nota; do
            echo "\\echo @piso_vendas"; echo "select count(*) from $t;"
        done
        echo "\\echo @saldos_estoque"
        echo "select count(*) from korva_mat.estoque es"
        for d in a:2025-12-31 b:2026-12-31; do
            echo " cross join lateral (select s.quantidade from korva_mat.saldo_estoque s"
            echo "                      where s.codigo_almoxarifado = es.codigo_almoxarifado and s.codigo_material = es.codigo_material"
            echo "                        and s.data <= date '${d#*:}' order by s.data desc limit 1) ${d%%:*}"
        done
        echo ";"
        for t in korva_mat.estoque korva_mat.saldo_estoque; do echo "\\echo @piso_estoque"; echo "select count(*) from $t;"; done
        echo "\\echo @fim_rodada"
    done
} >"$script"
psql -X -q -v ON_ERROR_STOP=1 -h "$HOST" -p "$PORT" -U korva -d "$DB" -f "$script" >"$out"

awk -v runs="$RUNS" '
    # count(*) timings are summed per round and per floor (piso, piso_vendas, piso_estoque)
    /^@fim_rodada/ { n++; for (k in soma) piso[k, n] = soma[k]; delete soma; next }
    /^@/ { item = substr($0, 2); next }
    /^Time: / { t = $2 + 0; if (item ~ /^piso/) soma[item] += t; else { c = ++cnt[item]; v[item, c] = t } }
    function mediana(arr, k,    i, j, x, a) {
        for (i = 1; i <= k; i++) a[i] = arr[i]
        for (i = 2; i <= k; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    function mediana_de(it,    c, tmp) { for (c = 1; c <= cnt[it]; c++) tmp[c] = v[it, c]; return mediana(tmp, cnt[it]) }
    function mediana_piso(k,    r, tmp) { for (r = 1; r <= n; r++) tmp[r] = piso[k, r]; return mediana(tmp, n) }
    END {
        split("relatorio despesa_sem_quebra despesa_com_quebra lucro_bruto lucro_liquido", itens, " ")
        printf "medianas de %d rodadas, ano de 2026, empresas 1 a 5 (ms)\n", runs
        for (i = 1; i <= 5; i++) {
            m[itens[i]] = mediana_de(itens[i])
            printf "  %-22s %10.1f\n", itens[i], m[itens[i]]
        }
        pm = mediana_piso("piso")
        sem = m["relatorio"] + m["despesa_sem_quebra"] + m["lucro_bruto"] + m["lucro_liquido"]
        com = m["relatorio"] + m["despesa_com_quebra"] + m["lucro_bruto"] + m["lucro_liquido"]
        printf "  %-22s %10.1f\n", "piso (count de tudo)", pm
        printf "os quatro, sem quebra   %10.1f ms  = %.2fx o piso\n", sem, sem / pm
        printf "os quatro, com quebra   %10.1f ms  = %.2fx o piso\n", com, com / pm
        printf "meta: ate 3x o piso (ideal < 1,5x)\n"
        printf "limites de qualquer leitura que junte na hora (ms):\n"
        jv = mediana_de("juncao_vendas"); mv = mediana_piso("piso_vendas")
        se = mediana_de("saldos_estoque"); me = mediana_piso("piso_estoque")
        printf "  itens de venda com seus titulos (so a juncao) %8.1f  piso das 4 tabelas %6.1f  = %.1fx\n", jv, mv, jv / mv
        printf "  dois saldos por material e almoxarifado       %8.1f  piso das 2 tabelas %6.1f  = %.1fx\n", se, me, se / me
        lento = "relatorio"; for (i = 1; i <= 5; i++) if (m[itens[i]] > m[lento]) lento = itens[i]
        print lento > "/dev/stderr"
    }' "$out" 2>"$out.lento"
slowest="$(cat "$out.lento")"; rm -f "$out.lento"

if [ "${KORVA_BENCH_PLAN:-0}" = 1 ]; then
    case "$slowest" in
        relatorio) file=qr_relatorio.sql ;; lucro_bruto) file=qr_lucrobrutoatualizado.sql ;;
        lucro_liquido) file=qr_lucroliquido.sql ;; *) file=qr_despesacontabil.sql ;;
    esac
    echo; echo "plano do mais lento ($file):"
    { sed -n '1,/^\\set valor_Venda/p' "$script"; echo "\\o"; echo "explain (analyze, costs off)"; cat "$SQLDIR/$file"; echo ";"; } \
        | sed 's|^\\o /dev/null$||' \
        | psql -X -q -h "$HOST" -p "$PORT" -U korva -d "$DB" -f - | grep -v '^INSERT\|^DELETE'
fi
