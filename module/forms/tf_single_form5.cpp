/*
 * Builds a toolbar dialog whose closing routes meet in one handler, and hooks key preview and show
 * handling into virtual methods that derived windows override. Esc and the pop-up menu trigger
 * Sair1, which clicks B_Sair, whose handler closes the window. Clicks, menu, previewed keys and
 * the show step each run inside guarded.
 */
#include "module/forms/tf_single_form5.h"

#include "module/forms/keypreview.h"
#include "platform/app/moduleapplication.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>

namespace module::forms {

using platform::app::guarded;

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    // Lifts the size limits the base constructor may have left, which would otherwise clamp the
    // resize below.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210 + kGlyphRowExtra);
    // Replaces the whole flag set: with the customize hint only the listed title bar parts appear,
    // so there is no maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    B_Sair = addToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                              QStringLiteral("Fechar a tela"), kToolbarButtonSize);
    // The close button stands first, at the toolbar's left edge.
    ToolBar1->insertAction(ToolBar1->actions().constFirst(), ToolBar1->actions().constLast());
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_SairClick(B_Sair); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // An action held only by a pop-up menu does not fire its shortcut; adding it to the window
    // makes Esc work.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { guarded(this, [this] { Sair1Click(Sair1); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    m_keyPreview = new KeyPreview(this, [this](QChar &key) {
        guarded(this, [&] { FormKeyPress(this, key); });
    });

    FormCreate(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    FormDestroy(this);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // A click on a disabled button does nothing, so disabling B_Sair blocks Esc as well.
    B_Sair->click();
}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key)
{
    enterAsTab(this, Key, true, [this] { focusNextChild(); });
}

void TF_Single_Form5::FormShow(QObject *)
{
}

void TF_Single_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormDestroy(QObject *)
{
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising, and must
    // not run FormShow again.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(this); });
}

} // namespace module::forms
