#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

namespace platform::i18n {

// Translates the toolkit's own built-in texts (dialog buttons, standard menus) from an INI file:
//   [Context]
//   Source text=translation 0|translation 1|...
// The language is a 0-based position in each value.
class Localizer : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    // Throws platform::app::Failure when the file exists but cannot be read.
    void loadFile(const QString &path);
    void setLanguageIndex(int index) { m_index = index; }
    int languageIndex() const { return m_index; }
    // Installs itself in the application.
    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

private:
    QHash<QString, QStringList> m_texts; // "context\x1fsource" → translations
    int m_index = 0;
    bool m_active = false;
};

} // namespace platform::i18n
