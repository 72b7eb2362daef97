/*
 * Keeps the active language number and pushes changes to the translations connected to it. A
 * Translation takes the current number when built, applies each text as it is added, and applies
 * them all again on languageChanged.
 */
#include "platform/i18n/languagedispatcher.h"

namespace platform::i18n {

LanguageDispatcher::LanguageDispatcher(const QStringList &languageNames, QObject *parent)
    : QObject(parent)
    , m_names(languageNames)
{
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > m_names.size())
        language = 1;
    if (language == m_active)
        return;
    // Stored before the signal, so a slot that asks for activeLanguage() gets the new number.
    m_active = language;
    Q_EMIT languageChanged(language);
}

Translation::Translation(LanguageDispatcher *dispatcher, QObject *parent)
    : QObject(parent)
{
    if (dispatcher) {
        m_language = dispatcher->activeLanguage();
        connect(dispatcher, &LanguageDispatcher::languageChanged, this, &Translation::apply);
    }
}

void Translation::add(const QString &id, const QStringList &texts, Setter apply)
{
    m_entries.append({id, texts, std::move(apply)});
    const Entry &e = m_entries.constLast();
    // Languages count from 1 and the list from 0. With language 3 and only two texts, index 2 is
    // missing and the first text is used.
    if (e.apply)
        e.apply(e.texts.value(m_language - 1, e.texts.value(0)));
}

QString Translation::text(const QString &id) const
{
    for (const Entry &e : m_entries)
        if (e.id == id)
            return e.texts.value(m_language - 1, e.texts.value(0));
    return {};
}

void Translation::apply(int language)
{
    m_language = language;
    for (const Entry &e : std::as_const(m_entries))
        if (e.apply)
            e.apply(e.texts.value(language - 1, e.texts.value(0)));
}

} // namespace platform::i18n
