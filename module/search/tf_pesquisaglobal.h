#pragma once

#include "platform/db/query.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace platform::db { class ResultModel; }

namespace module::search {

// The oldest pick list: the caller writes the whole statement into Query; with WordSearch set it
// compares a column with the text parameter :WordSearch, which the dialog fills from the typed
// word (a LIKE pattern by the search mode). Title clicks sort through OrdenaPorColuna.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    platform::db::Query Query;
    // 1-based position of the column Open returns.
    int ResultField = 1;
    bool WordSearch = false;
    // Every value of the last confirmed row, in column order.
    QVariantList Results;

    // Modal; on OK column ResultField of the current row (Null, an invalid QVariant, for a NULL
    // value or without a row) and Results refilled; otherwise Null and Results kept.
    QVariant Open();
    // Element `column` (1-based) of Results; Null outside it.
    QVariant GetResults(int column) const;

    // The "WordSearch" value for a typed text and the chosen mode: upper-cased (ASCII letters),
    // trimmed, then "%text%" (Conteúdo), "text%" (Iniciado por) or "%text" (Finalizado por).
    enum class Mode { Conteudo, IniciadoPor, FinalizadoPor };
    static QString wordSearchValue(const QString &text, Mode mode);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void Pesquisar2Click();
    void Pesquisar1Click();
    void bindWordSearch();
    void execute();
    Mode mode() const;

    platform::db::ResultModel *DataSource1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar2 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
};

// The instance created at library start-up (component name F_PesquisaGlobal).
extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

} // namespace module::search
