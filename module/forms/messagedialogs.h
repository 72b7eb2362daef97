#pragma once

// Message dialogs whose title and button captions follow the interface language. Portuguese
// keeps the toolkit's own (English) captions, as the suite always showed them.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace platform::i18n { class Translation; }

namespace module::forms {

enum class MessageKind { Warning, Error, Information, Confirm };

// Translation ids and their texts per language (Portuguese, Spanish, English), titles first.
struct DialogText
{
    QString id;
    QStringList texts;
};
const std::vector<DialogText> &dialogTexts();

QString dialogTitleId(MessageKind kind);
QString dialogButtonId(QMessageBox::StandardButton button);

// Registers the dialog texts with a window's translation.
void addDialogTexts(platform::i18n::Translation &translation);

// Shows `text` with the kind's icon and title and the given buttons, captioned in the
// translation's current language; returns the button pressed.
QMessageBox::StandardButton showMessage(QWidget *parent, const platform::i18n::Translation &translation,
                                        const QString &text, MessageKind kind,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace module::forms
