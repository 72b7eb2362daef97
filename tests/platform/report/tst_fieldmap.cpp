// The map of printed fields a laid-out document keeps: which source, row and column each printed
// value came from, where it stands, and the order a keyboard walks them in. Nothing is painted.
#include "platform/report/report.h"
#include "platform/report/units.h"

#include <QGuiApplication>
#include <QTest>

using namespace platform::report;

namespace {

// What a placement refers to, as text: "itens:3:VALOR".
QString describe(const Document &doc, const FieldPlacement &f)
{
    return doc.sourceName(f.source) + u':' + QString::number(f.row) + u':' + doc.fieldName(f.field);
}

QString describe(const Document &doc, int page, int index)
{
    return index < 0 ? QStringLiteral("-") : describe(doc, doc.page(page).fields()[size_t(index)]);
}

int find(const Document &doc, int page, const QString &what)
{
    const auto &fields = doc.page(page).fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (describe(doc, fields[i]) == what)
            return int(i);
    return -1;
}

// A list of items (code, blank-when-zero amount) under a header that reads another source.
struct ItemList
{
    MemoryDataSource items{QStringList{"CODIGO", "VALOR"}};
    MemoryDataSource heading{QStringList{"EMPRESA"}};
    Report report;

    explicit ItemList(int rows)
    {
        items.setName(QStringLiteral("itens"));
        heading.setName(QStringLiteral("cabecalho"));
        heading.addRow({QStringLiteral("Comércio Um")});
        for (int i = 0; i < rows; ++i)
            items.addRow({QStringLiteral("A%1").arg(i), i == 2 ? QVariant(QStringLiteral("0")) : QVariant(QString::number(i) + ".50")});
        report.setDataSource(&items);
        report.pageHeader()->setHeight(mm(12));
        report.pageHeader()->addField(QStringLiteral("EMPRESA"), {10, 2, 80, 5})->setDataSource(&heading);
        report.detail()->setHeight(mm(6));
        report.detail()->addField(QStringLiteral("CODIGO"), {10, 0.5, 30, 4});
        DataField *valor = report.detail()->addField(QStringLiteral("VALOR"), {60, 0.5, 30, 4}, {}, Qt::AlignRight,
                                                     QStringLiteral("##,#0.00"));
        valor->setBlankWhenZero(true);
    }
};

// Four columns of figures side by side, as a statement lays out its sections: the columns have
// lines at different heights, and a column's result sits lower down.
struct Sections
{
    MemoryDataSource lines{QStringList{"A0", "A1", "A9", "B0", "B1", "B2", "C0"}};
    Report report;

    Sections()
    {
        lines.setName(QStringLiteral("linhas"));
        lines.addRow({"1", "2", "3", "4", "5", "6", "7"});
        report.setDataSource(&lines);
        Band *b = report.detail();
        b->setHeight(mm(60));
        const struct { const char *field; double x, y; } at[] = {
            {"A0", 0, 0}, {"A1", 0, 4}, {"A9", 0, 40}, {"B0", 70, 0}, {"B1", 70, 4}, {"B2", 70, 8}, {"C0", 140, 0.5},
        };
        for (const auto &a : at)
            b->addField(QString::fromLatin1(a.field), {a.x, a.y, 30, 3.2});
    }
};

} // namespace

class TestFieldMap : public QObject
{
    Q_OBJECT
private slots:
    void everyPrintedFieldIsMapped();
    void pointFindsTheField();
    void readingOrderAcrossPages();
    void moves_data();
    void moves();
};

void TestFieldMap::everyPrintedFieldIsMapped()
{
    ItemList list(5);
    const auto doc = list.report.generate();
    QCOMPARE(doc->pageCount(), 1);
    QStringList seen;
    for (const FieldPlacement &f : doc->page(0).fields())
        seen << describe(*doc, f);
    // The header's field names its own source; the zero left blank is no value to point at.
    QCOMPARE(seen, QStringList({"cabecalho:0:EMPRESA", "itens:0:CODIGO", "itens:0:VALOR", "itens:1:CODIGO",
                                "itens:1:VALOR", "itens:2:CODIGO", "itens:3:CODIGO", "itens:3:VALOR",
                                "itens:4:CODIGO", "itens:4:VALOR"}));
    // Each box is the field's own, on the line its row printed on.
    const FieldPlacement &valor1 = doc->page(0).fields()[size_t(find(*doc, 0, "itens:1:VALOR"))];
    const double top = list.report.pageSetup().marginTop().dots() + mm(12).dots() + mm(6).dots() + mm(0.5).dots();
    QCOMPARE(qRound(valor1.y), qRound(top));
    QCOMPARE(qRound(valor1.x), qRound(list.report.pageSetup().marginLeft().dots() + mm(60).dots()));
    QCOMPARE(qRound(valor1.w), qRound(mm(30).dots()));
}

void TestFieldMap::pointFindsTheField()
{
    ItemList list(3);
    const auto doc = list.report.generate();
    const Page &page = doc->page(0);
    const FieldPlacement &valor = page.fields()[size_t(find(*doc, 0, "itens:1:VALOR"))];
    QCOMPARE(describe(*doc, 0, page.fieldAt(valor.box().center())), QStringLiteral("itens:1:VALOR"));
    QCOMPARE(describe(*doc, 0, page.fieldAt(valor.box().topLeft() + QPointF(1, 1))), QStringLiteral("itens:1:VALOR"));
    // Between the code and the amount, and below the list, there is nothing.
    QCOMPARE(page.fieldAt(QPointF(valor.x - mm(10).dots(), valor.y + 5)), -1);
    QCOMPARE(page.fieldAt(QPointF(valor.x + 5, valor.y + mm(40).dots())), -1);
    // Only among the fields asked for.
    const std::vector<int> codes{find(*doc, 0, "itens:0:CODIGO"), find(*doc, 0, "itens:1:CODIGO")};
    QCOMPARE(page.fieldAt(valor.box().center(), &codes), -1);
}

void TestFieldMap::readingOrderAcrossPages()
{
    ItemList list(80);
    const auto doc = list.report.generate();
    QVERIFY(doc->pageCount() >= 2);
    int expectedRow = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const Page &page = doc->page(p);
        std::vector<int> values;
        for (size_t i = 0; i < page.fields().size(); ++i)
            if (doc->fieldName(page.fields()[i].field) == QLatin1String("VALOR"))
                values.push_back(int(i));
        // Laid out in any order, read top to bottom: each page goes on where the last one ended.
        std::vector<int> shuffled(values.rbegin(), values.rend());
        for (const int i : page.readingOrder(&shuffled)) {
            if (expectedRow == 2)
                ++expectedRow; // blank
            QCOMPARE(describe(*doc, p, i), QStringLiteral("itens:%1:VALOR").arg(expectedRow));
            ++expectedRow;
        }
        // The header comes first, then each row from the left.
        const std::vector<int> all = page.readingOrder();
        QCOMPARE(describe(*doc, p, all.front()), QStringLiteral("cabecalho:0:EMPRESA"));
        QVERIFY(describe(*doc, p, all[1]).endsWith(QLatin1String(":CODIGO")));
    }
    QCOMPARE(expectedRow, 80);
}

void TestFieldMap::moves_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("move");
    QTest::addColumn<QString>("to");
    const int L = int(FieldMove::Left), R = int(FieldMove::Right), U = int(FieldMove::Up), D = int(FieldMove::Down);
    QTest::newRow("right along the first line") << "A0" << R << "B0";
    QTest::newRow("a box a little lower is on the same line") << "B0" << R << "C0";
    QTest::newRow("right at the end of a line goes to the next") << "C0" << R << "A1";
    QTest::newRow("left at the start goes back a line") << "A1" << L << "C0";
    QTest::newRow("left of the first is nothing") << "A0" << L << "-";
    QTest::newRow("down in the same column") << "B0" << D << "B1";
    QTest::newRow("down past the other columns' lines to the column's result") << "A1" << D << "A9";
    QTest::newRow("up to the column's line above") << "A9" << U << "A1";
    QTest::newRow("down from a column with nothing below: the nearest line") << "C0" << D << "B1";
    QTest::newRow("down from the last is nothing") << "A9" << D << "-";
    QTest::newRow("up from the top is nothing") << "B0" << U << "-";
}

void TestFieldMap::moves()
{
    QFETCH(QString, from);
    QFETCH(int, move);
    QFETCH(QString, to);
    Sections sections;
    const auto doc = sections.report.generate();
    const int origin = find(*doc, 0, QStringLiteral("linhas:0:") + from);
    QVERIFY(origin >= 0);
    const int landed = doc->page(0).movedField(origin, FieldMove(move));
    QCOMPARE(landed < 0 ? QStringLiteral("-") : doc->fieldName(doc->page(0).fields()[size_t(landed)].field), to);
}

QTEST_MAIN(TestFieldMap)
#include "tst_fieldmap.moc"
