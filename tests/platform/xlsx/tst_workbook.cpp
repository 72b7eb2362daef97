// The spreadsheet writer, read back by openpyxl.
#include "platform/xlsx/workbook.h"
#include "tests/support/xlsxreadback.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>

using platform::xlsx::Sheet;
using platform::xlsx::Workbook;
using platform::xlsx::XlsxError;

class tst_Workbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each kind of cell as written and read back, whatever the process's numeric locale: under
    // pt_BR the C library prints "1234567,89", which no spreadsheet reads.
    void typedCells_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::addColumn<QByteArray>("numericLocale");
        QTest::newRow("in memory") << false << QByteArray("C");
        QTest::newRow("constant memory") << true << QByteArray("C");
        QTest::newRow("in memory, Brazilian numbers") << false << QByteArray("pt_BR.UTF-8");
        QTest::newRow("constant memory, Brazilian numbers") << true << QByteArray("pt_BR.UTF-8");
    }

    void typedCells()
    {
        QFETCH(bool, constantMemory);
        QFETCH(QByteArray, numericLocale);
        // ./run test generates pt_BR.UTF-8 when the machine lacks it.
        QVERIFY2(std::setlocale(LC_NUMERIC, numericLocale.constData()), numericLocale.constData());
        const auto restore = qScopeGuard([] { std::setlocale(LC_NUMERIC, "C"); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tipos.xlsx"));
        {
            Workbook book(path, {.constantMemory = constantMemory});
            const auto amount = book.addFormat({QStringLiteral("#,##0.00")});
            Sheet &s = book.addSheet(QString::fromUtf8("Relatório"));
            s.writeText(0, 0, QStringLiteral("00123"));
            s.writeNumber(0, 1, u"1234567.89", amount);
            s.writeDate(0, 2, QDate(2026, 3, 5));
            s.writeDateTime(0, 3, QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)));
            s.writeText(1, 0, QString());
            s.writeDate(1, 2, QDate());
            s.writeNumber(1, 1, -0.01);
            s.writeFormula(1, 3, QStringLiteral("=B1*2"), 2469135.78, amount);
            // In constant memory, text on a new row is what writes the row of numbers above.
            s.writeText(2, 0, QStringLiteral("fim"));
            s.setColumnWidth(0, 20);
            s.setColumnWidth(0, 25);
            book.addSheet();
            book.save();
        }
        const tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.sheetNames(), (QStringList{QString::fromUtf8("Relatório"), QStringLiteral("Sheet2")}));
        const QString s = QString::fromUtf8("Relatório");
        QCOMPARE(r.cell(s, 0, 0).type, QStringLiteral("s"));
        QCOMPARE(r.cell(s, 0, 0).value.toString(), QStringLiteral("00123"));
        QCOMPARE(r.cell(s, 0, 1).type, QStringLiteral("n"));
        QCOMPARE(r.cell(s, 0, 1).value.toDouble(), 1234567.89);
        QCOMPARE(r.cell(s, 0, 1).format, QStringLiteral("#,##0.00"));
        QCOMPARE(r.cell(s, 0, 2).type, QStringLiteral("d"));
        QCOMPARE(r.cell(s, 0, 2).value.toString(), QStringLiteral("2026-03-05T00:00:00"));
        QCOMPARE(r.cell(s, 0, 3).type, QStringLiteral("d"));
        QCOMPARE(r.cell(s, 0, 3).value.toString(), QStringLiteral("2026-03-05T14:30:15"));
        // Empty text and an invalid date are empty cells, not "" or day zero.
        QVERIFY(r.cell(s, 1, 0).type.isEmpty());
        QVERIFY(r.cell(s, 1, 2).type.isEmpty());
        QCOMPARE(r.cell(s, 1, 1).value.toDouble(), -0.01);
        QCOMPARE(r.cell(s, 1, 3).cached.toDouble(), 2469135.78);
        // The last width set is the one saved (the stored width carries the font's padding).
        QVERIFY2(qAbs(r.width(s, QStringLiteral("A")) - 25) < 1, qPrintable(QString::number(r.width(s, "A"))));
        QCOMPARE(r.width(s, QStringLiteral("B")), -1.0);
    }

    // A cell keeps 16 significant digits, a spreadsheet 15: an amount with more is rounded to 15
    // of them, or to the decimals its format shows when those reach further, before it is
    // written, so it reads back as the cent the report prints (half away from zero). Text is
    // rounded exactly; a double from its shortest text.
    void amountsReadBackAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString money = QStringLiteral("#,##0.00");
        QTest::newRow("13 integer digits, four decimals") << "1207074802900.7552" << false << money << "1207074802900.76";
        QTest::newRow("the same through a double") << "1207074802900.7552" << true << money << "1207074802900.76";
        QTest::newRow("negative") << "-1207074802900.7552" << false << money << "-1207074802900.76";
        QTest::newRow("a carry into the whole part") << "9999999999999.9951" << false << money << "10000000000000.00";
        QTest::newRow("14 integer digits: rounded, the best a cell holds")
            << "12345678901234.5678" << false << money << "12345678901234.57";
        QTest::newRow("15 digits are kept as given") << "1234567890.12345" << false << money << "1234567890.12345";
        QTest::newRow("a quantity keeps its fraction") << "12.5" << true << "#,##0" << "12.5";
        QTest::newRow("a percentage shows two more decimals") << "123456789012.345678" << false << "0.00%"
                                                              << "123456789012.3457";
        QTest::newRow("below the cent kept to 15 digits, so that a column sums as the amounts do")
            << "1234.56789012345678" << false << money << "1234.56789012346";
        QTest::newRow("the same fraction through a double") << "1234.56789012345678" << true << money << "1234.56789012346";
    }
    void amountsReadBackAsShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, asDouble);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("valores.xlsx"));
        {
            Workbook book(path);
            const auto cellFormat = book.addFormat({format});
            Sheet &s = book.addSheet(QStringLiteral("Valores"));
            if (asDouble)
                s.writeNumber(0, 0, text.toDouble(), cellFormat);
            else
                s.writeNumber(0, 0, QStringView(text), cellFormat);
            book.save();
        }
        const tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const tests::XlsxCell cell = r.cell(QStringLiteral("Valores"), 0, 0);
        QCOMPARE(cell.type, QStringLiteral("n"));
        // Exactly: QCOMPARE takes doubles 1e-12 apart for equal, and a cent at 1e12 is 1e-14.
        const double read = cell.value.toDouble();
        QVERIFY2(read == expected.toDouble(), qPrintable(QString::number(read, 'f', 10)));
    }

    void cellReferences_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reference");
        QTest::newRow("first cell") << 0 << 0 << "A1";
        QTest::newRow("last single letter") << 9 << 25 << "Z10";
        QTest::newRow("first two letters") << 0 << 26 << "AA1";
        QTest::newRow("AZ then BA") << 99 << 52 << "BA100";
        QTest::newRow("first three letters") << 0 << 702 << "AAA1";
    }
    void cellReferences()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, reference);
        QCOMPARE(platform::xlsx::cellReference(row, column), reference);
    }

    // A formula is kept as written, with its value cached for readers that do not calculate, in
    // its format; the number a cell holds is the one writeNumber returns.
    void formulaWithCachedValue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("formula.xlsx"));
        {
            Workbook book(path, {.constantMemory = true});
            const auto amount = book.addFormat({QStringLiteral("#,##0.00"), true});
            Sheet &s = book.addSheet(QStringLiteral("Soma"));
            double sum = s.writeNumber(0, 0, u"1207074802900.7552", amount);
            QCOMPARE(sum, 1207074802900.76);
            sum += s.writeNumber(1, 0, 0.25, amount);
            s.writeFormula(2, 0, QStringLiteral("=SUM(A1:A2)"), sum, amount);
            book.save();
        }
        const tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const tests::XlsxCell cell = r.cell(QStringLiteral("Soma"), 2, 0);
        QCOMPARE(cell.type, QStringLiteral("f"));
        QCOMPARE(cell.value.toString(), QStringLiteral("=SUM(A1:A2)"));
        QCOMPARE(cell.cached.toDouble(), 1207074802901.01);
        QCOMPARE(cell.format, QStringLiteral("#,##0.00"));
        QVERIFY(cell.bold);
    }

    // A formula's cached value is kept as a number cell's: it reads back as the cent the format
    // shows, given as exact text or as a double, not as its 16 significant digits (...900,755,
    // which reads ,75 where the exact total prints ,76).
    void cachedValuesReadBackAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<double>("expected");
        QTest::newRow("exact total") << "1207074802900.7552" << false << 1207074802900.76;
        QTest::newRow("the same through a double") << "1207074802900.7552" << true << 1207074802900.76;
        QTest::newRow("a sum of doubles") << "" << true << 1207074802900.76;
        QTest::newRow("what a double would round up") << "8000000000000.2146" << false << 8000000000000.21;
        QTest::newRow("15 digits are kept as given") << "1234567890.12345" << false << 1234567890.12345;
    }
    void cachedValuesReadBackAsShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, asDouble);
        QFETCH(double, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cache.xlsx"));
        {
            Workbook book(path, {.constantMemory = true});
            const auto amount = book.addFormat({QStringLiteral("#,##0.00"), true});
            Sheet &s = book.addSheet(QStringLiteral("Soma"));
            const double value = text.isEmpty() ? 1207074802000.5 + 900.2552 : text.toDouble();
            const double cached = asDouble ? s.writeFormula(0, 0, QStringLiteral("=1+1"), value, amount)
                                           : s.writeFormula(0, 0, QStringLiteral("=1+1"), QStringView(text), amount);
            QVERIFY(cached == expected);
            book.save();
        }
        const tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const double read = r.cell(QStringLiteral("Soma"), 0, 0).cached.toDouble();
        QVERIFY2(read == expected, qPrintable(QString::number(read, 'f', 6)));
    }

    // Under a locale whose decimal mark is a comma, as the suite's Brazilian users run it, the
    // numbers in the file still use the point a spreadsheet reads: fractions, date-times, cached
    // formula values and column widths, written row by row or all at the end.
    void numbersUnderACommaLocale_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("in memory") << false;
        QTest::newRow("constant memory") << true;
    }
    void numbersUnderACommaLocale()
    {
        QFETCH(bool, constantMemory);
        const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
        auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, previous.constData()); });
        QVERIFY2(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), "the pt_BR.UTF-8 locale is not installed (locale-gen)");
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        QCOMPARE(QByteArray(probe), QByteArray("1,5"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("virgula.xlsx"));
        {
            Workbook book(path, {.constantMemory = constantMemory});
            Sheet &s = book.addSheet(QStringLiteral("Valores"));
            s.writeNumber(0, 0, u"1234.56");
            s.writeNumber(0, 1, -0.25);
            s.writeDateTime(0, 2, QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)));
            s.writeFormula(1, 0, QStringLiteral("=A1+B1"), 1234.31);
            s.writeText(2, 0, QStringLiteral("fim"));
            s.setColumnWidth(0, 12.5);
            book.save();
        }
        const tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QString s = QStringLiteral("Valores");
        QCOMPARE(r.cell(s, 0, 0).type, QStringLiteral("n"));
        QCOMPARE(r.cell(s, 0, 0).value.toDouble(), 1234.56);
        QCOMPARE(r.cell(s, 0, 1).value.toDouble(), -0.25);
        QCOMPARE(r.cell(s, 0, 2).value.toString(), QStringLiteral("2026-03-05T14:30:15"));
        QCOMPARE(r.cell(s, 1, 0).cached.toDouble(), 1234.31);
        QVERIFY(qAbs(r.width(s, QStringLiteral("A")) - 12.5) < 1);
    }

    void constantMemoryRefusesRowsAbove()
    {
        QTemporaryDir dir;
        Workbook book(dir.filePath(QStringLiteral("ordem.xlsx")), {.constantMemory = true});
        Sheet &s = book.addSheet();
        s.writeText(5, 0, QStringLiteral("linha 6"));
        s.writeText(5, 3, QStringLiteral("mesma linha"));
        QVERIFY_THROWS_EXCEPTION(XlsxError, s.writeText(2, 0, QStringLiteral("acima")));
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("sheet name with a slash") << "slash";
        QTest::newRow("repeated sheet name") << "repeated";
        QTest::newRow("number text that is no number") << "number";
        QTest::newRow("cached total that is no number") << "cached";
        QTest::newRow("folder that does not exist") << "folder";
    }

    void badInput()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const auto attempt = [&] {
            if (what == u"folder") {
                Workbook book(dir.filePath(QStringLiteral("nao/existe.xlsx")));
                return;
            }
            Workbook book(dir.filePath(QStringLiteral("x.xlsx")));
            Sheet &s = book.addSheet(QStringLiteral("Dados"));
            if (what == u"slash")
                book.addSheet(QStringLiteral("a/b"));
            else if (what == u"repeated")
                book.addSheet(QStringLiteral("Dados"));
            else if (what == u"number")
                s.writeNumber(0, 0, u"12,5");
            else if (what == u"cached")
                s.writeFormula(0, 0, QStringLiteral("=SUM(A2:A3)"), u"12,5");
        };
        QVERIFY_THROWS_EXCEPTION(XlsxError, attempt());
        QCOMPARE(platform::xlsx::safeSheetName(QStringLiteral("a/b:c[1]")), QStringLiteral("a_b_c_1_"));
    }

    // The file appears only complete: an unsaved workbook leaves nothing, a saved one replaces
    // the old file whole, and no temporary file stays behind.
    void saveReplacesWholeOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("planilha.xlsx"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("antigo");
        }
        {
            Workbook unsaved(path);
            unsaved.addSheet().writeText(0, 0, QStringLiteral("nunca gravado"));
        }
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("antigo"));
        old.close();
        {
            Workbook book(path);
            book.addSheet(QStringLiteral("Nova")).writeText(0, 0, QStringLiteral("novo"));
            book.save();
            QVERIFY_THROWS_EXCEPTION(XlsxError, book.save());
        }
        const tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.cell(QStringLiteral("Nova"), 0, 0).value.toString(), QStringLiteral("novo"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("planilha.xlsx")});
    }
};

QTEST_GUILESS_MAIN(tst_Workbook)
#include "tst_workbook.moc"
