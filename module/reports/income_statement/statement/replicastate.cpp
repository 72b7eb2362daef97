#include "module/reports/income_statement/statement/replicastate.h"

#include "platform/db/query.h"

#include <QLocale>

#include <cmath>

namespace module::reports::income_statement {

ReplicaState readReplicaState(const QString &session)
{
    // The replay time goes as seconds since the epoch, so the session's time zone does not enter.
    // A standby that has replayed all it received is as current as its primary lets it be: an
    // idle primary commits nothing, and the last replayed commit grows old without any lag.
    platform::db::Query q(session);
    q.setSql(QStringList{
        QStringLiteral("select pg_catalog.pg_is_in_recovery()::integer as em_recuperacao,"),
        QStringLiteral("       extract(epoch from pg_catalog.pg_last_xact_replay_timestamp())::text as replicado_ate,"),
        QStringLiteral("       case when pg_catalog.pg_last_wal_receive_lsn() <= pg_catalog.pg_last_wal_replay_lsn() then 0"),
        QStringLiteral("            else coalesce(extract(epoch from pg_catalog.clock_timestamp()"),
        QStringLiteral("                                   - pg_catalog.pg_last_xact_replay_timestamp()), 0)"),
        QStringLiteral("       end::float8 as atraso")});
    q.open();
    ReplicaState state;
    state.standby = q.field(QStringLiteral("em_recuperacao")).asInteger() == 1;
    if (!state.standby)
        return state;
    const platform::db::Field until = q.field(QStringLiteral("replicado_ate"));
    if (!until.isNull()) {
        bool ok = false;
        const double seconds = until.asText().toDouble(&ok);
        if (ok)
            state.replayedUntil = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0)), Qt::UTC);
    }
    bool ok = false;
    const double lag = q.field(QStringLiteral("atraso")).asText().toDouble(&ok);
    state.lagSeconds = ok ? lag : 0;
    return state;
}

void refuseStaleReplica(const ReplicaState &state, int maxLagSeconds)
{
    if (!state.standby || state.lagSeconds <= maxLagSeconds)
        return;
    const QLocale locale;
    throw ReplicaTooFarBehind(
        QString::fromUtf8("A réplica do banco de dados está %1 s atrás do servidor principal, mais que os %2 s aceitos "
                          "(KORVA_DRE_REPLICA_MAX_LAG); os dados não foram lidos. Tente novamente em instantes.")
            .arg(locale.toString(qint64(std::ceil(state.lagSeconds))), locale.toString(maxLagSeconds)));
}

QString replicaHeading(const std::optional<QDateTime> &replayedUntil)
{
    if (!replayedUntil)
        return {};
    if (!replayedUntil->isValid())
        return QString::fromUtf8("Dados replicados: a réplica não reproduziu nenhuma transação desde que iniciou");
    return QString::fromUtf8("Dados replicados até %1")
        .arg(replayedUntil->toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

} // namespace module::reports::income_statement
