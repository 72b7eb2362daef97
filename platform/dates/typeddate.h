#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::dates {

// A date as a user types it, the whole text and nothing around it:
//  - day/month/year with "/" between them, the day and the month with one or two digits, the
//    year with four or two: "01/03/2026", "1/3/2026", "01/03/26", "1/3/26";
//  - the ISO form year-month-day, "2026-03-01", which scripts write.
// A two-digit year is the year ending in those digits that lies from 80 years before to 19 years
// after today's year (in 2026: 07 to 45 are 2007 to 2045, 46 to 99 are 1946 to 1999): a period
// typed for a report is seldom far ahead, while an old one may be decades back.
// Nothing (no date) for any other text or for a date that does not exist (31/02/2026).
std::optional<QDate> readTypedDate(QStringView text, QDate today = QDate::currentDate());

// The text of a date editor masked "99/99/9999", "_" in the places not typed ("1_/3_/26__"): true
// and an invalid date when no digit was typed (an empty editor), true and the date when what was
// typed reads as one by the rule above, false otherwise.
bool readEditorDate(QStringView text, QDate *date, QDate today = QDate::currentDate());

// The year a two-digit year stands for, by the rule above.
int fullYear(int twoDigitYear, QDate today = QDate::currentDate());

// What to type, for the messages that refuse a date: "dd/mm/aaaa (ex.: ...)".
QString typedDateHint();

} // namespace platform::dates
