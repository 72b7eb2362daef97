#include "module/forms/messagedialogs.h"

#include "platform/i18n/languagedispatcher.h"

#include <QAbstractButton>

namespace module::forms {

namespace {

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
    static const std::vector<DialogText> texts{
        {QStringLiteral("dialog.title.Warning"), {"Warning", "Advertencia", "Warning"}},
        {QStringLiteral("dialog.title.Error"), {"Error", "Error", "Error"}},
        {QStringLiteral("dialog.title.Information"), {"Information", "Información", "Information"}},
        {QStringLiteral("dialog.title.Confirm"), {"Confirm", "Confirmar", "Confirm"}},
        {QStringLiteral("dialog.button.Yes"), {"&Yes", "&Sí", "&Yes"}},
        {QStringLiteral("dialog.button.No"), {"&No", "&No", "&No"}},
        {QStringLiteral("dialog.button.OK"), {"OK", "OK", "OK"}},
        {QStringLiteral("dialog.button.Cancel"), {"Cancel", "Cancelar", "Cancel"}},
        {QStringLiteral("dialog.button.Abort"), {"&Abort", "&Abortar", "&Abort"}},
        {QStringLiteral("dialog.button.Retry"), {"&Retry", "&Reintente", "&Retry"}},
        {QStringLiteral("dialog.button.Ignore"), {"&Ignore", "&Pasar por alto", "&Ignore"}},
        {QStringLiteral("dialog.button.All"), {"&All", "&Todo", "&All"}},
        {QStringLiteral("dialog.button.NoToAll"), {"N&o to All", "N&o a todo", "N&o to All"}},
        {QStringLiteral("dialog.button.YesToAll"), {"Yes to &All", "Sí &a todo", "Yes to &All"}},
        {QStringLiteral("dialog.button.Help"), {"&Help", "&Ayudar", "&Help"}},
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
    return QStringLiteral("dialog.title.Confirm");
}

QString dialogButtonId(QMessageBox::StandardButton button)
{
    for (const auto &[b, id] : buttonIds())
        if (b == button)
            return id;
    return {};
}

void addDialogTexts(platform::i18n::Translation &translation)
{
    for (const DialogText &t : dialogTexts())
        translation.add(t.id, t.texts, nullptr);
}

QMessageBox::StandardButton showMessage(QWidget *parent, const platform::i18n::Translation &translation,
                                        const QString &text, MessageKind kind,
                                        QMessageBox::StandardButtons buttons)
{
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
    QMessageBox box(icon, translation.text(dialogTitleId(kind)), text, buttons, parent);
    for (const auto &[button, id] : buttonIds())
        if (QAbstractButton *b = box.button(button))
            b->setText(translation.text(id));
    return QMessageBox::StandardButton(box.exec());
}

} // namespace module::forms
