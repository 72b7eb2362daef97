// The statement model built from plain tables, without a database, and what the core's writers
// make of it. Linked against the statement core alone: no widgets, no report engine.
#include "tests/module/reports/income_statement/handstatement.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/outputs/statementjson.h"
#include "module/reports/income_statement/outputs/statementworkbook.h"
#include "platform/xlsx/workbook.h"
#include "tests/support/xlsxreadback.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace module::reports::income_statement;
using tests::statement::handMonthsStatement;
using tests::statement::handStatement;
using tests::statement::handTables;
using tests::statement::table;

Q_DECLARE_METATYPE(LineSign)

class tst_IncomeStatement : public QObject
{
    Q_OBJECT

    static QString families() { return QString::fromUtf8("Família e Grupo"); }

    QTemporaryDir m_dir;
    // The hand statement's workbook without and with the cost-object break, as openpyxl reads it.
    std::unique_ptr<tests::XlsxReadBack> m_workbooks[2];
    // Two months and their total with both analyses.
    std::unique_ptr<tests::XlsxReadBack> m_months;
    // One period with both analyses asked for.
    std::unique_ptr<tests::XlsxReadBack> m_analysed;
    // 13-digit amounts whose cents a double in between would round a second time: one period
    // and two months.
    std::unique_ptr<tests::XlsxReadBack> m_large[2];

    // The hand tables with sales of 8.000.000.000.000,2146 (a double holds ...0.21484375, whose
    // shortest text ...0.215 would round up to ,22) in the statement, the group and the rent's
    // debit, and purchases of 1.207.074.802.000,50 and 900,2552 whose TOTAL, ...900,7552, prints
    // ,76 (16 digits of it, ...900,755, read back as ,75).
    static StatementTables largeTables()
    {
        StatementTables t = handTables();
        const QVariant sales(QStringLiteral("8000000000000.2146"));
        for (const char *field : {"RECEITAS_VENDAS", "RECEITA_LIQUIDA"})
            t.grossProfit.rows[0][t.grossProfit.column(QString::fromLatin1(field))] = sales;
        DatasetTable &f = t.familiesAndGroups;
        f.rows[0][f.column(QStringLiteral("VENDA_VALOR"))] = sales;
        f.rows[0][f.column(QStringLiteral("COMPRA_VALOR"))] = QStringLiteral("1207074802000.50");
        f.rows[1][f.column(QStringLiteral("COMPRA_VALOR"))] = QStringLiteral("900.2552");
        t.expenses.rows[0][t.expenses.column(QStringLiteral("DEBITO"))] = sales;
        t.expenses.rows[0][t.expenses.column(QStringLiteral("SALDO"))] = QStringLiteral("-8000000000000.2146");
        return t;
    }
    std::unique_ptr<tests::XlsxReadBack> writeWorkbook(const QString &name, const IncomeStatement &statement)
    {
        const QString path = m_dir.filePath(name);
        platform::xlsx::Workbook workbook(path, {.constantMemory = true});
        fillStatementWorkbook(statement, workbook);
        workbook.save();
        auto book = std::make_unique<tests::XlsxReadBack>(path);
        if (!book->error.isEmpty())
            qWarning("%s", qPrintable(book->error));
        return book;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (bool costObjects : {false, true}) {
            const QString path = m_dir.filePath(costObjects ? QStringLiteral("c.xlsx") : QStringLiteral("s.xlsx"));
            platform::xlsx::Workbook workbook(path, {.constantMemory = true});
            fillStatementWorkbook(handStatement(costObjects), workbook);
            workbook.save();
            m_workbooks[costObjects] = std::make_unique<tests::XlsxReadBack>(path);
            QVERIFY2(m_workbooks[costObjects]->error.isEmpty(), qPrintable(m_workbooks[costObjects]->error));
        }
        const QString path = m_dir.filePath(QStringLiteral("m.xlsx"));
        platform::xlsx::Workbook workbook(path, {.constantMemory = true});
        fillStatementWorkbook(handMonthsStatement(2, {true, true}), workbook);
        workbook.save();
        m_months = std::make_unique<tests::XlsxReadBack>(path);
        QVERIFY2(m_months->error.isEmpty(), qPrintable(m_months->error));

        const StatementTables tables = handTables();
        const IncomeStatement hand = handStatement(false);
        m_analysed = writeWorkbook(QStringLiteral("a.xlsx"),
                                   IncomeStatement::fromColumns({singlePeriodFigures({StatementColumn::Kind::Period,
                                                                                      QDate(2026, 3, 1), QDate(2026, 3, 31)},
                                                                                     tables)},
                                                                hand.heading(), {true, true}));
        m_large[0] = writeWorkbook(QStringLiteral("l.xlsx"), IncomeStatement::fromTables(hand.heading(), largeTables()));
        QList<ColumnFigures> months;
        for (int m = 1; m <= 2; ++m)
            months << singlePeriodFigures({StatementColumn::Kind::Month, QDate(2026, m, 1),
                                           QDate(2026, m, 1).addMonths(1).addDays(-1)},
                                          largeTables());
        m_large[1] = writeWorkbook(QStringLiteral("lm.xlsx"), IncomeStatement::fromColumns(months, hand.heading()));
        for (const auto *book : {&m_analysed, &m_large[0], &m_large[1]})
            QVERIFY((*book)->error.isEmpty());
    }

    // Every number a sheet stores, the totals' cached values included, reads back as the cent the
    // statement prints: rounded once, from the exact amount.
    void largeAmountsReadBackToTheCent_data()
    {
        QTest::addColumn<int>("book"); // 0 one period, 1 two months
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("expected");
        const QString statement = QStringLiteral("Demonstrativo");
        auto row = [](const char *name, int book, const QString &sheet, const char *cell, double expected) {
            QTest::newRow(name) << book << sheet << QString::fromLatin1(cell) << expected;
        };
        row("statement: sales", 0, statement, "D8", 8000000000000.21);
        row("statement: net revenue", 0, statement, "D10", 8000000000000.21);
        row("family: the group's sales", 0, families(), "L2", 8000000000000.21);
        row("family: TOTAL of the sales", 0, families(), "L4", 8000000001000.21);
        row("family: purchases keep what is below the cent", 0, families(), "I3", 900.2552);
        row("family: TOTAL of the purchases", 0, families(), "I4", 1207074802900.76);
        row("expenses: the rent's debit", 0, QStringLiteral("Despesas"), "D2", 8000000000000.21);
        row("expenses: TOTAL of the balances", 0, QStringLiteral("Despesas"), "E5", -7999999999950.21);
        row("months: january's sales", 1, statement, "D9", 8000000000000.21);
        row("months: february's sales", 1, statement, "E9", 8000000000000.21);
        row("months: january's rent", 1, QStringLiteral("Despesas por Coluna"), "C2", -8000000000000.21);
        row("months: february's TOTAL", 1, QStringLiteral("Despesas por Coluna"), "D5", -7999999999950.21);
    }
    void largeAmountsReadBackToTheCent()
    {
        QFETCH(int, book);
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(double, expected);
        const tests::XlsxCell c = m_large[book]->cell(sheet, cell.mid(1).toInt() - 1, cell.at(0).unicode() - 'A');
        const double read = c.type == u"f" ? c.cached.toDouble() : c.value.toDouble();
        QVERIFY2(c.type == u"f" || c.type == u"n", qPrintable(c.type));
        // Exactly: a cent at 1e12 is below what QCOMPARE's fuzzy compare tells apart.
        QVERIFY2(read == expected, qPrintable(QString::number(read, 'f', 6)));
    }

    // Each line's amount is its source table's first row, exactly as the server wrote it.
    void lines_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<LineSign>("sign");
        QTest::addColumn<int>("section");
        const QVariant null;
        QTest::newRow("13-digit sales keep every digit") << "RECEITAS_VENDAS" << QVariant("1207074802900.7552")
                                                         << LineSign::Plus << 0;
        QTest::newRow("no returns stay null, not zero") << "DEVOLUCAO_VENDAS" << null << LineSign::Minus << 0;
        QTest::newRow("cost of goods sold") << "CMV" << QVariant("90.00") << LineSign::Equals << 1;
        QTest::newRow("an adjustment that takes away") << "DESCONTOS_CONCEDIDOS" << QVariant("10.00") << LineSign::Minus << 2;
        QTest::newRow("an adjustment that adds") << "JUROS_COBRADOS" << QVariant("5.00") << LineSign::Plus << 2;
        QTest::newRow("expense total from the expense list") << "VALOR_TOTAL" << QVariant("-250.00") << LineSign::None << 3;
        QTest::newRow("net profit, its column named in lower case") << "LUCRO_LIQUIDO" << QVariant("1207074802555.7552")
                                                                    << LineSign::None << 3;
        QTest::newRow("share of sales") << "PERC_SOBRE_FATURAMENTO" << QVariant("100.00") << LineSign::None << 3;
    }
    void lines()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, amount);
        QFETCH(LineSign, sign);
        QFETCH(int, section);
        const IncomeStatement statement = handStatement(false);
        const StatementLine *line = statement.line(field);
        QVERIFY(line);
        QCOMPARE(line->amount.isNull(), amount.isNull());
        QCOMPARE(line->amount.toString(), amount.toString());
        QCOMPARE(line->spec.sign, sign);
        QCOMPARE(line->spec.section, section);
    }

    // Every line of the table, in reading order, the note without amount; the heading as given.
    void wholeStatement()
    {
        const IncomeStatement statement = handStatement(true);
        QCOMPARE(statement.lines().size(), statementLineSpecs().size());
        for (int i = 0; i < statement.lines().size(); ++i) {
            const StatementLine &line = statement.lines().at(i);
            QCOMPARE(line.spec.caption, statementLineSpecs().at(i).caption);
            if (line.spec.note)
                QVERIFY(line.amount.isNull());
            else
                QVERIFY2(!line.amount.isNull() || line.spec.field.startsWith(u"DEVOLUCAO"), qPrintable(line.spec.field));
        }
        QCOMPARE(statement.period(), QStringLiteral("01/03/2026 a 31/03/2026"));
        QVERIFY(statement.heading().costObjects);
        QCOMPARE(statement.familiesAndGroups().rowCount(), 2);
        QCOMPARE(statement.expenses().rowCount(), 3);
        QCOMPARE(statement.expenses().value(2, QStringLiteral("descricao_objeto_custo")).toString(),
                 QStringLiteral("SEM OBJETO DE CUSTO"));
    }

    // A table without rows, or without the column, gives null amounts; a statement always has
    // an emission time.
    void missingFiguresReadAsNull_data()
    {
        QTest::addColumn<int>("emptied");
        QTest::addColumn<QString>("field");
        QTest::newRow("no expense rows") << 1 << "VALOR_TOTAL";
        QTest::newRow("no gross-profit row") << 2 << "LUCRO_BRUTO_ATUALIZADO";
        QTest::newRow("net profit without the column") << 3 << "PERC_SOBRE_FATURAMENTO";
    }
    void missingFiguresReadAsNull()
    {
        QFETCH(int, emptied);
        QFETCH(QString, field);
        StatementTables tables = handTables();
        if (emptied == 1)
            tables.expenses.rows.clear();
        else if (emptied == 2)
            tables.grossProfit.rows.clear();
        else
            tables.netProfit = table({"LUCRO_LIQUIDO"}, {QMetaType::Double}, {{QStringLiteral("1.00")}});
        const IncomeStatement statement = IncomeStatement::fromTables({}, tables);
        QVERIFY(statement.line(field));
        QVERIFY(statement.line(field)->amount.isNull());
        QVERIFY(statement.heading().emission.isValid());
    }

    // The JSON of the four datasets, byte for byte: names upper-cased, numbers as the exact text,
    // null, not-a-number as null, text escaped, an empty dataset as [].
    void json()
    {
        using T = QMetaType::Type;
        StatementTables tables;
        tables.familiesAndGroups = table({"codigo_familia", "nome_grupo", "valor_estoque_inicial"}, {T::Int, T::QString, T::Double},
                                         {{1, QString::fromUtf8("Açúcar \"cristal\"\\1kg"), QStringLiteral("1207074802900.7552")}});
        tables.expenses = table({"CODIGO_EMPENHO"}, {T::Int}, {});
        tables.grossProfit = table({"RECEITAS_VENDAS", "DEVOLUCAO_VENDAS"}, {T::Double, T::Double},
                                   {{QStringLiteral("10.50"), QVariant()}});
        tables.netProfit = table({"LUCRO_LIQUIDO"}, {T::Double}, {{QStringLiteral("NaN")}});
        const QByteArray expected = QString::fromUtf8(
            "{\n"
            "  \"Qr_Relatorio\": [\n"
            "    {\"CODIGO_FAMILIA\": 1, \"NOME_GRUPO\": \"Açúcar \\\"cristal\\\"\\\\1kg\", \"VALOR_ESTOQUE_INICIAL\": 1207074802900.7552}\n"
            "  ],\n"
            "  \"Qr_DespesaContabil\": [],\n"
            "  \"Qr_LucroBrutoAtualizado\": [\n"
            "    {\"RECEITAS_VENDAS\": 10.50, \"DEVOLUCAO_VENDAS\": null}\n"
            "  ],\n"
            "  \"Qr_LucroLiquido\": [\n"
            "    {\"LUCRO_LIQUIDO\": null}\n"
            "  ]\n"
            "}\n").toUtf8();
        const IncomeStatement statement = IncomeStatement::fromTables({}, tables);
        QCOMPARE(datasetsToJson(statement.datasets()), expected);
        // The statement's JSON keeps the four datasets byte for byte and adds its own key.
        const QByteArray json = statementToJson(statement);
        const QByteArray datasetsThenStatement = expected.chopped(3) + QByteArray(",\n  \"statement\": {\"columns\": [");
        QVERIFY2(json.startsWith(datasetsThenStatement), json.constData());
    }

    // A statement read on a hot standby says up to when its data were replayed, at the end of the
    // JSON and under the workbook's heading; a primary's outputs are as they always were.
    void replicaHeading()
    {
        const IncomeStatement primary = handStatement(false);
        StatementHeading heading = primary.heading();
        const QDateTime until(QDate(2026, 3, 31), QTime(18, 4, 5, 123), Qt::UTC);
        heading.replayedUntil = until;
        const IncomeStatement standby = IncomeStatement::fromTables(heading, handTables());
        const QByteArray key = ",\n  \"replica\": {\"replayed_until\": \"2026-03-31T18:04:05.123Z\"}\n}\n";
        const QByteArray json = statementToJson(standby);
        QVERIFY2(json.endsWith(key), json.right(120).constData());
        QCOMPARE(json.chopped(key.size()) + "\n}\n", statementToJson(primary));
        QVERIFY(!statementToJson(primary).contains("replica"));

        const QString path = m_dir.filePath(QStringLiteral("r.xlsx"));
        platform::xlsx::Workbook workbook(path, {.constantMemory = true});
        fillStatementWorkbook(standby, workbook);
        workbook.save();
        const tests::XlsxReadBack book(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        const QString sheet = m_workbooks[0]->sheetNames().first();
        QCOMPARE(book.cell(sheet, 5, 0).value.toString(),
                 QStringLiteral("Dados replicados até ") + until.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        QVERIFY(m_workbooks[0]->cell(sheet, 5, 0).type.isEmpty());
        // The rest of the sheet is the primary's.
        for (int row = 6; row < m_workbooks[0]->rowCount(sheet); ++row)
            for (int column = 0; column < 4; ++column)
                QCOMPARE(book.cell(sheet, row, column).value, m_workbooks[0]->cell(sheet, row, column).value);
    }

    // The lists' totals in the workbook, as the report prints them: formulas over the cells, the
    // value cached, in bold; each cost object's subtotal when it has more than one row, and a
    // total that leaves the subtotals out.
    void workbookTotals_data()
    {
        QTest::addColumn<bool>("costObjects");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("content"); // a label, or a formula
        QTest::addColumn<double>("cached");
        const QString expenses = QStringLiteral("Despesas");
        auto row = [](const char *name, bool costObjects, const QString &sheet, const char *cell, const char *content,
                      double cached = 0) {
            QTest::newRow(name) << costObjects << sheet << QString::fromLatin1(cell) << QString::fromLatin1(content) << cached;
        };
        row("family total under the group names", false, families(), "C4", "TOTAL");
        row("opening quantity", false, families(), "D4", "=SUM(D2:D3)", 1234.5);
        row("opening value", false, families(), "F4", "=SUM(F2:F3)", 20);
        row("purchases value", false, families(), "I4", "=SUM(I2:I3)", 100);
        row("sales value, the loose sales counted", false, families(), "L4", "=SUM(L2:L3)", 1000);
        row("closing value", false, families(), "O4", "=SUM(O2:O3)", 30);
        row("cost object with two rows: its subtotal", true, expenses, "B4", "Subtotal");
        row("its debits", true, expenses, "F4", "=SUBTOTAL(9,F2:F3)", 350);
        row("its balance", true, expenses, "G4", "=SUBTOTAL(9,G2:G3)", -350);
        row("its share", true, expenses, "H4", "=SUBTOTAL(9,H2:H3)", 140);
        row("its credits, all null", true, expenses, "E4", "=SUBTOTAL(9,E2:E3)", 0);
        row("a single row has no subtotal: next is the row", true, expenses, "B5", "SEM OBJETO DE CUSTO");
        row("total with subtotals", true, expenses, "B6", "TOTAL");
        row("credits leave the subtotal out", true, expenses, "E6", "=SUBTOTAL(9,E2:E5)", 100);
        row("balance leaves the subtotal out", true, expenses, "G6", "=SUBTOTAL(9,G2:G5)", -250);
        row("shares add up to the whole", true, expenses, "H6", "=SUBTOTAL(9,H2:H5)", 100);
        row("without cost objects: total under the accounts", false, expenses, "B5", "TOTAL");
        row("debits", false, expenses, "D5", "=SUM(D2:D4)", 350);
        row("balance", false, expenses, "E5", "=SUM(E2:E4)", -250);
    }
    void workbookTotals()
    {
        QFETCH(bool, costObjects);
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(QString, content);
        QFETCH(double, cached);
        const tests::XlsxReadBack &r = *m_workbooks[costObjects];
        const int column = cell.at(0).unicode() - 'A';
        const int row = cell.mid(1).toInt() - 1;
        const tests::XlsxCell c = r.cell(sheet, row, column);
        QCOMPARE(c.value.toString(), content);
        if (content.startsWith(u'=')) {
            QCOMPARE(c.type, QStringLiteral("f"));
            QCOMPARE(c.cached.toDouble(), cached);
            QVERIFY(c.bold);
        } else {
            QCOMPARE(c.bold, content == u"TOTAL" || content == u"Subtotal");
        }
        // Nothing below the total.
        QCOMPARE(r.rowCount(sheet), sheet == families() ? 4 : costObjects ? 6 : 5);
    }

    // Several columns side by side: each column titled over its dates, its amounts as numbers in
    // the money format, its shares and changes beside it as fractions in a percent format (blank
    // where there is none); the captions frozen; every account's balance per column on a sheet of
    // its own. A single period keeps its one "Valor" column and freezes nothing.
    void columnsWorkbook_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("value"); // invalid: an empty cell
        QTest::addColumn<QString>("format");
        const QString statement = QStringLiteral("Demonstrativo");
        const QString balances = QStringLiteral("Despesas por Coluna");
        auto row = [](const char *name, const QString &sheet, const char *cell, const QVariant &value, const char *format = "") {
            QTest::newRow(name) << sheet << QString::fromLatin1(cell) << value << QString::fromLatin1(format);
        };
        row("first column's title", statement, "D7", QStringLiteral("jan/2026"));
        row("second column's title", statement, "G7", QStringLiteral("fev/2026"));
        row("total's title", statement, "J7", QStringLiteral("Total"));
        row("first column's dates", statement, "D8", QStringLiteral("01/01/2026 a 31/01/2026"));
        row("vertical heading", statement, "E8", QStringLiteral("AV %"));
        row("horizontal heading", statement, "F8", QStringLiteral("AH %"));
        row("january's sales", statement, "D9", 1000.0, "#,##0.00");
        row("sales are all of the sales", statement, "E9", 1.0, "0.00%");
        row("january has nothing to change from", statement, "F9", QVariant());
        row("february's sales", statement, "G9", 1100.0, "#,##0.00");
        row("february grew 10 %", statement, "I9", 0.1, "0.00%");
        row("the total's 13-digit sales to the cent", statement, "J9", 1207074802900.76, "#,##0.00");
        row("the total has no change", statement, "L9", QVariant());
        row("no returns: no share of them", statement, "K10", QVariant());
        row("the caption beside the amounts", statement, "B9", QStringLiteral("Receitas de Vendas"));
        row("balances: account", balances, "B2", QString::fromUtf8("Aluguéis"));
        row("balances: column heading", balances, "C1", QStringLiteral("jan/2026 (01/01/2026 a 31/01/2026)"));
        row("balances: january's rent", balances, "C2", -300.0, "#,##0.00");
        row("balances: no power row in february", balances, "D3", QVariant());
        row("balances: power in the total", balances, "E3", -50.0, "#,##0.00");
        row("balances: february's total", balances, "D5", QStringLiteral("=SUM(D2:D4)"), "#,##0.00");
    }
    void columnsWorkbook()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        const tests::XlsxCell c = m_months->cell(sheet, cell.mid(1).toInt() - 1, cell.at(0).unicode() - 'A');
        if (!value.isValid()) {
            QVERIFY2(c.type.isEmpty(), qPrintable(c.value.toVariant().toString()));
            return;
        }
        if (value.typeId() == QMetaType::Double) {
            QCOMPARE(c.type, QStringLiteral("n"));
            QCOMPARE(c.value.toDouble(), value.toDouble());
        } else {
            QCOMPARE(c.value.toString(), value.toString());
        }
        if (!format.isEmpty())
            QCOMPARE(c.format, format);
    }
    void columnsWorkbookFrame()
    {
        QCOMPARE(m_months->sheetNames(), (QStringList{QStringLiteral("Demonstrativo"), families(), QStringLiteral("Despesas"),
                                                      QStringLiteral("Despesas por Coluna")}));
        QCOMPARE(m_months->frozenAt(QStringLiteral("Demonstrativo")), QStringLiteral("D9"));
        // Wide enough for a column's dates and for a 13-digit amount.
        QVERIFY(m_months->width(QStringLiteral("Demonstrativo"), QStringLiteral("D")) >= 23);
        QVERIFY(m_months->width(QStringLiteral("Demonstrativo"), QStringLiteral("J")) >= 23);
        QVERIFY(m_months->width(QStringLiteral("Demonstrativo"), QStringLiteral("E")) >= 8);
        // The lists are the whole period's, as for one period.
        QCOMPARE(m_months->rowCount(QStringLiteral("Despesas")), m_workbooks[false]->rowCount(QStringLiteral("Despesas")));
        // One period: "Valor" beside the sign, nothing frozen, no balances per column.
        const tests::XlsxReadBack &single = *m_workbooks[false];
        QCOMPARE(single.cell(QStringLiteral("Demonstrativo"), 6, 3).value.toString(), QStringLiteral("Valor"));
        QCOMPARE(single.cell(QStringLiteral("Demonstrativo"), 7, 1).value.toString(), QStringLiteral("Receitas de Vendas"));
        QVERIFY(single.frozenAt(QStringLiteral("Demonstrativo")).isEmpty());
        QCOMPARE(single.sheetNames().size(), 3);
        QVERIFY(single.cell(QStringLiteral("Demonstrativo"), 6, 4).type.isEmpty());
    }

    // One period with its analyses is the single-period sheet with the share of the sales beside
    // each amount; a change has no column to compare with, so no column is there for it.
    void singlePeriodAnalysisWorkbook()
    {
        const tests::XlsxReadBack &book = *m_analysed;
        const QString sheet = QStringLiteral("Demonstrativo");
        QCOMPARE(book.cell(sheet, 6, 3).value.toString(), QStringLiteral("Valor"));
        QCOMPARE(book.cell(sheet, 6, 4).value.toString(), QStringLiteral("AV %"));
        QVERIFY2(book.cell(sheet, 6, 5).type.isEmpty(), qPrintable(book.cell(sheet, 6, 5).value.toString()));
        QCOMPARE(book.cell(sheet, 7, 1).value.toString(), QStringLiteral("Receitas de Vendas"));
        QVERIFY(book.cell(sheet, 7, 3).value.toDouble() == 1207074802900.76);
        QCOMPARE(book.cell(sheet, 7, 4).value.toDouble(), 1.0);
        QCOMPARE(book.cell(sheet, 7, 4).format, QStringLiteral("0.00%"));
        for (int row = 7; row < book.rowCount(sheet); ++row)
            QVERIFY2(book.cell(sheet, row, 5).type.isEmpty(), qPrintable(QString::number(row)));
        QVERIFY(book.frozenAt(sheet).isEmpty());
        QCOMPARE(book.sheetNames(), m_workbooks[false]->sheetNames());
        QCOMPARE(book.rowCount(families()), m_workbooks[false]->rowCount(families()));
    }
};

QTEST_GUILESS_MAIN(tst_IncomeStatement)
#include "tst_incomestatement.moc"
