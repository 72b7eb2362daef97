/*
 * Runs a modal dialog in which the user narrows a query by a word and picks one row. Open() blocks
 * in exec(); showing the window triggers FormShow, which binds an empty word if word search is on
 * and loads the grid. Later searches bind the word again and reopen the same Query, and each
 * reopening is wrapped in a model reset. On acceptance Open() copies the chosen row into Results
 * before it closes the query, so GetResults still works afterwards. Keys reach the same click
 * methods through the event filter.
 */
#include "module/search/tf_pesquisaglobal.h"

#include "module/data/sessionhelpers.h"
#include "module/forms/formlook.h"
#include "module/forms/placement.h"
#include "module/search/legacysearch.h"
#include "module/search/searchkeys.h"
#include "module/search/searchstatement.h"
#include "module/search/searchwindow.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/resultmodel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace module::search {

// A QPointer turns null when the dialog it points to is destroyed, so test it before use.
QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    buildWindow();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

void TF_PesquisaGlobal::buildWindow()
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(module::forms::formFont());
    resize(426, 336 + module::forms::kGlyphRowExtra);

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
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 2, 4, 2);
    panel->setSpacing(2);
    auto *modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch();
    auto *word = new QHBoxLayout;
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(module::forms::actionIcon(QStringLiteral("B_Pesquisa")));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click on the button leaves the focus where it was, so the user can go on typing in the
    // search text.
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    word->addWidget(Word_Search, 1);
    word->addWidget(B_Pesquisa);
    panel->addLayout(modes);
    panel->addLayout(word);
    layout->addWidget(Panel1);

    DBGrid1 = window::makeGrid(this, QStringLiteral("DBGrid1"));
    // The grid reads Query through this model, so code that closes or opens Query has to hold a
    // Reset on it.
    DataSource1 = new platform::db::ResultModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid gets the spare height, including the room of Panel1 when that is hidden.
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = window::popupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = window::menuAction(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Qt::Key_F3);
    OK1 = window::menuAction(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = window::menuAction(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = window::popupMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 = window::menuAction(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), Qt::Key_Return);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
    // A table view reports this position relative to its viewport. Mapping from the grid itself
    // would shift the menu by the size of the header.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(pos)); });
    // The line edit needs its own connection, since with the custom policy it reports the request
    // itself instead of showing its standard edit menu.
    for (QWidget *panelPart : {Panel1, static_cast<QWidget *>(Word_Search)})
        connect(panelPart, &QWidget::customContextMenuRequested, this,
                [this, panelPart](const QPoint &pos) { PopupMenu2->exec(panelPart->mapToGlobal(pos)); });
    connect(Pesquisar2, &QAction::triggered, this, [this] { Pesquisar2Click(); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    connect(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });

    // Key presses go to the focused widget, so the filter sits on the grid and on each control of
    // the panel that can hold the focus. A control added to the panel needs it too, or Enter and
    // Esc would act differently there.
    for (QObject *keyTaker : std::initializer_list<QObject *>{DBGrid1, Word_Search, RadioButton1, RadioButton2,
                                                               RadioButton3})
        keyTaker->installEventFilter(this);
}

// Builds the LIKE pattern for the word. ANA becomes ANA% for IniciadoPor, %ANA for FinalizadoPor
// and %ANA% for Conteudo. An empty word leaves only percent signs, which match any text that is
// not null.
QString TF_PesquisaGlobal::wordSearchValue(const QString &text, Mode mode)
{
    // Trimming comes before the percent signs are added; afterwards, blanks typed at the ends
    // would be enclosed in the pattern and have to match.
    const QString word = statement::trimBlanks(module::data::upperCased(text));
    switch (mode) {
    case Mode::IniciadoPor:
        return word + u'%';
    case Mode::FinalizadoPor:
        return u'%' + word;
    case Mode::Conteudo:
        break;
    }
    return u'%' + word + u'%';
}

TF_PesquisaGlobal::Mode TF_PesquisaGlobal::mode() const
{
    if (RadioButton2->isChecked())
        return Mode::IniciadoPor;
    if (RadioButton3->isChecked())
        return Mode::FinalizadoPor;
    return Mode::Conteudo;
}

// Returns an invalid QVariant when the dialog is cancelled, when no row is current or when the
// chosen field is null; the caller cannot tell these cases apart.
QVariant TF_PesquisaGlobal::Open()
{
    QVariant result;
    if (exec() == QDialog::Accepted) {
        const int row = DBGrid1->currentIndex().row();
        // The user can confirm an empty grid, where currentIndex() is invalid and its row is -1.
        if (Query.isOpen() && row >= 0 && row < Query.rowCount()) {
            Results.clear();
            for (int column = 0; column < Query.fieldCount(); ++column)
                Results.append(Query.value(row, column));
            // ResultField counts from 1, so 1 means column 0 of the query.
            const QVariant value = Query.value(row, ResultField - 1);
            if (!value.isNull())
                result = value;
        }
    }
    // Comes after the values have been copied out, because the rows are gone once Query is closed.
    platform::db::ResultModel::Reset reset(*DataSource1);
    Query.close();
    return result;
}

// Columns count from 1 here as well. QList::value gives an invalid QVariant for an index out of
// range, and a typed null is turned into the same, so callers have one form of "nothing" to test.
QVariant TF_PesquisaGlobal::GetResults(int column) const
{
    const QVariant value = Results.value(column - 1);
    return value.isNull() ? QVariant() : value;
}

// The statement in Query has to name its parameter WordSearch for the pattern to take effect.
void TF_PesquisaGlobal::bindWordSearch()
{
    Query.bind(QStringLiteral("WordSearch"), wordSearchValue(Word_Search->text(), mode()));
}

// Runs the statement again with the values bound by then. The reset covers both calls, so the grid
// does not read rows between the close and the open.
void TF_PesquisaGlobal::execute()
{
    platform::db::ResultModel::Reset reset(*DataSource1);
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::FormShow()
{
    // The event filter passes this enabled state on, so disabling the entry also switches off F3.
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before binding, so the first run uses an empty word. The mode buttons are not
    // touched and keep the choice of an earlier showing.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        // Must precede execute() below, which opens the query with the bound pattern.
        bindWordSearch();
    } else {
        DBGrid1->setFocus();
    }
    platform::app::guarded(this, [this] {
        execute();
        // Columns are fitted once per showing; B_PesquisaClick does not fit them again.
        DBGrid1->resizeColumnsToContents();
        // A model reset drops the current cell. Making the first row current lets Enter in the
        // grid confirm it straight away.
        if (Query.rowCount() > 0)
            DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
    });
}

void TF_PesquisaGlobal::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal::B_CancelaClick()
{
    reject();
}

// Leaves the focus alone; Pesquisar2Click is the variant that moves it afterwards.
void TF_PesquisaGlobal::B_PesquisaClick()
{
    platform::app::guarded(this, [this] {
        bindWordSearch();
        execute();
        if (Query.rowCount() > 0)
            DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
    });
}

void TF_PesquisaGlobal::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    platform::app::guarded(this, [this, column] { legacy::OrdenaPorColuna(DBGrid1, column); });
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    // Checks isOpen() first, because the query may be closed if the search failed.
    window::focusAfterSearch(Word_Search, DBGrid1, Query.isOpen() && Query.rowCount() > 0);
}

void TF_PesquisaGlobal::Pesquisar1Click()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would clear the typed word and load the grid again.
    if (!event->spontaneous()) {
        module::forms::centreOnOpener(this);
        FormShow();
    }
}

bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The handlers are matched by position, so their order must follow the fields of
        // KeyHandlers: search, search and focus the grid, confirm, cancel.
        const keys::KeyHandlers handlers{[this] { Pesquisar1Click(); }, [this] { Pesquisar2Click(); },
                                         [this] { B_OKClick(); }, [this] { B_CancelaClick(); }};
        // Apart from the grid, the filter watches only panel controls, so "not the grid" means "in
        // the panel". Returning true keeps a handled Enter or Esc from QDialog, which has its own
        // response to both.
        if (handlers.run(keys::legacyKeyAction(keys::LegacyDialog::PesquisaGlobal, key->key(), key->modifiers(),
                                               watched != DBGrid1, Pesquisar1->isEnabled())))
            return true;
        // Esc in the search panel does nothing here: the panel has no menu that takes it.
        if (watched != DBGrid1 && key->key() == Qt::Key_Escape)
            return true;
    }
    // Keys without an action go on to the control, which keeps typing and arrow keys working.
    return QDialog::eventFilter(watched, event);
}

} // namespace module::search
