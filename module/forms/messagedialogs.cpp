/*
 * Shows message boxes with translated titles and captions. Two tables carry the work: one ties
 * standard buttons to translation ids, the other gives the texts for those ids and for the titles.
 * addDialogTexts copies the second into a window's translation, and showMessage later looks the
 * ids up there, so registration has to come first. The box is then placed over a suitable window,
 * widened for its title and run until the user answers.
 */
#include "module/forms/messagedialogs.h"

#include "module/forms/placement.h"
#include "platform/i18n/languagedispatcher.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace module::forms {

namespace {

// These ids must match the ones in dialogTexts letter for letter, since they are the only link
// between a button and its caption. showMessage also walks this list to relabel a box, so a button
// missing here keeps Qt's own caption.
const std::vector<std::pair<QMessageBox::StandardButton, QString>> &buttonIds()
{
    static const std::vector<std::pair<QMessageBox::StandardButton, QString>> ids{
        {QMessageBox::Yes, QStringLiteral("dialog.button.Yes")},
        {QMessageBox::No, QStringLiteral("dialog.button.No")},
        {QMessageBox::Ok, QStringLiteral("dialog.button.OK")},
        {QMessageBox::Cancel, QStringLiteral("dialog.button.Cancel")},
        {QMessageBox::Abort, QStringLiteral("dialog.button.Abort")},
        {QMessageBox::Retry, QStringLiteral("dialog.button.Retry")},
        {QMessageBox::Ignore, QStringLiteral("dialog.button.Ignore")},
        {QMessageBox::NoToAll, QStringLiteral("dialog.button.NoToAll")},
        {QMessageBox::YesToAll, QStringLiteral("dialog.button.YesToAll")},
        {QMessageBox::Help, QStringLiteral("dialog.button.Help")},
    };
    return ids;
}

} // namespace

const std::vector<DialogText> &dialogTexts()
{
    // The position in each list decides the language, so the order may not vary. The & marks the
    // shortcut letter, and buttons shown together need different ones: the English Yes, No,
    // NoToAll and YesToAll use Y, N, o and A.
    static const std::vector<DialogText> texts{
        {QStringLiteral("dialog.title.Warning"), {"Aviso", "Advertencia", "Warning"}},
        {QStringLiteral("dialog.title.Error"), {"Erro", "Error", "Error"}},
        {QStringLiteral("dialog.title.Information"), {"Informação", "Información", "Information"}},
        {QStringLiteral("dialog.title.Confirm"), {"Confirmação", "Confirmar", "Confirm"}},
        {kTitleProcessoConcluido, {".:: Processo Concluído ::.", ".:: Proceso Concluido ::.", ".:: Process Completed ::."}},
        {kTitleAdvertencia, {".:: Advertência ::.", ".:: Advertencia ::.", ".:: Warning ::."}},
        {QStringLiteral("dialog.button.Yes"), {"&Sim", "&Sí", "&Yes"}},
        {QStringLiteral("dialog.button.No"), {"&Não", "&No", "&No"}},
        {QStringLiteral("dialog.button.OK"), {"OK", "OK", "OK"}},
        {QStringLiteral("dialog.button.Cancel"), {"Cancelar", "Cancelar", "Cancel"}},
        {QStringLiteral("dialog.button.Abort"), {"&Abortar", "&Abortar", "&Abort"}},
        {QStringLiteral("dialog.button.Retry"), {"&Repetir", "&Reintente", "&Retry"}},
        {QStringLiteral("dialog.button.Ignore"), {"&Ignorar", "&Pasar por alto", "&Ignore"}},
        {QStringLiteral("dialog.button.All"), {"&Todos", "&Todo", "&All"}},
        {QStringLiteral("dialog.button.NoToAll"), {"N&ão para todos", "N&o a todo", "N&o to All"}},
        {QStringLiteral("dialog.button.YesToAll"), {"Sim para &todos", "Sí &a todo", "Yes to &All"}},
        {QStringLiteral("dialog.button.Help"), {"A&juda", "&Ayudar", "&Help"}},
    };
    return texts;
}

QString dialogTitleId(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("dialog.title.Warning");
    case MessageKind::Error:
        return QStringLiteral("dialog.title.Error");
    case MessageKind::Information:
        return QStringLiteral("dialog.title.Information");
    case MessageKind::Confirm:
        break;
    }
    // Confirm leaves the switch and ends here, so the function has a result for any value.
    return QStringLiteral("dialog.title.Confirm");
}

QString dialogButtonId(QMessageBox::StandardButton button)
{
    for (const auto &[b, id] : buttonIds())
        if (b == button)
            return id;
    // A button outside the table, such as Save, gives an empty id.
    return {};
}

void addDialogTexts(platform::i18n::Translation &translation)
{
    for (const DialogText &t : dialogTexts())
        translation.add(t.id, t.texts, nullptr);
}

// Measures in bold because title bars often use a bold face, which tends to run wider. A title 200
// pixels wide gives 200 + 160 = 360.
int titleBarWidth(const QString &title, const QFont &font)
{
    // The window manager's icon, its three buttons and the margins around them.
    constexpr int kTitleBarControls = 160;
    QFont bold(font);
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarControls;
}

QMessageBox::StandardButton showMessage(QWidget *parent, const platform::i18n::Translation &translation,
                                        const QString &text, MessageKind kind,
                                        QMessageBox::StandardButtons buttons, const QString &titleId)
{
    // Question serves Confirm, whose case below changes nothing.
    QMessageBox::Icon icon = QMessageBox::Question;
    switch (kind) {
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Confirm:
        break;
    }
    // A box centres itself on its parent's window; a hidden owner (a print form that only runs
    // exports) would put it at the screen's corner.
    QWidget *over = parent && !parent->window()->isVisible() ? openerWindow(parent) : parent;
    // An explicit titleId replaces only the title; the icon still follows the kind.
    const QString title = translation.text(titleId.isEmpty() ? dialogTitleId(kind) : titleId);
    QMessageBox box(icon, title, text, buttons, over);
    for (const auto &[button, id] : buttonIds())
        if (QAbstractButton *b = box.button(button))
            b->setText(translation.text(id));
    // The box sizes itself to its text; a short text under a long title would have the title cut.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title, box.font()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Blocks in a modal event loop until the box closes. Escape counts as pressing the box's
    // escape button, such as Cancel, so callers get that value back.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace module::forms
