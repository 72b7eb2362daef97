// Which figure of the statement each printed value is: the statement written by hand is laid out
// (no database), and each value is found on the page by the source, row and column it printed
// from, then by a point inside its box, and named as its composition names it.
#include "tests/module/reports/income_statement/handstatement.h"
#include "module/reports/income_statement/outputs/columnsreportlayout.h"
#include "module/reports/income_statement/outputs/drereportlayout.h"
#include "module/reports/income_statement/outputs/figuretargets.h"
#include "platform/report/document.h"

#include <QMap>
#include <QTest>

#include <algorithm>

using namespace module::reports::income_statement;
namespace report = platform::report;

namespace {

// Folds an optional target into one string, so a single comparison checks its kind, its
// identifying fields and its column together, and a failed QCOMPARE shows both sides in readable
// form.
QString describe(const std::optional<ExplainTarget> &target)
{
    // No target at all is a lone "-". The same sign inside a longer text, as in "conta 201 objeto
    // - @0", means only that this part of the target is absent.
    if (!target)
        return QStringLiteral("-");
    switch (target->kind) {
    case ExplainTarget::Kind::Line:
        return QStringLiteral("linha %1 @%2").arg(target->field).arg(target->column);
    case ExplainTarget::Kind::FamilyGroup:
        // Ungrouped rows leave family and group out of the text, so this case has to be settled
        // before the grouped form below is built.
        if (target->ungrouped)
            return QStringLiteral("avulsos %1 @%2").arg(target->field).arg(target->column);
        // Each chained arg() fills the lowest marker still left, so the calls must stay in the
        // order family, group, field, column.
        return QStringLiteral("grupo %1/%2 %3 @%4")
            .arg(target->family ? QString::number(*target->family) : QStringLiteral("-"))
            .arg(target->group)
            .arg(target->field)
            .arg(target->column);
    case ExplainTarget::Kind::Expense:
        // The two-string arg() replaces %1 and %2 in one pass, so a percent sign in the account is
        // not taken for the cost object's marker; the column then fills %3.
        return QStringLiteral("conta %1 objeto %2 @%3")
            .arg(target->account, target->costObject ? QString::number(*target->costObject) : QStringLiteral("-"))
            .arg(target->column);
    }
    // Reached only if the kind matches no case. The empty text differs from "-", so it cannot pass
    // for "no target".
    return {};
}

} // namespace

class TestFigureTargets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the two slots by the _data suffix: this one fills the table, and
    // printedFigures() then runs once for each of its rows.
    void printedFigures_data();
    void printedFigures();
    void everyFigureOnThePageHasATarget();
    void columnsInBlocks();
};

void TestFigureTargets::printedFigures_data()
{
    // Names and types here must match the QFETCH calls in printedFigures(), and each row below
    // streams its values in this same order.
    QTest::addColumn<bool>("costObjects");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("target");
    const QString lines = kStatementLinesSource, groups = kFamilyGroupsSource, expenses = kExpensesSource;
    // The statement's lines are all looked up at row 0 of their source; the field alone tells one
    // line from another.
    QTest::newRow("a line's amount") << false << lines << 0 << "RECEITAS_VENDAS" << "linha RECEITAS_VENDAS @0";
    QTest::newRow("an adjustment") << false << lines << 0 << "JUROS_COBRADOS" << "linha JUROS_COBRADOS @0";
    QTest::newRow("a result line") << false << lines << 0 << "LUCRO_LIQUIDO" << "linha LUCRO_LIQUIDO @0";
    QTest::newRow("a line of zero") << false << lines << 0 << "AJUSTES_CC" << "linha AJUSTES_CC @0";
    QTest::newRow("the expense total") << false << lines << 0 << "VALOR_TOTAL" << "linha VALOR_TOTAL @0";
    QTest::newRow("a group's purchase value") << false << groups << 0 << "COMPRA_VALOR" << "grupo 1/1 COMPRA_VALOR @0";
    QTest::newRow("a group's opening quantity") << false << groups << 0 << "QUANTIDADE_ESTOQUE_INICIAL"
                                                << "grupo 1/1 QUANTIDADE_ESTOQUE_INICIAL @0";
    QTest::newRow("a group's closing weight") << false << groups << 0 << "PESO_ESTOQUE_FINAL"
                                              << "grupo 1/1 PESO_ESTOQUE_FINAL @0";
    QTest::newRow("a group's name is no figure") << false << groups << 0 << "NOME_GRUPO" << "-";
    // Row 1 of the same source that gave group 1/1 at row 0: here the row decides the kind of
    // answer, not the field.
    QTest::newRow("the loose titles' row, by itself") << false << groups << 1 << "VENDA_VALOR"
                                                      << "avulsos VENDA_VALOR @0";
    // With the breakdown on, rows 0 and 1 both belong to cost object 1, while row 2 has none.
    QTest::newRow("an account's balance, by cost object") << true << expenses << 0 << "SALDO" << "conta 101 objeto 1 @0";
    QTest::newRow("an account's debits, by cost object") << true << expenses << 1 << "DEBITO" << "conta 102 objeto 1 @0";
    QTest::newRow("an account without cost object") << true << expenses << 2 << "CREDITO" << "conta 201 objeto - @0";
    // The same source and row as account 101 above, but without the breakdown the target carries
    // no cost object.
    QTest::newRow("an account's share, not broken down") << false << expenses << 0 << "PERCENTUAL"
                                                         << "conta 101 objeto - @0";
    QTest::newRow("an account's name is no figure") << true << expenses << 0 << "CONTA_CONTABIL" << "-";
    QTest::newRow("a cost object's code is no figure") << true << expenses << 0 << "CODIGO_OBJETO_CUSTO" << "-";
}

void TestFigureTargets::printedFigures()
{
    QFETCH(bool, costObjects);
    QFETCH(QString, source);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, target);
    const IncomeStatement statement = tests::statement::handStatement(costObjects);
    // Checks the mapping from the statement alone, before any layout is involved, so a failure
    // here is not a matter of placement.
    QCOMPARE(describe(figureTarget(statement, {source, row, field})), target);

    // The value is on the page where its row printed, and a point inside its box finds it.
    DreReportLayout layout;
    layout.setFonteLogotipo({});
    layout.bind(statement);
    const auto doc = layout.report().generate();
    // The search below reads page 0 only, so the whole statement has to fit on it.
    QCOMPARE(doc->pageCount(), 1);
    const report::Page &page = doc->page(0);
    // The index is kept, not just the placement, because fieldAt() is compared with it further
    // down; -1 stands for not found.
    int found = -1;
    for (size_t i = 0; i < page.fields().size(); ++i) {
        const report::FieldPlacement &f = page.fields()[i];
        // A placement refers to its source and field by identifiers, which the document turns back
        // into the names used in the table.
        if (doc->sourceName(f.source) == source && doc->fieldName(f.field) == field && f.row == row)
            found = int(i);
    }
    // Must come before the lookup below: -1 cast to size_t would index far outside the list.
    QVERIFY2(found >= 0, "not printed");
    const report::FieldPlacement &f = page.fields()[size_t(found)];
    // Comparing indexes also fails when another field's box covers this centre and is returned
    // instead.
    QCOMPARE(page.fieldAt(f.box().center()), found);
    // Repeats the first check with the key rebuilt from the placement, which is all a point on the
    // page can give.
    QCOMPARE(describe(figureTarget(statement, {doc->sourceName(f.source), f.row, doc->fieldName(f.field)})), target);
}

// Every amount of the printed statement, and every measure of a grouped row, opens something;
// what opens nothing is a code or a name.
void TestFigureTargets::everyFigureOnThePageHasATarget()
{
    const IncomeStatement statement = tests::statement::handStatement(true);
    DreReportLayout layout;
    layout.setFonteLogotipo({});
    layout.bind(statement);
    const auto doc = layout.report().generate();
    QStringList without;
    int lines = 0;
    for (const report::FieldPlacement &f : doc->page(0).fields()) {
        const PrintedField printed{doc->sourceName(f.source), f.row, doc->fieldName(f.field)};
        const auto target = figureTarget(statement, printed);
        // The comparison adds 1 or 0, counting the printed values of the statement's lines whether
        // or not they have a target.
        lines += printed.source == kStatementLinesSource;
        if (!target)
            without << printed.source + u':' + QString::number(printed.row) + u':' + printed.field;
    }
    // Only the returns of sales and of purchases are null in this statement and print blank.
    QCOMPARE(lines, int(std::count_if(statement.lines().begin(), statement.lines().end(), [](const StatementLine &l) {
                 // A line with no field name or with a null amount is left out. A zero amount is
                 // not null and still counts, as AJUSTES_CC does.
                 return !l.spec.field.isEmpty() && !l.amount.isNull();
             })));
    // Placements come in page order, so the list is sorted to match the expected one. Comparing
    // whole lists fails both when a figure loses its target and when a name or code gains one.
    without.sort();
    QCOMPARE(without, QStringList({"ppBDEPipeline:0:CODIGO_FAMILIA", "ppBDEPipeline:0:CODIGO_GRUPO",
                                   "ppBDEPipeline:0:NOME_GRUPO", "ppBDEPipeline:1:NOME_GRUPO",
                                   "ppBDEPipeline_DespesaContabil:0:CODIGO_EMPENHO",
                                   "ppBDEPipeline_DespesaContabil:0:CODIGO_OBJETO_CUSTO",
                                   "ppBDEPipeline_DespesaContabil:0:CONTA_CONTABIL",
                                   "ppBDEPipeline_DespesaContabil:0:DESCRICAO_OBJETO_CUSTO",
                                   "ppBDEPipeline_DespesaContabil:1:CODIGO_EMPENHO",
                                   "ppBDEPipeline_DespesaContabil:1:CONTA_CONTABIL",
                                   "ppBDEPipeline_DespesaContabil:2:CODIGO_EMPENHO",
                                   "ppBDEPipeline_DespesaContabil:2:CONTA_CONTABIL",
                                   "ppBDEPipeline_DespesaContabil:2:DESCRICAO_OBJETO_CUSTO"}));
}

// On the report of several columns, printed in blocks (twelve months and their total, both
// analyses: two blocks), each amount names its line or account and its own column: every column
// once for each line, whichever block it printed in; the analyses open nothing.
void TestFigureTargets::columnsInBlocks()
{
    const IncomeStatement statement = tests::statement::handMonthsStatement(12, {true, true});
    ColumnsReportLayout layout(statement);
    layout.setFonteLogotipo({});
    // With a single block the test would pass without ever resolving a column from a later block.
    QVERIFY(layout.blockCount() > 1);
    const auto doc = layout.report().generate();
    QMap<QString, QList<int>> columnsOf;
    int analyses = 0;
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const report::FieldPlacement &f : doc->page(p).fields()) {
            const PrintedField printed{doc->sourceName(f.source), f.row, doc->fieldName(f.field)};
            // The block width comes from the layout itself, so columns are resolved with the same
            // division the pages were printed with.
            const auto target = figureTarget(statement, printed, layout.columnsPerBlock());
            // Analyses are counted instead of checked one by one, and skipped here so they never
            // enter the column lists.
            if (printed.field.startsWith(QStringLiteral("AV_")) || printed.field.startsWith(QStringLiteral("AH_"))) {
                analyses += target.has_value();
                continue;
            }
            if (!printed.field.startsWith(QStringLiteral("VALOR_")))
                continue;
            // A failure returns from the test, so the target is known to be set where it is
            // dereferenced below.
            QVERIFY2(target, qPrintable(printed.source + u':' + printed.field));
            // The prefix keeps accounts apart from line fields in the one map, and lets the last
            // check find them.
            const QString key = target->kind == ExplainTarget::Kind::Line ? target->field : u"CONTA:" + target->account;
            columnsOf[key] << target->column;
        }
    QCOMPARE(analyses, 0);
    // Columns count from 1 here, unlike the single-column statement, whose targets have column 0.
    // Twelve months and the total give 1 to 13.
    QList<int> all;
    for (int c = 1; c <= statement.columns().size(); ++c)
        all << c;
    for (const QString &key : {QStringLiteral("RECEITAS_VENDAS"), QStringLiteral("LUCRO_LIQUIDO")}) {
        QList<int> seen = columnsOf.value(key);
        std::sort(seen.begin(), seen.end());
        // Equality catches a missing, a repeated and an out-of-range column alike: 1, 1, 2 is not
        // 1, 2, 3.
        QCOMPARE(seen, all);
    }
    // Each line and account names a column at most once.
    for (auto it = columnsOf.cbegin(); it != columnsOf.cend(); ++it) {
        // Sorting brings equal columns together, which adjacent_find needs: 3, 1, 3 becomes 1, 3,
        // 3 and the pair is found.
        QList<int> seen = it.value();
        std::sort(seen.begin(), seen.end());
        QVERIFY2(std::adjacent_find(seen.begin(), seen.end()) == seen.end(), qPrintable(it.key()));
    }
    // Without this, the loop above could pass on statement lines alone, with no account ever seen.
    QVERIFY(std::any_of(columnsOf.keyBegin(), columnsOf.keyEnd(), [](const QString &k) { return k.startsWith(u"CONTA:"); }));
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestFigureTargets)
#include "tst_figuretargets.moc"
