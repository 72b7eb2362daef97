// The page viewer offscreen: generation into it, navigation, zoom modes, scroll bars, and that
// only the pages in sight are rendered (and rendered once while cached).
#include "statement_fixture.h"

#include "platform/report/pageviewer.h"

#include <QDir>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace platform::report;

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void generatesIntoViewer();
    void navigation();
    void zoomModes();
    void rendersOnlyVisiblePages();
    void continuousRendersVisiblePagesOnly();
    void scrollBarsAndKeys();
    void printFromViewer();
    void reportDestroyedFirst();
    void failedGenerationKeepsPages();
    void doorsByKeyAndMouse();

private:
    std::unique_ptr<fixture::Statement> m_s;
    std::unique_ptr<PageViewer> m_v;
    void paint() { m_v->viewport()->grab(); }
};

void TestViewer::init()
{
    m_s = std::make_unique<fixture::Statement>(120, 90);
    m_v = std::make_unique<PageViewer>();
    m_v->resize(800, 600);
    m_v->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_v.get()));
    m_v->setReport(&m_s->report);
    m_s->report.setDevice(Device::Screen);
}

void TestViewer::cleanup()
{
    m_v.reset();
    m_s.reset();
}

void TestViewer::generatesIntoViewer()
{
    QSignalSpy status(m_v.get(), &PageViewer::statusChanged);
    QSignalSpy pages(m_v.get(), &PageViewer::pageChanged);
    QCOMPARE(m_v->pageCount(), 0);
    QVERIFY(m_s->report.print());
    const int n = m_s->report.document()->pageCount();
    QVERIFY(n >= 5);
    QCOMPARE(m_v->pageCount(), n);
    QCOMPARE(m_v->absolutePageNo(), 1);
    QVERIFY(!m_v->isBusy());
    QStringList texts;
    for (const auto &args : status)
        texts << args.at(0).toString();
    QVERIFY(texts.contains("Gerando página 1..."));
    QVERIFY(texts.contains("Gerando página 3..."));
    QCOMPARE(texts.last(), QStringLiteral("Página 1 de %1").arg(n));
    QCOMPARE(m_v->statusText(), texts.last());
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 1);
    // A Screen print without a viewer is an error, not a silent nothing.
    Report lonely;
    lonely.setDevice(Device::Screen);
    QVERIFY_THROWS_EXCEPTION(ReportError, lonely.print());
}

void TestViewer::navigation()
{
    m_s->report.print();
    const int n = m_v->pageCount();
    QSignalSpy pages(m_v.get(), &PageViewer::pageChanged);
    m_v->nextPage();
    QCOMPARE(m_v->absolutePageNo(), 2);
    QCOMPARE(m_v->statusText(), QStringLiteral("Página 2 de %1").arg(n));
    m_v->lastPage();
    QCOMPARE(m_v->absolutePageNo(), n);
    m_v->nextPage(); // nothing after the last
    QCOMPARE(m_v->absolutePageNo(), n);
    m_v->priorPage();
    QCOMPARE(m_v->absolutePageNo(), n - 1);
    m_v->gotoPage(3);
    QCOMPARE(m_v->absolutePageNo(), 3);
    m_v->gotoPage(0);
    m_v->gotoPage(n + 1);
    QCOMPARE(m_v->absolutePageNo(), 3);
    m_v->firstPage();
    QCOMPARE(m_v->absolutePageNo(), 1);
    m_v->priorPage();
    QCOMPARE(m_v->absolutePageNo(), 1);
    QList<int> seen;
    for (const auto &args : pages)
        seen << args.at(0).toInt();
    QCOMPARE(seen, (QList<int>{2, n, n - 1, 3, 1}));
}

void TestViewer::zoomModes()
{
    m_s->report.print();
    const int spacing = m_v->pageSpacing();
    QCOMPARE(m_v->zoomMode(), PageViewer::ZoomMode::PageWidth);
    QRect r = m_v->pageRect(1);
    QVERIFY2(qAbs(r.width() - (m_v->viewWidth() - 2 * spacing)) <= 1, qPrintable(QString::number(r.width())));

    m_v->setZoomMode(PageViewer::ZoomMode::WholePage);
    r = m_v->pageRect(1);
    QVERIFY(r.height() <= m_v->viewHeight() - 2 * spacing + 1);
    QVERIFY(r.width() <= m_v->viewWidth() - 2 * spacing + 1);
    QVERIFY(qAbs(r.height() - (m_v->viewHeight() - 2 * spacing)) <= 1 || qAbs(r.width() - (m_v->viewWidth() - 2 * spacing)) <= 1);

    m_v->setZoomPercentage(100);
    QCOMPARE(m_v->zoomMode(), PageViewer::ZoomMode::Percentage);
    QCOMPARE(m_v->zoomPercentage(), 100);
    QVERIFY(qAbs(m_v->pixelsPerMm() - m_v->logicalDpiX() / 25.4) < 1e-6);
    const int full = m_v->pageRect(1).width();
    QVERIFY(qAbs(full - qRound(279.4 * m_v->pixelsPerMm())) <= 1);
    m_v->setZoomPercentage(50);
    QVERIFY(qAbs(m_v->pageRect(1).width() - full / 2) <= 1);
    m_v->setZoomPercentage(150);
    QVERIFY(qAbs(m_v->pageRect(1).width() - full * 3 / 2) <= 1);
}

void TestViewer::rendersOnlyVisiblePages()
{
    m_s->report.print();
    QCOMPARE(m_v->renderCount(), 0); // nothing painted yet
    paint();
    // KORVA_TEST_OUT=folder keeps a picture of the viewer to look at.
    if (qEnvironmentVariableIsSet("KORVA_TEST_OUT"))
        m_v->grab().save(QDir(qEnvironmentVariable("KORVA_TEST_OUT")).filePath("viewer.png"));
    QCOMPARE(m_v->renderCount(), 1);
    paint();
    QCOMPARE(m_v->renderCount(), 1); // cached
    m_v->nextPage();
    paint();
    QCOMPARE(m_v->renderCount(), 2);
    m_v->firstPage();
    paint();
    QCOMPARE(m_v->renderCount(), 2); // page 1 still cached
    m_v->setZoomMode(PageViewer::ZoomMode::WholePage);
    paint();
    QCOMPARE(m_v->renderCount(), 3); // new zoom, new rendering of the one page in sight
    // A bounded cache drops old pages and renders them again when they come back.
    m_v->setCacheLimit(1);
    m_v->nextPage();
    paint();
    m_v->firstPage();
    paint();
    QCOMPARE(m_v->renderCount(), 5);
}

void TestViewer::continuousRendersVisiblePagesOnly()
{
    m_s->report.print();
    m_v->setContinuous(true);
    m_v->setZoomPercentage(25);
    const int n = m_v->pageCount();
    auto visible = [&] {
        int k = 0;
        for (int p = 1; p <= n; ++p)
            if (m_v->pageRect(p).intersects(m_v->viewport()->rect()))
                ++k;
        return k;
    };
    const int k = visible();
    QVERIFY2(k >= 2 && k < n, qPrintable(QString::number(k)));
    paint();
    QCOMPARE(m_v->renderCount(), k);
    // Scrolling to the end renders the pages that came into view, and only those.
    QSignalSpy pages(m_v.get(), &PageViewer::pageChanged);
    m_v->setVerticalPosition(m_v->verticalRange() - m_v->viewHeight());
    const int k2 = visible();
    paint();
    QVERIFY(m_v->renderCount() <= k + k2);
    QVERIFY(m_v->renderCount() < n + 1);
    QVERIFY(!pages.isEmpty());
    QVERIFY(m_v->absolutePageNo() > 1);
    m_v->gotoPage(2);
    QCOMPARE(m_v->absolutePageNo(), 2);
    QVERIFY(m_v->pageRect(2).top() <= m_v->pageSpacing() + 1);
}

void TestViewer::scrollBarsAndKeys()
{
    m_s->report.print();
    m_v->setZoomPercentage(150);
    QVERIFY(m_v->verticalRange() > m_v->viewHeight());
    QVERIFY(m_v->verticalIncrement() > 0);
    QVERIFY(m_v->horizontalRange() >= m_v->viewWidth());
    m_v->setVerticalPosition(1 << 30); // stays within the bar's limits
    QCOMPARE(m_v->verticalPosition(), m_v->verticalRange() - m_v->viewHeight());
    m_v->setVerticalPosition(-5);
    QCOMPARE(m_v->verticalPosition(), 0);
    m_v->setHorizontalPosition(m_v->horizontalIncrement());
    QCOMPARE(m_v->horizontalPosition(), m_v->horizontalIncrement());

    // Page Down at the foot of a page shows the top of the next one.
    m_v->setVerticalPosition(m_v->verticalRange() - m_v->viewHeight());
    QTest::keyClick(m_v.get(), Qt::Key_PageDown);
    QCOMPARE(m_v->absolutePageNo(), 2);
    QCOMPARE(m_v->verticalPosition(), 0);
    QTest::keyClick(m_v.get(), Qt::Key_PageUp);
    QCOMPARE(m_v->absolutePageNo(), 1);
    QCOMPARE(m_v->verticalPosition(), m_v->verticalRange() - m_v->viewHeight());
    QTest::keyClick(m_v.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_v->absolutePageNo(), m_v->pageCount());
    QTest::keyClick(m_v.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(m_v->absolutePageNo(), 1);

    // Whole page: nothing to scroll, so position 0 is also the last one.
    m_v->setZoomMode(PageViewer::ZoomMode::WholePage);
    QCOMPARE(m_v->verticalRange() - m_v->viewHeight(), 0);
}

void TestViewer::printFromViewer()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed");
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    m_s->report.print();
    m_s->report.setShowPrintDialog(false);
    m_v->print();
    qputenv("HOME", oldHome);
    QVERIFY(QFile::exists(home.filePath("Documents/Report.pdf")));
    QCOMPARE(m_s->beforePrintCalls, 1); // the pages shown are printed, not generated again
}

void TestViewer::reportDestroyedFirst()
{
    m_s->report.print();
    m_s.reset();
    QCOMPARE(m_v->report(), nullptr);
    paint(); // the pages stay viewable
    m_v->nextPage();
    QCOMPARE(m_v->absolutePageNo(), 2);
}

void TestViewer::failedGenerationKeepsPages()
{
    m_s->report.print();
    const int n = m_v->pageCount();
    m_v->gotoPage(2);
    m_s->report.setBeforePrint([] { throw std::runtime_error("falha no gancho"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_s->report.print());
    QVERIFY(!m_v->isBusy());
    QCOMPARE(m_v->pageCount(), n);
    QCOMPARE(m_v->statusText(), QStringLiteral("Página 2 de %1").arg(n));
    // A hook of a band may throw too; the engine is left usable.
    m_s->report.setBeforePrint({});
    m_s->costObjectFooter->setBeforePrint([] { throw std::runtime_error("falha na banda"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_s->report.print());
    m_s->costObjectFooter->setBeforePrint({});
    QVERIFY(m_s->report.print());
    QCOMPARE(m_v->pageCount(), n);
}

// The family list's values as doors: the arrow keys walk them row by row across the pages and
// back, Enter and a double-click open the one lit, and a point outside every door opens nothing.
void TestViewer::doorsByKeyAndMouse()
{
    m_s->families.setName(QStringLiteral("familias"));
    m_v->setFieldFilter([](const Document &doc, const FieldPlacement &f) {
        return doc.sourceName(f.source) == QLatin1String("familias") && doc.fieldName(f.field) == QLatin1String("VALOR");
    });
    QVERIFY(m_s->report.print());
    QSignalSpy opened(m_v.get(), &PageViewer::fieldActivated);
    const auto litRow = [this] {
        return m_v->document()->page(m_v->currentFieldPage() - 1).fields()[size_t(m_v->currentField())].row;
    };
    m_v->setFocus();
    QTest::keyClick(m_v.get(), Qt::Key_Down);
    QCOMPARE(litRow(), 0);
    int crossed = 0;
    for (int row = 1; row < 120; ++row) {
        if (row % 7 == 3)
            continue; // a zero left blank is no door
        const int page = m_v->absolutePageNo();
        QTest::keyClick(m_v.get(), Qt::Key_Down);
        QCOMPARE(litRow(), row);
        QCOMPARE(m_v->currentFieldPage(), m_v->absolutePageNo());
        crossed += m_v->absolutePageNo() != page;
        // The lit value is always in sight.
        QVERIFY(m_v->viewport()->rect().contains(m_v->fieldRect(m_v->currentFieldPage(), m_v->currentField())));
    }
    QVERIFY(crossed >= 1);
    // Past the last value the highlight stays; the keys then scroll the page as before.
    QTest::keyClick(m_v.get(), Qt::Key_Down);
    QCOMPARE(litRow(), 119);
    QTest::keyClick(m_v.get(), Qt::Key_Up);
    QCOMPARE(litRow(), 118);
    QTest::keyClick(m_v.get(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toInt(), m_v->currentFieldPage());
    QCOMPARE(opened.at(0).at(1).toInt(), m_v->currentField());
    paint();

    m_v->firstPage();
    const std::vector<int> &doors = m_v->doors(0);
    QVERIFY(doors.size() > 3);
    const QRect third = m_v->fieldRect(1, doors[2]);
    QTest::mouseDClick(m_v->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).at(1).toInt(), doors[2]);
    QCOMPARE(litRow(), 2);
    // Left of the value lies its group's name: no door.
    QTest::mouseDClick(m_v->viewport(), Qt::LeftButton, {}, QPoint(third.left() - 40, third.center().y()));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(m_v->doorAt(QPoint(third.left() - 40, third.center().y())).second, -1);
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
