/*
 * Lists the rows one figure is made of in a modal dialog, narrows them with a search, and writes
 * what is left to a workbook. The dialog owns the Composition, and one CompositionModel reads it
 * by reference for the grid, the status line, the search and the export, so these all follow the
 * same order and filter. A search or a language change ends in updateStatus, which rereads the
 * counts and the total from the model. At the end of the path from print to list, openFiguresIn
 * hooks a preview: it turns a printed field into a target, reads its composition and runs the
 * dialog on it.
 */
#include "module/reports/income_statement/windows/tf_composicao.h"

#include "module/data/tdatamodule_library.h"
#include "module/forms/formlook.h"
#include "module/forms/messagedialogs.h"
#include "module/forms/spreadsheetexport.h"
#include "module/forms/tf_preview.h"
#include "module/forms/tf_relatorioexportar.h"
#include "module/forms/waitcursor.h"
#include "module/reports/income_statement/outputs/figuretargets.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/decimaltext.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/report/document.h"
#include "platform/xlsx/workbook.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace module::reports::income_statement {

using platform::app::guarded;

// Set by the constructor to the window built last. Being a QPointer, it turns null by itself when
// that window is destroyed, so it needs no reset in the destructor.
QPointer<TF_Composicao> F_Composicao;

namespace {

// Rows measured for the columns' widths: enough to see what a column holds, few enough that a
// list of any length opens at once.
constexpr int kMeasuredRows = 200;

// The size the window opens at where the screen has room for it.
constexpr QSize kOpeningSize(900, 560);
// What the window manager adds around the window (title bar, borders), left free on the screen.
constexpr QSize kDecoration(20, 60);
// The narrowest a column in front of the amount is made to bring the amount into sight.
constexpr int kNarrowestColumn = 48;

} // namespace

// The order matters: m_composition is filled first because the model made in buildWindow keeps a
// reference to it, and the widgets exist before addTranslations because its setters hold their
// pointers. The composition must not be replaced afterwards, since the model's row numbers index
// into it.
TF_Composicao::TF_Composicao(Composition composition, QWidget *parent, platform::i18n::LanguageDispatcher *dispatcher)
    : QDialog(parent)
    , m_composition(std::move(composition))
{
    setObjectName(QStringLiteral("F_Composicao"));
    buildWindow();
    siLang_F_Composicao = new platform::i18n::Translation(dispatcher ? dispatcher : module::data::languageDispatcher(), this);
    siLang_F_Composicao->setObjectName(QStringLiteral("siLang_F_Composicao"));
    addTranslations();
    F_Composicao = this;
}

TF_Composicao::~TF_Composicao() = default;

// Builds from top to bottom: toolbar, search panel, grid, status line. The model is made before
// the grid that shows it, and the sizing and status calls come last because they read both the
// model and the labels.
void TF_Composicao::buildWindow()
{
    setFont(module::forms::formFont());
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    namespace window = module::search::window;
    const window::Toolbar toolbar = window::buildToolbar(this);
    B_Exportar = window::toolbarButton(toolbar.strip, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                       QStringLiteral("Exportar a lista para uma planilha"));
    B_Localiza = window::toolbarButton(toolbar.strip, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                       QStringLiteral("Localiza um registro"));
    B_Sair = window::toolbarButton(toolbar.strip, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                   QStringLiteral("Fechar a janela"));
    toolbar.buttons->addWidget(B_Exportar);
    toolbar.buttons->addWidget(B_Localiza);
    toolbar.buttons->addWidget(window::toolbarDivider(toolbar.strip, QStringLiteral("ToolButton1")));
    toolbar.buttons->addWidget(B_Sair);
    toolbar.buttons->addStretch();
    layout->addWidget(toolbar.strip);

    const window::SearchPanel panel = window::buildSearchPanel(this);
    Panel1 = panel.panel;
    ComboBox1 = panel.columns;
    ComboBox2 = panel.comparisons;
    Word_Search = panel.text;
    caseOptions = panel.caseOptions;
    // One entry per composition column, in column order, so the index chosen in ComboBox1 is the
    // column number that B_LocalizaClick searches. A column with no caption is listed under its
    // field name rather than skipped, which would shift the later ones.
    for (int c = 0; c < m_composition.columns.size(); ++c) {
        const QString caption = m_composition.captions.value(c);
        ComboBox1->addItem(caption.isEmpty() ? m_composition.columns.at(c) : caption);
    }
    // "Contendo", as the pick lists open.
    ComboBox2->setCurrentIndex(2);
    layout->addWidget(Panel1);

    DataSource1 = new CompositionModel(m_composition, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = window::makeGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    // The rows first stand in the order they were read; a title click sorts them.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Turning sorting on sorts at once by the column the header's indicator points at. The
    // indicator must therefore be cleared to -1 beforehand, or the list would open sorted by a
    // column instead of in reading order.
    DBGrid1->setSortingEnabled(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    layout->addWidget(DBGrid1, 1);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(11, 2, 11, 2);
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    L_Total = new QLabel(this);
    L_Total->setObjectName(QStringLiteral("L_Total"));
    L_Total->setContentsMargins(11, 2, 11, 2);
    L_Total->setFont(bold);
    L_Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without an amount column there is nothing to add up, so the label stays hidden, and
    // updateStatus leaves its text alone under the same condition.
    L_Total->setVisible(m_composition.amountColumn >= 0);
    status->addWidget(L_Status, 1);
    status->addWidget(L_Total);
    layout->addLayout(status);
    // Key presses go to the focused grid before the dialog sees them, so Ctrl+C has to be caught
    // here by eventFilter; keyPressEvent would be too late.
    DBGrid1->installEventFilter(this);

    connect(B_Exportar, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_ExportarClick(B_Exportar); }); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_LocalizaClick(B_Localiza); }); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_SairClick(B_Sair); }); });
    // Enter in the search text runs the same search as the button, and the sender passed along
    // makes no difference to B_LocalizaClick.
    connect(Word_Search, &QLineEdit::returnPressed, this, [this] { guarded(this, [this] { B_LocalizaClick(Word_Search); }); });
    // Nothing in B_LocalizaClick refreshes the status line directly: the counts and the total
    // under the grid change through this connection when the model resets.
    connect(DataSource1, &QAbstractItemModel::modelReset, this, [this] { updateStatus(); });

    sizeColumns();
    // The translation object does not exist yet at this point, so these first texts are the
    // Portuguese fallbacks from translated; addTranslations registers setters that bring in the
    // chosen language.
    updateStatus();
    fitToScreen();
    // The list is what the window is opened for: the keys move through it at once.
    DBGrid1->setFocus();
    if (DataSource1->rowCount() > 0)
        DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
}

// Texts stand in the order Portuguese, Spanish, English, and the function after them puts the text
// on its widget. An entry with an empty function has no widget to update: its text is looked up by
// id through translated when needed.
void TF_Composicao::addTranslations()
{
    platform::i18n::Translation &t = *siLang_F_Composicao;
    const QString title = m_composition.title;
    // The composition's own title is data and is not translated; it follows the translated word,
    // as in "Breakdown - Sales" for a title of "Sales".
    t.add(QStringLiteral("F_Composicao.Caption"), {"Composição", "Composición", "Breakdown"}, [this, title](const QString &s) {
        setWindowTitle(title.isEmpty() ? s : s + QStringLiteral(" - ") + title);
    });
    const auto caption = [](QToolButton *b) { return [b](const QString &s) { b->setText(s); }; };
    const auto hint = [](QToolButton *b) { return [b](const QString &s) { b->setToolTip(s); }; };
    t.add(QStringLiteral("B_Exportar.Caption"), {"E&xportar", "E&xportar", "Expor&t"}, caption(B_Exportar));
    t.add(QStringLiteral("B_Exportar.Hint"),
          {"Exportar a lista para uma planilha", "Exportar la lista a una hoja de cálculo", "Export the list to a spreadsheet"},
          hint(B_Exportar));
    t.add(QStringLiteral("B_Localiza.Caption"), {"&Localizar", "&Localizar", "&Find"}, caption(B_Localiza));
    t.add(QStringLiteral("B_Localiza.Hint"), {"Localiza um registro", "Localiza un registro", "Find a record"},
          hint(B_Localiza));
    t.add(QStringLiteral("B_Sair.Caption"), {"&Sair", "&Salir", "E&xit"}, caption(B_Sair));
    t.add(QStringLiteral("B_Sair.Hint"), {"Fechar a janela", "Cierre la ventana", "Close the window"}, hint(B_Sair));
    t.add(QStringLiteral("RadioMaiuscula.Caption"), {"&Maiúsculas", "&Mayúsculas", "&Upper case"},
          [this](const QString &s) { caseOptions.maiusculas->setText(s); });
    t.add(QStringLiteral("RadioMinuscula.Caption"), {"Mi&núsculas", "Mi&núsculas", "Lo&wer case"},
          [this](const QString &s) { caseOptions.minusculas->setText(s); });
    t.add(QStringLiteral("RadioIdentico.Caption"), {"&Idêntico", "&Idéntico", "&Exact"},
          [this](const QString &s) { caseOptions.identico->setText(s); });
    // The caption appears in two places, the grid's total row through the model and L_Total beside
    // the row count, so both are updated together.
    t.add(QStringLiteral("total.Caption"), {"Total", "Total", "Total"}, [this](const QString &s) {
        DataSource1->setTotalCaption(s);
        updateStatus();
    });
    // The comparisons in words; the search reads them by their place in the list.
    const auto comparison = [this](int index) { return [this, index](const QString &s) { ComboBox2->setItemText(index, s); }; };
    t.add(QStringLiteral("ComboBox2.Iniciado"), {"Iniciado", "Inicia con", "Starts with"}, comparison(0));
    t.add(QStringLiteral("ComboBox2.Finalizado"), {"Finalizado", "Termina con", "Ends with"}, comparison(1));
    t.add(QStringLiteral("ComboBox2.Contendo"), {"Contendo", "Contiene", "Contains"}, comparison(2));
    t.add(QStringLiteral("export.NothingFound"),
          {"A pesquisa não encontrou nenhuma linha: não há o que exportar.",
           "La búsqueda no encontró ninguna fila: no hay nada que exportar.",
           "The search found no rows: there is nothing to export."},
          {});
    module::forms::addDialogTexts(t);
    // The setter ignores the text it is given because it still holds placeholders; updateStatus
    // fetches it again and fills in the numbers.
    t.add(QStringLiteral("status.Rows"), {"%1 linhas", "%1 filas", "%1 rows"}, [this](const QString &) { updateStatus(); });
    t.add(QStringLiteral("status.Shown"), {"%1 de %2 linhas", "%1 de %2 filas", "%1 of %2 rows"},
          [this](const QString &) { updateStatus(); });
}

// Looks up a text by id and falls back to the Portuguese one when there is no translation object
// yet or the lookup comes back empty, so a label is not left blank.
QString TF_Composicao::translated(const char *id, const char *portuguese) const
{
    const QString text = siLang_F_Composicao ? siLang_F_Composicao->text(QString::fromLatin1(id)) : QString();
    return text.isEmpty() ? QString::fromUtf8(portuguese) : text;
}

void TF_Composicao::updateStatus()
{
    if (!L_Status || !L_Total || !DataSource1)
        return;
    const int all = int(m_composition.rows.size());
    const QLocale locale;
    // A narrowed list tells both counts: 3 rows kept out of 1200 read "3 de 1.200 linhas" in a
    // Brazilian locale. Passing both numbers to one arg call replaces both placeholders in a
    // single pass.
    if (DataSource1->isFiltered())
        L_Status->setText(translated("status.Shown", "%1 de %2 linhas")
                              .arg(locale.toString(DataSource1->shownRows()), locale.toString(all)));
    else
        L_Status->setText(translated("status.Rows", "%1 linhas").arg(locale.toString(all)));
    if (m_composition.amountColumn >= 0)
        L_Total->setText(translated("total.Caption", "Total") + QStringLiteral(": ") + DataSource1->shownTotalText());
}

// Takes the opening size and cuts width and height separately to the free area less the
// decoration. With 1024 by 600 free, the limit is 1004 by 540, so the window opens at 900 by 540.
void TF_Composicao::fitToScreen()
{
    // On the screen of the window it is opened over; never larger than what that screen leaves
    // free, whatever the scale, so the choices, the total and the status line are all in sight.
    const QWidget *over = parentWidget() ? parentWidget()->window() : this;
    const QScreen *screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    QSize size = kOpeningSize;
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - kDecoration);
    resize(size);
}

// Works on the header alone: moving a section changes where a column stands on screen, not its
// number in the model, so the search, sizeColumns and the export still address it by the same
// index.
void TF_Composicao::bringAmountIntoView()
{
    // Wide lists (returns, expense accounts) would start with the amount past the right edge:
    // it then moves in beside the column the total's caption stands in, and that column gives
    // up width if the two still do not fit.
    const int amount = m_composition.amountColumn;
    if (amount < 0 || amount >= DataSource1->columnCount())
        return;
    // The viewport has its real width only once the layout has placed the grid, so pending layout
    // work is carried out before the room is measured.
    if (layout())
        layout()->activate();
    QHeaderView *header = DBGrid1->horizontalHeader();
    const int room = DBGrid1->viewport()->width();
    // Measured from the start of the header, regardless of scrolling, and evaluated afresh at each
    // use, because the move and the resizes below change it.
    const auto rightEdge = [&] { return header->sectionPosition(amount) + header->sectionSize(amount); };
    if (rightEdge() <= room)
        return;
    // With no caption column the amount goes to the very front. An amount already at or before the
    // target place is not moved.
    const int caption = DataSource1->totalCaptionColumn();
    const int beside = caption >= 0 ? header->visualIndex(caption) + 1 : 0;
    if (header->visualIndex(amount) > beside)
        header->moveSection(header->visualIndex(amount), beside);
    // Walks left from the amount and takes the excess from one column after another until it fits.
    // With room for 400, a caption column of 420 and an amount of 120, the edge is at 540, so the
    // caption column gives up 140 and ends at 280. A column that reaches the 48 floor passes the
    // remaining excess to its left neighbour.
    for (int visual = header->visualIndex(amount) - 1; visual >= 0 && rightEdge() > room; --visual) {
        const int column = header->logicalIndex(visual);
        const int excess = rightEdge() - room;
        header->resizeSection(column, std::max(kNarrowestColumn, header->sectionSize(column) - excess));
    }
    // The edge was compared with the room as if the grid were scrolled fully left, so it has to
    // stand there for the amount to be in sight.
    DBGrid1->horizontalScrollBar()->setValue(0);
}

// The amount is brought in here and not in the constructor because the grid's width is not settled
// before the window shows. The flag limits this to the first showing, so columns the user has
// since moved or resized stay as they are.
void TF_Composicao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        bringAmountIntoView();
    }
}

bool TF_Composicao::eventFilter(QObject *watched, QEvent *event)
{
    // The grid shows amounts rounded; a copied cell carries every digit.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // The edit text holds the exact value, where the view's own copy would take the rounded
        // display text. Returning true keeps the view from handling the key afterwards and
        // overwriting the clipboard; with no current cell the clipboard keeps its content.
        const QModelIndex current = DBGrid1->currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(DataSource1->data(current, Qt::EditRole).toString());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Composicao::sizeColumns()
{
    // As wide as the heading and the first rows need, never measured over every row.
    const QFontMetrics body(DBGrid1->font());
    const QFontMetrics heading(DBGrid1->horizontalHeader()->font());
    // Counts grid rows without the total row, which is measured separately below. An empty list
    // gives 0, and then the heading and the total alone set the widths.
    const int rows = std::min(DataSource1->shownRows(), kMeasuredRows);
    QFont bold = DBGrid1->font();
    bold.setBold(true);
    const QFontMetrics totalFont(bold);
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        int width = heading.horizontalAdvance(DataSource1->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < rows; ++r)
            width = std::max(width, body.horizontalAdvance(DataSource1->cellText(DataSource1->sourceRow(r), c)) + 12);
        // The row number equal to shownRows is the total row. It is measured in bold, which runs
        // wider than the body font, and it can be longer than any of the rows measured above.
        const QString total = DataSource1->data(DataSource1->index(DataSource1->shownRows(), c)).toString();
        width = std::max(width, totalFont.horizontalAdvance(total) + 12);
        // The cap stops one long text from filling the window: a longest cell of 500 pixels asks
        // for 512 and gets 420.
        DBGrid1->setColumnWidth(c, std::min(width, 420));
    }
}

// Shared by the button, Enter and F3. It replaces the model's filter with one built from the
// panel's current choices, so a new search starts from all rows and does not narrow the previous
// result.
void TF_Composicao::B_LocalizaClick(QObject *)
{
    module::forms::WaitCursor espera;
    const QString text = Word_Search->text();
    const int column = ComboBox1->currentIndex();
    // Spaces alone count as no text and bring back the whole list. Otherwise the text goes to the
    // condition untrimmed, so leading and trailing spaces are part of the search.
    if (text.trimmed().isEmpty() || column < 0) {
        DataSource1->setFilter({});
    } else {
        const auto condition = module::search::condition::rowCondition(
            caseOptions.selected(), module::search::condition::comparisons().value(ComboBox2->currentIndex()), text,
            module::search::window::columnKind(m_composition.types.value(column)));
        // When no condition can be built from the choices, the list, its filter and the focus stay
        // as they were.
        if (!condition)
            return;
        // The row passed in is a composition row, not a grid row, so it indexes m_composition.rows
        // directly whatever the sorting. The condition receives both the text as displayed and the
        // value as read. It is captured by reference, which holds because it lives until setFilter
        // returns and the model has no member that stores the function.
        DataSource1->setFilter([this, column, &condition](int row) {
            return condition->matches(DataSource1->cellText(row, column), m_composition.rows.at(row).value(column));
        });
    }
    module::search::window::focusAfterSearch(Word_Search, DBGrid1, DataSource1->shownRows() > 0);
    // Selects the first row found, in the column that was searched. The column falls back to 0
    // because the combo box gives -1 when nothing is chosen.
    if (DataSource1->shownRows() > 0)
        DBGrid1->setCurrentIndex(DataSource1->index(0, std::max(0, column)));
}

void TF_Composicao::B_ExportarClick(QObject *)
{
    // A workbook of no rows and a total of zero would read as a figure of zero.
    if (DataSource1->isFiltered() && DataSource1->shownRows() == 0) {
        module::forms::showMessage(this, *siLang_F_Composicao,
                                   translated("export.NothingFound",
                                              "A pesquisa não encontrou nenhuma linha: não há o que exportar."),
                                   module::forms::MessageKind::Information);
        return;
    }
    // The writer borrows this window's model instead of copying rows, so it must run while the
    // window exists. It exports the order and filter in force when it runs.
    const CompositionModel &model = *DataSource1;
    module::forms::exportarPlanilhaOuRelatorio(
        this, [&model](platform::xlsx::Workbook &workbook) { fillCompositionWorkbook(model, workbook); }, nullptr);
}

void TF_Composicao::B_SairClick(QObject *)
{
    close();
}

// Sees the keys that the focused widget did not use. F3 with Shift, Ctrl or another modifier is
// not a search and goes on to QDialog, which also handles Esc.
void TF_Composicao::keyPressEvent(QKeyEvent *event)
{
    // F3 searches from anywhere in the window, as in the pick lists.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        guarded(this, [this] { B_LocalizaClick(this); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Row 0 holds the headings, the data starts at row 1 and the total follows directly: 3 rows shown
// fill rows 1 to 3 and the total lands on row 4. Columns keep the model's order, even where the
// grid has moved the amount forward.
void fillCompositionWorkbook(const CompositionModel &model, platform::xlsx::Workbook &workbook)
{
    const Composition &composition = model.composition();
    platform::xlsx::Sheet &sheet = workbook.addSheet(platform::xlsx::safeSheetName(QString::fromUtf8("Composição")));
    const platform::xlsx::CellFormat amount = workbook.addFormat({QStringLiteral("#,##0.00")});
    const platform::xlsx::CellFormat boldAmount = workbook.addFormat({QStringLiteral("#,##0.00"), true});
    const platform::xlsx::CellFormat bold = workbook.addFormat({QString(), true});
    const int columns = model.columnCount();
    QList<module::forms::CellKind> kinds;
    for (int c = 0; c < columns; ++c) {
        kinds << module::forms::cellKind(composition.types.value(c));
        sheet.writeText(0, c, model.headerData(c, Qt::Horizontal).toString(), bold);
        // The width is in characters, two more than the heading and at least 10: a heading of 6
        // letters gets 10, one of 15 gets 17. The cell contents are not measured.
        sheet.setColumnWidth(c, std::max(10.0, double(model.headerData(c, Qt::Horizontal).toString().size()) + 2));
    }
    int row = 1;
    for (const int source : model.shownOrder()) {
        const QList<QVariant> &values = composition.rows.at(source);
        for (int c = 0; c < columns; ++c) {
            const QVariant value = values.value(c);
            // A missing value leaves the cell empty instead of writing a zero or a blank text. A
            // row with fewer values than columns ends up here too, because value returns an
            // invalid QVariant past the end.
            if (value.isNull() || !value.isValid())
                continue;
            const platform::xlsx::CellFormat format = c == composition.amountColumn ? amount : platform::xlsx::CellFormat();
            switch (kinds[c]) {
            case module::forms::CellKind::Number:
            case module::forms::CellKind::Integer:
                // Numbers travel as decimal text and are not converted to double here, which could
                // lose digits. Text in a number column that is not a decimal is still written, as
                // text, so nothing drops out of the sheet.
                if (platform::db::isDecimalText(value.toString()))
                    sheet.writeNumber(row, c, value.toString(), format);
                else
                    sheet.writeText(row, c, value.toString());
                break;
            case module::forms::CellKind::DateTime:
                // The column kind covers both dates and timestamps, so the value's own type
                // decides; a plain date is written without a time of midnight.
                if (value.typeId() == QMetaType::QDate)
                    sheet.writeDate(row, c, value.toDate());
                else
                    sheet.writeDateTime(row, c, value.toDateTime());
                break;
            case module::forms::CellKind::Text:
                sheet.writeText(row, c, value.toString());
                break;
            }
        }
        ++row;
    }
    if (const int caption = model.totalCaptionColumn(); caption >= 0)
        sheet.writeText(row, caption, model.data(model.index(model.shownRows(), caption)).toString(), bold);
    // Takes the exact total, not the rounded one the grid shows, and leaves the formatting to the
    // cell. If the total is not a decimal number, the cell stays empty and the caption stands
    // alone.
    if (composition.amountColumn >= 0 && platform::db::isDecimalText(model.totalText()))
        sheet.writeNumber(row, composition.amountColumn, model.totalText(), boldAmount);
}

// Registers two functions with the preview: one answers whether a printed field can be opened, the
// other opens it. The statement is captured by reference and must outlive the preview's use of
// them; the reader is copied. Without a reader the preview gets no doors.
void openFiguresIn(module::forms::TF_Preview &preview, const IncomeStatement &statement, CompositionReader reader,
                   int columnsPerBlock)
{
    if (!reader)
        return;
    // Turns the positions a document uses into the source name, row and field name that
    // figureTarget works with. Both functions below share it, so they describe a field
    // identically.
    const auto printed = [](const platform::report::Document &document, const platform::report::FieldPlacement &field) {
        return PrintedField{document.sourceName(field.source), field.row, document.fieldName(field.field)};
    };
    QPointer<module::forms::TF_Preview> over(&preview);
    preview.setFieldDoors(
        [&statement, printed, columnsPerBlock](const platform::report::Document &document,
                                               const platform::report::FieldPlacement &field) {
            // Asks the same question with the same arguments as the opening function, so a field
            // is offered as a door exactly when figureTarget finds a target for it.
            return figureTarget(statement, printed(document, field), columnsPerBlock).has_value();
        },
        [&statement, printed, reader, over, columnsPerBlock](const platform::report::Document &document,
                                                             const platform::report::FieldPlacement &field) {
            const std::optional<ExplainTarget> target = figureTarget(statement, printed(document, field), columnsPerBlock);
            if (!target)
                return;
            std::optional<Composition> composition;
            {
                // The inner block ends the wait cursor before the dialog opens; otherwise it would
                // last for as long as the user keeps the list on screen.
                module::forms::WaitCursor espera;
                composition = reader(*target);
            }
            if (!composition)
                return;
            // The rows are moved, not copied, into a window on the stack. exec returns when the
            // user closes it, and the window and its rows are then released before the preview
            // carries on.
            TF_Composicao window(std::move(*composition), over);
            window.exec();
        });
}

} // namespace module::reports::income_statement
