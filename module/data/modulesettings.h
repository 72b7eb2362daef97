#pragma once

#include <QString>

namespace module::data {

// Deployment settings of the module, from the environment or from the settings file
// ($KORVA_SETTINGS, else ~/.config/korva/dre.conf, INI format):
//   KORVA_DRE_DB            / [database] conninfo       where a connection of the module's own goes
//   KORVA_ROLE_PASSWORD     / [database] role_password  password of the suite's role
//   KORVA_DRE_SESSIONS      / [database] sessions       sessions the income statement reads on
//                                                        at once (1 = the shared one alone; default 2)
//   KORVA_DRE_LOCK_TIMEOUT  / [database] lock_timeout   seconds a statement may wait for a lock
//                                                        another session holds (default 60)
//   KORVA_DRE_REPLICA       / [database] replica        where a run's reading sessions go: a hot
//                                                        standby of the primary, in libpq keywords
//                                                        that replace the primary session's (host,
//                                                        port, …); empty: the primary
//   KORVA_DRE_REPLICA_MAX_LAG / [database] replica_max_lag  seconds a standby may be behind its primary
//                                                        for a run to read on it (default 300)
// The environment wins. Neither the connection info nor the password is ever logged or shown.
// The longest lock wait (and replica lag) the settings take: a day.
inline constexpr int kMaxLockTimeoutSeconds = 24 * 60 * 60;

struct ModuleSettings
{
    QString conninfo;
    QString conninfoSource;   // where conninfo came from, as a message names it; empty when unset
    QString rolePassword;
    int sessions = 2;
    int lockTimeoutSeconds = 60;
    // A setting given with a value the module cannot take (a lock timeout or replica lag of 0,
    // -1, "2s" or 1.5), as a message naming the setting; empty when every setting given is good. A run
    // refuses to start on it rather than go on with the default the user did not ask for.
    QString problem;
    QString replica;
    QString replicaSource;    // where replica came from, as a message names it; empty when unset
    int replicaMaxLagSeconds = 300;

    static ModuleSettings load();
    // The settings file read: $KORVA_SETTINGS, else ~/.config/korva/dre.conf.
    static QString filePath();
};

} // namespace module::data
