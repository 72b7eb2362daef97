#pragma once

#include <QObject>
#include <QTranslator>

namespace platform::i18n {

// The toolkit's own catalogue for the interface language (print and file dialogs, standard
// buttons), as the system's Qt translations ship it: language 1 Brazilian Portuguese, 2 Spanish,
// 3 English (the toolkit's own texts, no catalogue). Installed in the application while active.
class ToolkitTranslations : public QObject
{
    Q_OBJECT
public:
    explicit ToolkitTranslations(QObject *parent = nullptr);
    ~ToolkitTranslations() override;

    // Loads and installs the catalogue of `language`; false when none was found for it.
    bool setLanguage(int language);
    bool isInstalled() const { return m_installed; }

    static QString localeName(int language);

private:
    void remove();

    QTranslator m_translator;
    bool m_installed = false;
};

} // namespace platform::i18n
