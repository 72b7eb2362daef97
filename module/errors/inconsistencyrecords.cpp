#include "module/errors/inconsistencyrecords.h"

#include "platform/db/query.h"

namespace module::errors {

void gravaInconsistencia()
{
    platform::db::Query query;
    query.setSql(QStringLiteral("SELECT KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL_GRAVA_INCONSISTENCIA()"));
    query.exec();
}

void zeraInconsistencia()
{
    // One block on the other server, two statements here; the module opens no transaction, so
    // they run one after the other in the host's session.
    platform::db::Query query;
    query.setSql(QStringLiteral("SELECT KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL_ZERA_INCONSISTENCIA()"));
    query.exec();
    query.setSql(QStringLiteral("DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    query.exec();
}

} // namespace module::errors
