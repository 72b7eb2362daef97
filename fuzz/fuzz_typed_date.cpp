// A date as a user types it, in dre's arguments and in the form's masked date editors, on any
// day the program may run: what is read must be a date the text spells in one of its forms.
#include "fuzz/fuzzinput.h"
#include "platform/dates/typeddate.h"

using namespace platform::dates;

namespace {

// Every way the typed forms spell `date` on `today`: d or dd, m or mm, yyyy, or yy when the
// two-digit rule gives its year; and yyyy-mm-dd.
QStringList spellings(QDate date, QDate today)
{
    QStringList out;
    if (date.year() < 1 || date.year() > 9999)
        return out;
    const QString year = QString::number(date.year()).rightJustified(4, u'0');
    const QString shortYear = year.right(2);
    for (const QString &day : {QString::number(date.day()), QString::number(date.day()).rightJustified(2, u'0')})
        for (const QString &month : {QString::number(date.month()), QString::number(date.month()).rightJustified(2, u'0')}) {
            out << day + u'/' + month + u'/' + year;
            if (fullYear(shortYear.toInt(), today) == date.year())
                out << day + u'/' + month + u'/' + shortYear;
        }
    out << year + u'-' + QString::number(date.month()).rightJustified(2, u'0') + u'-'
               + QString::number(date.day()).rightJustified(2, u'0');
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    // The day of the run: from 1900 to 2500, most often within this century.
    const uint8_t era = in.byte();
    const uint16_t days = uint16_t(in.byte() << 8 | in.byte());
    const QDate today = era & 1 ? QDate(1900, 1, 1).addDays(qint64(days) * 4 % 219146)
                                : QDate(2000, 1, 1).addDays(days % 36525);

    // The two-digit rule: the year ending in those digits, from 80 years back to 19 ahead.
    const int twoDigits = in.byte() % 100;
    const int year = fullYear(twoDigits, today);
    if (year % 100 != twoDigits || year < today.year() - 80 || year > today.year() + 19)
        fuzz::broken("two-digit year outside its window", QString::number(twoDigits));

    // A date the input picks, in every spelling, reads as itself.
    const QDate picked = QDate(1000, 1, 1).addDays((in.byte() << 16 | in.byte() << 8 | in.byte()) % 3287182);
    for (const QString &spelt : spellings(picked, today))
        if (readTypedDate(spelt, today) != picked)
            fuzz::broken("a spelling of a date read as another", spelt);

    // Any text: read, it spells the date read.
    const QString text = in.text();
    if (const std::optional<QDate> read = readTypedDate(text, today)) {
        if (!spellings(*read, today).contains(text))
            fuzz::broken("read a date the text does not spell", text);
    }

    // The same text in a masked editor: empty when no digit was typed, else what the digits and
    // separators typed spell.
    QDate edited(2000, 1, 1);
    const bool ok = readEditorDate(text, &edited, today);
    const bool anyDigit = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!anyDigit && (!ok || edited.isValid()))
        fuzz::broken("an editor without digits is not empty", text);
    if (anyDigit && ok && !spellings(edited, today).contains(QString(text).remove(u'_').remove(u' ')))
        fuzz::broken("the editor read a date its text does not spell", text);
    if (anyDigit && ok && !edited.isValid())
        fuzz::broken("an editor with digits read as empty", text);
    // What the editor shows once left reads back as the same date.
    if (ok && edited.isValid()) {
        QDate again;
        if (!readEditorDate(edited.toString(QStringLiteral("dd/MM/yyyy")), &again, today) || again != edited)
            fuzz::broken("the editor's full form reads as another date", text);
    }
    return 0;
}
