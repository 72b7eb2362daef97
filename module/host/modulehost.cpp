/*
 * Carries out the calls a host makes into the library: connecting its database handle, opening the
 * report form and shutting down. DBSync starts the module-wide objects if needed and configures
 * the shared data module. The form call compares the server's time with s_localClock, which
 * setLocalClock can replace.
 */
#include "module/host/modulehost.h"

#include "module/data/sessionhelpers.h"
#include "module/data/tdatamodule_library.h"
#include "module/host/modulesingletons.h"
#include "module/host/reportformfactory.h"
#include "platform/app/moduleapplication.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace module::host {

namespace {
std::function<QDateTime()> s_localClock = [] { return QDateTime::currentDateTime(); };

module::data::TDataModule_Library &dataModule()
{
    if (!DataModule_Library)
        startUp();
    return *DataModule_Library;
}
}

void setLocalClock(std::function<QDateTime()> clock)
{
    // An empty function brings the system clock back, so s_localClock can always be called.
    s_localClock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

int languageFrom(const QStringList &params)
{
    // The first LANGUAGE line decides: "language=3" gives 3, while "LANGUAGE=x" or a line without
    // "=" gives 1, as does having no such line.
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(QStringLiteral("LANGUAGE"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int language = (eq < 0 ? QString() : line.mid(eq + 1)).toInt(&ok);
        return ok ? language : 1;
    }
    return 1;
}

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    // Whole seconds, as both clocks are read; exactly three hours still agrees.
    constexpr qint64 limit = 3 * 60 * 60;
    // Epoch seconds make the comparison independent of time zones: 10800 apart agrees, 10801 does
    // not.
    const qint64 difference = server.toSecsSinceEpoch() - local.toSecsSinceEpoch();
    return difference <= limit && difference >= -limit;
}

void DBSync(void *, void *handle, void *)
{
    // A host that loaded the library before creating its QApplication gets the module-wide
    // objects now.
    if (!isStarted())
        startUp();
    auto &app = platform::app::ModuleApplication::instance();
    app.mainWindow();
    installFailureHandler();

    auto &dm = dataModule();
    auto &db = dm.Database1;
    db.closeDatasets();
    db.drop();
    db.adopt(handle);
    const QStringList lines = GetParametrosSessao();
    // The handle is dropped and adopted a second time so that the connection is taken up with the
    // session lines already set as its parameters.
    db.drop();
    db.setParams(lines);
    db.adopt(handle);
    dm.siLangDispatcher_Main->setActiveLanguage(languageFrom(lines));
}

void Ex_F_RDemonstrativoResultadoExercicio(void *, bool modal)
{
    QPointer<QDialog> form = createReportForm();
    const QDateTime server = module::data::GetDataHoraServidor();
    const QDateTime local = s_localClock();
    // A non-modal form is shown without the clock check and outlives this call.
    if (!modal) {
        if (form)
            form->show();
        return;
    }
    if (!clocksAgree(server, local)) {
        QMessageBox::warning(nullptr, QStringLiteral("Aviso"),
                             QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    } else if (form) {
        form->exec();
    }
    // The QPointer is null if the form was already destroyed, and deleting null does nothing.
    delete form.data();
}

void LibExit()
{
    shutDown();
}

} // namespace module::host
