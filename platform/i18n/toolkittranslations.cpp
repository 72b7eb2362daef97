/*
 * Keeps at most one Qt catalogue installed, matching the interface language. setLanguage() removes
 * the old one, loads the new one into the same translator and installs it; the destructor removes
 * it too.
 */
#include "platform/i18n/toolkittranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace platform::i18n {

ToolkitTranslations::ToolkitTranslations(QObject *parent)
    : QObject(parent)
{
}

ToolkitTranslations::~ToolkitTranslations()
{
    remove();
}

QString ToolkitTranslations::localeName(int language)
{
    switch (language) {
    case 2:
        return QStringLiteral("es");
    case 3:
        return QStringLiteral("en");
    default:
        // Language 1, and also any number without a case of its own.
        return QStringLiteral("pt_BR");
    }
}

void ToolkitTranslations::remove()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::removeTranslator(&m_translator);
    m_installed = false;
}

bool ToolkitTranslations::setLanguage(int language)
{
    // Comes first, so a failed load leaves no catalogue of the former language active.
    remove();
    const QString name = localeName(language);
    // Succeeds with nothing installed, so isInstalled() stays false here.
    if (name == QLatin1String("en"))
        return true;
    // "qt_" is the toolkit's umbrella catalogue; it pulls in qtbase_ and the other modules.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The second attempt serves systems that have the qtbase catalogue but not the umbrella one.
    if (!m_translator.load(QLocale(name), QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !m_translator.load(QLocale(name), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        return false;
    if (QCoreApplication::instance())
        m_installed = QCoreApplication::installTranslator(&m_translator);
    return m_installed;
}

} // namespace platform::i18n
