#pragma once

#include "module/reports/income_statement/statement/columnheadings.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/outputs/reportframe.h"
#include "module/reports/income_statement/outputs/statementchartpage.h"
#include "module/reports/income_statement/outputs/tabledatasource.h"
#include "platform/report/report.h"

#include <QImage>

#include <functional>

namespace module::reports::income_statement {

// The printed statement of several columns, on A4 landscape: the statement's lines as rows and a
// column per period (its title and dates over it), the analyses beside each amount when the
// statement has them, then every account's balance per column. The page header and footer are
// the single-period report's. The text takes the largest size up to the statement's own 7 pt at
// which every column fits across the page; when that would fall below what reads on paper, the
// columns are printed in blocks, one after the other, each block repeating the captions.
// Built whole for one statement, whose copy it keeps.
class ColumnsReportLayout
{
public:
    explicit ColumnsReportLayout(const IncomeStatement &statement);
    ColumnsReportLayout(const ColumnsReportLayout &) = delete;
    ColumnsReportLayout &operator=(const ColumnsReportLayout &) = delete;

    platform::report::Report &report() { return m_report; }
    // The chart pages after the balances (see ChartPages); none by default.
    void showCharts(bool shown);
    const IncomeStatement &statement() const { return m_statement; }
    // Where the logo comes from; the session's current company by default.
    void setFonteLogotipo(std::function<QImage()> fonte) { m_fonteLogotipo = std::move(fonte); }

    // The size the figures print in, and how many blocks the columns take.
    double pointSize() const { return m_pointSize; }
    int blockCount() const { return m_blocks; }
    int columnsPerBlock() const { return m_perBlock; }
    int dateLines() const { return m_dateLines; }

private:
    struct Geometry;
    // Sizes the columns and decides the font size and the blocks.
    Geometry measure();
    void buildStatementList(const Geometry &g);
    void buildBalanceList(const Geometry &g);
    void fillTables(const Geometry &g);

    IncomeStatement m_statement;
    platform::report::Report m_report;
    ReportFrame m_frame;
    std::function<QImage()> m_fonteLogotipo;
    double m_pointSize = 7;
    int m_blocks = 1;
    int m_perBlock = 1;
    // Lines a column's dates take in its heading: one, or two when one would not fit.
    int m_dateLines = 1;
    // The lines (and the accounts) once per block, each row carrying its block's columns under
    // the names of their place in the block.
    DatasetTable m_lineRows;
    DatasetTable m_balanceRows;
    TableDataSource m_lineSource;
    TableDataSource m_balanceSource;
    ChartPages m_chartPages{m_report};
};

} // namespace module::reports::income_statement
