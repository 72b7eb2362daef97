#include "module/data/tdatamodule_library.h"

#include "module/data/modulesettings.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace module::data {

namespace {
QPointer<TDataModule_Library> s_live;
}

platform::i18n::LanguageDispatcher *languageDispatcher()
{
    return s_live ? s_live->siLangDispatcher_Main : nullptr;
}

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent)
    , siLangDispatcher_Main(new platform::i18n::LanguageDispatcher(
          {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}, this))
    , cxLocalizer(new platform::i18n::Localizer(this))
    , toolkitTranslations(new platform::i18n::ToolkitTranslations(this))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    s_live = this;
    const ModuleSettings settings = ModuleSettings::load();
    m_rolePassword = settings.rolePassword;
    Database1.setParams(defaultParams());
    Database1.setOwnConnectionInfo(settings.conninfo);
    Database1.setLockTimeout(settings.lockTimeoutSeconds * 1000);
    Database1.setAfterConnect([this](platform::db::Connection &c) { Database1AfterConnect(c); });
    platform::app::guarded(this, [this] { DataModuleCreate(this); });
    followLanguage(siLangDispatcher_Main->activeLanguage());
    connect(siLangDispatcher_Main, &platform::i18n::LanguageDispatcher::languageChanged, this,
            [this](int language) { followLanguage(language); });
}

void TDataModule_Library::followLanguage(int language)
{
    toolkitTranslations->setLanguage(language);
    // The last translator installed is asked first: the module's translation of the toolkit's
    // texts stays above the toolkit's own catalogue.
    if (cxLocalizer->isActive()) {
        cxLocalizer->deactivate();
        cxLocalizer->activate();
    }
}

TDataModule_Library::~TDataModule_Library()
{
    cxLocalizer->deactivate();
}

QStringList TDataModule_Library::defaultParams()
{
    return {
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::translationFilePath()
{
    const QString overridden = qEnvironmentVariable("KORVA_TRANSLATION_DIR");
    const QString dir = overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
    return dir + QStringLiteral("/traducaocomponentes.ini");
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    const QString path = translationFilePath();
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->loadFile(path);
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->activate();
}

void TDataModule_Library::Database1AfterConnect(platform::db::Connection &Sender)
{
    prepareSuiteSession(Sender, m_rolePassword, defaultCompany(Sender));
}

void prepareSuiteSession(platform::db::Connection &connection, const QString &rolePassword, double company)
{
    // A wrong password closes the new session at once (it fails closed); the check writes
    // nothing, so it runs on a standby too.
    {
        platform::db::Query check(connection.databaseName());
        check.setSql(QStringLiteral("select korva.prova_senha('korva_user', :senha) from dual"));
        check.bind(QStringLiteral("senha"), rolePassword);
        check.exec();
    }
    // Everything the module's statements need lives in each transaction and ends with it: the
    // reading role, whose rows the server shows only in a transaction in which the password was
    // checked, the national-language settings and the current company.
    connection.setTransactionSetup([rolePassword, company](platform::db::Connection &c) {
        platform::db::Query query(c.databaseName());
        query.setSql(QStringLiteral("set local role korva_leitura"));
        query.exec();
        query.setSql(QStringLiteral("select korva.prova_senha('korva_user', :senha), korva.prepara_transacao(:empresa) from dual"));
        query.bind(QStringLiteral("senha"), rolePassword);
        query.bind(QStringLiteral("empresa"), company);
        query.exec();
    });
}

void prepareHostSession(platform::db::Connection &connection, const QString &rolePassword, double company)
{
    platform::db::Query query(connection.databaseName());
    // The login role is no member of the suite's role: the server's check makes it one for its
    // own transaction only, long enough for this session to take the role, and revokes that
    // again before the commit, so no other session of the login ever can.
    try {
        query.setSql(QStringLiteral("BEGIN"));
        query.exec();
        query.setSql(QStringLiteral("select korva.verifica_senha_papel('korva_user', :senha) from dual"));
        query.bind(QStringLiteral("senha"), rolePassword);
        query.exec();
        query.setSql(QStringLiteral("SET ROLE KORVA_USER"));
        query.exec();
        query.setSql(QStringLiteral("COMMIT"));
        query.exec();
    } catch (...) {
        try {
            query.setSql(QStringLiteral("ROLLBACK"));
            query.exec();
        } catch (...) {
            // The caller closes the session anyway.
        }
        throw;
    }
    query.setSql(QStringLiteral("SELECT KORVA.SET_NLS_PARAMETERS()"));
    query.exec();
    query.setSql(QStringLiteral("SELECT KORVA.PKG_KORVA_SET_EMPRESA(:empresa)"));
    query.bind(QStringLiteral("empresa"), company);
    query.exec();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    platform::db::Query query;
    query.setSql(QStringLiteral("SELECT KORVA.PKG_KORVA_SET_EMPRESA(:empresa)"));
    query.bind(QStringLiteral("empresa"), codigo_empresa);
    query.exec();
}

double defaultCompany(const platform::db::Connection &connection)
{
    const std::optional<QString> text = connection.param(QStringLiteral("DEFAULT COMPANY"));
    if (!text)
        return 1;
    bool ok = false;
    const double value = QLocale().toDouble(text->trimmed(), &ok);
    return ok ? value : 1;
}

} // namespace module::data
