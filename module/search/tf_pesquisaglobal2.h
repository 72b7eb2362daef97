#pragma once

#include "module/search/pgstyle.h"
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

// The forerunner of TF_PesquisaGlobal5: the same statement layout and search rules, "Contendo"
// first in the comparison list, a search button that is always enabled, and no confirmation by
// itself when a search finds one row.
class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // As TF_PesquisaGlobal5::Open without an order column; DefaultOperator counts in this
    // dialog's list (1 = "Contendo"). Null (an invalid QVariant) on cancel, for a NULL value and
    // without a row. A statement the server rejects throws before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    static QStringList comparisons();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildWindow();
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void Localizar1Click();
    void Pesquisar1Click();
    void FormShow();
    void search();
    void openQuery();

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
    QToolButton *B_Pesquisa = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QList<QMetaType> m_columnTypes;
    QStringList m_columnNames;
};

// The instance created at library start-up (component name F_PesquisaGlobal2).
extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

} // namespace module::search
