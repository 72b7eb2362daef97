#pragma once

#include "module/reports/income_statement/statement/composition.h"
#include "module/reports/income_statement/windows/compositionmodel.h"
#include "module/search/searchwindow.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace platform::xlsx { class Workbook; }
namespace platform::i18n { class LanguageDispatcher; class Translation; }
namespace module::forms { class TF_Preview; }

namespace module::reports::income_statement {

class IncomeStatement;

// "Composição": what one figure of the statement sums, as a list with a total row equal to the
// figure. The list sorts by a click on a column title, narrows with the search dialogs' search
// (column, comparison, text, case option; Enter or F3 searches, an empty text shows every row
// again), and exports to a workbook through the module's export dialog. Esc closes it. It opens
// no larger than the screen it stands on, with the amount column and the total in sight; Ctrl+C
// copies a cell's exact value.
class TF_Composicao : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Composicao(Composition composition, QWidget *parent = nullptr,
                           platform::i18n::LanguageDispatcher *dispatcher = nullptr);
    ~TF_Composicao() override;

    const Composition &composition() const { return m_composition; }
    CompositionModel *DataSource1 = nullptr;

    QToolButton *B_Exportar = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *B_Sair = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    module::search::window::CaseOptions caseOptions;
    QTableView *DBGrid1 = nullptr;
    QLabel *L_Status = nullptr;
    // The figure beside the row count: in sight however long the list is.
    QLabel *L_Total = nullptr;
    platform::i18n::Translation *siLang_F_Composicao = nullptr;

    // Narrows the list to the rows the search panel's choices find; an empty text shows them all.
    void B_LocalizaClick(QObject *Sender);
    // The export dialog; Excel writes the rows shown, in the order shown, and the total row.
    void B_ExportarClick(QObject *Sender);
    void B_SairClick(QObject *Sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void addTranslations();
    void sizeColumns();
    void fitToScreen();
    void bringAmountIntoView();
    void updateStatus();
    QString translated(const char *id, const char *portuguese) const;

    bool m_shown = false;

    Composition m_composition;
};

// The rows of the model as the grid shows them (in its order, narrowed as it is), under their
// captions, and the total row, on a sheet "Composição": numbers from their exact text, dates as
// dates. Written top to bottom, so that a workbook in constant-memory mode streams them.
void fillCompositionWorkbook(const CompositionModel &model, platform::xlsx::Workbook &workbook);

// Reads what a figure sums; nothing when there is nothing to list. May throw the module's
// failures.
using CompositionReader = std::function<std::optional<Composition>(const ExplainTarget &)>;

// Makes the statement's printed figures doors in the preview: a double-click on one, or Enter
// on the one the arrow keys highlighted, reads its composition with `reader` and shows it in
// the "Composição" window. Failures of the reading reach the module's error window.
void openFiguresIn(module::forms::TF_Preview &preview, const IncomeStatement &statement, CompositionReader reader,
                   int columnsPerBlock = 0);

// The window on screen, while there is one.
extern QPointer<TF_Composicao> F_Composicao;

} // namespace module::reports::income_statement
