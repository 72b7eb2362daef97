// Stand-in for the suite's host program: opens its own database connection, makes a company
// current, leaves its settings as session parameter rows, loads the module, synchronises it and
// shows the report form as many times as asked.
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

int fail(const QString &message, int code = 1)
{
    std::fprintf(stderr, "korva-host: %s\n", qPrintable(message));
    return code;
}

// Runs one statement of the host's own on its session, every value bound apart from the text.
bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    try {
        platform::db::Connection session(QStringLiteral("korva-host-session"));
        session.adopt(db.driver());
        platform::db::Query q(session.databaseName());
        q.setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral("p%1").arg(i + 1), values.at(i));
        q.exec();
        return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Types into the shown report form what a user would: each NAME=VALUE names a control of the
// form; a "\\n" in a value starts a new line of a multi-line editor, a check box takes 1 or 0,
// a list the index of its item.
void fillForm(const QStringList &fills)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (const QString &fill : fills) {
            const QString name = fill.section(u'=', 0, 0);
            QString value = fill.section(u'=', 1);
            value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            QWidget *control = window->findChild<QWidget *>(name);
            if (auto *line = qobject_cast<QLineEdit *>(control))
                line->setText(value);
            else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
                text->setPlainText(value);
            else if (auto *box = qobject_cast<QAbstractButton *>(control); box && box->isCheckable())
                box->setChecked(value == QLatin1String("1"));
            else if (auto *combo = qobject_cast<QComboBox *>(control))
                combo->setCurrentIndex(value.toInt());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Programa hospedeiro do módulo de relatórios"));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Conexão libpq (senão, as variáveis PG*)."), QStringLiteral("conninfo"));
    const QCommandLineOption moduleOption(QStringLiteral("module"), QStringLiteral("Caminho do libdre.so."), QStringLiteral("path"), QStringLiteral("libdre.so"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("Empresa corrente da sessão."), QStringLiteral("code"));
    const QCommandLineOption languageOption(QStringLiteral("language"), QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."), QStringLiteral("n"));
    const QCommandLineOption setOption(QStringLiteral("set"), QStringLiteral("Parâmetro de sessão NOME=VALOR (repetível)."), QStringLiteral("name=value"));
    const QCommandLineOption modalOption(QStringLiteral("modal"), QStringLiteral("Mostra o formulário de forma modal."));
    const QCommandLineOption timesOption(QStringLiteral("times"), QStringLiteral("Quantas vezes chamar o relatório."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption fillOption(QStringLiteral("fill"), QStringLiteral("Preenche um controle do formulário: NOME=VALOR (repetível)."), QStringLiteral("name=value"));
    const QCommandLineOption shotOption(QStringLiteral("shot"), QStringLiteral("Salva a imagem do formulário (já preenchido) em ARQUIVO.png e o fecha."), QStringLiteral("file"));
    const QCommandLineOption runningShotOption(
        QStringLiteral("shot-running"),
        QStringLiteral("Clica Visualiza e salva a imagem do formulário em ARQUIVO.png 1,5 s depois, durante a execução; "
                       "então cancela a execução e fecha o formulário."),
        QStringLiteral("file"));
    const QCommandLineOption noFormOption(QStringLiteral("no-form"), QStringLiteral("Só sincroniza, sem abrir o formulário."));
    parser.addOptions({dbOption, moduleOption, companyOption, languageOption, setOption, modalOption, timesOption, noFormOption, fillOption, shotOption, runningShotOption});
    parser.process(app);

    QSqlDatabase db;
    try {
        db = platform::db::addDatabaseFromConnInfo(QStringLiteral("host"),
                                                   parser.isSet(dbOption) ? parser.value(dbOption) : QString());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), 2);
    }
    if (!db.open())
        return fail(QStringLiteral("não foi possível conectar ao banco de dados: %1").arg(db.lastError().databaseText()));

    QString error;
    // The suite's role comes only after the server has checked its password, which makes the
    // login a member for that one transaction: the role is taken inside it.
    if (!run(db, QStringLiteral("begin"), {}, &error)
        || !run(db, QStringLiteral("select korva.verifica_senha_papel('korva_user', :p1)"),
                {qEnvironmentVariable("KORVA_ROLE_PASSWORD")}, &error)
        || !run(db, QStringLiteral("set role korva_user"), {}, &error)
        || !run(db, QStringLiteral("commit"), {}, &error))
        return fail(QStringLiteral("falha ao ativar o papel do sistema: %1").arg(error));
    if (!run(db, QStringLiteral("select korva.set_nls_parameters()"), {}, &error))
        return fail(QStringLiteral("falha ao preparar a sessão: %1").arg(error));
    if (parser.isSet(companyOption)
        && !run(db, QStringLiteral("select korva.pkg_korva_set_empresa(cast(:p1 as numeric))"), {parser.value(companyOption)}, &error))
        return fail(QStringLiteral("falha ao definir a empresa: %1").arg(error));

    QStringList settings;
    if (parser.isSet(languageOption))
        settings << QStringLiteral("LANGUAGE=") + parser.value(languageOption);
    if (parser.isSet(companyOption))
        settings << QStringLiteral("DEFAULT COMPANY=") + parser.value(companyOption);
    settings << parser.values(setOption);
    // A standby takes no row: there the settings go as custom settings of the session, which the
    // module reads the same way. On the primary, the rows of ended sessions go first.
    bool readOnlyServer = false;
    {
        QSqlQuery recovery(db);
        if (!recovery.exec(QStringLiteral("select pg_catalog.pg_is_in_recovery()")) || !recovery.next())
            return fail(QStringLiteral("falha ao consultar o servidor: %1").arg(recovery.lastError().databaseText()));
        readOnlyServer = recovery.value(0).toBool();
    }
    if (!readOnlyServer && !settings.isEmpty()
        && !run(db, QStringLiteral("select korva.limpa_sessoes_encerradas()"), {}, &error))
        return fail(QStringLiteral("falha ao gravar os parâmetros de sessão: %1").arg(error));
    int order = 0;
    for (const QString &line : settings) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return fail(QStringLiteral("parâmetro inválido (use NOME=VALOR): %1").arg(line), 2);
        const bool written =
            readOnlyServer
                ? run(db, QStringLiteral("select pg_catalog.set_config('korva.parametro_' || cast(:p1 as integer), :p2, false)"),
                      QVariantList{++order, line}, &error)
                : run(db, QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:p1, :p2, :p3)"),
                      QVariantList{QString(QStringLiteral("*BDE*") + line.left(eq)), line.mid(eq + 1), ++order}, &error);
        if (!written)
            return fail(QStringLiteral("falha ao gravar os parâmetros de sessão: %1").arg(error));
    }

    QLibrary library(parser.value(moduleOption));
    if (!library.load())
        return fail(QStringLiteral("não foi possível carregar o módulo: %1").arg(library.errorString()));
    using DBSyncFn = void (*)(void *, void *, void *);
    using ShowFn = void (*)(void *, bool);
    using ExitFn = void (*)();
    auto dbSync = reinterpret_cast<DBSyncFn>(library.resolve("DBSync"));
    auto show = reinterpret_cast<ShowFn>(library.resolve("Ex_F_RDemonstrativoResultadoExercicio"));
    auto libExit = reinterpret_cast<ExitFn>(library.resolve("LibExit"));
    if (!dbSync || !show || !libExit)
        return fail(QStringLiteral("o módulo não exporta as funções esperadas: %1").arg(library.errorString()));

    int status = 0;
    try {
        dbSync(nullptr, db.driver(), nullptr);
        if (!parser.isSet(noFormOption)) {
            const int times = qMax(1, parser.value(timesOption).toInt());
            const bool modal = parser.isSet(modalOption);
            const QStringList fills = parser.values(fillOption);
            for (int i = 0; i < times; ++i) {
                // A modal form is filled from inside its own loop, as soon as it is up.
                const QString shot = parser.value(shotOption);
                const QString runningShot = parser.value(runningShotOption);
                if (modal && (!fills.isEmpty() || !shot.isEmpty() || !runningShot.isEmpty())) {
                    // Creating the form lets queued events run before it is up: wait for it.
                    auto *poll = new QTimer(&app);
                    QObject::connect(poll, &QTimer::timeout, &app, [poll, fills, shot, runningShot] {
                        QWidget *form = QApplication::activeModalWidget();
                        if (!form || !form->isVisible())
                            return;
                        poll->stop();
                        poll->deleteLater();
                        fillForm(fills);
                        // A picture of the form as the user finds it, then the form closes.
                        if (!shot.isEmpty()) {
                            form->grab().save(shot);
                            form->close();
                        }
                        // A picture of the form while its run waits for the server, then the
                        // run is cancelled as the user would.
                        if (!runningShot.isEmpty()) {
                            QTimer::singleShot(1500, form, [form, runningShot] {
                                form->grab().save(runningShot);
                                auto *cancel = form->findChild<QAbstractButton *>(QStringLiteral("BtnCancelar"));
                                if (cancel && cancel->isVisible())
                                    cancel->click();
                            });
                            if (auto *run = form->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza")))
                                run->click();
                            form->close();
                        }
                    });
                    poll->start(50);
                }
                show(nullptr, modal);
                if (!modal)
                    fillForm(fills);
            }
            const auto windows = QApplication::topLevelWidgets();
            const bool anyShown = std::any_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); });
            if (!modal && anyShown)
                app.exec();
        }
    } catch (const std::exception &e) {
        status = fail(QString::fromUtf8(e.what()));
    }
    libExit();
    library.unload();
    return status;
}
