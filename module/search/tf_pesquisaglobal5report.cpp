/*
 * Runs a modal pick list in which one Query feeds DataSource1, then a sorting proxy, then the
 * grid, so a row number taken from the grid must be mapped back to the source before DataSource1
 * is asked for it. Open() opens the caller's statement, finds the tick and active-flag fields and
 * enters the modal loop. A search there rebuilds the statement from parametrosPesquisa and reopens
 * the Query through MontaConsulta(). done() clears the parameters on any ending but OK. After OK,
 * outcome() must read the rows while the Query is still open; Open() then clears the parameters
 * and closes it.
 */
#include "module/search/tf_pesquisaglobal5report.h"

#include "module/forms/formlook.h"
#include "module/forms/placement.h"
#include "module/forms/waitcursor.h"
#include "module/search/searchcolumns.h"
#include "module/search/searchcondition.h"
#include "module/search/searchkeys.h"
#include "module/search/searchstatement.h"
#include "module/search/searchwindow.h"
#include "module/search/selectionsearch.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/resultmodel.h"
#include "platform/db/sqlparameters.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace module::search {

// A QPointer turns null by itself when the dialog is destroyed, so code that holds on to it can
// test it before use.
QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {

// The limits in Open() build on this number: 9 data columns plus the active flag make 10, and the
// tick column makes 11. Change them together.
constexpr int kGridDataColumns = 9;

// The grid's selected row white on navy; any other row black, or red when its record is inactive.
class RowColours : public QStyledItemDelegate
{
public:
    // The view does not own its delegate, so the dialog is made its parent; the const_cast is
    // there because a QObject parent must be non-const. Both references point to objects the
    // delegate needs whenever a cell is painted.
    RowColours(const TF_PesquisaGlobal5Report &dialog, const QSortFilterProxyModel &sorted)
        : QStyledItemDelegate(const_cast<TF_PesquisaGlobal5Report *>(&dialog)), m_dialog(dialog), m_sorted(sorted)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills in the option, palette included, so the colours have to be set after
        // it or they would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        // The index belongs to the sorted proxy, while isActiveRow() counts rows of DataSource1.
        // Without the mapping a sorted grid would colour the wrong rows.
        const int row = m_sorted.mapToSource(index).row();
        // Without an active-flag filter every row is black. A selected row is painted with
        // HighlightedText, so an inactive one shows white, not red, while it is selected.
        const bool black = !m_dialog.activeFilterShown() || m_dialog.isActiveRow(row);
        option->palette.setColor(QPalette::Text, black ? QColor(Qt::black) : QColor(Qt::red));
    }

private:
    const TF_PesquisaGlobal5Report &m_dialog;
    const QSortFilterProxyModel &m_sorted;
};

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    buildWindow();
    LimpaParametros(); // FormCreate
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::buildWindow()
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(module::forms::formFont());
    resize(526, 380 + module::forms::kGlyphRowExtra);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const window::Toolbar toolbar = window::buildToolbar(this);
    B_OK = window::toolbarButton(toolbar.strip, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = window::toolbarButton(toolbar.strip, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    ToolButton1 = window::toolbarDivider(toolbar.strip, QStringLiteral("ToolButton1"));
    B_Localiza = window::toolbarButton(toolbar.strip, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                       QStringLiteral("Localiza um registro"));
    // Word_Search starts empty and textChanged fires on a change alone, so the initial disabled
    // state has to be set by hand.
    B_Localiza->setEnabled(false);
    for (QWidget *button : {static_cast<QWidget *>(B_OK), static_cast<QWidget *>(B_Cancela), ToolButton1,
                            static_cast<QWidget *>(B_Localiza)})
        toolbar.buttons->addWidget(button);
    toolbar.buttons->addStretch();
    layout->addWidget(toolbar.strip);

    // Search panel: column, comparison and text on top, the situations below, the case options
    // stacked at the right.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(57);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 2, 4, 2);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *firstRow = new QHBoxLayout;
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    ComboBox2->addItems(condition::comparisons());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(180);
    firstRow->addWidget(ComboBox1);
    firstRow->addWidget(ComboBox2);
    firstRow->addWidget(Word_Search);
    firstRow->addStretch();
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *situations = new QHBoxLayout(pnlAtivo);
    situations->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // This matches the state FormShow() restores each time the dialog is shown: active rows in,
    // inactive rows out.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    situations->addWidget(chkAtivos);
    situations->addWidget(chkInativos);
    situations->addStretch();
    left->addLayout(firstRow);
    left->addWidget(pnlAtivo);
    const window::CaseOptions options = window::makeCaseOptions(Panel1);
    RadioMaiuscula = options.maiusculas;
    RadioMinuscula = options.minusculas;
    RadioIdentico = options.identico;
    auto *caseOptions = new QVBoxLayout;
    caseOptions->setSpacing(0);
    caseOptions->setContentsMargins(0, 0, 0, 0);
    caseOptions->addWidget(RadioMaiuscula);
    caseOptions->addWidget(RadioMinuscula);
    caseOptions->addWidget(RadioIdentico);
    panel->addLayout(left, 1);
    panel->addLayout(caseOptions);
    layout->addWidget(Panel1);

    // The grid; its titles sort the rows in memory.
    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = window::makeGrid(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    DataSource1 = new platform::db::ResultModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(DataSource1);
    // The proxy would compare display texts by default; with this role it compares what
    // DataSource1 supplies for editing.
    m_sorted->setSortRole(Qt::EditRole);
    cxGrid1DBTableView1->setModel(m_sorted);
    // A title click sorts the rows in memory, ascending first, then the other way; the rows come
    // as the statement returns them until then.
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A first click on column 2 sorts it ascending, a second descending, a third ascending
        // again; a click on another column starts ascending. MontaConsulta() sets the sort column
        // to -1, so the first click after a search is ascending too.
        const bool again = m_sorted->sortColumn() == column && m_sorted->sortOrder() == Qt::AscendingOrder;
        m_sorted->sort(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    cxGrid1DBTableView1->setItemDelegate(new RowColours(*this, *m_sorted));
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLayout->addWidget(cxGrid1DBTableView1);
    layout->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto *bottom = new QHBoxLayout(pnlMultiplasSelecao);
    bottom->setContentsMargins(4, 1, 4, 1);
    bottom->setSpacing(2);
    // The name serves both as object name and as key of the icon, so renaming a button also
    // changes which picture is looked up.
    const auto pictureButton = [this](const char *name, const QString &hint) {
        auto *button = new QToolButton(pnlMultiplasSelecao);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(hint);
        button->setIcon(module::forms::actionIcon(QLatin1String(name)));
        button->setIconSize(QSize(module::forms::kGlyphSize, module::forms::kGlyphSize));
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, on a widget that eventFilter() watches,
        // so the dialog's keys go on working after a mass tick.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(23, 23);
        return button;
    };
    b_SelecionarTodos = pictureButton("b_SelecionarTodos", QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = pictureButton("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = pictureButton("b_InverterSelecao", QStringLiteral("Inverter Seleção"));
    bottom->addWidget(b_SelecionarTodos);
    bottom->addWidget(b_DesmarcarTodos);
    bottom->addWidget(b_InverterSelecao);
    bottom->addStretch();
    layout->addWidget(pnlMultiplasSelecao);

    // Context menus; their keys are dispatched by eventFilter, the shortcuts shown are a reminder.
    PopupMenu1 = window::popupMenu(this, QStringLiteral("PopupMenu1"));
    OK1 = window::menuAction(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Pesquisar1 = window::menuAction(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    Cancela1 = window::menuAction(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = window::popupMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 = window::menuAction(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);

    using platform::app::guarded;
    connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString &text) { Word_SearchChange(text); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->exec(Word_Search->mapToGlobal(pos)); });
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A scroll area reports the position in viewport coordinates; mapping it from the view
        // itself would shift the menu by the height of the titles.
        PopupMenu1->exec(cxGrid1DBTableView1->viewport()->mapToGlobal(pos));
    });
    connect(cxGrid1DBTableView1, &QTableView::doubleClicked, this, [this] { cxGrid1DBTableView1DblClick(); });
    // The clicked signal comes from the user alone, whereas toggled would also fire on
    // setChecked(). FormShow() can therefore reset both boxes without starting a search for each.
    connect(chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(); });
    connect(chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    connect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    connect(OK1, &QAction::triggered, this, [this] { OK1Click(); });
    connect(Cancela1, &QAction::triggered, this, [this] { Cancela1Click(); });

    // Keys go to the focused widget first, so a filter on the dialog alone would miss those that a
    // child consumes. An input widget added to the window has to be added to this list as well.
    for (QObject *keyTaker : std::initializer_list<QObject *>{this, cxGrid1DBTableView1, ComboBox1, ComboBox2,
                                                               Word_Search, chkAtivos, chkInativos, RadioMaiuscula,
                                                               RadioMinuscula, RadioIdentico})
        keyTaker->installEventFilter(this);
}

void TF_PesquisaGlobal5Report::LimpaParametros()
{
    // Assigning a fresh structure brings back the declared defaults, so no field of one call leaks
    // into the next.
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::MontaConsulta(const QStringList &lines)
{
    // Column -1 puts the proxy back into source order, so the new rows appear as the statement
    // returns them and the next title click starts afresh.
    m_sorted->sort(-1);
    {
        // The inner block ends the Reset before the columns and the cursor are touched, and also
        // when open() throws. After such a failure the Query stays closed while the dialog may
        // still be up, which is why search() and outcome() test isOpen().
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.close();
        Query.setSql(lines);
        Query.open();
    }
    layOutColumns();
    if (m_sorted->rowCount() > 0) {
        int column = 0;
        // The cursor goes to the first visible column. The bound stops the loop at the last
        // column, so the index stays valid even if everything before it is hidden.
        while (column < m_sorted->columnCount() - 1 && cxGrid1DBTableView1->isColumnHidden(column))
            ++column;
        cxGrid1DBTableView1->setCurrentIndex(m_sorted->index(0, column));
    }
    cxGrid1DBTableView1->scrollToTop();
}

void TF_PesquisaGlobal5Report::layOutColumns()
{
    // The tick column (multi-selection) first, then at most nine data columns; the active flag
    // only colours the rows.
    int shown = 0;
    for (int field = 0; field < Query.fieldCount(); ++field) {
        // Every field gets an explicit hidden or shown state, because the grid keeps the states of
        // the previous statement. The active flag is hidden without using up one of the nine
        // places.
        bool hidden = field == m_activeField;
        if (!hidden && field != m_selField)
            hidden = ++shown > kGridDataColumns;
        // Ten plain columns without an active flag count up to 10 > 9, so the tenth is hidden;
        // outcome() still returns its text in single mode.
        cxGrid1DBTableView1->setColumnHidden(field, hidden);
    }
    QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
    // The hidden flag is left out of the count but the tick column is in it. SEL, two data columns
    // and the flag give 4 - 1 = 3 and are stretched; one more data column gives 4 and sizes the
    // columns to their contents.
    const int entries = Query.fieldCount() - (m_activeField >= 0 ? 1 : 0);
    if (entries > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1DBTableView1->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    // This has to come last: setting a mode for the whole header overrides the mode of single
    // sections, and fitting to contents would change the width.
    if (m_selField >= 0) {
        header->setSectionResizeMode(m_selField, QHeaderView::Fixed);
        cxGrid1DBTableView1->setColumnWidth(m_selField, 41);
    }
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Declared before the try block so that it covers each way out: failure, cancel and OK. The
    // returned list is complete before the guard runs.
    const auto closeQuery = qScopeGuard([this] {
        platform::db::ResultModel::Reset reset(*DataSource1);
        Query.close();
    });
    try {
        m_multi = parametrosPesquisa.utilizaMultiplasSelecao;
        m_resultField = parametrosPesquisa.ResultField.toInt();
        pnlMultiplasSelecao->setVisible(m_multi);
        m_activeColumn = selection::activeFlagColumn(parametrosPesquisa.nomeCampoAtivo, parametrosPesquisa.Sql);
        // From here on this flag, not the presence of the field in the result, decides whether the
        // situation panel and the row colours apply.
        m_activeShown = !m_activeColumn.isEmpty();
        pnlAtivo->setVisible(m_activeShown);
        // Hiding the boxes does not switch the filter off. The panel stays visible, so search()
        // still adds the flag condition, with the state FormShow() sets: active yes, inactive no.
        chkAtivos->setVisible(!parametrosPesquisa.EscondeCheckAtivoInativo);
        chkInativos->setVisible(!parametrosPesquisa.EscondeCheckAtivoInativo);

        // The positions of the previous call must go before MontaConsulta() lays out the columns,
        // or it would hide or narrow fields of an unrelated statement.
        m_activeField = -1;
        m_selField = -1;
        // The Query outlives a call, so the value bound by the last search is dropped before the
        // new statement opens.
        Query.clearBindings();
        MontaConsulta(selection::openLines(parametrosPesquisa.Sql));
        // The exception lands in the handler below, so too many columns end the call just as a
        // rejected statement does.
        if (Query.fieldCount() > (m_multi ? 11 : 10))
            throw platform::app::Failure(QStringLiteral("A pesquisa tem mais colunas do que a grade mostra."));

        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);

        QStringList names;
        for (int field = 0; field < Query.fieldCount(); ++field) {
            const QString name = Query.fieldName(field);
            // Names are compared without regard to case. The active flag is tested first, so a
            // column that matches it is not taken as the tick; of several SEL columns the first
            // one counts.
            if (m_activeShown && name.toUpper() == m_activeColumn.toUpper())
                m_activeField = field;
            else if (m_multi && m_selField < 0 && name.toUpper() == QLatin1String("SEL"))
                m_selField = field;
        }
        {
            platform::db::ResultModel::Reset reset(*DataSource1);
            DataSource1->setCheckColumn(m_selField);
        }
        // The layout made inside MontaConsulta() did not know the two special fields yet and
        // counted them as data, so it is repeated now that they are known.
        layOutColumns();

        ComboBox1->clear();
        for (int field = 0; field < Query.fieldCount(); ++field) {
            if (field == m_activeField || field == m_selField)
                continue;
            const QString name = Query.fieldName(field);
            // The title is for display; the field name travels as item data, and that is what
            // search() puts into the condition.
            ComboBox1->addItem(platform::db::ResultModel::columnTitle(name), name);
        }
        // The position counts the entries of ComboBox1, not the fields. With SEL, A, B and ATIVO
        // the list is A, B, and a DefaultField of 2 gives index 1, which is B. A value out of
        // range or not a number selects nothing, and search() then ends without running a
        // statement.
        const int defaultField = parametrosPesquisa.DefaultField.toInt() - 1;
        ComboBox1->setCurrentIndex(defaultField >= 0 && defaultField < ComboBox1->count() ? defaultField : -1);
        const int defaultOperator = parametrosPesquisa.DefaultOperator.toInt() - 1;
        ComboBox2->setCurrentIndex(defaultOperator >= 0 && defaultOperator < ComboBox2->count() ? defaultOperator : -1);
        m_tag = 1;
    } catch (const std::exception &) {
        // The caller learns of the failure by getting no list; the dialog says nothing.
        LimpaParametros();
        return std::nullopt;
    }

    // By the time exec() returns without acceptance, done() has already cleared the parameters.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The list can be empty, for instance when OK is pressed with no current row. The caller can
    // tell that from a cancel, which gives no list at all.
    QStringList list = outcome();
    LimpaParametros();
    return list;
}

QString TF_PesquisaGlobal5Report::cellText(int row, int field) const
{
    return DataSource1->rowText(row, field);
}

QStringList TF_PesquisaGlobal5Report::outcome() const
{
    QStringList list;
    if (!Query.isOpen())
        return list;
    const auto wholeRow = [&](int row) {
        // All fields are taken, including the hidden ones and the active flag, so positions in the
        // list match those of the result.
        for (int field = 0; field < Query.fieldCount(); ++field)
            list.append(cellText(row, field));
    };
    if (!m_multi) {
        // The current row is a source row, so the pick is right even when the grid is sorted.
        const int row = currentRow();
        if (row >= 0)
            wholeRow(row);
        return list;
    }
    // A result of one row is the user's pick whether ticked or not (a search that finds one row
    // confirms it at once); the caller gets its key, as for any ticked row.
    for (int row = 0; row < Query.rowCount(); ++row)
        if (Query.rowCount() == 1 || DataSource1->rowValue(row, m_selField).toInt() == 1)
            list.append(cellText(row, m_resultField));
    return list;
}

int TF_PesquisaGlobal5Report::currentRow() const
{
    const QModelIndex current = cxGrid1DBTableView1->currentIndex();
    return current.isValid() ? m_sorted->mapToSource(current).row() : -1;
}

bool TF_PesquisaGlobal5Report::isActiveRow(int row) const
{
    // The text must be exactly 1; any other content, an empty one included, counts as inactive.
    return m_activeField >= 0 && cellText(row, m_activeField) == QLatin1String("1");
}

void TF_PesquisaGlobal5Report::search()
{
    // Visibility is asked relative to the dialog, so the answer reflects what Open() set on the
    // panel and does not depend on the dialog being on screen.
    if (pnlAtivo->isVisibleTo(this) && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"),
                        QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("MensagemSituacao"));
        box.exec();
        platform::app::abortSilently();
    }
    const QString column = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentData().toString() : QString();
    // The field is looked up for its type alone, which decides how the typed text is read. If the
    // last statement failed there is no open result, and an empty type is passed instead.
    const int field = Query.isOpen() ? Query.fieldIndex(column) : -1;
    const auto searchLine = condition::searchCondition(
        column, window::CaseOptions{RadioMaiuscula, RadioMinuscula, RadioIdentico}.selected(), ComboBox2->currentText(),
        Word_Search->text(), window::columnKind(field >= 0 ? Query.fieldType(field) : QMetaType()));
    // The code below dereferences searchLine, so it relies on this call leaving the function by an
    // exception.
    if (column.isEmpty() || !searchLine)
        platform::app::abortSilently();

    // The optional lets the cursor be put back before the dialog is confirmed; if the statement
    // throws, its destructor does it.
    std::optional<module::forms::WaitCursor> waitCursor(std::in_place);
    // Each search starts from the caller's own statement, so conditions of earlier searches do not
    // pile up.
    QStringList lines = selection::openLines(parametrosPesquisa.Sql);
    statement::replaceSearchLine(lines, searchLine->line);
    if (pnlAtivo->isVisibleTo(this)) {
        // The caller names the column in upper case; the server may have folded it: quote the
        // result's own spelling when the result has it.
        const QString name = m_activeField >= 0 ? Query.fieldName(m_activeField) : m_activeColumn;
        // The result is dereferenced without a test. The check at the top makes sure this is not
        // reached with both boxes clear.
        lines.append(*selection::activeFlagLine(platform::db::quoteIdentifier(name), chkAtivos->isChecked(),
                                                chkInativos->isChecked()));
    }
    // The typed value travels as a bound parameter, apart from the statement text, and must be set
    // before MontaConsulta() opens the Query. Reopening reads the rows anew, so ticks made before
    // the search are lost.
    Query.bind(condition::ParameterName, searchLine->value);
    MontaConsulta(lines);
    waitCursor.reset();

    // With several rows the user has to choose, so the search leaves by an exception and
    // statements after search() in a handler are skipped. No row returns normally and keeps the
    // dialog open; exactly one confirms it.
    if (Query.rowCount() >= 2)
        platform::app::abortSilently();
    if (Query.rowCount() == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5Report::tickRows(Tick tick)
{
    // Single mode has no tick field, so there is nothing to write to.
    if (m_selField < 0 || m_sorted->rowCount() == 0)
        return;
    const QModelIndex current = cxGrid1DBTableView1->currentIndex();
    for (int viewRow = 0; viewRow < m_sorted->rowCount(); ++viewRow) {
        const int row = m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
        const bool ticked = DataSource1->rowValue(row, m_selField).toInt() == 1;
        // A value other than 1, NULL included, counts as not ticked, so Invert turns it into 1 and
        // a 1 into 0.
        const bool now = tick == Tick::All ? true : tick == Tick::None ? false : !ticked;
        DataSource1->setRowValue(row, m_selField, now ? 1 : 0);
    }
    cxGrid1DBTableView1->setCurrentIndex(current);
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // FormCloseQuery: a use that ends without OK leaves no parameters behind.
    if (result != QDialog::Accepted)
        LimpaParametros();
    QDialog::done(result);
}

void TF_PesquisaGlobal5Report::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5Report::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    // search() throws even in ordinary outcomes such as several rows found, so it must run inside
    // guarded() and not straight from a signal.
    platform::app::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal5Report::Word_SearchChange(const QString &text)
{
    // This governs the button alone; F3, the menus and the two boxes start a search with an empty
    // text as well.
    B_Localiza->setEnabled(!text.isEmpty());
}

void TF_PesquisaGlobal5Report::Localizar1Click()
{
    platform::app::guarded(this, [this] {
        search();
        window::focusAfterSearch(Word_Search, cxGrid1DBTableView1, Query.isOpen() && Query.rowCount() > 0);
    });
}

void TF_PesquisaGlobal5Report::Pesquisar1Click()
{
    platform::app::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal5Report::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal5Report::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal5Report::chkAtivosClick()
{
    // A change of situation repeats the whole search with the current text. Clearing the last
    // checked box brings up the message instead, and the rows stay as they were.
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::chkInativosClick()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // In multi-selection the double-clicked row is ticked first, so it is returned together with
    // those ticked before.
    if (m_multi && m_selField >= 0)
        DataSource1->setRowValue(row, m_selField, 1);
    B_OKClick();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    tickRows(Tick::All);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    tickRows(Tick::None);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    tickRows(Tick::Invert);
}

void TF_PesquisaGlobal5Report::FormShow()
{
    Word_Search->setFocus();
    // The text of the previous use is kept; selecting it lets the user type over it.
    Word_Search->selectAll();
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The first search runs once the window is up, inside its modal loop, so that a single row
    // found can confirm the dialog.
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been closed before the timer fires, and a search then would run
        // against parameters already cleared.
        if (isVisible())
            B_LocalizaClick();
    });
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. It must not move the dialog, reset the boxes or search again.
    if (!event->spontaneous()) {
        module::forms::centreOnOpener(this);
        FormShow();
    }
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const keys::KeyHandlers handlers{[this] { Pesquisar1Click(); }, [this] { Localizar1Click(); },
                                         [this] { OK1Click(); }, [this] { Cancela1Click(); }};
        // Return stands for Localizar in one menu and OK in the other, so the decision needs to
        // know whether the key came from Word_Search. A handled key stops here, which keeps
        // QDialog from acting on Return or Escape a second time.
        if (handlers.run(keys::keyAction(key->key(), key->modifiers(), watched == Word_Search, Pesquisar1->isEnabled())))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5Report::contextMenuEvent(QContextMenuEvent *event)
{
    // The grid and Word_Search have their own menu handling, so this serves right clicks elsewhere
    // in the dialog.
    PopupMenu1->exec(event->globalPos());
}

} // namespace module::search
