/*
 * Constructing a Statement fills three in-memory sources and lays out a whole report over them,
 * ready for a test to generate. The main source feeds the detail band, while the two lists in the
 * group footer are subreports whose bodies read the family and expense sources. The row counts
 * given to the constructor set how long the lists become. Public pointers and a call counter let a
 * test reach single parts afterwards.
 */
#pragma once
// A small income statement shaped like the real one: Letter landscape, page
// header and footer, a one-row statement band, and a main-group footer holding the family list
// and, below it, the expense list. Built through the engine's public API only.
#include "platform/report/report.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace fixture {

using namespace platform::report;

// The report is given the addresses of the sources, and its callback captures this, so a Statement
// has to stay where it was constructed: a copy's report would still refer to the first object.
struct Statement {
    Report report;
    MemoryDataSource main{{"RECEITAS_VENDAS", "DEVOLUCAO_VENDAS", "RECEITA_LIQUIDA"}};
    MemoryDataSource families{{"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME_GRUPO", "QTD", "PESO", "VALOR", "QTD_FINAL"}};
    MemoryDataSource expenses{{"CODIGO_OBJETO_CUSTO", "DESCRICAO_OBJETO_CUSTO", "CONTA", "SALDO", "PERCENTUAL"}};
    // Both list pointers are set by the constructor from what addSubReport returns, and are not
    // deleted here.
    SubReport *familyList = nullptr;
    SubReport *expenseList = nullptr;
    // The band that closes each run of expense rows with the same cost object.
    Band *costObjectFooter = nullptr;
    // Goes up by one each time the before-print callback runs.
    int beforePrintCalls = 0;

    // costObjectEvery is how many consecutive expense rows share a cost object. It divides the row
    // index, so it must not be zero when there are expense rows. With 10 rows and the default of
    // 4, the objects get 4, 4 and 2 rows.
    Statement(int familyRows, int expenseRows, int costObjectEvery = 4)
    {
        Report &r = report;
        // Locale and print time are set here instead of being left to the machine, so the printed
        // text can be the same on every run.
        r.setLocale(QLocale(QStringLiteral("pt_BR")));
        r.setPrintDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        r.pageSetup().setPaper(QPageSize::Letter);
        r.pageSetup().setOrientation(QPageLayout::Landscape);
        r.pageSetup().setMargins(inch(0.25));
        // Read only after paper, orientation and margins are set, since it depends on all three:
        // 279.4 mm less two margins of 6.35 mm. The boxes below are left, top, width and height in
        // millimetres, and many are placed from this width.
        const double W = r.pageSetup().printableWidth().mm(); // 266.7

        // Page header
        Band *h = r.pageHeader();
        h->setHeight(mm(35.719));
        QImage logo(120, 48, QImage::Format_RGB32);
        logo.fill(QColor(30, 90, 160));
        h->addImage({0, 0, 51.9, 20.4}, logo)->setName("ppImage1");
        h->addLabel("Demonstrativo do Resultado do Exercício", {100, 14.6, W - 100, 6}, Font::arial(14, true), Qt::AlignRight);
        h->addLine({0, 20.6, W, 1});
        h->addLabel("Empresa:", {0, 22, 20, 4}, Font::arial(8, false, true), Qt::AlignRight);
        // The dash is a placeholder; the before-print callback finds the label by its name and
        // replaces the text.
        h->addLabel("-", {21, 22, 150, 4}, Font::arial(8, false, true))->setName("ppEmpresa");
        h->addLabel("Data Base:", {0, 26, 20, 4}, Font::arial(8, false, true), Qt::AlignRight);
        h->addLabel("-", {21, 26, 150, 4}, Font::arial(8, false, true))->setName("ppDataBase");
        h->addCheckBox({21, 30.5, 3.5, 3.5}, true)->setName("myCheckBoxQuebrarObjetoCusto");
        h->addLabel("Quebrar por Objeto de Custo", {25, 30.5, 60, 4}, Font::arial(8, false, true));
        h->addRect({W - 25, 29, 25, 6}, QColor(201, 201, 201));
        h->addLabel("CTB003", {W - 25, 30, 25, 5}, Font::arial(10, true), Qt::AlignHCenter);

        // Page footer
        Band *f = r.pageFooter();
        f->setHeight(mm(4.498));
        f->addLine({0, 0, W, 1});
        f->addLabel("TELMARIS Software", {0, 0.6, 40, 3.5}, Font::arial(8));
        f->addLabel("-", {60, 0.6, 40, 3.5}, Font::arial(8))->setName("ppNomeUsuario");
        f->addLabel("Emissão:", {150, 0.6, 15, 3.5}, Font::arial(8));
        f->addSystemVariable(SystemVariable::Variable::PrintDateTime, {166, 0.6, 30, 3.5}, Font::arial(8));
        // Starts 25 mm from the right edge and is 13 mm wide, so it ends where the page number's
        // 12 mm box begins.
        f->addLabel("Página:", {W - 25, 0.6, 13, 3.5}, Font::arial(8));
        f->addSystemVariable(SystemVariable::Variable::PageNumber, {W - 12, 0.6, 12, 3.5}, Font::arial(8), Qt::AlignRight);

        // The names looked up here must match those given to the labels above, because the result
        // of find is used at once.
        r.setBeforePrint([this] {
            ++beforePrintCalls;
            report.find<Label>("ppEmpresa")->setText("( 01) EMPRESA DEMONSTRACAO LTDA");
            report.find<Label>("ppDataBase")->setText("01/01/2026 a 31/12/2026");
            report.find<Label>("ppNomeUsuario")->setText("korva");
        });

        // Main data: one row
        main.addRow({QString("1000.00"), QVariant(), 0.0});
        // The single row mixes kinds of value on purpose of coverage: text, a null and a double,
        // all printed through the same number format in the detail band.
        r.setDataSource(&main);
        Group *g2 = r.addGroup("DATA_SAIDA"); // no such field: never breaks
        g2->setKeepTogether(true);
        g2->header()->setHeight(mm(1.588));
        g2->header()->addLine({0, 0.5, W, 1});
        Band *d = r.detail();
        d->setHeight(mm(12));
        d->addLabel("Receitas de Vendas", {0, 0, 40, 3}, Font::arial(7));
        d->addField("RECEITAS_VENDAS", {40, 0, 25, 3}, Font::arial(7), Qt::AlignRight, "##,#0.00");
        d->addLabel("Devoluções", {0, 4, 40, 3}, Font::arial(7));
        d->addField("DEVOLUCAO_VENDAS", {40, 4, 25, 3}, Font::arial(7), Qt::AlignRight, "##,#0.00");
        d->addLabel("RECEITA LIQUIDA", {0, 8, 40, 3}, Font::arial(7, true));
        d->addField("RECEITA_LIQUIDA", {40, 8, 25, 3}, Font::arial(7, true), Qt::AlignRight, "##,#0.00");
        d->addLine({70, 0, 1, 11}, Qt::Vertical, 0.75, Qt::DotLine);

        // Family and group list
        for (int i = 0; i < familyRows; ++i) {
            // True for rows 3, 10, 17 and so on, which gives the blank-when-zero fields something
            // to hide.
            const bool zero = i % 7 == 3;
            // Row 4 becomes family 1, group 5, quantity 13, weight 6.125, value 410.50 and final
            // quantity 4.000. QTD is a double while weight and value are text, so the sums meet
            // both. QTD_FINAL is never zero, because row 0 gets 1234 like every fifth row.
            families.addRow({i / 10 + 1, i + 1, QStringLiteral("GRUPO %1").arg(i + 1),
                             zero ? QVariant(0.0) : QVariant(double(i * 3 + 1)),
                             zero ? QVariant(QString("0.000")) : QVariant(QString::number(i * 1.5 + 0.125, 'f', 3)),
                             zero ? QVariant(QString("0.00")) : QVariant(QString::number(i * 100 + 10.5, 'f', 2)),
                             QString::number(i % 5 == 0 ? 1234 : i, 'f', 3)});
        }
        Band *footer = g2->footer();
        // The arguments are the top and the height within the footer; the expense list's position
        // below is worked out from the same two figures.
        familyList = footer->addSubReport(mm(1.058), mm(5));
        familyList->setName("ppSubReport2");
        ReportBody &fl = familyList->body();
        fl.setDataSource(&families);
        // No field is given, so the group is there for its header, which carries the list's title
        // and column headings and is repeated on new pages.
        Group *fh = fl.addGroup();
        fh->setReprintHeaderOnNewPage(true);
        fh->setKeepTogether(true);
        Band *fhb = fh->header();
        fhb->setName("ppGroupHeaderBand4");
        // Leaves room for the box, which ends at 5 + 11 = 16 mm.
        fhb->setHeight(mm(16.933));
        fhb->addLabel("DEMONSTRATIVO POR FAMILIA E GRUPO", {0, 0, 120, 4}, Font::arial(7, true));
        fhb->addRect({0, 5, W, 11}, Qt::transparent, true);
        fhb->addLabel("Grupos", {0, 6, 60, 4}, Font::arial(8, true), Qt::AlignHCenter);
        fhb->addLabel("Estoque Inicial", {60, 6, 60, 4}, Font::arial(8, true), Qt::AlignHCenter);
        fhb->addLabel("Fam", {0, 11, 10, 4}, Font::arial(7, true).withColor(Qt::gray), Qt::AlignRight);
        fhb->addLabel("Grupo", {12, 11, 15, 4}, Font::arial(7, true).withColor(Qt::gray));
        fhb->addLabel("Qtd", {60, 11, 18, 4}, Font::arial(7, true).withColor(Qt::gray), Qt::AlignRight);
        fhb->addLabel("Peso", {80, 11, 18, 4}, Font::arial(7, true).withColor(Qt::gray), Qt::AlignRight);
        fhb->addLabel("Valor", {100, 11, 20, 4}, Font::arial(7, true).withColor(Qt::gray), Qt::AlignRight);
        fhb->addLabel("Qtd Final", {125, 11, 20, 4}, Font::arial(7, true).withColor(Qt::gray), Qt::AlignRight);
        Band *fd = fl.detail();
        fd->setHeight(mm(3.969));
        fd->setAlternateRowColor(QColor(192, 192, 192));
        fd->addField("CODIGO_FAMILIA", {0, 0, 10, 3.5}, Font::arial(7), Qt::AlignRight);
        fd->addField("CODIGO_GRUPO", {12, 0, 8, 3.5}, Font::arial(7), Qt::AlignRight);
        fd->addField("NOME_GRUPO", {22, 0, 36, 3.5}, Font::arial(7));
        // On the zero rows this field and the next two print nothing, whether the source holds 0.0
        // or the text "0.00".
        fd->addField("QTD", {60, 0, 18, 3.5}, Font::arial(7), Qt::AlignRight, "##,#0")->setBlankWhenZero(true);
        fd->addField("PESO", {80, 0, 18, 3.5}, Font::arial(7), Qt::AlignRight, "##,#0.000")->setBlankWhenZero(true);
        fd->addField("VALOR", {100, 0, 20, 3.5}, Font::arial(7), Qt::AlignRight, "##,#0.00")->setBlankWhenZero(true);
        // Unlike its neighbours it has no display format. The source holds text, so the field is
        // marked as numeric explicitly.
        DataField *plain = fd->addField("QTD_FINAL", {125, 0, 20, 3.5}, Font::arial(7), Qt::AlignRight);
        plain->setNumeric(true);
        plain->setBlankWhenZero(true);
        Band *fs = fl.summary();
        fs->setHeight(mm(7.938));
        fs->addLine({0, 0.5, W, 1});
        fs->addLabel("TOTAL", {22, 2, 20, 3.5}, Font::arial(7, true));
        // The sums repeat the left edges and widths of the detail fields, so each total stands
        // under its column. This format has a second section, for negative totals.
        fs->addSum("QTD", {60, 2, 18, 3.5}, Font::arial(7, true), Qt::AlignRight, "#,0;-#,0");
        fs->addSum("PESO", {80, 2, 18, 3.5}, Font::arial(7, true), Qt::AlignRight, "##,#0.000");
        fs->addSum("VALOR", {100, 2, 20, 3.5}, Font::arial(7, true), Qt::AlignRight, "##,#0.00");
        fs->addLine({0, 7, W, 1});

        // Expense list, 1.588 mm below the end of the family list
        for (int i = 0; i < expenseRows; ++i) {
            // Integer division keeps equal objects next to each other and in rising order, which
            // the group on CODIGO_OBJETO_CUSTO relies on: it breaks when the value changes. With
            // the default of 4, row 5 gets object 2, account 6 and a balance of 50.25.
            const int obj = i / costObjectEvery + 1;
            expenses.addRow({obj, QStringLiteral("OBJETO %1").arg(obj), QStringLiteral("CONTA %1").arg(i + 1),
                             QString::number(i * 10 + 0.25, 'f', 2), QString::number(0.5, 'f', 3)});
        }
        // The top is 7.646 mm as designed, with the family list at its nominal height of 5 mm.
        expenseList = footer->addSubReport(mm(1.058 + 5 + 1.588), mm(5));
        expenseList->setName("ppSubReport1");
        // The family list grows with its rows; tying this one to it moves it down by as much, so
        // the two do not overlap.
        expenseList->setShiftRelativeTo(familyList);
        ReportBody &el = expenseList->body();
        el.setDataSource(&expenses);
        Group *g1 = el.addGroup();
        g1->setReprintHeaderOnNewPage(true);
        Band *eh = g1->header();
        eh->setName("ppGroupHeaderBand1");
        eh->setHeight(mm(10.319));
        eh->addLabel("DEMONSTRATIVO DE DESPESAS", {0, 0, 100, 4}, Font::arial(7, true));
        eh->addLine({0, 4.5, W, 1});
        eh->addLabel("Código", {3.44, 5.5, 9, 3.5}, Font::arial(7, true), Qt::AlignRight)->setName("pplblCodigoObjetoCusto");
        eh->addLabel("Objeto de Custo", {14.29, 5.5, 60, 3.5}, Font::arial(7, true));
        eh->addLabel("Conta Contábil", {100.19, 5.5, 60, 3.5}, Font::arial(7, true))->setName("ppLblDescricaoConta");
        eh->addLabel("Sado", {218.3, 5.5, 25, 3.5}, Font::arial(7, true), Qt::AlignRight);
        eh->addLabel("Proporção (%)", {244.2, 5.5, 22, 3.5}, Font::arial(7, true), Qt::AlignRight);
        eh->addLine({0, 9.5, W, 1});
        // Added for its footer, which holds the subtotal of each cost object.
        Group *g3 = el.addGroup("CODIGO_OBJETO_CUSTO");
        Band *ed = el.detail();
        ed->setHeight(mm(3.175));
        // Object number and description are printed where they change, not again on each account
        // row of the same object.
        ed->addField("CODIGO_OBJETO_CUSTO", {3.57, 0, 9, 3}, Font::arial(7), Qt::AlignRight)->setSuppressRepeatedValues(true);
        ed->addField("DESCRICAO_OBJETO_CUSTO", {14.42, 0, 70, 3}, Font::arial(7))->setSuppressRepeatedValues(true);
        ed->addField("CONTA", {100.19, 0, 60, 3}, Font::arial(7))->setName("ppDBTextDescricaoConta");
        ed->addField("SALDO", {218.3, 0, 25, 3}, Font::arial(7), Qt::AlignRight, "##,#0.00");
        ed->addField("PERCENTUAL", {244.2, 0, 22, 3}, Font::arial(7), Qt::AlignRight, "##,#0.000");
        costObjectFooter = g3->footer();
        costObjectFooter->setName("ppGroupFooterBand3");
        costObjectFooter->setHeight(mm(4.233));
        costObjectFooter->addLine({230.1, 0.3, 13.2, 1}, Qt::Horizontal, 0.5);
        // Passing the group limits the sum to one cost object. With the default of 4, the first
        // comes to 0.25 + 10.25 + 20.25 + 30.25 = 61.00.
        costObjectFooter->addSum("SALDO", {218.3, 0.6, 25, 3}, Font::arial(7, true), Qt::AlignRight, "##,#0.00", g3);
        Band *es = el.summary();
        es->setHeight(mm(4.233));
        es->addLine({0, 0, W, 1});
        es->addLabel("TOTAL", {100.19, 0.5, 20, 3}, Font::arial(7, true));
        // No group is passed here, so this sum runs over the whole expense list.
        es->addSum("SALDO", {218.3, 0.5, 25, 3}, Font::arial(7, true), Qt::AlignRight, "##,#0.00");
        es->addLine({0, 4, W, 1});
    }
};

} // namespace fixture
