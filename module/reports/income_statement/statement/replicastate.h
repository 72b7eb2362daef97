#pragma once

#include "platform/app/failure.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace module::reports::income_statement {

// What a run's server is: a primary, or a hot standby replaying its primary's WAL, and then how
// far the replay has come. A user who signs the figures must see that they are a copy and as of
// when.
struct ReplicaState
{
    bool standby = false;
    // The commit time of the last transaction replayed, UTC; invalid when the standby has
    // replayed none since it started.
    QDateTime replayedUntil;
    // Seconds the standby is behind: 0 when it has replayed all the WAL it received.
    double lagSeconds = 0;
};

// The standby is further behind its primary than the user accepts (KORVA_DRE_REPLICA_MAX_LAG).
class ReplicaTooFarBehind : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// Asks the session's server. Throws DatabaseError with the server's text when it cannot.
ReplicaState readReplicaState(const QString &session);

// Throws ReplicaTooFarBehind when a standby lags more than `maxLagSeconds`.
void refuseStaleReplica(const ReplicaState &state, int maxLagSeconds);

// "Dados replicados até dd/mm/yyyy hh:mm:ss" in the local time, for every output's heading.
QString replicaHeading(const std::optional<QDateTime> &replayedUntil);

} // namespace module::reports::income_statement
