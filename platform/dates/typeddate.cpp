/*
 * Turns typed text into a calendar date in two steps: the text is split at its separators and each
 * piece checked for digits and length, then QDate decides whether the day exists. The editor
 * variant strips the mask's blanks and goes through the same reader. No state is kept between
 * calls, and today's date matters only for two-digit years.
 */
#include "platform/dates/typeddate.h"

#include <algorithm>

namespace platform::dates {

namespace {

// ASCII digits only: other scripts' digits are no date a server or a reader would take.
std::optional<int> number(QStringView digits, qsizetype minimum, qsizetype maximum)
{
    // The minimum also refuses an empty piece, and the callers' maximum of four digits keeps the
    // sum below far from overflowing.
    if (digits.size() < minimum || digits.size() > maximum)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<QDate> existing(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

int fullYear(int twoDigitYear, QDate today)
{
    const int current = today.year();
    // Starts in the current century, then moves by one at most. In 2026, 45 gives 2045 and stays,
    // while 46 gives 2046, past the limit, and becomes 1946. In 2090, 05 gives 2005, before 2010,
    // and becomes 2105.
    int year = current - current % 100 + twoDigitYear;
    if (year > current + 19)
        year -= 100;
    else if (year < current - 80)
        year += 100;
    return year;
}

std::optional<QDate> readTypedDate(QStringView text, QDate today)
{
    if (text.count(u'-') == 2 && !text.contains(u'/')) {
        const qsizetype first = text.indexOf(u'-');
        const qsizetype second = text.indexOf(u'-', first + 1);
        const auto year = number(text.left(first), 4, 4);
        const auto month = number(text.mid(first + 1, second - first - 1), 2, 2);
        const auto day = number(text.mid(second + 1), 2, 2);
        if (!year || !month || !day)
            return std::nullopt;
        return existing(*year, *month, *day);
    }
    if (text.count(u'/') != 2)
        return std::nullopt;
    const qsizetype first = text.indexOf(u'/');
    const qsizetype second = text.indexOf(u'/', first + 1);
    const auto day = number(text.left(first), 1, 2);
    const auto month = number(text.mid(first + 1, second - first - 1), 1, 2);
    const QStringView yearText = text.mid(second + 1);
    const auto year = yearText.size() == 2 ? number(yearText, 2, 2) : number(yearText, 4, 4);
    if (!day || !month || !year)
        return std::nullopt;
    // The typed length decides, not the value: "26" is expanded, but "0026" stays year 26.
    return existing(yearText.size() == 2 ? fullYear(*year, today) : *year, *month, *day);
}

bool readEditorDate(QStringView text, QDate *date, QDate today)
{
    // isDigit() also accepts other scripts' digits, so such text is not taken for an empty editor
    // and is refused by number().
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        *date = QDate();
        return true;
    }
    // The mask's blanks are no part of what was typed: "1_/3_/26__" is 1/3/26.
    QString typed = text.toString();
    typed.remove(u'_').remove(u' ');
    const std::optional<QDate> read = readTypedDate(typed, today);
    // On refusal the caller's date is left untouched.
    if (!read)
        return false;
    *date = *read;
    return true;
}

QString typedDateHint()
{
    return QStringLiteral("dd/mm/aaaa (ex.: 01/03/2026, 1/3/2026 ou 01/03/26)");
}

} // namespace platform::dates
