#pragma once

#include "module/search/pgstyle.h"
#include "module/search/searchcondition.h"
#include "platform/db/query.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace platform::db { class ResultModel; }

namespace module::search {

// The module's pick list: runs a caller's SELECT, lets the user narrow it with a search on one
// column and re-sort it by a column title (both done by the server), and returns one column of
// the confirmed row. One instance lives as long as the module, so what the user typed and chose
// in the search panel is still there the next time.
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the rows of SQL modally. ResultField and DefaultField are 1-based positions over all
    // columns of the result (a ROWID column included); DefaultField and DefaultOperator (1-based
    // in the comparison list) matter in word-search style only; a non-blank OrderField orders the
    // first result by that column.
    // Returns the value of column ResultField in the confirmed row, with the column's own type as
    // the query reads it; Null is an invalid QVariant (isValid() false, isNull() true): on cancel,
    // for a NULL value, and when no row is there to confirm. A statement the server rejects
    // throws its DatabaseError before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    // 1 in word-search style, 0 in single style: where the focus starts when the dialog shows.
    int Tag() const { return m_tag; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildWindow();

    // Handlers bound in the window's definition.
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void Word_SearchChange(const QString &text);
    void Localizar1Click();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void FormShow();
    void QueryAfterOpen();

    // The search and the sort; both throw, their handlers report.
    void search();
    void sortBy(int column);
    // Runs the current lines; the grid follows and returns to the first row.
    void openQuery();
    QVariant resultValue(int resultField) const;
    // How the typed value is read for a column of the open result.
    condition::ColumnKind columnKind(const QString &column) const;

    platform::db::Query Query;
    platform::db::ResultModel *DataSource1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *ToolButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;

    int m_tag = 0;
    QStringList m_columnNames;
    QList<QMetaType> m_columnTypes;
};

// The instance created at library start-up (component name F_PesquisaGlobal5).
extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

} // namespace module::search
