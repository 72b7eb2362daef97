#include "module/host/modulesingletons.h"

#include "module/data/tdatamodule_library.h"
#include "module/errors/tf_erro.h"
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
    DataModule_Library.clear();
    platform::app::ModuleApplication::shutdown();
    s_started = false;
}

QStringList GetParametrosSessao()
{
    platform::db::Query query(QStringLiteral("data_base"));
    query.setSql(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    query.open();
    QStringList lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.field(QStringLiteral("name")).asText();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        if (name.contains(u'='))
            continue;
        lines << name + u'=' + query.field(QStringLiteral("c_value")).asText();
    }
    query.close();
    query.setSql(QStringLiteral("delete from korva.korva_session where name like '*BDE*%'"));
    query.exec();
    return lines;
}

} // namespace module::host
