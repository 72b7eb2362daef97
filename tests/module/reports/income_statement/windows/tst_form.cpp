// The income statement form driven as a user drives it: typing in its editors, the company
// list and its search, preview and print end to end against the database, the failures of a run
// and the report it hands out, read back from the PDF.
#include "module/forms/formlook.h"
#include "module/forms/tf_preview.h"
#include "module/forms/tf_relatorioexportar.h"
#include "module/reports/income_statement/statement/composition.h"
#include "module/reports/income_statement/windows/tf_rdemonstrativoresultadoexercicio.h"
#include "module/search/tf_pesquisaglobal5.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/report/pageviewer.h"
#include "platform/widgets/dateedit.h"
#include "tests/module/errors/modalwatch.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStyleOptionButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace module::reports::income_statement;
using platform::widgets::DateEdit;

namespace {

// Companies 1 and 2 and 100 are the user's, 3 is not. Company 1 has the small statement of
// March 2026 (stock worth 20,00 at both ends, a sale of 1.000,00, expenses of 300 and 50 on cost
// object 1 against a credit of 100 without one: total -250,00, net profit 750,00, 75 % of
// sales). The others have nothing in the period.
void fixture(const tests::TestDatabase &db)
{
    tests::statement::smallFixture(db);
    db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (3, 'Empresa Tres Ltda'),"
             " (100, 'Empresa Cem Ltda')");
    db.admin("insert into korva.permissao_usuario_empresa (usuario, codigo_empresa) values ('korva', 100)");
    db.admin("insert into korva_ger.param_balanco_empresa values (2, '2')");
    db.admin("insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (2, 2)");
}

const QString kNoData = QString::fromUtf8(
    "Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.");
const QString kEmptyDates = QString::fromUtf8("Informe a data inicial e a data final do período.");

struct Failures
{
    QStringList messages;
    QStringList kinds; // "conversion", "database", "other"
    Failures()
    {
        platform::app::ModuleApplication::instance().setFailureHandler([this](QObject *, const std::exception &e) {
            messages << QString::fromUtf8(e.what());
            kinds << (dynamic_cast<const platform::app::ConversionError *>(&e) ? QStringLiteral("conversion")
                      : dynamic_cast<const platform::db::DatabaseError *>(&e) ? QStringLiteral("database")
                                                                              : QStringLiteral("other"));
        });
    }
    ~Failures() { platform::app::ModuleApplication::instance().setFailureHandler({}); }
};

// What the modal windows of one action showed. Message boxes are answered with their default
// button; previews are looked at once their pages are there, then closed; print dialogs are
// accepted (or cancelled); anything else is closed by the watch.
struct Modals
{
    struct Box { QString text; QMessageBox::Icon icon; };
    QList<Box> boxes;
    int previews = 0;
    int pagesSeen = 0;
    int printDialogs = 0;
    bool printToFileOffered = false;
    bool acceptPrint = true;
    std::function<void(module::forms::TF_Preview *)> inPreview;

    std::unique_ptr<tests::ModalWatch> watch;
    void start()
    {
        watch = std::make_unique<tests::ModalWatch>([this](QWidget *window) {
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                boxes << Box{box->text(), box->icon()};
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            } else if (auto *preview = qobject_cast<module::forms::TF_Preview *>(window)) {
                ++previews;
                if (QTest::qWaitForWindowActive(preview))
                    QTRY_VERIFY(preview->isExecuted());
                pagesSeen = preview->ppViewer1->pageCount();
                if (inPreview)
                    inPreview(preview);
                preview->close();
            } else if (auto *dialog = qobject_cast<QPrintDialog *>(window)) {
                ++printDialogs;
                printToFileOffered = dialog->testOption(QAbstractPrintDialog::PrintToFile);
                acceptPrint ? dialog->accept() : dialog->reject();
            }
        });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Box &b : boxes)
            out << b.text;
        return out;
    }
};

// PDF text with word boxes (pdftotext -bbox), in points from the page's top left.
struct Word
{
    QString text;
    double x0, y0, x1, y1;
};

QList<Word> pdfWords(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*?)</word>"));
    QList<Word> words;
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()});
    }
    return words;
}

QString pdfLayoutText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Millimetres from the left edge of the report's bands (6.35 mm margin) in PDF points.
double pt(double mmFromBandLeft) { return (6.35 + mmFromBandLeft) * 72.0 / 25.4; }

} // namespace

class tst_Form : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<tests::TestDatabase> m_db;
    std::unique_ptr<platform::db::Connection> m_connection;

    // A list the run binds to its statements ("{1,2}"), its codes in order.
    static QList<int> listed(const QString &array)
    {
        QList<int> out;
        for (const QString &code : array.mid(1, array.size() - 2).split(u',', Qt::SkipEmptyParts))
            out << code.toInt();
        std::sort(out.begin(), out.end());
        return out;
    }

    // A shown form with the period of the fixture and the given company lines.
    std::unique_ptr<TF_RDemonstrativoResultadoExercicio> form(const QString &memo = QStringLiteral("1"),
                                                              platform::i18n::LanguageDispatcher *dispatcher = nullptr)
    {
        auto f = std::make_unique<TF_RDemonstrativoResultadoExercicio>(nullptr, dispatcher);
        f->show();
        if (!QTest::qWaitForWindowActive(f.get()))
            qWarning("form not active");
        f->Edt_DataInicial->setDate(QDate(2026, 3, 1));
        f->Edt_DataFinal->setDate(QDate(2026, 3, 31));
        f->MemoEmpresa->setPlainText(memo);
        return f;
    }

    static double number(platform::db::Query &q, const char *column)
    {
        return q.isOpen() && q.rowCount() > 0 ? q.field(QLatin1String(column)).asFloat() : std::nan("");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(m_dir.isValid());
        // The print dialog's file goes to the documents folder of this home.
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config"))));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        fixture(*m_db);
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        module::search::F_PesquisaGlobal5 = new module::search::TF_PesquisaGlobal5;
    }

    void cleanupTestCase()
    {
        delete module::search::F_PesquisaGlobal5.data();
        m_connection.reset();
        m_db.reset();
    }

    void look()
    {
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // A picture to look at: KORVA_FORM_PNG=file.png
        if (const QString png = qEnvironmentVariable("KORVA_FORM_PNG"); !png.isEmpty())
            f.grab().save(png);
        QCOMPARE(f.windowTitle(), QString::fromUtf8("Demonstrativo do Resultado do Exercício"));
        QCOMPARE(f.size(), QSize(622, 254 + module::forms::kGlyphRowExtra));
        QCOMPARE(f.Label7->text(), QString::fromUtf8("Período"));
        QCOMPARE(f.Label1->text(), QStringLiteral("Empresa"));
        QCOMPARE(f.ChkBxQuebrarObjetoCusto->text(), QStringLiteral("Quebrar por Objeto de Custo"));
        QCOMPARE(f.b_filial->size(), QSize(21, 21));
        QVERIFY(f.B_Visualiza->isVisible() && f.B_Imprime->isVisible() && f.B_Sair->isVisible());
        QVERIFY(f.B_Exportar->isVisible() && !f.B_Envia->isVisible());
        QCOMPARE(f.B_Exportar->text(), QStringLiteral("E&xportar"));
        QVERIFY(f.Edt_DataInicial->isEmpty() && f.Edt_DataFinal->isEmpty());
        QVERIFY(f.MemoEmpresa->toPlainText().isEmpty());
        QVERIFY(!f.ChkBxQuebrarObjetoCusto->isChecked());
        // A single period and no analysis unless the user asks.
        QCOMPARE(f.CmbColunas->currentText(), QString::fromUtf8("Período"));
        QCOMPARE(f.CmbColunas->count(), 6);
        QVERIFY(!f.ChkBxAcumulado->isEnabled() && !f.ChkBxAcumulado->isChecked());
        QVERIFY(!f.ChkBxAnaliseVertical->isChecked() && !f.ChkBxAnaliseHorizontal->isChecked());
        // Every control fits inside the window.
        for (QWidget *w : std::initializer_list<QWidget *>{f.Label7, f.Edt_DataInicial, f.Edt_DataFinal, f.Label1,
                                                           f.MemoEmpresa, f.b_filial, f.ChkBxQuebrarObjetoCusto,
                                                           f.LblColunas, f.CmbColunas, f.ChkBxAcumulado, f.ChkBxAnaliseVertical,
                                                           f.ChkBxAnaliseHorizontal}) {
            const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
            QVERIFY2(f.rect().contains(r), qPrintable(w->objectName()));
        }
    }

    // Enter moves on from single-line editors and the check box, in tab order; the memo takes it
    // as a line break.
    void enterMovesOn_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("next");
        QTest::newRow("start date") << "Edt_DataInicial" << "Edt_DataFinal";
        QTest::newRow("end date") << "Edt_DataFinal" << "MemoEmpresa";
        QTest::newRow("memo keeps it") << "MemoEmpresa" << "MemoEmpresa";
        QTest::newRow("company search button") << "b_filial" << "ChkBxQuebrarObjetoCusto";
        QTest::newRow("check box") << "ChkBxQuebrarObjetoCusto" << "CmbColunas";
        QTest::newRow("a tick") << "ChkBxAnaliseHorizontal" << "ChkBxGrafico";
        QTest::newRow("last tick") << "ChkBxGrafico" << "Edt_DataInicial";
    }
    void enterMovesOn()
    {
        QFETCH(QString, start);
        QFETCH(QString, next);
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QWidget *control = f.findChild<QWidget *>(start);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        QCOMPARE(f.MemoEmpresa->toPlainText(), start == u"MemoEmpresa" ? QStringLiteral("\n") : QString());
    }

    // A run reads what was typed: dates through the masks, codes one per line with Enter between
    // them, the check box with the space bar.
    void typedParametersReachTheRun()
    {
        Failures failures;
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Edt_DataInicial->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.Edt_DataInicial, Qt::Key_Home);
        QTest::keyClicks(f.Edt_DataInicial, QStringLiteral("01032026"));
        QTest::keyClick(f.Edt_DataInicial, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.Edt_DataFinal);
        QTest::keyClick(f.Edt_DataFinal, Qt::Key_Home);
        QTest::keyClicks(f.Edt_DataFinal, QStringLiteral("31032026"));
        QTest::keyClick(f.Edt_DataFinal, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.MemoEmpresa);
        QTest::keyClicks(f.MemoEmpresa, QStringLiteral("1"));
        QTest::keyClick(f.MemoEmpresa, Qt::Key_Return);
        QTest::keyClick(f.MemoEmpresa, Qt::Key_Return); // a blank line is skipped
        QTest::keyClicks(f.MemoEmpresa, QStringLiteral("2"));
        QTest::keyClick(f.MemoEmpresa, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.b_filial);
        QTest::keyClick(f.b_filial, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.ChkBxQuebrarObjetoCusto);
        QTest::keyClick(f.ChkBxQuebrarObjetoCusto, Qt::Key_Space);

        QCOMPARE(f.Edt_DataInicial->text(), QStringLiteral("01/03/2026"));
        QCOMPARE(f.Edt_DataFinal->date(), QDate(2026, 3, 31));
        QCOMPARE(f.MemoEmpresa->toPlainText(), QStringLiteral("1\n\n2"));
        QVERIFY(f.ChkBxQuebrarObjetoCusto->isChecked());

        Modals modals;
        modals.start();
        QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(modals.previews, 1);
        QCOMPARE(listed(f.datasets.companiesArray()), (QList<int>{1, 2}));
        QCOMPARE(listed(f.datasets.stockLocationsArray()), (QList<int>{1, 2}));
        QCOMPARE(f.layout.ppDataBase->text(), QStringLiteral("01/03/2026 a 31/03/2026"));
        QVERIFY(f.layout.myCheckBoxQuebrarObjetoCusto->isChecked());
        QCOMPARE(number(f.datasets.Qr_LucroLiquido, "LUCRO_LIQUIDO"), 750.0);
    }

    // A date that does not exist is refused when the editor is left; the focus goes back to it.
    void impossibleDateIsRefused()
    {
        Failures failures;
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Edt_DataInicial->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.Edt_DataInicial, Qt::Key_Home);
        QTest::keyClicks(f.Edt_DataInicial, QStringLiteral("31022026"));
        QTest::keyClick(f.Edt_DataInicial, Qt::Key_Return);
        QTRY_COMPARE(failures.kinds, QStringList{QStringLiteral("conversion")});
        QVERIFY2(failures.messages.value(0).contains(QStringLiteral("31/02/2026")), qPrintable(failures.messages.value(0)));
        QCOMPARE(QApplication::focusWidget(), f.Edt_DataInicial);
        QVERIFY(!f.Edt_DataInicial->date().isValid());
    }

    // A half-typed or impossible start date stops the run before anything is computed, whichever
    // way the run starts: its message, no preview, the focus back in the editor.
    void unfinishedDateStopsTheRun_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString hint = QString::fromUtf8("; digite dd/mm/aaaa (ex.: 01/03/2026, 1/3/2026 ou 01/03/26).");
        QTest::newRow("half typed") << "3102" << QString::fromUtf8("'31/02/' não é uma data válida") + hint;
        QTest::newRow("impossible") << "31022026" << QString::fromUtf8("'31/02/2026' não é uma data válida") + hint;
    }
    void unfinishedDateStopsTheRun()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Failures failures;
        auto f = form(QStringLiteral("100")); // a run would take company 100
        f->Edt_DataInicial->clearDate();
        f->Edt_DataInicial->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->Edt_DataInicial, Qt::Key_Home);
        QTest::keyClicks(f->Edt_DataInicial, typed);
        Modals modals;
        modals.start();
        QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
        QTest::qWait(20); // a deferred check would come now
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList{message});
        QCOMPARE(modals.previews, 0);
        QCOMPARE(QApplication::focusWidget(), f->Edt_DataInicial);
        QVERIFY(!listed(f->datasets.companiesArray()).contains(100));
    }

    // The date check belongs to this window: "..." settles a half-typed date before the search
    // dialog opens (no message over it, no modal loop inside another), and switching to another
    // window checks nothing.
    void dateCheckStaysInItsWindow()
    {
        Failures failures;
        auto f = form();
        f->Edt_DataInicial->clearDate();
        f->Edt_DataInicial->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->Edt_DataInicial, Qt::Key_Home);
        QTest::keyClicks(f->Edt_DataInicial, QStringLiteral("12"));

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::qWait(20);
        QCOMPARE(failures.messages, QStringList{});
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        f->Edt_DataInicial->setFocus(Qt::MouseFocusReason);

        int searches = 0;
        tests::ModalWatch watch([&](QWidget *window) {
            ++searches;
            window->close();
        });
        QTest::mouseClick(f->b_filial, Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(failures.messages,
                 QStringList{QString::fromUtf8("'12//' não é uma data válida; digite dd/mm/aaaa (ex.: 01/03/2026, 1/3/2026 ou 01/03/26).")});
        QCOMPARE(searches, 0);
        QCOMPARE(QApplication::focusWidget(), f->Edt_DataInicial);
    }

    // Esc leaves the print form and what was typed in it alone.
    void escapeKeepsTheForm()
    {
        auto f = form(QStringLiteral("1\n2"));
        f->Edt_DataFinal->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->Edt_DataFinal, Qt::Key_Escape);
        QTest::keyClick(f->MemoEmpresa, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        QCOMPARE(f->MemoEmpresa->toPlainText(), QStringLiteral("1\n2"));
        QCOMPARE(f->Edt_DataFinal->date(), QDate(2026, 3, 31));
    }

    // The user's companies, by code, each named "(" code ") " legal name; others are not listed.
    void companyListOnShow()
    {
        TF_RDemonstrativoResultadoExercicio f;
        QVERIFY(!f.Q_Empresa.isOpen());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.Q_Empresa.isOpen());
        QStringList rows;
        for (int row = 0; row < f.Q_Empresa.rowCount(); ++row)
            rows << QStringLiteral("%1|%2|%3").arg(f.Q_Empresa.value(row, 0).toString(), f.Q_Empresa.value(row, 1).toString(),
                                                   f.Q_Empresa.value(row, 2).toString());
        QCOMPARE(rows, (QStringList{"1|Empresa Um Ltda|( 01) Empresa Um Ltda", "2|Empresa Dois Ltda|( 02) Empresa Dois Ltda",
                                    "100|Empresa Cem Ltda|( ##) Empresa Cem Ltda"}));
        QCOMPARE(f.Q_Empresa.fieldName(0).toUpper(), QStringLiteral("CODIGO_EMPRESA"));
        QCOMPARE(f.Q_Empresa.fieldName(1).toUpper(), QStringLiteral("DESCRICAO"));
        QCOMPARE(f.Q_Empresa.fieldName(2).toUpper(), QStringLiteral("RAZAO_SOCIAL"));
    }

    // The company list cannot be read: the failure handler has it, the form still shows.
    void companyListFailureAtShow()
    {
        Failures failures;
        m_db->admin(QStringLiteral("revoke select on korva_fis.empresa from korva_user"));
        const auto restore = qScopeGuard([&] { m_db->admin(QStringLiteral("grant select on korva_fis.empresa to korva_user")); });
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(failures.kinds, QStringList{QStringLiteral("database")});
        QVERIFY2(failures.messages.value(0).contains(QStringLiteral("empresa")), qPrintable(failures.messages.value(0)));
        QVERIFY(f.isVisible());
        QVERIFY(!f.Q_Empresa.isOpen());
    }

    // The toolbar follows the session's language; the window keeps its own caption.
    void languageSwitchKeepsTheCaption()
    {
        platform::i18n::LanguageDispatcher dispatcher({QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                       QStringLiteral("English")});
        TF_RDemonstrativoResultadoExercicio f(nullptr, &dispatcher);
        dispatcher.setActiveLanguage(3);
        QCOMPARE(f.B_Visualiza->text(), QStringLiteral("&View"));
        QCOMPARE(f.windowTitle(), QString::fromUtf8("Demonstrativo do Resultado do Exercício"));
        QCOMPARE(f.CmbColunas->itemText(1), QStringLiteral("Month by month"));
        QCOMPARE(f.CmbColunas->itemText(4), QStringLiteral("Company by company"));
        QCOMPARE(f.ChkBxAcumulado->text(), QStringLiteral("&Accumulated"));
        QCOMPARE(f.ChkBxAnaliseHorizontal->text(), QStringLiteral("Horizontal analysis"));
        dispatcher.setActiveLanguage(2);
        QCOMPARE(f.CmbColunas->itemText(2), QString::fromUtf8("Comparar con el año anterior"));
        QCOMPARE(f.ChkBxAnaliseVertical->text(), QString::fromUtf8("Análisis vertical"));
        dispatcher.setActiveLanguage(1);
        QCOMPARE(f.B_Visualiza->text(), QStringLiteral("&Visualiza"));
        QCOMPARE(f.CmbColunas->itemText(3), QString::fromUtf8("Comparar com o período anterior"));
        QCOMPARE(f.windowTitle(), QString::fromUtf8("Demonstrativo do Resultado do Exercício"));
    }

    // The company button opens the search over the company list with "Contendo" on the legal
    // name; a word that finds one company confirms it at once and its code becomes a new line.
    void companySearch_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("typed"); // empty: cancel
        QTest::addColumn<QString>("memoAfter");
        QTest::newRow("one match appended") << "1" << "dois" << "1\n2";
        QTest::newRow("into an empty memo") << "" << "cem" << "100";
        QTest::newRow("duplicates kept") << "2" << "Dois" << "2\n2";
        QTest::newRow("cancel appends nothing") << "1" << "" << "1";
        QTest::newRow("not the user's company") << "1" << "tres" << "1";
    }
    void companySearch()
    {
        QFETCH(QString, memo);
        QFETCH(QString, typed);
        QFETCH(QString, memoAfter);
        Failures failures;
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.MemoEmpresa->setPlainText(memo);
        f.Edt_DataInicial->setFocus();

        QString column, comparison;
        int rows = -1;
        bool searchHadFocus = false;
        bool shown = false;
        auto *dialog = module::search::F_PesquisaGlobal5.data();
        QTimer::singleShot(0, dialog, [&] {
            shown = dialog->isVisible();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            column = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText();
            comparison = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText();
            rows = dialog->findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"))->model()->rowCount();
            searchHadFocus = search->hasFocus();
            if (typed.isEmpty()) {
                QTest::keyClick(search, Qt::Key_Escape);
            } else {
                search->selectAll();
                QTest::keyClicks(search, typed);
                QTest::keyClick(search, Qt::Key_Return);
            }
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(f.b_filial, Qt::LeftButton);

        QVERIFY(shown);
        QCOMPARE(column.toUpper(), QStringLiteral("DESCRICAO"));
        QCOMPARE(comparison, QStringLiteral("Contendo"));
        QCOMPARE(rows, 3);
        QVERIFY(searchHadFocus);
        QCOMPARE(f.MemoEmpresa->toPlainText(), memoAfter);
        QCOMPARE(f.focusWidget(), f.MemoEmpresa);
        QCOMPARE(failures.messages, QStringList());
    }

    // The company search from the keyboard: F2 from any control of the form, or Tab from the
    // company list onto "..." and the space bar. The key is named in the button's hint, and the
    // search opens over the form.
    void companySearchFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("F2 from the start date") << "F2";
        QTest::newRow("F2 from the company list") << "memo F2";
        QTest::newRow("Tab onto the button, space") << "memo Tab Space";
    }
    void companySearchFromTheKeyboard()
    {
        QFETCH(QString, keys);
        Failures failures;
        TF_RDemonstrativoResultadoExercicio f;
        f.show();
        f.move(80, 180); // room around it for the taller search dialog
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(f.b_filial->toolTip().contains(QStringLiteral("F2")));
        f.MemoEmpresa->setPlainText(QStringLiteral("1"));
        f.Edt_DataInicial->setFocus();

        auto *dialog = module::search::F_PesquisaGlobal5.data();
        QPoint dialogCentre;
        QString focusBefore;
        QTimer poll;
        connect(&poll, &QTimer::timeout, dialog, [&] {
            if (!dialog->isVisible() || !dialogCentre.isNull())
                return;
            dialogCentre = dialog->frameGeometry().center();
            auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            search->selectAll();
            QTest::keyClicks(search, "cem");
            QTest::keyClick(search, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start(20);
        for (const QString &key : keys.split(u' ')) {
            if (key == u"memo")
                f.MemoEmpresa->setFocus();
            else if (key == u"Tab") {
                QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
                focusBefore = f.focusWidget() ? f.focusWidget()->objectName() : QString();
            } else if (key == u"Space")
                QTest::keyClick(f.focusWidget(), Qt::Key_Space);
            else
                QTest::keyClick(f.focusWidget(), Qt::Key_F2);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialogCentre.isNull(), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(f.MemoEmpresa->toPlainText(), QStringLiteral("1\n100"), 3000);
        if (keys.contains(u"Tab"))
            QCOMPARE(focusBefore, QStringLiteral("b_filial"));
        QVERIFY2((dialogCentre - f.frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("search at %1,%2, form at %3,%4").arg(dialogCentre.x()).arg(dialogCentre.y())
                                .arg(f.frameGeometry().center().x()).arg(f.frameGeometry().center().y())));
        QCOMPARE(failures.messages, QStringList());
    }

    // Preview: one generation, the datasets' figures, the window released, and a click on
    // either button while it is open dropped. Then print through the print dialog, into the
    // file the dialog offers, with the same figures.
    void previewThenPrint()
    {
        Failures failures;
        auto f = form(QStringLiteral("1\n2"));
        int generations = 0;
        f->ppReport.setBeforePrint([&] {
            ++generations;
            f->layout.ppReportBeforePrint();
        });

        Modals modals;
        QList<bool> runningInPreview;
        modals.inPreview = [&](module::forms::TF_Preview *) {
            runningInPreview << f->isRunning();
            f->B_Visualiza->click();
            f->B_Imprime->click();
        };
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();

        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(modals.previews, 1);
        QCOMPARE(modals.printDialogs, 0);
        QCOMPARE(runningInPreview, QList<bool>{true});
        QCOMPARE(modals.pagesSeen, 1);
        QCOMPARE(generations, 1);
        QVERIFY(f->findChildren<module::forms::TF_Preview *>().isEmpty());
        QVERIFY(!f->isRunning());
        QCOMPARE(f->ppReport.device(), platform::report::Device::Screen);
        QCOMPARE(number(f->datasets.Qr_Relatorio, "RECEITAS_VENDAS"), 1000.0);
        QCOMPARE(number(f->datasets.Qr_Relatorio, "ESTOQUE_INICIAL"), 20.0);
        QCOMPARE(number(f->datasets.Qr_DespesaContabil, "VALOR_TOTAL"), -250.0);
        QCOMPARE(number(f->datasets.Qr_LucroBrutoAtualizado, "LUCRO_BRUTO_ATUALIZADO"), 1000.0);
        QCOMPARE(number(f->datasets.Qr_LucroLiquido, "LUCRO_LIQUIDO"), 750.0);
        QCOMPARE(number(f->datasets.Qr_LucroLiquido, "PERC_SOBRE_FATURAMENTO"), 75.0);

        const QString file = platform::report::Report::defaultPrintFileName();
        QVERIFY2(file.startsWith(m_dir.path()), qPrintable(file));
        QFile::remove(file);

        // Cancelled in the print dialog: nothing printed.
        modals.acceptPrint = false;
        modals.start();
        f->B_Imprime->click();
        modals.watch.reset();
        QCOMPARE(modals.printDialogs, 1);
        QVERIFY(modals.printToFileOffered);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(generations, 1);

        modals.acceptPrint = true;
        modals.start();
        f->B_Imprime->click();
        modals.watch.reset();
        QCOMPARE(modals.printDialogs, 2);
        QCOMPARE(modals.previews, 1);
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(generations, 2);
        QCOMPARE(f->ppReport.device(), platform::report::Device::Printer);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        const QString text = pdfLayoutText(file);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("LUCRO LIQUIDO\\s+750,00"))), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("TOTAL DESPESAS\\s+-250,00"))), qPrintable(text));
        // The chosen companies, as the company list names them.
        QVERIFY2(text.contains(QStringLiteral("Empresa: ( 01) Empresa Um Ltda, ( 02) Empresa Dois Ltda")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("01/03/2026 a 31/03/2026")), qPrintable(text));
    }

    // The module's own session ends while the report is generated, just as the company logo is
    // read: the run ends with the server's reason in the failure handler, no page is shown, and
    // no session is opened again behind the user's back.
    void sessionLostWhilePrinting()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        tests::statement::endSessionWhenTheLogoIsRead(db);
        m_connection.reset();
        auto adoptAgain = qScopeGuard([this] {
            m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
            m_connection->adopt(m_db->handle());
        });
        platform::db::Connection own(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(own, db);
        const auto sessions = [&db] {
            return db.adminValue("select count(*) from pg_stat_activity where datname = current_database()"
                                 " and usename = 'korva' and pid <> pg_backend_pid()").toInt();
        };
        // The shared session alone, so that every session of the module is counted below.
        qputenv("KORVA_DRE_SESSIONS", "1");
        auto sessionsBack = qScopeGuard([] { qunsetenv("KORVA_DRE_SESSIONS"); });
        Failures failures;
        auto f = form(QStringLiteral("1"));
        const int before = sessions();
        int pages = -1;
        {
            tests::ModalWatch watch([&](QWidget *window) {
                if (auto *preview = qobject_cast<module::forms::TF_Preview *>(window)) {
                    QTRY_VERIFY(!failures.messages.isEmpty() || preview->isExecuted());
                    pages = preview->ppViewer1->pageCount();
                    preview->close();
                }
            });
            f->B_Visualiza->click();
        }
        QVERIFY2(failures.kinds == QStringList{QStringLiteral("database")}, qPrintable(failures.messages.join(u'|')));
        QVERIFY2(failures.messages.value(0).contains(QStringLiteral("terminat")), qPrintable(failures.messages.value(0)));
        QCOMPARE(pages, 0);
        QTRY_COMPARE(sessions(), before - 1);
        QVERIFY(!f->isRunning());
    }

    // "E&xportar" runs the statement and opens the export dialog: Excel writes the statement's
    // workbook, PDF the report, both from the same run.
    void exportButtonWritesTheStatement()
    {
        Failures failures;
        auto f = form(QStringLiteral("1"));
        f->ChkBxQuebrarObjetoCusto->setChecked(true);
        QTemporaryDir dir;
        QStringList seen;
        // Message boxes are answered by a timer of their own: they open inside the dialog's
        // handling below, while that handling still runs.
        QTimer boxes;
        connect(&boxes, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            seen << box->text();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->button(QMessageBox::No)->click();
        });
        boxes.start(20);
        QTimer dialog;
        connect(&dialog, &QTimer::timeout, [&] {
            auto *d = qobject_cast<module::forms::TF_RelatorioExportar *>(QApplication::activeModalWidget());
            if (!d)
                return;
            dialog.stop();
            seen << d->windowTitle();
            d->caminho->setText(dir.filePath(QStringLiteral("demonstrativo.xlsx")));
            d->B_Localiza->click();
            d->cxComboFormaExportar->setCurrentIndex(1);
            d->B_Localiza->click();
            d->B_Sair->click();
        });
        dialog.start(20);
        f->B_Exportar->click();
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(seen, (QStringList{QStringLiteral("Exportar"),
                                    QString::fromUtf8("Exportação concluída! \r\nArquivo: %1\r\nDeseja visualizar a planilha?")
                                        .arg(dir.filePath(QStringLiteral("demonstrativo.xlsx"))),
                                    QStringLiteral("Relatório exportado com sucesso\r\nArquivo: ")
                                        + dir.filePath(QStringLiteral("demonstrativo.pdf"))}));
        QVERIFY(f->demonstrativo().has_value());

        const tests::XlsxReadBack r(dir.filePath(QStringLiteral("demonstrativo.xlsx")));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QString sheet = QStringLiteral("Demonstrativo");
        QCOMPARE(r.cell(sheet, 1, 1).value.toString(), QStringLiteral("( 01) Empresa Um Ltda"));
        QCOMPARE(r.cell(sheet, 4, 1).value.toString(), QStringLiteral("Sim"));
        QMap<QString, double> amounts;
        for (int row = 7; row < r.rowCount(sheet); ++row)
            amounts.insert(r.cell(sheet, row, 1).value.toString(), r.cell(sheet, row, 3).value.toDouble());
        QCOMPARE(amounts.value(QStringLiteral("LUCRO LIQUIDO")), 750.0);
        QCOMPARE(amounts.value(QStringLiteral("TOTAL DESPESAS")), -250.0);
        QCOMPARE(r.cell(QStringLiteral("Despesas"), 0, 1).value.toString(), QStringLiteral("Objeto de Custo"));

        const QString pdf = dir.filePath(QStringLiteral("demonstrativo.pdf"));
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(!QFileInfo::exists(pdf.chopped(4) + QStringLiteral(".xlsx.pdf")));
        const QString text = pdfLayoutText(pdf);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("LUCRO LIQUIDO\\s+750,00"))), qPrintable(text));
    }

    // "Empresa:" names the chosen companies in the order typed, each once; a blank line and a
    // code given twice add nothing.
    void empresaCaption_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one") << "1" << "( 01) Empresa Um Ltda";
        QTest::newRow("typed order, once each") << "2\n\n1\n2" << "( 02) Empresa Dois Ltda, ( 01) Empresa Um Ltda";
        QTest::newRow("decimal form of a code") << "1,0" << "( 01) Empresa Um Ltda";
    }
    // A typed code the user may not see stops the run with the error window naming it; nothing
    // is previewed.
    void companyNotPermitted()
    {
        Failures failures;
        auto f = form(QStringLiteral("1\n3"));
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(modals.previews, 0);
        QCOMPARE(failures.messages.size(), 1);
        QVERIFY2(failures.messages.first().contains(QStringLiteral("empresa 3")), qPrintable(failures.messages.first()));
    }

    void empresaCaption()
    {
        QFETCH(QString, memo);
        QFETCH(QString, caption);
        Failures failures;
        auto f = form(memo);
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        QCOMPARE(modals.previews, 1);
        QCOMPARE(f->layout.ppEmpresa->text(), caption);

        const QString pdf = m_dir.filePath(QStringLiteral("empresa.pdf"));
        QFile::remove(pdf);
        f->exportar_pdf(f->ppReport, pdf);
        modals.watch.reset();
        QCOMPARE(modals.texts(), QStringList{QStringLiteral("Relatório exportado com sucesso\r\nArquivo: ") + pdf});
        const QString text = pdfLayoutText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Empresa: ") + caption + u'\n'), qPrintable(text));
        QCOMPARE(failures.messages, QStringList());
    }

    // The cost-object switch after a run: the expense list's cost-object columns and subtotal
    // band, the account columns' places, the header's check box; and the same in the PDF.
    void costObjectColumns_data()
    {
        QTest::addColumn<bool>("quebrar");
        QTest::addColumn<double>("contaLeft"); // mm from the band's left
        QTest::addColumn<double>("descricaoLeft");
        QTest::newRow("cleared") << false << 2.38 << 13.27;
        QTest::newRow("ticked") << true << 89.30 << 100.19;
    }
    void costObjectColumns()
    {
        QFETCH(bool, quebrar);
        QFETCH(double, contaLeft);
        QFETCH(double, descricaoLeft);
        Failures failures;
        auto f = form();
        // Run once the other way first: every run sets the switch again.
        f->ChkBxQuebrarObjetoCusto->setChecked(!quebrar);
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        f->ChkBxQuebrarObjetoCusto->setChecked(quebrar);
        f->B_Visualiza->click();
        QCOMPARE(modals.previews, 2);

        DreReportLayout &l = f->layout;
        QCOMPARE(l.pplblCodigoObjetoCusto->isVisible(), quebrar);
        QCOMPARE(l.pplblDescricaoObjetoCusto->isVisible(), quebrar);
        QCOMPARE(l.ppDBTextCodigoObjetoCusto->isVisible(), quebrar);
        QCOMPARE(l.ppDBTextDescricaoObjetoCusto->isVisible(), quebrar);
        QCOMPARE(l.ppGroupFooterBand3->isVisible(), quebrar);
        QCOMPARE(l.myCheckBoxQuebrarObjetoCusto->isChecked(), quebrar);
        QVERIFY(l.ppGroupHeaderBand2->isVisible());
        QVERIFY2(std::abs(l.ppLblCodigoConta->left().mm() - contaLeft) < 0.01, qPrintable(QString::number(l.ppLblCodigoConta->left().mm())));
        QVERIFY(std::abs(l.ppLblDescricaoConta->left().mm() - descricaoLeft) < 0.01);
        QCOMPARE(l.ppDBTextCodigoConta->left(), l.ppLblCodigoConta->left());
        QCOMPARE(l.ppDBTextDescricaoConta->left(), l.ppLblDescricaoConta->left());

        const QString pdf = m_dir.filePath(QStringLiteral("objeto.pdf"));
        QFile::remove(pdf);
        f->exportar_pdf(f->ppReport, pdf);
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        const QList<Word> words = pdfWords(pdf);
        const auto find = [&words](const QString &text) -> const Word * {
            for (const Word &w : words)
                if (w.text == text)
                    return &w;
            return nullptr;
        };
        const Word *energia = find(QStringLiteral("Energia"));
        QVERIFY(energia);
        QVERIFY2(std::abs(energia->x0 - pt(descricaoLeft)) < 1.0, qPrintable(QString::number(energia->x0)));
        QCOMPARE(find(QString::fromUtf8("Administração")) != nullptr, quebrar);
        // The headings: "Objeto de Custo" over the cost-object columns, "Conta Contábil" over the
        // account's.
        const QString text = pdfLayoutText(pdf);
        QCOMPARE(text.contains(QRegularExpression(QString::fromUtf8("Objeto de Custo\\s+C\\S+digo\\s+Conta Cont\\S+bil"))), quebrar);
        QVERIFY2(text.contains(QString::fromUtf8("Conta Contábil")), qPrintable(text));
    }

    // No rows for the period and companies: the message, nothing shown; the datasets after the
    // first keep the previous run.
    // Several columns print with their figures, on their own landscape layout: the form's
    // report is that layout's, and the printed page has each column's amounts.
    void severalColumnsPrintTheirFigures()
    {
        Failures failures;
        auto f = form(QStringLiteral("1"));
        f->Edt_DataInicial->setDate(QDate(2026, 2, 1));
        f->CmbColunas->setCurrentIndex(1);
        f->ChkBxAnaliseVertical->setChecked(true);
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(modals.previews, 1);
        QVERIFY(modals.pagesSeen >= 1);
        QVERIFY(f->columnsLayout());
        QCOMPARE(&f->relatorio(), &f->columnsLayout()->report());
        QCOMPARE(f->relatorio().pageSetup().orientation(), QPageLayout::Landscape);

        const QString file = platform::report::Report::defaultPrintFileName();
        QFile::remove(file);
        modals.start();
        f->B_Imprime->click();
        modals.watch.reset();
        QCOMPARE(modals.printDialogs, 1);
        QCOMPARE(failures.messages, QStringList());
        const QString text = pdfLayoutText(file);
        QFile::remove(file);
        for (const char *heading : {"fev/2026", "mar/2026", "Total", "AV %"})
            QVERIFY2(text.contains(QString::fromLatin1(heading)), qPrintable(text));
        // February sold nothing (no share of nothing); March and the whole period 1.000,00, all of their sales.
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("Receitas de Vendas\\s+\\(\\+\\)\\s+0,00\\s+1\\.000,00\\s+100,00\\s+1\\.000,00\\s+100,00\\n"))),
                 qPrintable(text));
        // February has no expense rows: its total is blank, as a statement of February alone shows it.
        const QRegularExpression despesas(QStringLiteral("TOTAL DESPESAS +-250,00 +-25,00 +-250,00 +-25,00\\n"));
        QVERIFY2(text.contains(despesas), qPrintable(text.mid(text.indexOf(QStringLiteral("TOTAL DESPESAS")), 200)));
        QVERIFY2(text.contains(QStringLiteral("Empresa: ( 01) Empresa Um Ltda")), qPrintable(text));

        // One period, with its analysis or without, prints on the single-period layout: the
        // share beside each amount when asked for.
        f->CmbColunas->setCurrentIndex(0);
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QVERIFY(!f->columnsLayout());
        QCOMPARE(&f->relatorio(), &f->ppReport);
        f->ChkBxAnaliseVertical->setChecked(false);
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QVERIFY(!f->columnsLayout());
        QCOMPARE(&f->relatorio(), &f->ppReport);
    }

    // "Acumulado" is offered with months and quarters only; company by company prints a column
    // per company, titled by its code and short name (cut to the column's width), then the
    // consolidated one.
    void companyByCompanyAndTheAccumulatedTick()
    {
        Failures failures;
        auto f = form(QStringLiteral("2\n1"));
        for (int index = 0; index < f->CmbColunas->count(); ++index) {
            f->CmbColunas->setCurrentIndex(index);
            QCOMPARE(f->ChkBxAcumulado->isEnabled(), index == 1 || index == 5);
        }
        f->CmbColunas->setCurrentIndex(1);
        f->ChkBxAcumulado->setChecked(true);
        // a tick left on is not read once the choice cannot accumulate
        f->CmbColunas->setCurrentIndex(4);
        QCOMPARE(f->CmbColunas->currentText(), QStringLiteral("Empresa a empresa"));
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(modals.previews, 1);
        const QString file = platform::report::Report::defaultPrintFileName();
        QFile::remove(file);
        modals.start();
        f->B_Imprime->click();
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        const QString text = pdfLayoutText(file);
        QFile::remove(file);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("02 Empresa Dois\\s+01 Empresa Um Ltda\\s+Consolidado"))),
                 qPrintable(text));
        // company 2 sold nothing; the consolidated column is company 1's sales
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Receitas de Vendas\\s+\\(\\+\\)\\s+0,00\\s+1\\.000,00\\s+1\\.000,00\\n"))),
                 qPrintable(text));
    }

    // A run held up by another session's lock shows, after half a second, its step and
    // "Cancelar", in the session's language, the button holding the focus with its focus frame;
    // the click or a key that presses a button cancels the statement on the server, and the form
    // is back as it was, usable, without any message.
    void cancelALongRun_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("key"); // 0: a click
        QTest::addColumn<bool>("months");
        QTest::addColumn<QString>("step"); // a pattern
        QTest::addColumn<QString>("cancelling");
        QTest::newRow("click, Portuguese") << 1 << 0 << false << "^Lendo estoque, compras, vendas e despesas$"
                                           << "Cancelando...";
        QTest::newRow("Enter, Spanish") << 2 << int(Qt::Key_Return) << false
                                        << "^Leyendo existencias, compras, ventas y gastos$" << "Cancelando...";
        QTest::newRow("Space, English, month by month")
            << 3 << int(Qt::Key_Space) << true << "^Reading stock, purchases, sales and expenses for [0-9]+ columns$"
            << "Cancelling...";
    }
    void cancelALongRun()
    {
        QFETCH(int, language);
        QFETCH(int, key);
        QFETCH(bool, months);
        QFETCH(QString, step);
        QFETCH(QString, cancelling);
        platform::i18n::LanguageDispatcher dispatcher({QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                       QStringLiteral("English")});
        dispatcher.setActiveLanguage(language);
        Failures failures;
        auto f = form(QStringLiteral("1"), &dispatcher);
        if (months) {
            f->Edt_DataInicial->setDate(QDate(2026, 2, 1));
            f->CmbColunas->setCurrentIndex(1);
        }
        // Statements of this database waiting for a lock (pg_locks is read live, also inside the
        // transaction that holds the lock).
        const auto waitingForALock = [this] {
            return m_db->adminValue("select count(*) from pg_locks where not granted and database ="
                                    " (select oid from pg_database where datname = current_database())")
                .toInt();
        };
        Modals modals;
        modals.start();
        // The sales the run reads: its statements wait for this lock.
        m_db->admin("begin");
        m_db->admin("lock table korva_fin.titulo_receber in access exclusive mode");
        bool locked = true;
        const auto unlock = [&] {
            if (std::exchange(locked, false))
                m_db->admin("rollback");
        };
        auto unlockAtEnd = qScopeGuard(unlock);

        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QString shownStep, afterCancel;
        bool focusFrame = false;
        bool othersDisabled = false;
        int waitingBefore = -1, waitingAfter = -1;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // Never shown: let the run end, so the checks below say what went wrong.
            if (shownAfter < 0 && clock.elapsed() > 20000)
                unlock();
            if (shownAfter >= 0 || !f->PnlAndamento->isVisible())
                return;
            shownAfter = clock.elapsed();
            shownStep = f->PnlAndamento->LblEtapa->text();
            // What the style reads to draw the frame.
            QStyleOptionButton option;
            option.initFrom(f->PnlAndamento->BtnCancelar);
            focusFrame = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
            othersDisabled = !f->MemoEmpresa->isEnabled() && !f->B_Visualiza->isEnabled() && !f->B_Sair->isEnabled();
            waitingBefore = waitingForALock();
            if (key == 0)
                QTest::mouseClick(f->PnlAndamento->BtnCancelar, Qt::LeftButton);
            else
                QTest::keyClick(f->PnlAndamento->BtnCancelar, Qt::Key(key));
            afterCancel = f->PnlAndamento->LblEtapa->text();
        });
        poll.start(20);
        clock.start();
        f->B_Visualiza->click();
        poll.stop();
        // Still locked: a statement still waiting would show here.
        QTRY_COMPARE_WITH_TIMEOUT(waitingAfter = waitingForALock(), 0, 5000);
        unlock();
        modals.watch.reset();

        QVERIFY2(shownAfter >= module::forms::RunProgress::kDelayMs, qPrintable(QString::number(shownAfter)));
        QVERIFY2(QRegularExpression(step).match(shownStep).hasMatch(), qPrintable(shownStep));
        QVERIFY(focusFrame);
        QCOMPARE(afterCancel, cancelling);
        QVERIFY(othersDisabled);
        QVERIFY(waitingBefore >= 1);
        QCOMPARE(waitingAfter, 0);
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(modals.texts(), QStringList());
        QCOMPARE(modals.previews, 0);
        QVERIFY(!f->demonstrativo());
        QVERIFY(!f->PnlAndamento->isVisible());
        QVERIFY(f->MemoEmpresa->isEnabled() && f->B_Visualiza->isEnabled() && f->B_Sair->isEnabled());
        QVERIFY(!f->isRunning());

        // And usable: the next run shows the statement.
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(modals.previews, 1);
        QVERIFY(f->demonstrativo());
    }

    void noData_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::newRow("company without movement") << "100";
        QTest::newRow("empty memo") << "";
        QTest::newRow("blank lines only") << "  \n\n";
    }
    // A figure of the preview lists what it sums for the form's latest run: nothing before a run;
    // after it, the sales' list and an expense account's, each adding up to its figure.
    void figuresReadTheirLists()
    {
        Failures failures;
        auto f = form(QStringLiteral("1"));
        QVERIFY(f->leitorComposicao);
        QVERIFY(!f->leitorComposicao(ExplainTarget{}));
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(failures.messages, QStringList());
        QVERIFY(f->demonstrativo());
        ExplainTarget vendas;
        vendas.field = QStringLiteral("RECEITAS_VENDAS");
        const std::optional<Composition> sales = f->leitorComposicao(vendas);
        QVERIFY(sales);
        QCOMPARE(sales->total.toString().toDouble(), f->demonstrativo()->line(vendas.field)->amount.toString().toDouble());
        QVERIFY(!sales->rows.isEmpty());
        const DatasetTable &expenses = f->demonstrativo()->expenses();
        QVERIFY(expenses.rowCount() > 0);
        ExplainTarget conta;
        conta.kind = ExplainTarget::Kind::Expense;
        conta.account = expenses.value(0, QStringLiteral("CODIGO_EMPENHO")).toString();
        const std::optional<Composition> account = f->leitorComposicao(conta);
        QVERIFY(account);
        QCOMPARE(account->total.toString().toDouble(), expenses.value(0, QStringLiteral("SALDO")).toString().toDouble());
    }

    void noData()
    {
        QFETCH(QString, memo);
        Failures failures;
        auto f = form();
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        QCOMPARE(modals.previews, 1);
        f->MemoEmpresa->setPlainText(memo);
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(modals.previews, 1);
        QCOMPARE(modals.texts(), QStringList{kNoData});
        QCOMPARE(modals.boxes.value(0).icon, QMessageBox::Information);
        QCOMPARE(failures.messages, QStringList()); // silent after the message
        QVERIFY(!f->isRunning());
        QVERIFY(f->datasets.Qr_Relatorio.isEmpty());
        QCOMPARE(number(f->datasets.Qr_LucroLiquido, "LUCRO_LIQUIDO"), 750.0);
    }

    // A line that is no number stops the run before the server is asked anything: the datasets
    // hold no list (the lines before it are no run of their own), nothing is reopened or shown.
    void badCompanyLine()
    {
        Failures failures;
        auto f = form(QStringLiteral("2\n1"));
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        QCOMPARE(modals.previews, 1);
        QCOMPARE(listed(f->datasets.stockLocationsArray()), (QList<int>{1, 2}));

        f->MemoEmpresa->setPlainText(QStringLiteral("1\n\nabc\n2"));
        f->B_Imprime->click();
        modals.watch.reset();
        QCOMPARE(failures.kinds, QStringList{QStringLiteral("conversion")});
        QVERIFY2(failures.messages.value(0).contains(QStringLiteral("abc")), qPrintable(failures.messages.value(0)));
        QCOMPARE(modals.previews, 1);
        QCOMPARE(modals.printDialogs, 0);
        QCOMPARE(listed(f->datasets.companiesArray()), QList<int>{});
        QCOMPARE(listed(f->datasets.stockLocationsArray()), QList<int>{});
        QVERIFY(!f->isRunning());
        QCOMPARE(number(f->datasets.Qr_Relatorio, "RECEITAS_VENDAS"), 1000.0);
    }

    // A statement the server refuses stops the run at its step and reaches the failure handler;
    // the steps before it ran, nothing is shown. The statements of a run that are read together
    // fail together: no report dataset is left open by a failure in any of them.
    void databaseErrorStopsTheRun_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("datasetsOpen"); // report datasets opened before the failure
        QTest::newRow("stock locations") << "korva_ger.param_balanco_empresa" << 0;
        QTest::newRow("inventory") << "korva_mat.saldo_estoque" << 0;
        QTest::newRow("expenses") << "korva_fin.movimento_bancario" << 0;
        QTest::newRow("gross profit") << "korva_fin.credito_indefinido" << 0;
    }
    void databaseErrorStopsTheRun()
    {
        QFETCH(QString, table);
        QFETCH(int, datasetsOpen);
        Failures failures;
        auto f = form();
        m_db->admin(QStringLiteral("revoke select on %1 from korva_user").arg(table));
        const auto restore = qScopeGuard([&] { m_db->admin(QStringLiteral("grant select on %1 to korva_user").arg(table)); });
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(failures.kinds, QStringList{QStringLiteral("database")});
        QVERIFY2(failures.messages.value(0).contains(table.section(u'.', 1)), qPrintable(failures.messages.value(0)));
        QCOMPARE(modals.previews, 0);
        QCOMPARE(modals.boxes.size(), 0);
        QVERIFY(!f->isRunning());
        const QList<platform::db::Query *> report{&f->datasets.Qr_Relatorio, &f->datasets.Qr_DespesaContabil,
                                                  &f->datasets.Qr_LucroBrutoAtualizado, &f->datasets.Qr_LucroLiquido};
        for (int i = 0; i < report.size(); ++i)
            QVERIFY2(report[i]->isOpen() == (i < datasetsOpen), qPrintable(QString::number(i)));
        QCOMPARE(listed(f->datasets.companiesArray()), QList<int>{1});
    }

    // A period that ends before it starts would print zero sales and a meaningless result: the
    // warning naming both dates, the focus on the start, no run at all.
    void reversedPeriod()
    {
        Failures failures;
        auto f = form(QStringLiteral("2"));
        const QString before = f->datasets.companiesArray();
        f->Edt_DataInicial->setDate(QDate(2026, 12, 31));
        f->Edt_DataFinal->setDate(QDate(2026, 1, 1));
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        modals.watch.reset();
        QCOMPARE(modals.texts(),
                 QStringList{QString::fromUtf8("Período invertido: a data inicial (31/12/2026) é posterior à data final (01/01/2026).")});
        QCOMPARE(modals.boxes.value(0).icon, QMessageBox::Warning);
        QCOMPARE(modals.previews + modals.printDialogs, 0);
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(f->datasets.companiesArray(), before);
        QCOMPARE(f->focusWidget(), f->Edt_DataInicial);
    }

    // An empty date editor: the warning, the focus on that editor, no run at all.
    void emptyDates_data()
    {
        QTest::addColumn<bool>("inicio");
        QTest::addColumn<bool>("fim");
        QTest::newRow("no start") << false << true;
        QTest::newRow("no end") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void emptyDates()
    {
        QFETCH(bool, inicio);
        QFETCH(bool, fim);
        Failures failures;
        auto f = form(QStringLiteral("2"));
        const QString before = f->datasets.companiesArray();
        if (!inicio)
            f->Edt_DataInicial->clearDate();
        if (!fim)
            f->Edt_DataFinal->clearDate();
        Modals modals;
        modals.start();
        f->B_Visualiza->click();
        f->B_Imprime->click();
        modals.watch.reset();
        QCOMPARE(modals.texts(), (QStringList{kEmptyDates, kEmptyDates}));
        QCOMPARE(modals.boxes.value(0).icon, QMessageBox::Warning);
        QCOMPARE(modals.previews + modals.printDialogs, 0);
        QCOMPARE(failures.messages, QStringList());
        QCOMPARE(f->datasets.companiesArray(), before);
        QVERIFY(!f->datasets.Qr_Relatorio.isOpen());
        QCOMPARE(f->focusWidget(), inicio ? f->Edt_DataFinal : f->Edt_DataInicial);
    }
};

QTEST_MAIN(tst_Form)
#include "tst_form.moc"
