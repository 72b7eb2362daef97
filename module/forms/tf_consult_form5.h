#pragma once

#include "module/forms/tf_single_form5.h"

class QPrintDialog;
class QTableView;

namespace module::forms {

// Adds the toolbar of query windows and the sort by a grid's column title.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr;
    QToolButton *b_imprime = nullptr;
    QToolButton *b_grafico = nullptr;
    // Created on first use.
    QPrintDialog *PrintDialog1();

    // Ends the edit of the focused control (its exit handling runs) before the search starts.
    virtual void B_LocalizaClick(QObject *Sender);

    // Sorts the query behind `grid` (its model a platform::db::ResultModel) by the field of `column`;
    // under the wait cursor, restored on every way out. Failures propagate.
    virtual void CliqueTitulo(QTableView *grid, int column);
    // Binds the grid's title clicks to CliqueTitulo.
    void bindTitleClick(QTableView *grid);

private:
    QPrintDialog *m_printDialog = nullptr;
};

} // namespace module::forms
