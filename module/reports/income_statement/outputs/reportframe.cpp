#include "module/reports/income_statement/outputs/reportframe.h"

#include "module/reports/income_statement/statement/replicastate.h"
#include "platform/db/databaseerror.h"

namespace module::reports::income_statement {

using namespace platform::report;

namespace {

const QColor kCinzaCodigo(201, 201, 201);
// The footer's and the code's places were laid out for this width; wider paper moves the
// right-hand ones with the right edge.
constexpr double kDesignWidth = 266.7;

template <class T> T *nomear(T *element, const QString &name)
{
    element->setName(name);
    return element;
}

// A header caption shrinks until it fits its box (down to a size still read on paper), so that
// no name of a long company list is lost; only beyond that is it cut.
void reduzirAteCaber(Label *element, double pontosMinimos)
{
    Font fonte = element->font();
    while (fonte.pointSize > pontosMinimos && element->textWidth(element->text()) > element->width().dots()) {
        fonte.pointSize -= 0.5;
        element->setFont(fonte);
    }
}

} // namespace

ReportFrame buildReportFrame(Report &report, double width)
{
    ReportFrame frame;
    Band *b = report.pageHeader();
    b->setName(QStringLiteral("ppHeaderBand1"));
    b->setHeight(mm(35.719));

    frame.logo = nomear(b->addImage({0, 0, 51.9, 20.4}), QStringLiteral("ppImage1"));
    frame.logo->setStretch(true);
    frame.logo->setMaintainAspectRatio(false);
    frame.logo->setCenter(true);

    nomear(b->addLabel(QString::fromUtf8("Demonstrativo do Resultado do Exercício"), {60, 14.6, width - 60, 6.0},
                       Font::arial(14, true), Qt::AlignRight),
           QStringLiteral("ppLblTitulo"));
    nomear(b->addLine({0, 20.6, width, 0.3}), QStringLiteral("ppLineCabecalho"));

    const Font italico = Font::arial(8, false, true);
    nomear(b->addLabel(QStringLiteral("Empresa:"), {0, 21.8, 17, 3.6}, italico, Qt::AlignRight),
           QStringLiteral("ppLblEmpresa"));
    // As wide as the header leaves free at its height: a list of companies is long; a long name
    // ends at the edge with an ellipsis.
    frame.company = nomear(b->addLabel(QString(), {18, 21.8, width - 18, 3.6}, italico), QStringLiteral("ppEmpresa"));
    frame.company->setOverflow(TextElement::Overflow::Elide);
    nomear(b->addLabel(QStringLiteral("Data Base:"), {0, 25.6, 17, 3.6}, italico, Qt::AlignRight),
           QStringLiteral("ppLblDataBase"));
    frame.period = nomear(b->addLabel(QString(), {18, 25.6, 170, 3.6}, italico), QStringLiteral("ppDataBase"));
    frame.costObjects = nomear(b->addCheckBox({18, 29.75, 3.0, 3.0}), QStringLiteral("myCheckBoxQuebrarObjetoCusto"));
    nomear(b->addLabel(QStringLiteral("Quebrar por Objeto de Custo"), {22, 29.4, 80, 3.6}, italico),
           QStringLiteral("ppLblQuebrarObjetoCusto"));

    frame.replica = nomear(b->addLabel(QString(), {width - 124, 30.4, 102, 3.6}, italico, Qt::AlignRight),
                           QStringLiteral("ppDadosReplicados"));
    frame.replica->setVisible(false);
    nomear(b->addRect({width - 20, 29.8, 20, 5.6}, kCinzaCodigo), QStringLiteral("ppShapeCodigoRelatorio"));
    nomear(b->addLabel(QStringLiteral("CTB003"), {width - 20, 30.5, 20, 4.4}, Font::arial(10, true), Qt::AlignHCenter),
           QStringLiteral("ppLblCodigoRelatorio"));

    Band *f = report.pageFooter();
    f->setName(QStringLiteral("ppFooterBand1"));
    f->setHeight(mm(4.498));
    const Font fonte = Font::arial(8);
    const double direita = width - kDesignWidth;
    nomear(f->addLine({0, 0.3, width, 0.3}), QStringLiteral("ppLineRodape"));
    nomear(f->addLabel(QStringLiteral("TELMARIS Software"), {0, 0.9, 40, 3.4}, fonte), QStringLiteral("ppLblSoftware"));
    frame.user = nomear(f->addLabel(QString(), {60, 0.9, 70, 3.4}, fonte), QStringLiteral("ppNomeUsuario"));
    nomear(f->addLabel(QString::fromUtf8("Emissão:"), {150 + direita, 0.9, 16, 3.4}, fonte, Qt::AlignRight),
           QStringLiteral("ppLblEmissao"));
    SystemVariable *emissao =
        f->addSystemVariable(SystemVariable::Variable::PrintDateTime, {167 + direita, 0.9, 30, 3.4}, fonte);
    emissao->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    nomear(emissao, QStringLiteral("ppSystemVariableEmissao"));
    nomear(f->addLabel(QString::fromUtf8("Página:"), {235 + direita, 0.9, 20, 3.4}, fonte, Qt::AlignRight),
           QStringLiteral("ppLblPagina"));
    nomear(f->addSystemVariable(SystemVariable::Variable::PageNumber, {256 + direita, 0.9, width - 256 - direita, 3.4},
                                fonte, Qt::AlignRight),
           QStringLiteral("ppSystemVariablePagina"));
    return frame;
}

void fillReportFrame(ReportFrame &frame, Report &report, const StatementHeading &heading,
                     const std::function<QImage()> &logoSource)
{
    if (frame.logo->isVisible() && !frame.logoLoaded) {
        frame.logoLoaded = true;
        try {
            frame.logo->setImage(logoSource ? logoSource() : QImage());
        } catch (const std::exception &e) {
            // Not for a session lost or a statement stopped: the report ends with that reason.
            if (platform::db::endsRun(e))
                throw;
            frame.logo->clear();
        }
    }
    frame.company->setFont(Font::arial(8, false, true));
    frame.company->setText(heading.company);
    reduzirAteCaber(frame.company, 5.0);
    frame.period->setText(heading.periodStart + QStringLiteral(" a ") + heading.periodEnd);
    // A PDF's subject: the companies and the period.
    report.setDocumentSubject(frame.company->text() + QStringLiteral("; ") + frame.period->text());
    frame.user->setText(heading.user);
    frame.replica->setText(replicaHeading(heading.replayedUntil));
    frame.replica->setVisible(heading.replayedUntil.has_value());
}

} // namespace module::reports::income_statement
