#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace platform::i18n {

// Carries the active interface language (numbered from 1) to every translated window.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(const QStringList &languageNames, QObject *parent = nullptr);

    QStringList languageNames() const { return m_names; }
    int activeLanguage() const { return m_active; }
    // Numbers outside 1..count fall back to 1.
    void setActiveLanguage(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    QStringList m_names;
    int m_active = 1;
};

// Texts of one window in each language; applies them when the dispatcher switches.
// Each entry is one text per language, in the dispatcher's order (language 1 first).
class Translation : public QObject
{
    Q_OBJECT
public:
    using Setter = std::function<void(const QString &)>;

    Translation(LanguageDispatcher *dispatcher, QObject *parent);

    void add(const QString &id, const QStringList &texts, Setter apply);
    QString text(const QString &id) const;
    int language() const { return m_language; }
    void apply(int language);

private:
    struct Entry { QString id; QStringList texts; Setter apply; };
    QList<Entry> m_entries;
    int m_language = 1;
};

} // namespace platform::i18n
