/*
 * Runs a caller's statement in a modal grid, lets the user narrow and sort it, and returns one
 * column of the confirmed row. Open prepares the query and the panel and blocks in exec; search
 * and sortBy then rewrite the statement and go back through openQuery, which also hides row-id
 * columns and picks the starting cell. A search that leaves one row confirms the dialog by itself,
 * while one that leaves several aborts the rest of the calling action so that the user can choose.
 * Actions that run SQL from the window go through guarded, but the first run in Open does not, so
 * its errors reach the caller.
 */
#include "module/search/tf_pesquisaglobal5.h"

#include "module/search/searchcolumns.h"
#include "module/search/searchcondition.h"
#include "module/search/searchkeys.h"
#include "module/search/searchstatement.h"
#include "module/search/searchwindow.h"
#include "module/forms/formlook.h"
#include "module/forms/placement.h"
#include "module/forms/waitcursor.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/resultmodel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>

#include <optional>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace module::search {

// Becomes null when the dialog is deleted elsewhere, so it can be tested but does not keep the
// dialog alive.
QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    buildWindow();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

// Creates the widgets first and connects them last, because the connections and the filter loop
// use the member pointers set on the way.
void TF_PesquisaGlobal5::buildWindow()
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(module::forms::formFont());
    resize(540, 438 + module::forms::kGlyphRowExtra);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const window::Toolbar toolbar = window::buildToolbar(this);
    B_OK = window::toolbarButton(toolbar.strip, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = window::toolbarButton(toolbar.strip, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    ToolButton1 = window::toolbarDivider(toolbar.strip, QStringLiteral("ToolButton1"));
    B_Localiza = window::toolbarButton(toolbar.strip, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                       QStringLiteral("Localiza um registro"));
    // Matches the empty search field at start; Word_SearchChange takes over from the first edit.
    B_Localiza->setEnabled(false);
    toolbar.buttons->addWidget(B_OK);
    toolbar.buttons->addWidget(B_Cancela);
    toolbar.buttons->addWidget(ToolButton1);
    toolbar.buttons->addWidget(B_Localiza);
    toolbar.buttons->addStretch();
    layout->addWidget(toolbar.strip);

    // Search panel.
    const window::SearchPanel panel = window::buildSearchPanel(this);
    Panel1 = panel.panel;
    ComboBox1 = panel.columns;
    ComboBox2 = panel.comparisons;
    Word_Search = panel.text;
    RadioMaiuscula = panel.caseOptions.maiusculas;
    RadioMinuscula = panel.caseOptions.minusculas;
    RadioIdentico = panel.caseOptions.identico;
    layout->addWidget(Panel1);

    // Grid.
    DBGrid1 = window::makeGrid(this, QStringLiteral("DBGrid1"));
    // The model stays attached to Query for the life of the dialog. A new statement changes the
    // query beneath it, so the grid never needs another model.
    DataSource1 = new platform::db::ResultModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DBGrid1, 1);

    // Context menus; their keys are dispatched by eventFilter, the shortcuts shown are a reminder.
    PopupMenu1 = window::popupMenu(this, QStringLiteral("PopupMenu1"));
    OK1 = window::menuAction(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Pesquisar1 = window::menuAction(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    Cancela1 = window::menuAction(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = window::popupMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 = window::menuAction(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString &text) { Word_SearchChange(text); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->exec(Word_Search->mapToGlobal(pos)); });
    connect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    connect(OK1, &QAction::triggered, this, [this] { OK1Click(); });
    connect(Cancela1, &QAction::triggered, this, [this] { Cancela1Click(); });

    // Keys are caught at each of these widgets before its own handling, and at the dialog for
    // presses that a child ignored and passed up.
    for (QObject *keyTaker : std::initializer_list<QObject *>{this, DBGrid1, ComboBox1, ComboBox2, Word_Search,
                                                               RadioMaiuscula, RadioMinuscula, RadioIdentico})
        keyTaker->installEventFilter(this);
}

// Each use starts from a fresh statement, but the typed word, the letter-case choice and the
// comparison list carry over from the previous use. An exception from the first run leaves before
// exec, so no window appears.
QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    // The query holds no rows between uses, whichever way this call ends.
    const auto closeQuery = qScopeGuard([this] {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.close();
    });

    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.close();
        // A value left by the last use's search must not reach the new statement.
        Query.clearBindings();
        Query.setSql(statement::openLines(SQL, OrderField));
    }
    openQuery();
    // Saved while the query is open, since columnKind needs them after a failed search too. The
    // two lists share their positions.
    m_columnNames.clear();
    m_columnTypes.clear();
    for (int i = 0; i < Query.fieldCount(); ++i) {
        m_columnNames.append(Query.fieldName(i));
        m_columnTypes.append(Query.fieldType(i));
    }

    if (Style == pgWordSearch) {
        // B_Localiza sits on the toolbar, outside Panel1, so it has to be shown and hidden
        // separately.
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        const columns::ColumnChoice choice = columns::columnChoice(m_columnNames, DefaultField);
        ComboBox1->clear();
        // Titled as the grid titles the columns; the server's name travels with each entry.
        for (const QString &name : choice.names)
            ComboBox1->addItem(platform::db::ResultModel::columnTitle(name), name);
        // This index refers to choice.names, which need not match the statement's column
        // positions. search therefore reads the name stored with the entry and not the index.
        ComboBox1->setCurrentIndex(choice.selected);
        const int operatorIndex = DefaultOperator - 1;
        // 1 selects the first comparison. With 0 or a number beyond the list none is selected, and
        // the user must choose one before a search can run.
        ComboBox2->setCurrentIndex(operatorIndex >= 0 && operatorIndex < ComboBox2->count() ? operatorIndex : -1);
        m_tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        // Also closes the F3 route, because eventFilter hands this state to keyAction.
        Pesquisar1->setEnabled(false);
        // FormShow reads this tag during exec, so it must be set before the dialog is shown.
        m_tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return {};
    // The value is built before closeQuery runs, so the query is still open when it is read.
    return resultValue(ResultField);
}

// Uses just the row of the current cell; the column comes from the caller. Hidden columns still
// count: if a row id is the first column, resultField 1 returns it although the grid does not show
// it.
QVariant TF_PesquisaGlobal5::resultValue(int resultField) const
{
    const int row = DBGrid1->currentIndex().row();
    // The query may be closed after a failed search, and an empty result has no current row; OK
    // then gives an invalid QVariant.
    if (!Query.isOpen() || row < 0 || row >= Query.rowCount())
        return {};
    const QVariant value = Query.value(row, resultField - 1);
    // A NULL that still carries a type is turned into a plain invalid QVariant, so callers have
    // one case to test.
    if (!value.isValid() || value.isNull())
        return {};
    return value;
}

// Shared by Open, search and sortBy, so each of them starts again at the first row. The reset ends
// before the grid is touched, as hiding columns and creating an index need the model in its new
// state.
void TF_PesquisaGlobal5::openQuery()
{
    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.open();
    }
    QueryAfterOpen();
    Query.first();
    if (Query.rowCount() > 0) {
        int column = 0;
        // Finds the first visible column, so the current cell is one the user can see. With three
        // columns and the first hidden it stops at 1; if all are hidden it stops at 2, the last,
        // and stays in range.
        while (column < Query.fieldCount() - 1 && DBGrid1->isColumnHidden(column))
            ++column;
        DBGrid1->setCurrentIndex(DataSource1->index(0, column));
    }
    DBGrid1->scrollToTop();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    // Sets the state both ways, so a column hidden for an earlier statement does not stay hidden
    // for this one. Widths are fitted afterwards.
    for (int column = 0; column < Query.fieldCount(); ++column)
        DBGrid1->setColumnHidden(column, columns::isRowId(Query.fieldName(column)));
    DBGrid1->resizeColumnsToContents();
}

condition::ColumnKind TF_PesquisaGlobal5::columnKind(const QString &column) const
{
    // The types of the statement as Open ran it: a failed search has closed the query since.
    const qsizetype index = m_columnNames.indexOf(column);
    // An empty or unknown name gives index -1 and an invalid QMetaType, which avoids reading
    // outside the list.
    return window::columnKind(index < 0 ? QMetaType() : m_columnTypes.at(index));
}

// Has three outcomes after a successful run: no rows returns normally with the dialog open, one
// row accepts it, two or more abort the caller's remaining steps. Run it inside guarded.
void TF_PesquisaGlobal5::search()
{
    using condition::CaseOption;
    // Upper case is the fallback, used when neither of the other two buttons is checked.
    const CaseOption caseOption = RadioMinuscula->isChecked() ? CaseOption::Minusculas
                                  : RadioIdentico->isChecked() ? CaseOption::Identico
                                                               : CaseOption::Maiusculas;
    const QString column = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentData().toString() : QString();
    const auto searchLine = condition::searchCondition(column, caseOption, ComboBox2->currentText(),
                                                       Word_Search->text(), columnKind(column));
    // Without a column or a comparison there is nothing to search by; the dialog has no message
    // of its own for it.
    if (column.isEmpty() || !searchLine)
        platform::app::abortSilently();

    // Held in an optional so the wait cursor can end before the row count is acted on; on an
    // exception the destructor ends it.
    std::optional<module::forms::WaitCursor> waitCursor(std::in_place);
    QStringList lines = Query.sql();
    statement::replaceSearchLine(lines, searchLine->line);
    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.setSql(lines);
    }
    Query.bind(condition::ParameterName, searchLine->value);
    openQuery();
    waitCursor.reset();

    if (Query.rowCount() >= 2) {
        // Several rows: the user picks one; whatever the calling action meant to do next
        // (moving the focus to the grid) is left undone.
        Query.first();
        platform::app::abortSilently();
    }
    // openQuery has already made this row current, so Open returns it. accept only ends the
    // dialog's loop, so the query stays open until the calling action has finished.
    if (Query.rowCount() == 1)
        B_OKClick();
}

// Changes the order line and leaves the last search's bound value in use. It does not look at the
// row count, so sorting a single row does not confirm the dialog.
void TF_PesquisaGlobal5::sortBy(int column)
{
    module::forms::WaitCursor waitCursor;
    QStringList lines = Query.sql();
    statement::replaceOrderLine(lines, Query.fieldName(column));
    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.setSql(lines);
    }
    openQuery();
}

void TF_PesquisaGlobal5::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    platform::app::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    platform::app::guarded(this, [this, column] { sortBy(column); });
}

// Affects the button alone: Pesquisar1Click and Localizar1Click do not look at the text, so a
// search with an empty field can still start from there.
void TF_PesquisaGlobal5::Word_SearchChange(const QString &text)
{
    B_Localiza->setEnabled(!text.isEmpty());
}

// Differs from Pesquisar1Click by the focus step, which is reached with no row or one row. With
// several rows search aborts first and the focus stays where it was.
void TF_PesquisaGlobal5::Localizar1Click()
{
    platform::app::guarded(this, [this] {
        search();
        window::focusAfterSearch(Word_Search, DBGrid1, Query.isOpen() && Query.rowCount() > 0);
    });
}

void TF_PesquisaGlobal5::Pesquisar1Click()
{
    platform::app::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal5::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal5::FormShow()
{
    if (m_tag == 1) {
        Word_Search->setFocus();
        // The field keeps its text between uses; selecting it lets a new word replace the old one
        // at once.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres when the program shows the dialog, not when the window system does, so a restored
    // window keeps its place.
    if (!event->spontaneous())
        module::forms::centreOnOpener(this);
    FormShow();
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const keys::KeyHandlers handlers{[this] { Pesquisar1Click(); }, [this] { Localizar1Click(); },
                                         [this] { OK1Click(); }, [this] { Cancela1Click(); }};
        // Just the text field counts as the search side here; the combo boxes and radio buttons
        // are treated like the grid. Returning true keeps a handled key from also reaching
        // QDialog, which has its own use for Return and Escape.
        if (handlers.run(keys::keyAction(key->key(), key->modifiers(), watched == Word_Search, Pesquisar1->isEnabled())))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the grid's menu at the mouse for context requests that reach the dialog itself; the grid
// and Word_Search answer theirs through signals.
void TF_PesquisaGlobal5::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->exec(event->globalPos());
}

} // namespace module::search
