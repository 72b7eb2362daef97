#pragma once

// Message dialogs whose title and button captions follow the interface language, opened over
// the window the user is working in, wide enough for their whole title.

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
// The titles of the suite's own boxes, translated like the standard ones.
inline const QString kTitleProcessoConcluido = QStringLiteral("dialog.title.ProcessoConcluido");
inline const QString kTitleAdvertencia = QStringLiteral("dialog.title.Advertencia");

// Registers the dialog texts with a window's translation.
void addDialogTexts(platform::i18n::Translation &translation);

// Room a title needs in its window's title bar: the title in a bold face of `font` beside the
// window manager's icon and buttons.
int titleBarWidth(const QString &title, const QFont &font);

// Shows `text` with the kind's icon and title (or the title `titleId` names) and the given
// buttons, captioned in the translation's current language, centred on the window `parent`
// belongs to (its nearest visible owner when it is hidden); returns the button pressed.
QMessageBox::StandardButton showMessage(QWidget *parent, const platform::i18n::Translation &translation,
                                        const QString &text, MessageKind kind,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &titleId = {});

} // namespace module::forms
