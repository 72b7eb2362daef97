#pragma once

#include "module/search/searchcondition.h"

#include <QMetaType>
#include <QString>

class QAction;
class QComboBox;
class QHBoxLayout;
class QKeySequence;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

// The parts every search dialog of the module is built from: the toolbar strip, the grid, the
// case options, and how the typed value is read for a column.
namespace module::search::window {

struct Toolbar
{
    QWidget *strip = nullptr;
    QHBoxLayout *buttons = nullptr;
};

// The white strip with the module's toolbar look; buttons go into `buttons`.
Toolbar buildToolbar(QWidget *window);
QToolButton *toolbarButton(QWidget *parent, const QString &objectName, const QString &caption,
                           const QString &hint = {});
QWidget *toolbarDivider(QWidget *parent, const QString &objectName);

// A read-only grid with bold column titles that react to clicks, a row cursor and rows as tall
// as the module's font needs.
QTableView *makeGrid(QWidget *parent, const QString &objectName);

// A context menu of a search dialog, and one of its entries. The entry's key works only while
// its widget has the focus (the dialogs dispatch their keys themselves); the menu shows it as a
// reminder.
QMenu *popupMenu(QWidget *parent, const QString &objectName);
QAction *menuAction(QMenu *menu, const QString &objectName, const QString &caption, const QKeySequence &key);

// The three case options, stacked; the first is selected.
struct CaseOptions
{
    QRadioButton *maiusculas = nullptr;
    QRadioButton *minusculas = nullptr;
    QRadioButton *identico = nullptr;
    condition::CaseOption selected() const;
};
CaseOptions makeCaseOptions(QWidget *parent);

// The search panel under the toolbar: the column list, the nine comparisons, the search text and
// the case options stacked at the right, 54 pixels high.
struct SearchPanel
{
    QWidget *panel = nullptr;      // Panel1
    QComboBox *columns = nullptr;  // ComboBox1
    QComboBox *comparisons = nullptr; // ComboBox2
    QLineEdit *text = nullptr;     // Word_Search
    CaseOptions caseOptions;
};
SearchPanel buildSearchPanel(QWidget *parent);

// Where the focus goes after a search started from the search panel: to the grid when it found
// rows to pick from; back to the search text, its word selected, when it found none, so the next
// word typed replaces it and Enter searches again instead of confirming an empty grid.
void focusAfterSearch(QLineEdit *searchText, QWidget *grid, bool found);

// How the typed value is read for a column of this type.
condition::ColumnKind columnKind(QMetaType type);

} // namespace module::search::window
