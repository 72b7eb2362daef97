#pragma once

// How the run reads its two filters out of text: the company memo, line by line, and a
// company's stock-location list. Pure text rules, kept apart from the datasets so that they
// can be exercised without a database.

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace module::reports::income_statement {

// A memo line as a company code: nothing for a blank line; throws ConversionError otherwise
// when the line is no number in the locale's format.
std::optional<double> companyCode(const QString &line, const QLocale &locale = QLocale());
// The stock locations of a comma-separated list: each piece trimmed, -1 when it is no integer.
QList<int> stockLocations(const QString &almoxarifados);

} // namespace module::reports::income_statement
