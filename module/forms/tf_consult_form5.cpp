/*
 * Extends the single-form window with the toolbar of a query window and with sorting by column
 * title. The constructor appends its buttons to the ToolBar1 that the base constructor has already
 * built, and of these it connects only B_Localiza. A title click travels from the grid's header
 * through the connection made by bindTitleClick to CliqueTitulo, which sorts the query behind the
 * grid.
 */
#include "module/forms/tf_consult_form5.h"

#include "module/forms/titlesort.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/query.h"
#include "platform/db/resultmodel.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace module::forms {

using platform::app::guarded;

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    const QSize size = kToolbarButtonSize;
    ToolButton1 = addToolbarDivider(ToolBar1, QStringLiteral("ToolButton1"));
    B_Localiza = addToolbarButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                  QStringLiteral("Localiza um registro"), size);
    b_detalhe = addToolbarButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                 QStringLiteral("Exibir detalhes do item selecionado"), size);
    b_imprime = addToolbarButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir os dados da consulta"), size);
    b_grafico = addToolbarButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                 QStringLiteral("Exibir o gráfico da consulta"), size);
    // Starts hidden, so a derived window that has a chart must make the button visible itself.
    setToolbarWidgetVisible(ToolBar1, b_grafico, false);

    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { B_LocalizaClick(B_Localiza); }); });
}

QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    // Later calls return the same dialog; as a child of the window it is deleted with it.
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QTableView *grid, int column)
{
    auto *model = qobject_cast<platform::db::ResultModel *>(grid->model());
    if (!model)
        return;
    // Read before the reset starts. The Reset object lives until the function returns, also by an
    // exception, so the whole sort happens inside it.
    const QString field = model->fieldNameAt(column);
    platform::db::ResultModel::Reset reset(*model);
    sortQueryBy(model->query(), field);
}

void TF_Consult_Form5::bindTitleClick(QTableView *grid)
{
    grid->horizontalHeader()->setSectionsClickable(true);
    // Call once per grid: a second call adds a second connection, and a click would then sort
    // twice.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, grid](int section) { guarded(this, [&] { CliqueTitulo(grid, section); }); });
}

} // namespace module::forms
