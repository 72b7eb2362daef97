#pragma once

namespace platform::report {
class DataSource;
class Report;
}

namespace module::errors {

// Lays out the printed listing of accounting inconsistencies: A4 portrait, a page header with
// the title, company and period captions (pplbEmpresa, pplbPeriodo, "-" until printed) and the
// column headings, one growing detail line per row whose full description wraps, and a footer
// with the issue date and the page number.
void montaRelatorioInconsistencias(platform::report::Report &report, platform::report::DataSource *rows);

} // namespace module::errors
