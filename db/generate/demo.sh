#!/usr/bin/env bash
# Demo data for the income statement: one year (2026) of a distributor with five companies.
#   db/generate/demo.sh NAME SCALE     (scale 1 = the full year of a mid-size distributor)
# The database must already hold the schema. Everything is derived from the row numbers through
# a seeded hash, so the same scale always gives the same rows. Existing report rows are replaced.
# Connection: KORVA_PGHOST / KORVA_PGPORT / KORVA_PGUSER when set, else the project's cluster.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
NAME="${1:?uso: demo.sh NOME ESCALA}"
SCALE="${2:-0.02}"
[[ "$NAME" =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "nome de banco inválido: $NAME" >&2; exit 1; }
[[ "$SCALE" =~ ^[0-9]*\.?[0-9]+$ ]] || { echo "escala inválida: $SCALE" >&2; exit 1; }

PGHOST_="${KORVA_PGHOST:-}"
PGPORT_="${KORVA_PGPORT:-54329}"
PGUSER_="${KORVA_PGUSER:-postgres}"
if [ -z "$PGHOST_" ]; then
    if runuser -u postgres -- test -x "$ROOT" 2>/dev/null; then PGHOST_="$ROOT/var/run"
    else PGHOST_="/var/tmp/korva-$(printf '%s' "$ROOT" | md5sum | cut -c1-12)/run"; fi
fi
PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h "$PGHOST_" -p "$PGPORT_" -U "$PGUSER_" -d "$NAME")

# Row counts for the scale; small scales keep a floor so every figure of the report has data.
count() { awk -v s="$SCALE" -v n="$1" -v m="$2" 'BEGIN { c = int(n * s + 0.5); if (c < m) c = m; print c }'; }
N_MAT=$(count 5000 60)
N_FORN=$(count 2000 20)
N_CLI=$(count 10000 40)
N_NE=$(count 60000 200)            # entry notes
N_IE=$((N_NE * 5))                 # entry note items
N_TR=$(count 250000 500)           # receivable titles, one outgoing note each
N_IN=$((N_TR * 4))                 # electronic invoice items
N_REC=$(count 300000 600)          # title receipts
N_MOVA=$(count 50000 100)          # deposits of receipts
N_MOVB=$(count 50000 100)          # payments of payable titles
N_MOVC=$(count 50000 100)          # other bank movements
N_TPD=$(count 27000 60)            # expense titles
N_ADV=$(count 1000 10)             # supplier advances
N_RF=$(count 5000 20)              # invoice receipts (write-offs)
N_IT=$(count 10000 30)             # collection instructions
N_BO=$(count 1500 10)              # sales returns
N_PF=$(count 3000 20)              # invoice payments
N_HO=$(count 3000 20)              # payable occurrences

"${PSQL[@]}" -v scale="$SCALE" \
    -v n_mat="$N_MAT" -v n_forn="$N_FORN" -v n_cli="$N_CLI" -v n_ne="$N_NE" -v n_ie="$N_IE" \
    -v n_tr="$N_TR" -v n_in="$N_IN" -v n_rec="$N_REC" -v n_mova="$N_MOVA" -v n_movb="$N_MOVB" \
    -v n_movc="$N_MOVC" -v n_tpd="$N_TPD" -v n_adv="$N_ADV" -v n_rf="$N_RF" -v n_it="$N_IT" \
    -v n_bo="$N_BO" -v n_pf="$N_PF" -v n_ho="$N_HO" \
    ${KORVA_DEMO_FK:+-v fk_checks=1} -f "$ROOT/db/generate/demo.sql"
echo "dados de demonstração gerados em $NAME (escala $SCALE)"
