#include "platform/widgets/dateedit.h"

#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"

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

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    QDate d;
    if (parse(text(), &d))
        return;
    const QString typed = text();
    // Back into the editor once the focus change is over, then report.
    QTimer::singleShot(0, this, [this, typed] {
        setFocus();
        selectAll();
        platform::app::guarded(this, [&typed] {
            throw platform::app::ConversionError(QStringLiteral("'%1' não é uma data válida.").arg(typed));
        });
    });
}

} // namespace platform::widgets
