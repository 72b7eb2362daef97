#pragma once

#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/report/report.h"

#include <QImage>

#include <functional>

namespace module::reports::income_statement {

// What frames every page of a printed statement, whatever its paper: the page header (logo,
// title, companies, period, the cost-object tick, the report's code) and the footer (maker,
// user, emission, page number). The elements stay owned by the report's page bands.
struct ReportFrame
{
    platform::report::Image *logo = nullptr;
    platform::report::Label *company = nullptr;
    platform::report::Label *period = nullptr;
    platform::report::CheckBox *costObjects = nullptr;
    platform::report::Label *user = nullptr;
    // "Dados replicados até …" when the statement was read on a hot standby; hidden otherwise.
    platform::report::Label *replica = nullptr;
    // The logo is asked for once per frame, found or not.
    bool logoLoaded = false;
};

// Builds the page header and footer of `report` across `width` millimetres, the elements
// named as the layout names them; the right-hand ones keep their distance to the right edge.
ReportFrame buildReportFrame(platform::report::Report &report, double width);

// Fills the frame before a generation: the logo (once; a company without one, or one that cannot
// be read, leaves the area empty without a message), the companies in a size that fits, the
// period, the user, and the PDF's subject.
void fillReportFrame(ReportFrame &frame, platform::report::Report &report, const StatementHeading &heading,
                     const std::function<QImage()> &logoSource);

} // namespace module::reports::income_statement
