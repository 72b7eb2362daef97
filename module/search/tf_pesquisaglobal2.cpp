/*
 * Shows a modal pick list over a statement supplied by the caller and hands back one column of the
 * row the user confirms. Open loads and runs the statement, records its column names and types,
 * shows or hides the search panel, then blocks in exec. While the dialog is up, a search or a
 * click on a column title edits the SQL text held by Query and reopens it, each edit starting from
 * the text the last one left. DataSource1 presents Query to the grid, so closing, opening and
 * replacing the statement happen inside a Reset scope.
 */
#include "module/search/tf_pesquisaglobal2.h"

#include "module/forms/formlook.h"
#include "module/forms/placement.h"
#include "module/forms/waitcursor.h"
#include "module/search/legacysearch.h"
#include "module/search/searchcondition.h"
#include "module/search/searchkeys.h"
#include "module/search/searchstatement.h"
#include "module/search/searchwindow.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/resultmodel.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace module::search {

// The pointer does not own the dialog and turns null once the dialog is destroyed, so test it
// before use.
QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

// Moves "Contendo" to the front and keeps the other entries in their order, so those that stood
// ahead of it shift down by one. Positions here therefore differ from those in
// condition::comparisons(). The entry must exist there, because move needs a valid index.
QStringList TF_PesquisaGlobal2::comparisons()
{
    QStringList list = condition::comparisons();
    list.move(list.indexOf(QStringLiteral("Contendo")), 0);
    return list;
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    buildWindow();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

// Called once, by the constructor. ComboBox1 stays empty here because its entries depend on the
// statement and are filled by Open; the comparison list does not, so it is loaded at once.
void TF_PesquisaGlobal2::buildWindow()
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(module::forms::formFont());
    resize(705, 440 + module::forms::kGlyphRowExtra);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const window::Toolbar toolbar = window::buildToolbar(this);
    B_OK = window::toolbarButton(toolbar.strip, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = window::toolbarButton(toolbar.strip, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    toolbar.buttons->addWidget(B_OK);
    toolbar.buttons->addWidget(B_Cancela);
    toolbar.buttons->addStretch();
    layout->addWidget(toolbar.strip);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    auto *panel = new QGridLayout(Panel1);
    panel->setContentsMargins(4, 2, 4, 2);
    panel->setVerticalSpacing(1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    ComboBox2->addItems(comparisons());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    auto *firstRow = new QHBoxLayout;
    firstRow->addWidget(ComboBox1);
    firstRow->addWidget(ComboBox2);
    firstRow->addWidget(Word_Search, 1);
    const window::CaseOptions options = window::makeCaseOptions(Panel1);
    RadioMaiuscula = options.maiusculas;
    RadioMinuscula = options.minusculas;
    RadioIdentico = options.identico;
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(module::forms::actionIcon(QStringLiteral("B_Pesquisa")));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without focus of its own, the button leaves the cursor in the search field when clicked,
    // ready for another word.
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(RadioMaiuscula);
    secondRow->addWidget(RadioMinuscula);
    secondRow->addWidget(RadioIdentico);
    secondRow->addStretch();
    secondRow->addWidget(B_Pesquisa);
    panel->addLayout(firstRow, 0, 0);
    panel->addLayout(secondRow, 1, 0);
    layout->addWidget(Panel1);

    DBGrid1 = window::makeGrid(this, QStringLiteral("DBGrid1"));
    DataSource1 = new platform::db::ResultModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = window::popupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = window::menuAction(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Qt::Key_F3);
    OK1 = window::menuAction(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = window::menuAction(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = window::popupMenu(this, QStringLiteral("PopupMenu2"));
    // Return stands in both menus: here it searches, in PopupMenu1 it confirms. eventFilter tells
    // the two apart by the widget that has the key press.
    Localizar1 = window::menuAction(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), Qt::Key_Return);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
    // For a scroll area such as the grid the signal gives viewport coordinates, so the position is
    // mapped from the viewport; mapping from the grid would shift the menu by the header's size.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(pos)); });
    for (QWidget *panelPart : {Panel1, static_cast<QWidget *>(Word_Search)})
        connect(panelPart, &QWidget::customContextMenuRequested, this,
                [this, panelPart](const QPoint &pos) { PopupMenu2->exec(panelPart->mapToGlobal(pos)); });
    connect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    connect(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });

    // The filter sits on the focusable widgets too, so it sees a key before the widget's own
    // handling can consume it.
    for (QObject *keyTaker : std::initializer_list<QObject *>{this, DBGrid1, ComboBox1, ComboBox2, Word_Search,
                                                               RadioMaiuscula, RadioMinuscula, RadioIdentico})
        keyTaker->installEventFilter(this);
}

// ResultField, DefaultField and DefaultOperator count from 1. Cancelling, confirming without a row
// and confirming a NULL value all give an invalid QVariant, so the caller cannot tell them apart.
QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    // Runs on each way out, including an exception from openQuery. The result is read into a
    // QVariant before the guard closes the query.
    const auto closeQuery = qScopeGuard([this] {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.close();
    });
    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.close();
        // Drops the word bound by a search in an earlier use, which does not belong to the new
        // statement.
        Query.clearBindings();
        Query.setSql(statement::openLines(SQL, QString()));
    }
    openQuery();
    // Both lists are filled in the same loop, so one index serves for a column's name and its
    // type; search relies on that.
    m_columnNames.clear();
    m_columnTypes.clear();
    for (int i = 0; i < Query.fieldCount(); ++i) {
        m_columnNames.append(Query.fieldName(i));
        m_columnTypes.append(Query.fieldType(i));
    }
    if (Style == pgWordSearch) {
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        for (const QString &name : m_columnNames)
            ComboBox1->addItem(platform::db::ResultModel::columnTitle(name), name);
        // DefaultField 3 selects index 2. With 0, or a number past the last column, nothing is
        // selected, and search then aborts until the user picks a column.
        const int field = DefaultField - 1;
        ComboBox1->setCurrentIndex(field >= 0 && field < ComboBox1->count() ? field : -1);
        const int op = DefaultOperator - 1;
        ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
    } else {
        Panel1->hide();
        // Hiding the panel does not stop F3 or the grid menu; disabling the action does, as
        // eventFilter passes its state on to the key lookup.
        Pesquisar1->setEnabled(false);
    }
    if (exec() != QDialog::Accepted)
        return {};
    const int row = DBGrid1->currentIndex().row();
    // OK is accepted on an empty grid as well, so the row has to be checked here.
    if (!Query.isOpen() || row < 0 || row >= Query.rowCount())
        return {};
    const QVariant value = Query.value(row, ResultField - 1);
    return value.isNull() ? QVariant() : value;
}

// Runs the current statement and selects its first row, so OK works without a click. The inner
// scope ends the reset before the grid measures columns and asks the model for an index.
void TF_PesquisaGlobal2::openQuery()
{
    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.open();
    }
    DBGrid1->resizeColumnsToContents();
    if (Query.rowCount() > 0)
        DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
    DBGrid1->scrollToTop();
}

// Builds a condition from the panel, puts it into the statement in place of the previous one and
// reopens. Call it inside guarded, since it may leave through abortSilently.
void TF_PesquisaGlobal2::search()
{
    const QString column = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentData().toString() : QString();
    // Types come from the lists saved by Open rather than from Query. With no column chosen the
    // index is -1 and an invalid QMetaType is passed; the check below then ends the search.
    const qsizetype index = m_columnNames.indexOf(column);
    const auto searchLine = condition::searchCondition(
        column, window::CaseOptions{RadioMaiuscula, RadioMinuscula, RadioIdentico}.selected(), ComboBox2->currentText(),
        Word_Search->text(), window::columnKind(index < 0 ? QMetaType() : m_columnTypes.at(index)));
    if (column.isEmpty() || !searchLine)
        platform::app::abortSilently();
    module::forms::WaitCursor waitCursor;
    QStringList lines = Query.sql();
    statement::replaceSearchLine(lines, searchLine->line);
    {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.setSql(lines);
    }
    // The typed text travels as a parameter value and is not pasted into the SQL line.
    Query.bind(condition::ParameterName, searchLine->value);
    openQuery();
}

void TF_PesquisaGlobal2::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal2::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    platform::app::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal2::DBGrid1DblClick()
{
    B_OKClick();
}

// The header reports the logical column, which matches the field position in Query. Nothing is
// bound again here: a sort after a search depends on the value that search bound.
void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    platform::app::guarded(this, [this, column] {
        module::forms::WaitCursor waitCursor;
        QStringList lines = Query.sql();
        statement::replaceOrderLine(lines, Query.fieldName(column));
        {
            platform::db::ResultModel::Reset reset(*DataSource1);
            Query.setSql(lines);
        }
        openQuery();
    });
}

// Searches and then lets focusAfterSearch settle the focus between field and grid. If search
// aborts or fails, the focus step is skipped.
void TF_PesquisaGlobal2::Localizar1Click()
{
    platform::app::guarded(this, [this] {
        search();
        window::focusAfterSearch(Word_Search, DBGrid1, Query.isOpen() && Query.rowCount() > 0);
    });
}

void TF_PesquisaGlobal2::Pesquisar1Click()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal2::FormShow()
{
    // isVisibleTo asks whether the panel would show within the dialog, so the answer does not
    // depend on the dialog itself being on screen yet.
    if (Panel1->isVisibleTo(this))
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window; centring then would undo a move by the user. FormShow still runs in both cases.
    if (!event->spontaneous())
        module::forms::centreOnOpener(this);
    FormShow();
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // True for the combo boxes, the text field and the radio buttons; false for the grid and
        // the dialog itself.
        const bool inPanel = watched != this && watched != DBGrid1;
        const keys::KeyHandlers handlers{[this] { Pesquisar1Click(); }, [this] { Localizar1Click(); },
                                         [this] { B_OKClick(); }, [this] { B_CancelaClick(); }};
        if (handlers.run(keys::legacyKeyAction(keys::LegacyDialog::PesquisaGlobal2, key->key(), key->modifiers(),
                                               inPanel, Pesquisar1->isEnabled())))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Serves the parts of the dialog that lack a menu of their own; the grid, Panel1 and Word_Search
// use the custom policy and send a signal instead.
void TF_PesquisaGlobal2::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->exec(event->globalPos());
}

} // namespace module::search
