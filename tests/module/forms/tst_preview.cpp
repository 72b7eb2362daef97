/*
 * Drives the report preview window as a user would, with key presses, button clicks and zoom
 * choices, and reads back the viewer's page, zoom and scroll position. Execute blocks in a modal
 * loop, so the checks run inside it: a zero timer is queued first, and its body waits for the
 * window, does the checks and closes the window, which lets Execute return. A LinesReport supplies
 * numbered lines and counts its generations. The paging and scrolling keys are sent to the page
 * number box, which has the focus when the window opens, and must reach the viewer from there.
 */
#include "module/forms/tf_preview.h"
#include "module/forms/tnumedit.h"
#include "platform/app/moduleapplication.h"
#include "platform/report/pageviewer.h"
#include "testreports.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace module::forms;
using forms_test::LinesReport;
using platform::report::PageViewer;

namespace {

// Runs `body` inside the preview's modal loop once the window is active, then closes it.
bool runPreview(TF_Preview &preview, platform::report::Report &report, const std::function<void()> &body)
{
    // Stays false when the window does not become active, so a run whose checks were skipped fails
    // in the caller's QVERIFY.
    bool active = false;
    // Queued before Execute, because the statement after Execute is reached only once the window
    // has closed. The lambda can use the locals by reference, as Execute does not return before
    // then.
    QTimer::singleShot(0, &preview, [&] {
        active = QTest::qWaitForWindowActive(&preview);
        if (active)
            body();
        // Reached even when a check in body fails, since QVERIFY and QCOMPARE return from the body
        // alone. Without the close, Execute would go on waiting.
        preview.close();
    });
    preview.Execute(report);
    return active;
}


// A picture to look at: KORVA_SHOT_DIR=folder saves the window as NAME.png there.
void shot(QWidget *window, const char *name)
{
    if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageNumbers_data();
    void pageNumbers();
    void generatesOncePerExecute();
    void typedPageAndEnter();
    void typedPageAndTab();
    void pageOutOfRangeShowsTheCurrentPage_data();
    void pageOutOfRangeShowsTheCurrentPage();
    void captionsAreNavy();
    void ctrlHomeEndChangePagesOthersScroll();
    void pageDownAndUpCrossPages();
    void pageButtonsUpdateTheBox();
    void badPageNumberReachesTheFailureHandler();
    void zoomEntries();
    void escCloses();
    void findBar();
};

void TestPreview::initTestCase()
{
    // The number box texts and the QLocale() in the page number rows need the comma as decimal
    // separator.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestPreview::pageNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("page");
    QTest::newRow("whole") << "3" << true << 3;
    // 2147483647 is the largest 32-bit int and still passes; the next row is one more and must be
    // refused instead of wrapping to a negative page.
    QTest::newRow("largest int") << "2147483647" << true << 2147483647;
    QTest::newRow("beyond int") << "2147483648" << false << 0;
    QTest::newRow("fraction") << "3,5" << false << 0;
}

void TestPreview::pageNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, page);
    const long double value = numedit::StrToValue(text, QLocale());
    if (valid) {
        QCOMPARE(pageNumberFromValue(value), page);
    } else {
        QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, pageNumberFromValue(value));
    }
}

void TestPreview::generatesOncePerExecute()
{
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        QCOMPARE(lines.generations, 1);
        QVERIFY(preview.isExecuted());
        QVERIFY(preview.NumEdit1->hasFocus());
        QCOMPARE(preview.NumEdit1->text(), QStringLiteral("1"));
        QCOMPARE(preview.L_Status->text(), preview.ppViewer1->statusText());
        QVERIFY(preview.L_Status->text() != QLatin1String("..."));
        QVERIFY(preview.windowState() & Qt::WindowMaximized);

        // Zoom through the menu shortcut, which hands the focus back to the page box.
        QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(preview.AdrockComboBox1->hasFocus());
        // setCurrentIndex does not emit activated, which a combo box sends for a user's choice, so
        // the test emits it to run the zoom handler.
        preview.AdrockComboBox1->setCurrentIndex(5);
        emit preview.AdrockComboBox1->activated(5);
        QVERIFY(preview.NumEdit1->hasFocus());
        QCOMPARE(preview.ppViewer1->zoomPercentage(), 50);
        // Away by Tab and back by Ctrl+G.
        QTest::keyClick(preview.NumEdit1, Qt::Key_Tab);
        QVERIFY(!preview.NumEdit1->hasFocus());
        // The key goes to whatever control has the focus now, so the shortcut has to work from
        // outside the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(preview.NumEdit1->hasFocus());
        QCOMPARE(preview.NumEdit1->selectedText(), preview.NumEdit1->text());
        QCOMPARE(lines.generations, 1);
    }));
    QCOMPARE(lines.generations, 1);

    // The same window object is run again: it generates the report once more, and its zoom entry
    // is back at 0 after the 5 chosen above.
    QVERIFY(runPreview(preview, lines.report, [&] { QCOMPARE(lines.generations, 2); }));
    QCOMPARE(preview.AdrockComboBox1->currentIndex(), 0);
}

void TestPreview::typedPageAndEnter()
{
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        QVERIFY(preview.ppViewer1->pageCount() >= 4);
        // The 3 has to replace the 1 the box opens with; added to it, the number would be 13 or
        // 31.
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("3"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
        QVERIFY(preview.NumEdit1->hasFocus());
        QCOMPARE(preview.NumEdit1->text(), QStringLiteral("3"));
    }));
}

// A page the report does not have moves nothing, and the box shows the page the viewer is on.
void TestPreview::pageOutOfRangeShowsTheCurrentPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("beyond the last, Enter") << "99" << int(Qt::Key_Return);
    QTest::newRow("zero, Tab") << "0" << int(Qt::Key_Tab);
}

void TestPreview::pageOutOfRangeShowsTheCurrentPage()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        // Starts from page 2, so that a box merely reset to 1 would not pass.
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("2"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
        // Enter leaves the focus and the 2 in the box; selecting it makes the typed number replace
        // it.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, typed);
        QTest::keyClick(preview.NumEdit1, Qt::Key(key));
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
        QCOMPARE(preview.NumEdit1->text(), QStringLiteral("2"));
    }));
}

// The two panel captions of the toolbar are navy, as the window draws them.
void TestPreview::captionsAreNavy()
{
    LinesReport lines(10);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        shot(&preview, "F_Preview");
        for (QLabel *label : {preview.Label2, preview.Label3}) {
            const QImage image = label->grab().toImage();
            int navy = 0, grey = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Navy is (0, 0, 128) and meets this first condition. Grey means that green
                    // and blue lie within 15 of red and red is below 200, which takes in black and
                    // a disabled text colour such as (160, 160, 160) but leaves out a light
                    // background such as (240, 240, 240).
                    if (c.blue() > 90 && c.red() < 60 && c.green() < 60)
                        ++navy;
                    else if (c.red() < 200 && qAbs(c.red() - c.blue()) < 16 && qAbs(c.red() - c.green()) < 16)
                        ++grey;
                }
            // More than 5 navy pixels show that text was drawn at all; outnumbering the grey ones
            // shows that navy is its main colour, with room for blended edge pixels.
            QVERIFY2(navy > 5 && navy > grey, qPrintable(QStringLiteral("%1: %2 navy, %3 grey pixels")
                                                            .arg(label->text()).arg(navy).arg(grey)));
        }
    }));
}

void TestPreview::typedPageAndTab()
{
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("2"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Tab);
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
        QVERIFY(!preview.NumEdit1->hasFocus());
    }));
}

void TestPreview::ctrlHomeEndChangePagesOthersScroll()
{
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        PageViewer &v = *preview.ppViewer1;
        TNumEdit *box = preview.NumEdit1;
        // The largest scroll position: the scroll range less the part that is visible.
        const int bottom = v.verticalRange() - v.viewHeight();
        QVERIFY2(bottom > 0, "the page must be taller than the view");

        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(v.absolutePageNo(), v.pageCount());
        QCOMPARE(box->text(), QString::number(v.pageCount()));
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(v.absolutePageNo(), 1);
        QCOMPARE(box->text(), QStringLiteral("1"));

        // On page 2 a plain Home or End that wrongly changed pages would be seen; on page 1, Home
        // could not show it.
        v.gotoPage(2);
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(v.absolutePageNo(), 2);
        QCOMPARE(v.verticalPosition(), bottom);
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(v.absolutePageNo(), 2);
        QCOMPARE(v.verticalPosition(), 0);
        v.setVerticalPosition(bottom);
        // Ctrl+Home changes pages with just Ctrl held. With Shift added it acts as plain Home and
        // scrolls to the top of page 2.
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(v.absolutePageNo(), 2);
        QCOMPARE(v.verticalPosition(), 0);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(v.verticalPosition(), v.verticalIncrement());
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(v.verticalPosition(), 0);
    }));
}

void TestPreview::pageDownAndUpCrossPages()
{
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        PageViewer &v = *preview.ppViewer1;
        TNumEdit *box = preview.NumEdit1;
        const int bottom = v.verticalRange() - v.viewHeight();
        // A page step is ten scroll increments. The page must have more room than that, or the
        // first PageDown would meet the bottom edge before its full step.
        QVERIFY(bottom > 10 * v.verticalIncrement());

        QTest::keyClick(box, Qt::Key_PageDown);
        QCOMPARE(v.absolutePageNo(), 1);
        QCOMPARE(v.verticalPosition(), 10 * v.verticalIncrement());

        QTest::keyClick(box, Qt::Key_End);
        // At the bottom edge PageDown turns to the next page and starts at its top; PageUp from
        // the top goes back to the bottom of the page before, so reading goes on without a gap.
        QTest::keyClick(box, Qt::Key_PageDown);
        QCOMPARE(v.absolutePageNo(), 2);
        QCOMPARE(v.verticalPosition(), 0);
        QCOMPARE(box->text(), QStringLiteral("2"));

        QTest::keyClick(box, Qt::Key_PageUp);
        QCOMPARE(v.absolutePageNo(), 1);
        QCOMPARE(v.verticalPosition(), bottom);
    }));
}

void TestPreview::pageButtonsUpdateTheBox()
{
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        // The clicks build on each other: from page 1 to page 2, then to the last page, the one
        // before it, and the first.
        preview.SpeedButton5->click();
        QCOMPARE(preview.NumEdit1->text(), QStringLiteral("2"));
        preview.SpeedButton6->click();
        QCOMPARE(preview.NumEdit1->text(), QString::number(preview.ppViewer1->pageCount()));
        preview.SpeedButton4->click();
        QCOMPARE(preview.NumEdit1->text(), QString::number(preview.ppViewer1->pageCount() - 1));
        preview.SpeedButton3->click();
        QCOMPARE(preview.NumEdit1->text(), QStringLiteral("1"));
    }));
}

void TestPreview::badPageNumberReachesTheFailureHandler()
{
    QStringList failures;
    bool conversion = false;
    platform::app::ModuleApplication::instance().setFailureHandler([&](QObject *, const std::exception &e) {
        failures << QString::fromUtf8(e.what());
        conversion = dynamic_cast<const platform::app::ConversionError *>(&e) != nullptr;
    });
    LinesReport lines(120);
    TF_Preview preview;
    QVERIFY(runPreview(preview, lines.report, [&] {
        preview.ppViewer1->gotoPage(2);
        // 99999999999 is above 2147483647, the int limit, so turning it into a page number throws.
        // The viewer was put on page 2 first, so that staying there shows it was not moved.
        preview.NumEdit1->setText(QStringLiteral("99999999999"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        QCOMPARE(failures.size(), 1);
        QVERIFY(conversion);
        QVERIFY2(failures[0].contains(QStringLiteral("99999999999")), qPrintable(failures[0]));
        QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
    }));
    platform::app::ModuleApplication::instance().setFailureHandler({});
}

void TestPreview::zoomEntries()
{
    LinesReport lines(10);
    TF_Preview preview;
    QCOMPARE(preview.AdrockComboBox1->count(), 9);
    QVERIFY(runPreview(preview, lines.report, [&] {
        PageViewer &v = *preview.ppViewer1;
        const auto choose = [&](const QString &text) {
            const int index = preview.AdrockComboBox1->findText(text);
            preview.AdrockComboBox1->setCurrentIndex(index);
            emit preview.AdrockComboBox1->activated(index);
        };
        choose(QStringLiteral("Página Inteira"));
        QCOMPARE(v.zoomMode(), PageViewer::ZoomMode::WholePage);
        choose(QStringLiteral("Tamanho Normal"));
        // Remembered and compared after a change to page width, so that "100%" must set the same
        // mode and percentage again and not just leave them in place.
        const auto normal = std::make_pair(v.zoomMode(), v.zoomPercentage());
        choose(QStringLiteral("Largura da Página"));
        QCOMPARE(v.zoomMode(), PageViewer::ZoomMode::PageWidth);
        choose(QStringLiteral("100%"));
        QCOMPARE(std::make_pair(v.zoomMode(), v.zoomPercentage()), normal);
        QCOMPARE(normal.second, 100);
        choose(QStringLiteral("150%"));
        QCOMPARE(v.zoomPercentage(), 150);
    }));
    QVERIFY(!zoomChoiceFor(QStringLiteral("200%")));
}

void TestPreview::escCloses()
{
    LinesReport lines(10);
    TF_Preview preview;
    bool closedByEsc = false;
    QTimer::singleShot(0, &preview, [&] {
        if (!QTest::qWaitForWindowActive(&preview)) {
            // Without this close Execute would not return and the test would hang.
            preview.close();
            return;
        }
        QTest::keyClick(preview.NumEdit1, Qt::Key_Escape);
        // Read before the close below, which would hide the window in either case. That close ends
        // Execute's loop if Esc did not.
        closedByEsc = !preview.isVisible();
        preview.close();
    });
    preview.Execute(lines.report);
    QVERIFY(closedByEsc);
}

// Ctrl+F, typing, F3/Enter and Shift+F3 across pages, the count, the mark painted where the text
// printed, the toolbar button, and Esc closing the bar before the window.
void TestPreview::findBar()
{
    LinesReport lines(120, QStringLiteral("Relatório de Vendas"));
    TF_Preview preview;
    bool closedAfterBar = false;
    QTimer::singleShot(0, &preview, [&] {
        // A lambda of its own: a failing check returns from it alone, and the close after it still
        // ends Execute. The flag then stays false.
        const auto body = [&] {
            QVERIFY(QTest::qWaitForWindowActive(&preview));
            PageViewer &v = *preview.ppViewer1;
            const int pages = v.pageCount();
            // Three pages at least, so that page 2 in the F3 step below is neither the first nor
            // the last.
            QVERIFY(pages >= 3);
            QVERIFY(!preview.Panel_Localiza->isVisible());

            QTest::keyClick(preview.NumEdit1, Qt::Key_F, Qt::ControlModifier);
            QVERIFY(preview.Panel_Localiza->isVisible());
            QVERIFY(preview.E_Localiza->hasFocus());

            // The match on the last page: shown, counted, marked where it printed.
            QTest::keyClicks(preview.E_Localiza, QStringLiteral("LINHA 120"));
            QCOMPARE(v.textMatches().size(), size_t(1));
            QCOMPARE(v.absolutePageNo(), pages);
            QCOMPARE(preview.L_Ocorrencias->text(), QStringLiteral("1 de 1"));
            const QRect mark = v.textMatchRect(0);
            QVERIFY(v.viewport()->rect().contains(mark));
            shot(&preview, "preview-find");
            const QImage seen = v.viewport()->grab().toImage();
            // Red above 200 with blue below 120 is a warm mark colour; white paper has blue 255
            // and fails, and so does black print.
            const QColor inside = seen.pixelColor(mark.topLeft() + QPoint(1, 1));
            QVERIFY2(inside.red() > 200 && inside.blue() < 120, qPrintable(inside.name()));

            // Accents and case do not count: the heading of every page, one after the other.
            preview.E_Localiza->clear();
            QTest::keyClicks(preview.E_Localiza, QStringLiteral("relatorio de vendas"));
            QCOMPARE(int(v.textMatches().size()), pages);
            // The viewer still stands on the last page from the search before, and the new search
            // takes the match there first. Enter then wraps round to match 1.
            QCOMPARE(preview.L_Ocorrencias->text(), QStringLiteral("%1 de %2").arg(pages).arg(pages));
            QTest::keyClick(preview.E_Localiza, Qt::Key_Return);
            QCOMPARE(preview.L_Ocorrencias->text(), QStringLiteral("1 de %1").arg(pages));
            QCOMPARE(v.absolutePageNo(), 1);
            QTest::keyClick(preview.E_Localiza, Qt::Key_F3);
            QCOMPARE(v.absolutePageNo(), 2);
            QCOMPARE(preview.NumEdit1->text(), QStringLiteral("2"));
            QTest::keyClick(preview.E_Localiza, Qt::Key_F3, Qt::ShiftModifier);
            QTest::keyClick(preview.E_Localiza, Qt::Key_Return, Qt::ShiftModifier);
            QCOMPARE(v.absolutePageNo(), pages);
            QCOMPARE(preview.L_Ocorrencias->text(), QStringLiteral("%1 de %1").arg(pages));

            preview.E_Localiza->clear();
            QTest::keyClicks(preview.E_Localiza, QStringLiteral("compras"));
            QVERIFY(v.textMatches().empty());
            QCOMPARE(preview.L_Ocorrencias->text(), QStringLiteral("Nenhuma ocorrência"));

            // Esc closes the bar and its marks; the window stays.
            QTest::keyClick(preview.E_Localiza, Qt::Key_Escape);
            QVERIFY(!preview.Panel_Localiza->isVisible());
            QVERIFY(preview.isVisible());

            // The toolbar's button opens it again, with what it held found again.
            QVERIFY(!preview.B_Localiza->icon().isNull());
            // Set while the bar is closed; the click must both show the bar and search for this
            // text.
            preview.E_Localiza->setText(QStringLiteral("Linha 1"));
            preview.B_Localiza->click();
            QVERIFY(preview.Panel_Localiza->isVisible());
            // Lines holding "Linha 1" are 1 itself, 10 to 19 (10 lines) and 100 to 120 (21 lines),
            // 32 in total.
            QCOMPARE(int(v.textMatches().size()), 1 + 10 + 21);
            shot(&preview, "preview-find-many");

            QTest::keyClick(preview.E_Localiza, Qt::Key_Escape);
            QTest::keyClick(preview.NumEdit1, Qt::Key_Escape);
            closedAfterBar = !preview.isVisible();
        };
        body();
        preview.close();
    });
    preview.Execute(lines.report);
    QVERIFY(closedAfterBar);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
