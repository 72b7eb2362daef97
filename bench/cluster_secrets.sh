# Sourced by the benchmark scripts run on their own (./run bench exports these already): the
# project cluster's password file and the suite role's password, kept beside the cluster.
# Expects ROOT.
if runuser -u postgres -- test -x "$ROOT" 2>/dev/null; then PROJECT_VAR="$ROOT/var"
else PROJECT_VAR="/var/tmp/korva-$(printf '%s' "$ROOT" | md5sum | cut -c1-12)"; fi
PROJECT_HOST="$PROJECT_VAR/run"
if [ -z "${PGPASSFILE:-}" ] && [ -r "$PROJECT_VAR/pgpass" ]; then export PGPASSFILE="$PROJECT_VAR/pgpass"; fi
if [ -z "${KORVA_ROLE_PASSWORD:-}" ] && [ -r "$PROJECT_VAR/role_password" ]; then
    KORVA_ROLE_PASSWORD="$(cat "$PROJECT_VAR/role_password")"
    export KORVA_ROLE_PASSWORD
fi
