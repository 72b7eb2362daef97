#pragma once

#include "module/search/pgstyle.h"
#include "platform/db/query.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

namespace platform::db { class ResultModel; }

namespace module::search {

// What a caller hands the multi-selection search dialog for one call. The dialog clears it after
// every use, so a caller fills every field it needs before each call.
struct TParametrosPesquisa
{
    QString Sql;
    // Multi-selection: 0-based position, over all columns, of the column returned per ticked row.
    QVariant ResultField = 1;
    // 1-based position in the column list (which leaves out the selection and active-flag columns).
    QVariant DefaultField = 2;
    // 1-based position in the comparison list (3 = "Contendo").
    QVariant DefaultOperator = 3;
    // The active-flag column in upper case; empty: "ATIVO" when the statement mentions it.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch; // not consulted: the search panel is always there
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

// The pick list for report filters: the search of the single-pick dialog, plus ticking any
// number of rows (the first column, SEL, is the tick) and a filter on an active-flag column (the
// last one), inactive rows drawn in red. Ticks live in the grid's own copy of the rows; nothing
// the user ticks reaches the database.
class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql modally. On OK: single mode, one text per column of
    // the current row; multi-selection, the ResultField text of every ticked row in the result's
    // order (that of its only row, ticked or not, when the result has exactly one). A NULL value gives an
    // empty text. Nothing on cancel, or when the statement fails or has more columns than the grid
    // (11 with the tick column, 10 without); then without a message and without showing.
    std::optional<QStringList> Open();

    // The source row under the grid cursor (-1 for none) and whether a row counts as active.
    int currentRow() const;
    bool isActiveRow(int row) const;
    bool activeFilterShown() const { return m_activeShown; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void done(int result) override;

private:
    void buildWindow();

    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Word_SearchChange(const QString &text);
    void Localizar1Click();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    void LimpaParametros();
    void MontaConsulta(const QStringList &lines);
    // Throws; the handlers report.
    void search();
    enum class Tick { All, None, Invert };
    void tickRows(Tick tick);
    QStringList outcome() const;
    QString cellText(int row, int field) const;
    void layOutColumns();

    platform::db::Query Query;
    platform::db::ResultModel *DataSource1 = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QWidget *cxGrid1 = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;

    int m_tag = 1;
    bool m_multi = false;
    bool m_activeShown = false;
    QString m_activeColumn; // as named by the caller or detected
    int m_activeField = -1; // in the result, -1 when absent
    int m_selField = -1;    // in the result, multi-selection only
    int m_resultField = 1;
};

// The instance created at library start-up (component name F_PesquisaGlobal5Report).
extern QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

} // namespace module::search
