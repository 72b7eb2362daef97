/*
 * Creates the widgets that search dialogs share and translates their state into the terms of the
 * search condition. The builders give each widget a Qt parent, which owns it, and hand back plain
 * pointers for the dialog to lay out and connect. The object names are set here, while signals are
 * left to the dialog. After a search, the focus helper decides where typing continues.
 */
#include "module/search/searchwindow.h"

#include "module/forms/formlook.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace module::search::window {

Toolbar buildToolbar(QWidget *window)
{
    Toolbar toolbar;
    toolbar.strip = new QWidget(window);
    toolbar.strip->setObjectName(QStringLiteral("Panel_ToolBar"));
    QPalette palette = toolbar.strip->palette();
    palette.setColor(QPalette::Window, Qt::white);
    toolbar.strip->setPalette(palette);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // white set above would not show.
    toolbar.strip->setAutoFillBackground(true);
    toolbar.strip->setFixedHeight(module::forms::kToolbarStripHeight);
    auto *column = new QVBoxLayout(toolbar.strip);
    column->setContentsMargins(1, 5, 1, 0);
    column->setSpacing(0);
    toolbar.buttons = new QHBoxLayout;
    toolbar.buttons->setSpacing(0);
    column->addLayout(toolbar.buttons);
    // Takes up the spare height, so the buttons stay at the top and the bevel sits on the lower
    // edge of the strip.
    column->addStretch();
    auto *bevel = new module::forms::BottomLine(toolbar.strip);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFixedHeight(3);
    column->addWidget(bevel);
    return toolbar;
}

QToolButton *toolbarButton(QWidget *parent, const QString &objectName, const QString &caption, const QString &hint)
{
    return module::forms::makeToolbarButton(parent, objectName, caption, hint, module::forms::kToolbarButtonSize);
}

QWidget *toolbarDivider(QWidget *parent, const QString &objectName)
{
    auto *divider = new QFrame(parent);
    divider->setObjectName(objectName);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(8, module::forms::kToolbarButtonSize.height());
    return divider;
}

QMenu *popupMenu(QWidget *parent, const QString &objectName)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName);
    return menu;
}

QAction *menuAction(QMenu *menu, const QString &objectName, const QString &caption, const QKeySequence &key)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(objectName);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

QTableView *makeGrid(QWidget *parent, const QString &objectName)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next control instead of walking through the cells.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height is taken from the font the grid has at this moment: a font 13 pixels high gives
    // rows of 17. A font set on the grid later does not change it.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    QFont bold = grid->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    grid->horizontalHeader()->setSectionsClickable(true);
    // Otherwise selecting a row would also highlight the column titles above it.
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

// Tests two buttons and treats whatever remains as upper case, so a result exists even if no
// button is checked. The pointers must have been filled by makeCaseOptions first.
condition::CaseOption CaseOptions::selected() const
{
    if (minusculas->isChecked())
        return condition::CaseOption::Minusculas;
    if (identico->isChecked())
        return condition::CaseOption::Identico;
    return condition::CaseOption::Maiusculas;
}

CaseOptions makeCaseOptions(QWidget *parent)
{
    CaseOptions options;
    options.maiusculas = new QRadioButton(QStringLiteral("&Maiúsculas"), parent);
    options.maiusculas->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Radio buttons with the same parent exclude one another in Qt. That is what links these
    // three, and any further radio button placed directly in this parent would join them.
    options.maiusculas->setChecked(true);
    options.minusculas = new QRadioButton(QStringLiteral("Mi&núsculas"), parent);
    options.minusculas->setObjectName(QStringLiteral("RadioMinuscula"));
    options.identico = new QRadioButton(QStringLiteral("&Idêntico"), parent);
    options.identico->setObjectName(QStringLiteral("RadioIdentico"));
    return options;
}

SearchPanel buildSearchPanel(QWidget *parent)
{
    SearchPanel p;
    p.panel = new QWidget(parent);
    p.panel->setObjectName(QStringLiteral("Panel1"));
    p.panel->setFixedHeight(54);
    auto *panelLayout = new QHBoxLayout(p.panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    // Left empty here: the dialog fills in the columns of its own query.
    p.columns = new QComboBox(p.panel);
    p.columns->setObjectName(QStringLiteral("ComboBox1"));
    p.columns->setFixedWidth(145);
    p.comparisons = new QComboBox(p.panel);
    p.comparisons->setObjectName(QStringLiteral("ComboBox2"));
    p.comparisons->setFixedWidth(81);
    // The condition functions recognise a comparison by its text, so the entries must stay exactly
    // as this list supplies them.
    p.comparisons->addItems(condition::comparisons());
    p.text = new QLineEdit(p.panel);
    p.text->setObjectName(QStringLiteral("Word_Search"));
    p.text->setFixedWidth(196);
    p.caseOptions = makeCaseOptions(p.panel);
    // Created without a parent; addLayout below hands it to the panel's layout. The radio buttons
    // already belong to the panel.
    auto *caseOptions = new QVBoxLayout;
    caseOptions->setSpacing(0);
    caseOptions->setContentsMargins(0, 0, 0, 0);
    caseOptions->addWidget(p.caseOptions.maiusculas);
    caseOptions->addWidget(p.caseOptions.minusculas);
    caseOptions->addWidget(p.caseOptions.identico);
    panelLayout->addWidget(p.columns);
    panelLayout->addWidget(p.comparisons);
    panelLayout->addWidget(p.text);
    panelLayout->addStretch();
    panelLayout->addLayout(caseOptions);
    return p;
}

void focusAfterSearch(QLineEdit *searchText, QWidget *grid, bool found)
{
    if (found) {
        grid->setFocus();
        return;
    }
    searchText->setFocus();
    searchText->selectAll();
}

// Dates with and without a time share one kind. A type not listed here, such as a boolean or a
// time of day, is read as text.
condition::ColumnKind columnKind(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return condition::ColumnKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return condition::ColumnKind::Date;
    default:
        return condition::ColumnKind::Text;
    }
}

} // namespace module::search::window
