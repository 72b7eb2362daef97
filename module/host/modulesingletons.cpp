/*
 * Creates and releases the objects the module shares, and reads the parameters the host left for
 * the session in the database. startUp and shutDown work as a pair around one flag, so calling
 * either twice in a row does nothing the second time. GetParametrosSessao does not look at that
 * flag: it collects lines first from a table, then from custom session settings, and clears what
 * it has read where the server allows it.
 */
#include "module/host/modulesingletons.h"

#include "module/data/tdatamodule_library.h"
#include "module/errors/tf_erro.h"
#include "module/host/sessionrows.h"
#include "module/search/tf_pesquisaglobal.h"
#include "module/search/tf_pesquisaglobal2.h"
#include "module/search/tf_pesquisaglobal5.h"
#include "module/search/tf_pesquisaglobal5report.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/query.h"

namespace module::host {

QPointer<module::data::TDataModule_Library> DataModule_Library;

namespace {
bool s_started = false;
QString s_shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

QString shortDateFormat()
{
    return s_shortDateFormat;
}

bool isStarted()
{
    return s_started;
}

void startUp()
{
    // A second set of objects would replace the references that other code already reads.
    if (s_started)
        return;
    auto &app = platform::app::ModuleApplication::instance();
    module::search::F_PesquisaGlobal = app.own(new module::search::TF_PesquisaGlobal);
    module::search::F_PesquisaGlobal2 = app.own(new module::search::TF_PesquisaGlobal2);
    module::search::F_PesquisaGlobal5 = app.own(new module::search::TF_PesquisaGlobal5);
    module::search::F_PesquisaGlobal5Report = app.own(new module::search::TF_PesquisaGlobal5Report);
    module::errors::F_Erro = app.own(new module::errors::TF_Erro);
    DataModule_Library = app.own(new module::data::TDataModule_Library);
    s_shortDateFormat = QStringLiteral("dd/MM/yyyy");
    s_started = true;
}

void shutDown()
{
    if (!s_started)
        return;
    module::search::F_PesquisaGlobal.clear();
    module::search::F_PesquisaGlobal2.clear();
    module::search::F_PesquisaGlobal5.clear();
    module::search::F_PesquisaGlobal5Report.clear();
    module::errors::F_Erro.clear();
    // Clearing a QPointer drops the reference and deletes nothing; the object belongs to the
    // application object, which is shut down next.
    DataModule_Library.clear();
    platform::app::ModuleApplication::shutdown();
    s_started = false;
}

QStringList GetParametrosSessao()
{
    platform::db::Query query(QStringLiteral("data_base"));
    // A standby (or any read-only server) takes no row: there the host hands its settings over as
    // custom settings of the session (korva.parametro_N = "NAME=value", N giving the order).
    query.setSql(QStringList{
        QStringLiteral("select case when pg_catalog.pg_is_in_recovery()"),
        QStringLiteral("              or pg_catalog.current_setting('transaction_read_only') = 'on' then 1 else 0 end as replica")});
    query.open();
    // Kept in a variable because the same query object is given new SQL on the next line.
    const bool readOnlyServer = query.field(QStringLiteral("replica")).asInteger() == 1;
    // In LIKE the asterisk is an ordinary character, so this finds the mark anywhere in the name;
    // parameterLine then keeps only names that begin with it.
    query.setSql(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    query.open();
    QStringList lines;
    for (query.first(); !query.eof(); query.next()) {
        if (const std::optional<QString> line = parameterLine(query.field(QStringLiteral("name")).asText(),
                                                              query.field(QStringLiteral("c_value")).asText()))
            lines << *line;
    }
    // Taken before the query is reused. It counts rows found, so a row that parameterLine left out
    // still leads to the delete.
    const bool anyRow = !query.isEmpty();
    // Custom settings are not listed by the server: N is asked from 1 to 999.
    query.setSql(QStringList{
        QStringLiteral("select x.setting from (select n, pg_catalog.current_setting('korva.parametro_' || n, true) as setting"),
        QStringLiteral("                         from pg_catalog.generate_series(1, 999) as n) as x"),
        QStringLiteral(" where x.setting <> '' order by x.n")});
    // Asking with "true" yields null for a setting that does not exist, and null fails the
    // comparison, so unset numbers drop out like blank ones.
    query.open();
    const bool anySetting = !query.isEmpty();
    for (query.first(); !query.eof(); query.next()) {
        const QString setting = query.field(QStringLiteral("setting")).asText();
        const qsizetype eq = setting.indexOf(u'=');
        // Skips a setting without "=" (-1) and one with an empty name (0). "LANGUAGE=2" gives 8
        // and splits into LANGUAGE and 2.
        if (eq <= 0)
            continue;
        // The mark is put in front so that parameterLine applies the same rules as for table rows.
        // These lines come after the rows, so a reader that takes the first match, as languageFrom
        // does, prefers the table.
        if (const std::optional<QString> line = parameterLine(QStringLiteral("*BDE*") + setting.left(eq), setting.mid(eq + 1)))
            lines << *line;
    }
    query.close();
    // Consumed: a second call finds none, whichever way they came.
    if (anyRow && !readOnlyServer) {
        query.setSql(QStringLiteral("delete from korva.korva_session where name like '*BDE*%'"));
        query.exec();
    }
    if (anySetting) {
        // The settings are blanked for the whole session, not just the transaction ("false"), and
        // the query above skips blank ones.
        query.setSql(QStringList{
            QStringLiteral("select pg_catalog.set_config('korva.parametro_' || n, '', false)"),
            QStringLiteral("  from pg_catalog.generate_series(1, 999) as n"),
            QStringLiteral(" where pg_catalog.current_setting('korva.parametro_' || n, true) <> ''")});
        query.exec();
    }
    return lines;
}

} // namespace module::host
