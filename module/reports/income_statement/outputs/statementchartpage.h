#pragma once

#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/report/bands.h"
#include "platform/report/report.h"

#include <QLocale>

namespace module::reports::income_statement {

// The charts of a statement drawn with the report engine's own rectangles, rules and labels, so
// the preview, the printer and the PDF show one picture, vector in the PDF. Each function draws
// into the box (mm, in the band) it is given.

// The waterfall from sales down to net profit, each bar labelled with its amount.
void drawWaterfall(platform::report::Band &band, const QRectF &box, const IncomeStatement &statement,
                   const QLocale &locale);
// The ten groups with the highest gross margin beside the ten with the lowest, as bars.
void drawGroupMargins(platform::report::Band &band, const QRectF &box, const IncomeStatement &statement,
                      const QLocale &locale);
// Sales, gross profit and net profit of each column of a statement of several columns (the total
// column left out: it would flatten the others).
void drawColumnResults(platform::report::Band &band, const QRectF &box, const IncomeStatement &statement,
                       const QLocale &locale);

// The chart pages after a report's last list: a sub-report in the report's summary band whose
// detail (the waterfall and the groups' margins) and summary (each column's results, for several
// columns) each start a page of their own under the report's page header. Drawn anew for each
// statement; hidden until shown.
class ChartPages
{
public:
    explicit ChartPages(platform::report::Report &report);
    ChartPages(const ChartPages &) = delete;
    ChartPages &operator=(const ChartPages &) = delete;

    // Draws the pages of `statement` across `widthMm`; none when `statement` is null. The
    // statement must outlive the report's next generation only as long as its figures are read:
    // the drawing keeps texts and boxes, not the statement.
    void show(const IncomeStatement *statement, double widthMm);

private:
    platform::report::Report &m_report;
    platform::report::SubReport *m_pages = nullptr;
};

// A tidy gridline step (1, 2 or 5 times a power of ten) that cuts `range` in at most `maxSteps`.
double gridStep(double range, int maxSteps);

} // namespace module::reports::income_statement
