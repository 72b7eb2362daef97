#!/usr/bin/env bash
# Time to open the four income statement datasets over a year (2026, all five companies), with and
# without the cost-object break, one statement after another on one session, at several data
# scales; each dataset met from parts (the family and group arms, the gross-profit blocks) is
# timed whole and by part. Medians of several rounds per scale. The goal: at most 2,2x the
# scale-1 time at scale 2, so that a plan whose work grows faster than the data shows. Printed for
# reference: the scan floor (the time the same server takes, in the same round, to read once every
# row of the tables the datasets draw from, count(*) of each) and two lower bounds of any
# statement that joins at read time.
#   bench/datasets/run.sh [HOST [PORT [SUPERUSER]]]
#   env: KORVA_PGHOST/KORVA_PGPORT/KORVA_PGUSER (defaults: the project cluster), KORVA_BENCH_RUNS (5),
#        KORVA_BENCH_SCALES ("0.25 0.5 1 2"), KORVA_BENCH_PLAN=1 to print the plan of the slowest
#        dataset at the largest scale.
# Each scale's database (korva_bench for scale 1, korva_bench_025, korva_bench_05, korva_bench_2 ...)
# is generated once, by ./run db demo on the project cluster, and reused while the schema and the
# generator are unchanged; its generation time is kept with it and printed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SQLDIR="$ROOT/module/reports/income_statement/sql"
HOST="${1:-${KORVA_PGHOST:-}}"
PORT="${2:-${KORVA_PGPORT:-54329}}"
ADMIN="${3:-${KORVA_PGUSER:-postgres}}"
source "$ROOT/bench/cluster_secrets.sh"
HOST="${HOST:-$PROJECT_HOST}"
RUNS="${KORVA_BENCH_RUNS:-5}"
SCALES="${KORVA_BENCH_SCALES:-0.25 0.5 1 2}"
psql_admin() { psql -X -q -v ON_ERROR_STOP=1 -h "$HOST" -p "$PORT" -U "$ADMIN" "$@"; }

db_name() { # scale -> database name
    [[ "$1" =~ ^[0-9]*\.?[0-9]+$ ]] || { echo "escala inválida: $1" >&2; exit 2; }
    if [ "$1" = 1 ]; then echo korva_bench; else echo "korva_bench_${1//./}"; fi
}

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Generates the database of a scale unless it holds this schema and generator's data already.
# Prints the generation time, measured now or kept from when it was made.
ensure_db() { # scale db
    local scale="$1" db="$2" stamp current t0 secs
    stamp="scale$scale-$(cat "$ROOT"/db/schema/*.sql "$ROOT"/db/generate/demo.s* | md5sum | cut -c1-16)"
    current="$(psql_admin -d postgres -tAc "select shobj_description(oid, 'pg_database') from pg_database where datname = '$db'")"
    if [ "${current%% *}" != "$stamp" ]; then
        echo "== gerando $db (escala $scale)" >&2
        psql_admin -d postgres -c "drop database if exists $db with (force)"
        t0="$(date +%s.%N)"
        if [ "$HOST" = "$PROJECT_HOST" ]; then
            KORVA_PGPORT="$PORT" "$ROOT/run" db demo "$db" --scale "$scale" >"$WORK/gen.log" 2>&1 \
                || { cat "$WORK/gen.log" >&2; exit 1; }
        else
            psql_admin -d postgres -c "create database $db"
            for f in "$ROOT"/db/schema/*.sql; do psql_admin -d "$db" -f "$f" >/dev/null; done
            # The role password's digest, as ./run db create stores it, for the report benchmarks' sessions.
            # It reaches psql on its standard input, never on a command line others can read.
            { printf "\\set digest '%s'\n" "$(printf '%s' "${KORVA_ROLE_PASSWORD:-}" | sha256sum | cut -c1-64)"
              echo "insert into korva.senha_papel values ('korva_user', :'digest') on conflict (papel) do update set digest = excluded.digest;"
            } | psql_admin -d "$db" >/dev/null
            KORVA_PGHOST="$HOST" KORVA_PGPORT="$PORT" KORVA_PGUSER="$ADMIN" "$ROOT/db/generate/demo.sh" "$db" "$scale" >/dev/null
        fi
        secs="$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')"
        psql_admin -d postgres -c "comment on database $db is '$stamp ${secs}'"
        current="$stamp $secs"
    fi
    local secs_kept="${current#"$stamp"}"
    echo "${secs_kept# }"
}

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

# The psql script of the rounds: staging, the totals that feed the later datasets, then per round
# the five timed statements, the scan floor and the two join lower bounds.
write_script() {
    echo "\\set empresas 1,2,3,4,5"
    echo "\\set data_inicial '''2026-01-01'''"
    echo "\\set data_final '''2026-12-31'''"
    echo "\\setenv SQLDIR $SQLDIR"
    echo "\\o /dev/null"
    # The login role reads the suite's tables only after taking the suite's role, as the module does.
    echo "\\ir $ROOT/tests/db/papel_do_sistema.psql"
    echo "\\ir $ROOT/tests/db/stage.sql"
    echo "\\set sqldir $SQLDIR"
    echo "\\set qr_relatorio_estoques \`cat \"\$SQLDIR/qr_relatorio_estoques.sql\"\`"
    echo "\\set qr_relatorio_compras \`cat \"\$SQLDIR/qr_relatorio_compras.sql\"\`"
    echo "\\set qr_relatorio_vendas \`cat \"\$SQLDIR/qr_relatorio_vendas.sql\"\`"
    echo "\\set qr_lucrobruto_blocos \`cat \"\$SQLDIR/qr_lucrobruto_blocos.sql\"\`"
    # The statements that take earlier figures cost the same whatever those are.
    for v in receitas_vendas estoque_inicial compras estoque_final total_despesas lucro_bruto valor_Venda; do
        echo "\\set $v 0"
    done
    # A new session's first statement pays for memory the later ones reuse; one untimed
    # statement first, so every round's figures are those of a session at work.
    echo "\\set listar_objeto_custo 0"
    echo "\\i $SQLDIR/qr_despesacontabil.sql"
    echo "\\timing on"
    for ((r = 1; r <= $1; r++)); do
        # parts read by the module apart are timed apart, and their text is passed on as it does
        for arm in estoques compras vendas; do
            echo "\\echo @relatorio/qr_relatorio_$arm"
            echo "select quote_nullable(linhas) as linhas_$arm from ("; echo ":qr_relatorio_$arm"; echo ") a \\gset"
        done
        echo "\\echo @relatorio/qr_relatorio"; echo "\\i $SQLDIR/qr_relatorio.sql"
        echo "\\set listar_objeto_custo 0"
        echo "\\echo @despesa_sem_quebra"; echo "\\i $SQLDIR/qr_despesacontabil.sql"
        echo "\\set listar_objeto_custo 1"
        echo "\\echo @despesa_com_quebra"; echo "\\i $SQLDIR/qr_despesacontabil.sql"
        echo "\\echo @lucro_bruto/qr_lucrobruto_blocos"
        echo "select quote_nullable(blocos) as blocos from ("; echo ":qr_lucrobruto_blocos"; echo ") b \\gset"
        echo "\\echo @lucro_bruto/qr_lucrobrutoatualizado"; echo "\\i $SQLDIR/qr_lucrobrutoatualizado.sql"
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
}

# Medians of one scale's rounds: a readable block on stdout, "item value" lines into $2, and the
# statement file of the slowest statement into $3.
summarize() { # psql-output figures-file slowest-file
    awk -v runs="$RUNS" -v figs="$2" -v slow="$3" '
        # count(*) timings are summed per round and per floor (piso, piso_vendas, piso_estoque);
        # the parts of a dataset ("dataset/part") are summed per round into the dataset
        /^@fim_rodada/ {
            n++; for (k in soma) piso[k, n] = soma[k]; delete soma
            for (k in inteiro) { c = ++cnt[k]; v[k, c] = inteiro[k] }; delete inteiro; next
        }
        /^@/ { item = substr($0, 2); next }
        /^Time: / {
            t = $2 + 0
            if (item ~ /^piso/) soma[item] += t
            else {
                c = ++cnt[item]; v[item, c] = t
                if (index(item, "/")) {
                    inteiro[substr(item, 1, index(item, "/") - 1)] += t
                    if (!(item in visto)) { visto[item]; partes[++np] = item }
                }
            }
        }
        function mediana(arr, k,    i, j, x, a) {
            for (i = 1; i <= k; i++) a[i] = arr[i]
            for (i = 2; i <= k; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
            return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
        }
        function mediana_de(it,    c, tmp) { for (c = 1; c <= cnt[it]; c++) tmp[c] = v[it, c]; return mediana(tmp, cnt[it]) }
        function mediana_piso(k,    r, tmp) { for (r = 1; r <= n; r++) tmp[r] = piso[k, r]; return mediana(tmp, n) }
        END {
            split("relatorio despesa_sem_quebra despesa_com_quebra lucro_bruto lucro_liquido", itens, " ")
            printf "  medianas de %d rodadas (ms)\n", runs
            lento = ""; mais = -1
            for (i = 1; i <= 5; i++) {
                m[itens[i]] = mediana_de(itens[i])
                printf "    %-22s %10.1f\n", itens[i], m[itens[i]]
                print itens[i], m[itens[i]] > figs
                sozinho = 1
                for (j = 1; j <= np; j++) {
                    if (index(partes[j], itens[i] "/") != 1) continue
                    sozinho = 0; mp = mediana_de(partes[j])
                    printf "      %-26s %8.1f\n", substr(partes[j], length(itens[i]) + 2), mp
                    if (mp > mais) { mais = mp; lento = substr(partes[j], length(itens[i]) + 2) }
                }
                if (sozinho && m[itens[i]] > mais) { mais = m[itens[i]]; lento = itens[i] }
            }
            pm = mediana_piso("piso")
            sem = m["relatorio"] + m["despesa_sem_quebra"] + m["lucro_bruto"] + m["lucro_liquido"]
            com = m["relatorio"] + m["despesa_com_quebra"] + m["lucro_bruto"] + m["lucro_liquido"]
            printf "    %-22s %10.1f\n", "piso (count de tudo)", pm
            printf "  os quatro, sem quebra   %10.1f ms  = %.2fx o piso\n", sem, sem / pm
            printf "  os quatro, com quebra   %10.1f ms  = %.2fx o piso\n", com, com / pm
            printf "  (piso e limites para referencia; limites de qualquer leitura que junte na hora, ms:)\n"
            jv = mediana_de("juncao_vendas"); mv = mediana_piso("piso_vendas")
            se = mediana_de("saldos_estoque"); me = mediana_piso("piso_estoque")
            printf "    itens de venda com seus titulos (so a juncao) %8.1f  piso das 4 tabelas %6.1f  = %.1fx\n", jv, mv, jv / mv
            printf "    dois saldos por material e almoxarifado       %8.1f  piso das 2 tabelas %6.1f  = %.1fx\n", se, me, se / me
            print "os_quatro_sem_quebra", sem > figs
            print "os_quatro_com_quebra", com > figs
            # the quickest round as well: a busy host only ever adds time, so the best of the
            # rounds is the figure least touched by it
            for (c = 1; c <= cnt["relatorio"]; c++) {
                t = v["relatorio", c] + v["despesa_sem_quebra", c] + v["lucro_bruto", c] + v["lucro_liquido", c]
                if (c == 1 || t < melhor) melhor = t
            }
            printf "  os quatro, sem quebra, a rodada mais rapida %10.1f ms\n", melhor
            print "os_quatro_melhor_rodada", melhor > figs
            print "piso", pm > figs
            print "juncao_vendas", jv > figs
            print "saldos_estoque", se > figs
            print lento > slow
        }' "$1"
}

# The rounds go scale after scale, one round of each in turn, each round a new session: a machine
# whose speed drifts during the run (a shared host) then weighs on every scale alike.
script="$WORK/round.sql"
write_script 1 >"$script"
scales=()
for scale in $SCALES; do
    db="$(db_name "$scale")"
    gen="$(ensure_db "$scale" "$db")"
    echo "geracao $gen" >"$WORK/gen.$scale"
    : >"$WORK/out.$scale"
    scales+=("$scale")
done
for ((r = 1; r <= RUNS; r++)); do
    for scale in "${scales[@]}"; do
        psql -X -q -v ON_ERROR_STOP=1 -h "$HOST" -p "$PORT" -U korva -d "$(db_name "$scale")" -f "$script" \
            >>"$WORK/out.$scale"
    done
done
for scale in "${scales[@]}"; do
    echo "== escala $scale ($(db_name "$scale"), gerado em $(cut -d' ' -f2 "$WORK/gen.$scale") s)"
    summarize "$WORK/out.$scale" "$WORK/figs.$scale" "$WORK/slow.$scale"
    cat "$WORK/gen.$scale" >>"$WORK/figs.$scale"
done

# Growth: each figure at every scale, and the largest scale against the one half its size.
echo "== crescimento (medianas, ms)"
awk -v scales="${scales[*]}" -v dir="$WORK" '
    BEGIN {
        ns = split(scales, s, " ")
        split("relatorio despesa_sem_quebra despesa_com_quebra lucro_bruto lucro_liquido os_quatro_sem_quebra os_quatro_com_quebra os_quatro_melhor_rodada piso juncao_vendas saldos_estoque geracao", itens, " ")
        for (i = 1; i <= ns; i++) {
            f = dir "/figs." s[i]
            while ((getline line < f) > 0) { split(line, p, " "); v[p[1], i] = p[2] }
            close(f)
        }
        # the ratio is taken between the largest scale and a scale half its size, when both ran
        for (i = 1; i <= ns; i++) for (j = 1; j <= ns; j++) if (s[j] * 2 == s[i]) { hi = i; lo = j }
        printf "  %-24s", "escala"
        for (i = 1; i <= ns; i++) printf " %10s", s[i]
        if (hi) printf "   %s/%s", s[hi], s[lo]
        printf "\n"
        for (k = 1; k <= 12; k++) {
            printf "  %-24s", (itens[k] == "geracao" ? "geracao (s)" : itens[k])
            for (i = 1; i <= ns; i++) printf " %10.1f", v[itens[k], i]
            if (hi && v[itens[k], lo] > 0) printf "   %5.2fx", v[itens[k], hi] / v[itens[k], lo]
            printf "\n"
        }
        printf "  meta: o dobro dos dados em ate 2,2x o tempo (medianas; a rodada mais rapida em os_quatro_melhor_rodada, para referencia)\n"
    }'

if [ "${KORVA_BENCH_PLAN:-0}" = 1 ]; then
    last="${scales[${#scales[@]}-1]}"
    case "$(cat "$WORK/slow.$last")" in
        qr_*) file="$(cat "$WORK/slow.$last").sql" ;; lucro_liquido) file=qr_lucroliquido.sql ;;
        *) file=qr_despesacontabil.sql ;;
    esac
    echo; echo "plano do mais lento na escala $last ($file):"
    # the preamble stages the lists and sets the parts' text quietly; then the plan alone is shown
    { sed -n '1,/^\\set valor_Venda/p' "$script"; echo "\\o"; echo "explain (analyze, costs off)"; cat "$SQLDIR/$file"; echo ";"; } \
        | psql -X -q -h "$HOST" -p "$PORT" -U korva -d "$(db_name "$last")" -f -
fi
