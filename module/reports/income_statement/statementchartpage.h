#pragma once

#include "module/reports/income_statement/incomestatement.h"
#include "platform/report/bands.h"

#include <QLocale>

namespace module::reports::income_statement {

// The charts of a statement drawn with the report engine's own rectangles, rules and labels, so
// the preview, the printer and the PDF show one picture, vector in the PDF. Each function draws
// into the box (mm, in the band) it is given.

// The waterfall from sales down to net profit, each bar labelled with its amount.
void drawWaterfall(korva::report::Band &band, const QRectF &box, const IncomeStatement &statement,
                   const QLocale &locale);
// The ten groups with the highest gross margin beside the ten with the lowest, as bars.
void drawGroupMargins(korva::report::Band &band, const QRectF &box, const IncomeStatement &statement,
                      const QLocale &locale);
// Sales, gross profit and net profit of each column of a statement of several columns (the total
// column left out: it would flatten the others).
void drawColumnResults(korva::report::Band &band, const QRectF &box, const IncomeStatement &statement,
                       const QLocale &locale);

// A tidy gridline step (1, 2 or 5 times a power of ten) that cuts `range` in at most `maxSteps`.
double gridStep(double range, int maxSteps);

} // namespace module::reports::income_statement
