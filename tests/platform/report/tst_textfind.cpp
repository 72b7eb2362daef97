// Finding typed text in what the pages printed: accents, case and thousands separators do not
// count, the decimal comma does; a find over a generated document reaches its last page and marks
// the characters found where they printed.
#include "platform/report/report.h"
#include "platform/report/textfind.h"
#include "platform/report/units.h"

#include <QGuiApplication>
#include <QTest>

using namespace platform::report;

namespace {

QString spans(const std::vector<std::pair<qsizetype, qsizetype>> &found)
{
    QStringList out;
    for (const auto &[start, length] : found)
        out << QStringLiteral("%1:%2").arg(start).arg(length);
    return out.join(u' ');
}

} // namespace

class TestTextFind : public QObject
{
    Q_OBJECT
private slots:
    void inText_data();
    void inText();
    void acrossPages();
};

void TestTextFind::inText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("found"); // start:length in the text, space-separated

    QTest::newRow("case does not count") << "RECEITA BRUTA" << "receita Bruta" << "0:13";
    QTest::newRow("accents do not count") << "Crédito de ICMS" << "credito" << "0:7";
    QTest::newRow("accented needle finds plain text") << "ACAO" << "ação" << "0:4";
    QTest::newRow("accent already apart from its letter") << QStringLiteral("Cre\u0301dito") << "CRÉDITO" << "0:8";
    QTest::newRow("amount typed without separators") << "1.794.678,38" << "1794678,38" << "0:12";
    QTest::newRow("amount typed as printed") << "1.794.678,38" << "1.794.678,38" << "0:12";
    QTest::newRow("amount typed half way") << "1.794.678,38" << "1.794." << "0:5";
    QTest::newRow("part of an amount keeps its separators") << "1.794.678,38" << "94678" << "3:6";
    QTest::newRow("the decimal comma counts") << "1.794.678,38" << "179467838" << "";
    QTest::newRow("a dot after a word is no separator") << "Ltda. 2" << "ltda 2" << "";
    QTest::newRow("non-breaking space as a space") << QStringLiteral("R$\u00a010") << "r$ 10" << "0:5";
    QTest::newRow("every occurrence, left to right") << "Vendas - vendas" << "VENDAS" << "0:6 9:6";
    QTest::newRow("no match") << "Vendas" << "compras" << "";
    QTest::newRow("empty needle finds nothing") << "Vendas" << "" << "";
}

void TestTextFind::inText()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QString, found);
    QCOMPARE(spans(findInText(text, needle)), found);
}

void TestTextFind::acrossPages()
{
    MemoryDataSource items{QStringList{"CODIGO", "VALOR"}};
    for (int i = 0; i < 120; ++i)
        items.addRow({QStringLiteral("Conta %1").arg(i), i == 119 ? QStringLiteral("1794678.38") : QStringLiteral("%1.50").arg(i)});
    Report report;
    report.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    report.setDataSource(&items);
    report.pageHeader()->setHeight(mm(12));
    report.pageHeader()->addLabel(QStringLiteral("Composição das Contas"), {10, 2, 120, 5});
    report.detail()->setHeight(mm(6));
    report.detail()->addField(QStringLiteral("CODIGO"), {10, 0.5, 30, 4});
    report.detail()->addField(QStringLiteral("VALOR"), {60, 0.5, 40, 4}, {}, Qt::AlignRight, QStringLiteral("##,#0.00"));
    const auto doc = report.generate();
    QVERIFY(doc->pageCount() >= 3);
    const int last = doc->pageCount() - 1;

    TextFinder finder(*doc);
    // Printed text that is no field: the heading of every page, in page order.
    const std::vector<TextMatch> headings = finder.find(u"COMPOSICAO");
    QCOMPARE(int(headings.size()), doc->pageCount());
    for (int p = 0; p < doc->pageCount(); ++p)
        QCOMPARE(headings[size_t(p)].page, p);

    // The amount on the last page, typed without its separators; its box is the amount's own,
    // right-aligned in the field, on the field's line.
    const std::vector<TextMatch> amount = finder.find(u"1794678,38");
    QCOMPARE(amount.size(), size_t(1));
    QCOMPARE(amount[0].page, last);
    const Page &page = doc->page(last);
    QCOMPARE(page.text(page.primitives()[size_t(amount[0].primitive)]), QStringLiteral("1.794.678,38"));
    const FieldPlacement &valor = page.fields().back();
    QCOMPARE(doc->fieldName(valor.field), QStringLiteral("VALOR"));
    QVERIFY(amount[0].box.width() > mm(10).dots());
    QCOMPARE(qRound(amount[0].box.right()), qRound(valor.box().right()));
    QVERIFY(valor.box().contains(amount[0].box.center()));

    // Part of a name: the box covers those characters only.
    const std::vector<TextMatch> code = finder.find(u"119");
    QCOMPARE(code.size(), size_t(1));
    QCOMPARE(code[0].start, qsizetype(6));
    QCOMPARE(code[0].length, qsizetype(3));
    QVERIFY(code[0].box.left() > page.fields()[page.fields().size() - 2].x + 1);

    QVERIFY(finder.find(u"inexistente").empty());
}

QTEST_MAIN(TestTextFind)
#include "tst_textfind.moc"
