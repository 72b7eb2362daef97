/*
 * Copies query rows into DatasetTable values and builds one statement from them: fromColumns takes
 * each line's amount in each column, analyse() adds the percentages, and the columns' expense rows
 * are merged into one list of balances. runIncomeStatement drives this for live data, while
 * fromTables enters the same path with tables already in hand. The lines and columns must be in
 * place before analyse(), which reads both. Two separate queries supply company names, one for the
 * company columns and one for a single caption.
 */
#include "module/reports/income_statement/statement/incomestatement.h"

#include "module/data/modulesettings.h"
#include "module/data/sessionhelpers.h"
#include "module/reports/income_statement/statement/columnfigures.h"
#include "module/reports/income_statement/statement/statementanalysis.h"
#include "platform/db/query.h"

#include <QMap>

namespace module::reports::income_statement {

// Names and types are read apart from the rows, so a result with fields but no rows still tells
// its columns. The copied values no longer depend on the query once it moves on.
DatasetTable DatasetTable::of(const platform::db::Query &query)
{
    DatasetTable t;
    for (int c = 0; c < query.fieldCount(); ++c) {
        t.columns << query.fieldName(c);
        t.types << query.fieldType(c);
    }
    t.rows.reserve(query.rowCount());
    for (int r = 0; r < query.rowCount(); ++r) {
        QList<QVariant> row;
        row.reserve(t.columns.size());
        for (int c = 0; c < t.columns.size(); ++c)
            row << query.value(r, c);
        t.rows << row;
    }
    return t;
}

// When two columns share a name, the first one wins.
int DatasetTable::column(const QString &name) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// An unknown column and a row out of range both give an invalid QVariant, so a caller cannot tell
// them from each other; lineAmount relies on this to read row 0 of an empty table.
QVariant DatasetTable::value(int row, const QString &name) const
{
    const int c = column(name);
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row].value(c);
}

namespace {
// A line's amount as the report's statement band prints it: the first row's.
QVariant lineAmount(const StatementLineSpec &spec, const DatasetTable &lucroBruto, const DatasetTable &despesas,
                    const DatasetTable &lucroLiquido)
{
    if (spec.field.isEmpty())
        return {};
    // Gross profit is the fallback, so a source added to the enum reads lucroBruto until it gets a
    // branch here.
    const DatasetTable &from = spec.source == StatementSource::Expenses    ? despesas
                               : spec.source == StatementSource::NetProfit ? lucroLiquido
                                                                           : lucroBruto;
    return from.value(0, spec.field);
}
} // namespace

IncomeStatement IncomeStatement::fromTables(StatementHeading heading, StatementTables tables, StatementColumn column)
{
    return fromColumns({singlePeriodFigures(column, std::move(tables))}, std::move(heading));
}

IncomeStatement IncomeStatement::fromColumns(const QList<ColumnFigures> &figures, StatementHeading heading,
                                             StatementAnalysis analysis)
{
    IncomeStatement s;
    s.m_heading = std::move(heading);
    if (!s.m_heading.emission.isValid())
        s.m_heading.emission = QDateTime::currentDateTime();
    s.m_analysis = analysis;
    // The lists and datasets are the whole period's, all companies': the total or consolidated
    // column, the last accumulated one, or else the first.
    for (qsizetype c = 0; c < figures.size(); ++c) {
        // Both lists grow in step with the figures, so one index means the same column here, in
        // each line's amounts and in each account's saldos.
        s.m_columns << figures[c].column;
        s.m_columnFamilies << figures[c].relatorio;
    }
    // With no columns there is no whole period to pick, and figures[whole] would be out of range;
    // the statement keeps its heading and has no lines.
    if (figures.isEmpty())
        return s;
    const qsizetype whole = wholePeriodColumn(s.m_columns);
    const ColumnFigures &w = figures[whole];
    // Filled by position, in the order StatementTables declares its members. All four share one
    // type, so a swap would still compile.
    s.m_tables = {w.relatorio, w.despesas, w.lucroBruto, w.lucroLiquido};
    for (const StatementLineSpec &spec : statementLineSpecs()) {
        StatementLine line{spec, lineAmount(spec, w.lucroBruto, w.despesas, w.lucroLiquido), {}, {}, {}};
        for (const ColumnFigures &f : figures)
            line.amounts << lineAmount(spec, f.lucroBruto, f.despesas, f.lucroLiquido);
        s.m_lines << line;
    }
    s.analyse();
    // Keyed by place so that values() comes out in list order. If column 0 has places 1 and 3 and
    // column 1 has 1 and 2, the result is 1, 2, 3, with a null balance for 2 in column 0.
    QMap<qint64, ExpenseBalance> byPlace;
    for (qsizetype c = 0; c < figures.size(); ++c) {
        const DatasetTable &despesas = figures[c].despesas;
        for (int row = 0; row < despesas.rowCount(); ++row) {
            // accountPlaces needs one entry per expense row: past its end value() gives 0, and
            // those rows would share one balance.
            ExpenseBalance &b = byPlace[figures[c].accountPlaces.value(row)];
            // Empty saldos mark an entry just created by the map. The first column holding the
            // account describes it, and the resize keeps later columns from doing so again.
            if (b.saldos.isEmpty()) {
                b.codigoObjetoCusto = despesas.value(row, QStringLiteral("CODIGO_OBJETO_CUSTO"));
                b.descricaoObjetoCusto = despesas.value(row, QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
                b.codigoEmpenho = despesas.value(row, QStringLiteral("CODIGO_EMPENHO"));
                b.contaContabil = despesas.value(row, QStringLiteral("CONTA_CONTABIL"));
                b.saldos.resize(figures.size());
            }
            b.saldos[c] = despesas.value(row, QStringLiteral("SALDO"));
        }
    }
    s.m_expenseBalances = byPlace.values();
    return s;
}

// Appends to each line's lists, so it must run once per statement.
void IncomeStatement::analyse()
{
    if (!m_analysis.vertical && !m_analysis.horizontal)
        return;
    // The base of every share is the column's sales, as for the statement's own percentage.
    const StatementLine *sales = line(QStringLiteral("RECEITAS_VENDAS"));
    // Without a sales line the list stays empty, base.value(c) is null and each vertical share
    // becomes null.
    const QList<QVariant> base = sales ? sales->amounts : QList<QVariant>();
    const QList<int> compared = comparedColumns(m_columns);
    for (StatementLine &l : m_lines) {
        // The note has no amount, and a share or change of the percentage itself means nothing.
        const bool analysed = !l.spec.field.isEmpty()
                              && l.spec.field.compare(QStringLiteral("PERC_SOBRE_FATURAMENTO"), Qt::CaseInsensitive) != 0;
        for (qsizetype c = 0; c < l.amounts.size(); ++c) {
            // A null is appended even for a line that is not analysed, which keeps the list
            // aligned with amounts.
            if (m_analysis.vertical)
                l.vertical << (analysed ? verticalShare(l.amounts[c], base.value(c)) : QVariant());
            if (m_analysis.horizontal) {
                // Stays -1 for a column with nothing to compare against, which gives a null
                // change.
                const int earlier = compared.value(c, -1);
                l.horizontal << (analysed && earlier >= 0 ? horizontalChange(l.amounts[c], l.amounts.value(earlier))
                                                          : QVariant());
            }
        }
    }
}

// An empty name matches nothing, though notes have an empty field. The pointer leads into m_lines
// and is valid only while this statement lives.
const StatementLine *IncomeStatement::line(const QString &field) const
{
    for (const StatementLine &l : m_lines)
        if (l.spec.field.compare(field, Qt::CaseInsensitive) == 0 && !field.isEmpty())
            return &l;
    return nullptr;
}

// An index out of range falls back to the whole period's rows.
const DatasetTable &IncomeStatement::familiesAndGroups(qsizetype column) const
{
    return column >= 0 && column < m_columnFamilies.size() ? m_columnFamilies[column] : m_tables.familiesAndGroups;
}

// The pointers refer to this statement's own tables, so the statement must outlive the list.
QList<QPair<QString, const DatasetTable *>> IncomeStatement::datasets() const
{
    return {
        {QStringLiteral("Qr_Relatorio"), &m_tables.familiesAndGroups},
        {QStringLiteral("Qr_DespesaContabil"), &m_tables.expenses},
        {QStringLiteral("Qr_LucroBrutoAtualizado"), &m_tables.grossProfit},
        {QStringLiteral("Qr_LucroLiquido"), &m_tables.netProfit},
    };
}

std::optional<IncomeStatement> runIncomeStatement(DreDatasets &datasets, const DreParametros &parametros,
                                                  StatementHeading heading)
{
    // A setting the run cannot take stops it before anything is read, naming the setting; going
    // on with a default would run under a bound nobody chose.
    if (const QString problem = data::ModuleSettings::load().problem; !problem.isEmpty())
        throw platform::app::Failure(problem);
    QList<StatementColumn> columns = parametrosColumns(parametros);
    heading.costObjects = parametros.quebrarObjetoCusto;
    if (parametros.columns == ColumnMode::Period) {
        if (!datasets.run(parametros))
            return std::nullopt;
        // User and replay time are filled in after the datasets have run and before the heading is
        // moved into the statement.
        heading.user = data::GetUsuario();
        heading.replayedUntil = datasets.replayedUntil();
        return IncomeStatement::fromColumns({singlePeriodFigures(datasets, columns.first())}, std::move(heading),
                                            parametros.analysis);
    }
    if (!datasets.runColumns(parametros, columns))
        return std::nullopt;
    // Names are set before readColumnFigures receives the columns, because the statement takes its
    // columns from those figures.
    nameCompanies(columns);
    heading.user = data::GetUsuario();
    heading.replayedUntil = datasets.replayedUntil();
    return IncomeStatement::fromColumns(readColumnFigures(datasets, columns), std::move(heading), parametros.analysis);
}

void nameCompanies(QList<StatementColumn> &columns)
{
    QStringList codes;
    for (const StatementColumn &c : std::as_const(columns))
        if (c.kind == StatementColumn::Kind::Company)
            codes << QString::number(c.company);
    // Without company columns the database is not asked.
    if (codes.isEmpty())
        return;
    platform::db::Query query;
    query.setSql(QStringList{
        QStringLiteral("select codigo_empresa, razao_social"),
        QStringLiteral("  from korva_fis.empresa"),
        QStringLiteral(" where codigo_empresa = any(cast(:codigos as integer[]))")});
    // The codes are plain numbers, so the array literal needs no quoting: companies 1 and 7 give
    // "{1,7}".
    query.bind(QStringLiteral("codigos"), QStringLiteral("{%1}").arg(codes.join(u',')));
    query.open();
    QHash<qint64, QString> names;
    for (query.first(); !query.eof(); query.next())
        names.insert(query.field(QStringLiteral("CODIGO_EMPRESA")).asInteger(), query.field(QStringLiteral("RAZAO_SOCIAL")).asText());
    // A code the query did not return gets an empty name.
    for (StatementColumn &c : columns)
        if (c.kind == StatementColumn::Kind::Company)
            c.companyName = names.value(c.company);
}

QString descricaoEmpresa(double codigoEmpresa)
{
    platform::db::Query query;
    query.setSql(QStringList{
        QStringLiteral("select '(' || to_char(codigo_empresa, '00') || ') ' || razao_social as razao_social"),
        QStringLiteral("  from korva_fis.empresa"),
        QStringLiteral(" where codigo_empresa = :codigo_empresa")});
    query.bind(QStringLiteral("codigo_empresa"), codigoEmpresa);
    query.open();
    // The field is read only when a row came back.
    return query.isEmpty() ? QString() : query.field(QStringLiteral("RAZAO_SOCIAL")).asText();
}

} // namespace module::reports::income_statement
