#pragma once

#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/statement/statementcolumns.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform::db { class Query; }

namespace module::reports::income_statement {

// Where a statement line's amount comes from.
enum class StatementSource { GrossProfit, Expenses, NetProfit };
enum class LineSign { None, Plus, Minus, Equals };
// "(+)", "(-)", "(=)" or nothing.
QString signMarker(LineSign sign);

// One line of the statement as every output shows it, in reading order: section by section
// (revenue, cost of goods sold, updated gross profit, result), each ending with its result.
struct StatementLineSpec
{
    static constexpr int kResult = 100;     // the section's result line
    static constexpr int kUnderResult = 101; // the line under it

    int section = 0;     // 0..3, the statement band's column
    int position = 0;    // line within the section, or kResult / kUnderResult
    QString caption;
    QString field;       // the amount's column; empty for a note without amount
    StatementSource source = StatementSource::GrossProfit;
    LineSign sign = LineSign::None;
    bool bold = false;
    bool note = false;   // the grey italic remark under the expense total
};
const QList<StatementLineSpec> &statementLineSpecs();
// The four sections' names, as the spreadsheet titles them.
QString sectionTitle(int section);

struct StatementLine
{
    StatementLineSpec spec;
    QVariant amount;     // the server's exact decimal text; null when the dataset had none
    // One per column of the statement, as `amount` is for the whole period.
    QList<QVariant> amounts;
    // One per column when the analysis was asked for, else empty: the share of the column's
    // sales, and the change against the column it is compared with, in percent, as exact decimal
    // text rounded as the statement rounds its own percentage; null where there is none.
    QList<QVariant> vertical;
    QList<QVariant> horizontal;
};

// A dataset's rows as read: column names as the server sent them, their types and values.
struct DatasetTable
{
    QStringList columns;
    QList<QMetaType> types;
    QList<QList<QVariant>> rows;

    static DatasetTable of(const platform::db::Query &query);
    int rowCount() const { return int(rows.size()); }
    // Names compare without regard to case; -1 when there is no such column.
    int column(const QString &name) const;
    QVariant value(int row, const QString &name) const;
};

// The figures of one column, held as the four datasets a run of the column's dates alone holds.
struct ColumnFigures
{
    StatementColumn column;
    DatasetTable relatorio;
    DatasetTable despesas;
    DatasetTable lucroBruto;
    DatasetTable lucroLiquido;
    // Each expense row's place among the accounts of all the statement's columns (1, 2, ...).
    QList<qint64> accountPlaces;
};

// An account of the expense list (with its cost object, when broken down) and its balance in
// each column of the statement.
struct ExpenseBalance
{
    QVariant codigoObjetoCusto;
    QVariant descricaoObjetoCusto;
    QVariant codigoEmpenho;
    QVariant contaContabil;
    QList<QVariant> saldos;   // one per column; null where the column has no row for the account
};

// What heads the statement that only the caller knows.
struct StatementHeading
{
    QString company;        // "Empresa:" caption
    QString periodStart;    // dd/mm/yyyy as the caller shows it
    QString periodEnd;
    bool costObjects = false;
    QDateTime emission {};  // when the statement was read
    QString user {};        // the session's login user, who signs the printed pages
    // Read on a hot standby: up to when its data are replayed (see replicaHeading); unset on a
    // primary, whose outputs say nothing of it.
    std::optional<QDateTime> replayedUntil {};
};

// The four datasets a statement is read from, by the names the report gives them.
struct StatementTables
{
    DatasetTable familiesAndGroups; // Qr_Relatorio
    DatasetTable expenses;          // Qr_DespesaContabil
    DatasetTable grossProfit;       // Qr_LucroBrutoAtualizado
    DatasetTable netProfit;         // Qr_LucroLiquido
};

// The income statement as data: its lines with their amounts, the family and group rows, the
// expense rows (with or without cost objects) and its heading. Every output (report, JSON,
// spreadsheet) reads it and nothing else; none of them reads the datasets on its own.
class IncomeStatement
{
public:
    // The statement of one period's four tables, whether read from the server or written by
    // hand: each line's amount is the first row's value of its field in its source table (null
    // when the table has no row or no such column); one column, `column`. An invalid emission
    // becomes the current time.
    static IncomeStatement fromTables(StatementHeading heading, StatementTables tables, StatementColumn column = {});
    // The statement of several columns: its lines, lists and datasets those of the whole period
    // (the total column, or else the first), each line's amounts one per column, and the analyses
    // asked for.
    static IncomeStatement fromColumns(const QList<ColumnFigures> &figures, StatementHeading heading,
                                       StatementAnalysis analysis = {});

    const StatementHeading &heading() const { return m_heading; }
    QString period() const { return m_heading.periodStart + QStringLiteral(" a ") + m_heading.periodEnd; }
    const QList<StatementLine> &lines() const { return m_lines; }
    // The line whose amount is `field`; nullptr when none.
    const StatementLine *line(const QString &field) const;

    // The columns side by side; one, of kind Period, for a single period.
    const QList<StatementColumn> &columns() const { return m_columns; }
    StatementAnalysis analysis() const { return m_analysis; }
    // Every account of any column's expense list, in the list's order, with its balance per column.
    const QList<ExpenseBalance> &expenseBalances() const { return m_expenseBalances; }

    const DatasetTable &familiesAndGroups() const { return m_tables.familiesAndGroups; }
    // The family and group rows of one column (0-based, in the order of columns()); those of the
    // whole period for a single period.
    const DatasetTable &familiesAndGroups(qsizetype column) const;
    const DatasetTable &expenses() const { return m_tables.expenses; }
    // The four datasets by name, in the order they are opened.
    QList<QPair<QString, const DatasetTable *>> datasets() const;

private:
    // Fills each line's vertical and horizontal analysis, as asked.
    void analyse();

    StatementHeading m_heading;
    QList<StatementLine> m_lines;
    QList<StatementColumn> m_columns;
    StatementAnalysis m_analysis;
    QList<ExpenseBalance> m_expenseBalances;
    QList<DatasetTable> m_columnFamilies;
    // The whole period's tables (the total column's, or else the first column's).
    StatementTables m_tables;
};

// The run flow, the one every front end runs: stages the filters, opens the four datasets in
// order and reads the statement, or, for several columns, reads them all in one pass (see
// DreDatasets::runColumns), with the session's user. Nothing when the inventory query finds no
// row (in no column). The columns asked for throw ColumnsRefused, before anything is read, when
// the period cannot give them.
std::optional<IncomeStatement> runIncomeStatement(DreDatasets &datasets, const DreParametros &parametros,
                                                  StatementHeading heading);

// Gives each company's column its company's legal name, read from the database.
void nameCompanies(QList<StatementColumn> &columns);

// The company as the form's company list names it: "(" + the code in the server's "00" number
// format + ") " + the legal name, e.g. "( 01) Comercial Um". Empty when there is no such company.
QString descricaoEmpresa(double codigoEmpresa);

} // namespace module::reports::income_statement
