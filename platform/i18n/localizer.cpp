/*
 * Reads translations from a file into a hash and answers Qt's lookups from it while installed in
 * the application. The key joins context and source text with a separator character, and
 * loadFile() and translate() must build it the same way.
 */
#include "platform/i18n/localizer.h"

#include "platform/app/failure.h"

#include <QCoreApplication>
#include <QFile>

namespace platform::i18n {

void Localizer::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw app::Failure(QStringLiteral("Não foi possível ler o arquivo de tradução %1: %2")
                               .arg(path, file.errorString()));
    // Cleared only once the file is open, so a failed open leaves the earlier texts in place.
    m_texts.clear();
    QString context;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            context = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // "Cancel=Cancelar|Cancelar|Cancel" gives three texts at positions 0 to 2. Only the first
        // equals sign splits, so a translation may contain more of them.
        m_texts.insert(context + QChar(0x1f) + line.left(eq), line.mid(eq + 1).split(u'|'));
    }
}

void Localizer::activate()
{
    if (!m_active && QCoreApplication::instance())
        m_active = QCoreApplication::installTranslator(this);
}

void Localizer::deactivate()
{
    if (m_active && QCoreApplication::instance())
        QCoreApplication::removeTranslator(this);
    m_active = false;
}

QString Localizer::translate(const char *context, const char *sourceText, const char *, int) const
{
    const auto it = m_texts.constFind(QString::fromUtf8(context) + QChar(0x1f) + QString::fromUtf8(sourceText));
    if (it == m_texts.cend())
        return {};
    // A position beyond the list gives a null string, which Qt treats as not translated.
    return it->value(m_index);
}

} // namespace platform::i18n
