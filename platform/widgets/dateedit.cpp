#include "platform/widgets/dateedit.h"

#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"

#include <QApplication>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QTimer>

namespace platform::widgets {

namespace {
const QString kMask = QStringLiteral("99/99/9999;_");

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
    const QString digits = digitsOf(text);
    if (digits.isEmpty()) {
        *date = QDate();
        return true;
    }
    if (digits.size() != 8)
        return false;
    const QDate d(digits.mid(4, 4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
    if (!d.isValid())
        return false;
    *date = d;
    return true;
}

QDate DateEdit::date() const
{
    QDate d;
    return parse(text(), &d) ? d : QDate();
}

void DateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(QStringLiteral("dd/MM/yyyy")));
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
    return isEmpty() ? QString() : text();
}

void DateEdit::checkDate()
{
    QDate d;
    if (parse(text(), &d))
        return;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    throw platform::app::ConversionError(QStringLiteral("'%1' não é uma data válida.").arg(text()));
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
    if (parse(text(), &d))
        return;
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
