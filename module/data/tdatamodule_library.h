#pragma once

#include "platform/db/connection.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/i18n/localizer.h"
#include "platform/i18n/toolkittranslations.h"

#include <QObject>

namespace module::data {

// The module's shared services: the one connection every query names ("Data_Base"), the
// language dispatcher of the translated windows and the localizer of the toolkit's own texts.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    static QStringList defaultParams();

    platform::db::Connection Database1{QStringLiteral("Data_Base")};
    platform::i18n::LanguageDispatcher *siLangDispatcher_Main;
    platform::i18n::Localizer *cxLocalizer;
    // The toolkit's own texts in the interface language, under the module's own translation.
    platform::i18n::ToolkitTranslations *toolkitTranslations;

    // Loads the optional translation file beside the host executable. Failures go to the
    // application's failure handling; the module starts all the same.
    void DataModuleCreate(QObject *Sender);
    // Prepares a session the connection opened by itself: role, national-language settings,
    // current company.
    void Database1AfterConnect(platform::db::Connection &Sender);
    // Makes the given company the session's current company.
    void SetEmpresa(double codigo_empresa);

    // Path of the translation file; the folder of the process's executable by default.
    static QString translationFilePath();

private:
    void followLanguage(int language);
    QString m_rolePassword;
};

// The live data module's language dispatcher, for the translated windows below the host; null
// before start-up and after shut-down.
platform::i18n::LanguageDispatcher *languageDispatcher();

// Prepares a session of the module's own for the suite: checks the role password on the server
// (bound, never in a statement's text) and has every transaction of the session take the reading
// role, prove the password again for that transaction, and set the national-language settings and
// the current company for it alone (Connection::setTransactionSetup); nothing is written and
// nothing stays on the session between transactions. Throws DatabaseError when the check fails;
// the caller's connection then closes the session (it fails closed).
void prepareSuiteSession(platform::db::Connection &connection, const QString &rolePassword, double company);

// What a host does to its own session before it hands it over (the stand-in host's way, used by
// the benchmarks and tests that play the host): the suite's role taken for the session after the
// server's check (a grant inside that transaction, so on a primary only), the national-language
// settings and the current company, all of them kept by the session. The module never does this
// to a session: its own sessions are prepared transaction by transaction (prepareSuiteSession).
void prepareHostSession(platform::db::Connection &connection, const QString &rolePassword, double company);

// "DEFAULT COMPANY" read as a decimal number in the user's regional format; 1 when missing or
// not a number.
double defaultCompany(const platform::db::Connection &connection);

} // namespace module::data
