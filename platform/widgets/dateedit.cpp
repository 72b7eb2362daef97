#include "platform/widgets/dateedit.h"

#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"
#include "platform/dates/typeddate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

namespace platform::widgets {

namespace {
const QString kMask = QStringLiteral("99/99/9999;_");
const QString kShown = QStringLiteral("dd/MM/yyyy");

QString digitsOf(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}
}

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(kMask);
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
}

bool DateEdit::parse(const QString &text, QDate *date)
{
    return platform::dates::readEditorDate(text, date);
}

QDate DateEdit::date() const
{
    QDate d;
    return parse(text(), &d) ? d : QDate();
}

void DateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(kShown));
    else
        clearDate();
}

void DateEdit::clearDate()
{
    clear();
}

bool DateEdit::isEmpty() const
{
    return digitsOf(text()).isEmpty();
}

QString DateEdit::displayText() const
{
    if (isEmpty())
        return QString();
    const QDate d = date();
    return d.isValid() ? d.toString(kShown) : text();
}

void DateEdit::showInFull(const QDate &date)
{
    if (date.isValid() && text() != date.toString(kShown))
        setDate(date);
}

void DateEdit::checkDate()
{
    QDate d;
    if (parse(text(), &d)) {
        showInFull(d);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    throw platform::app::ConversionError(
        QStringLiteral("'%1' não é uma data válida; digite %2.").arg(text(), platform::dates::typedDateHint()));
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window taking the focus (a dialog opened by an action, the user switching windows)
    // is no end of the edit: the action checks the dates itself, and a message over another
    // window's modal loop would run one loop inside the other.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget *next = QApplication::focusWidget();
    if (!next || next->window() != window() || m_checkPending)
        return;
    QDate d;
    if (parse(text(), &d)) {
        // A short form ("1/3/26") is shown as it was read, so the user sees the year it became.
        showInFull(d);
        return;
    }
    m_checkPending = true;
    // Back into the editor once the focus change is over, then report; unless by then the text
    // is fixed, the editor has the focus again, or another window is modal.
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        QWidget *modal = QApplication::activeModalWidget();
        if (hasFocus() || (modal && modal != window()))
            return;
        platform::app::guarded(this, [this] { checkDate(); });
    });
}

void finishEditing(QWidget *window)
{
    // The focused editor first: that is the one the user is typing in.
    if (auto *focused = qobject_cast<DateEdit *>(QApplication::focusWidget()); focused && focused->window() == window)
        focused->checkDate();
    for (DateEdit *edit : window->findChildren<DateEdit *>())
        edit->checkDate();
}

} // namespace platform::widgets
