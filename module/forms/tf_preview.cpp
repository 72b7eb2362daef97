/*
 * Shows a report in a modal window with paging, zoom, printing and text search. Execute hands the
 * report to the viewer and runs the dialog; the page box, on first receiving the focus, calls the
 * report's print(), and the viewer's signals then keep the page box and the status line current.
 * Buttons, menu shortcuts and the keys of the page box end in calls to ppViewer1, which holds the
 * page, the zoom and the text matches. The search keeps one finder and rebuilds it when the viewer
 * has another document.
 */
#include "module/forms/tf_preview.h"

#include "module/data/tdatamodule_library.h"
#include "module/forms/formlook.h"
#include "module/forms/numeditlogic.h"
#include "module/forms/tnumedit.h"
#include "platform/app/moduleapplication.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/report/document.h"
#include "platform/report/pageviewer.h"
#include "platform/report/report.h"
#include "platform/report/textfind.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <string>

namespace module::forms {

using platform::app::guarded;

// A QPointer becomes null by itself when its window is deleted, so test it before use.
QPointer<TF_Preview> F_Preview;

// Converts through the value's shortest text and lets toInt judge that text: 3.0 is written as "3"
// and gives 3, while 2.5 stays "2.5", is refused and throws ConversionError.
int pageNumberFromValue(long double value)
{
    // to_chars writes no terminator, so the buffer is cut at result.ptr; 64 characters are enough
    // for the shortest form of a long double.
    std::string plain(64, '\0');
    const auto result = std::to_chars(plain.data(), plain.data() + plain.size(), value);
    plain.resize(std::size_t(result.ptr - plain.data()));
    QString text = QString::fromStdString(plain);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok) {
        // Only for the message: to_chars writes a point, and the user should see the separator of
        // the locale, as in "2,5".
        text.replace(u'.', numedit::decimalSeparator(QLocale()));
        throw platform::app::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
    }
    return page;
}

// Compares the exact text, accents included, so these strings must stay equal to the combo's items
// in buildToolbar. "75%" gives Percentage with 75, "80%" gives nothing, and "Tamanho Normal" gives
// the same as "100%". The 100 beside the two page modes is not read by AdrockComboBox1Change.
std::optional<ZoomChoice> zoomChoiceFor(const QString &text)
{
    using Mode = ZoomChoice::Mode;
    if (text == QStringLiteral("Largura da Página"))
        return ZoomChoice{Mode::PageWidth, 100};
    if (text == QStringLiteral("Página Inteira"))
        return ZoomChoice{Mode::WholePage, 100};
    if (text == QStringLiteral("Tamanho Normal"))
        return ZoomChoice{Mode::Percentage, 100};
    for (const int percent : {10, 25, 50, 75, 100, 150})
        if (text == QString::number(percent) + u'%')
            return ZoomChoice{Mode::Percentage, percent};
    return std::nullopt;
}

namespace {

QFrame *loweredPanel(QWidget *parent, const char *name, QSize size)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(size);
    return panel;
}

QLabel *navyLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Inside a toolbar a label draws with the button text colour, not the window text one.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0x80));
    label->setPalette(palette);
    label->move(6, 3);
    return label;
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &hint, QStyle::StandardPixmap glyph, int x)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // A click must not take the keyboard focus out of the page box, or its exit handler would run
    // and its paging keys would stop working.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(parent->style()->standardIcon(glyph));
    // The panels have no layout, so x has to leave room by hand: in Panel2 the buttons stand at 4
    // and 29, the page box covers 56 to 90, and the next buttons stand at 94 and 119.
    button->setGeometry(x, 20, 25, 25);
    return button;
}

} // namespace

TF_Preview::TF_Preview(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(979, 692);
    setFont(formFont());

    // These two create widgets whose handlers use ppViewer1, which does not exist until the next
    // step, so nothing in them may set off a handler yet.
    buildToolbar();
    buildFindBar();

    ppViewer1 = new platform::report::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->viewport()->setBackgroundRole(QPalette::Dark);
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setPageSpacing(30);
    // Agrees with the first entry of the zoom combo, the one FormShow selects.
    ppViewer1->setZoomMode(platform::report::PageViewer::ZoomMode::PageWidth);
    connect(ppViewer1, &platform::report::PageViewer::pageChanged, this,
            [this] { guarded(this, [this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &platform::report::PageViewer::statusChanged, this,
            [this] { guarded(this, [this] { ppViewer1StatusChange(ppViewer1); }); });
    connect(ppViewer1, &platform::report::PageViewer::fieldActivated, this, [this](int page, int field) {
        guarded(this, [this, page, field] { ppViewer1FieldActivated(ppViewer1, page, field); });
    });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = formFont();
    bold.setBold(true);
    L_Status->setFont(bold);
    L_Status->setGeometry(11, 0, 900, 15);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel_Localiza);
    // The stretch of 1 gives the viewer the height the other rows leave; while the find bar is
    // hidden its row takes no space.
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = addMenuItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                           &TF_Preview::Imprime1Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = addMenuItem("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                               &TF_Preview::Irparapgina1Click);
    Zoom1 = addMenuItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TF_Preview::Zoom1Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Localizar1 = addMenuItem("Localizar1", QStringLiteral("Localizar ..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                             &TF_Preview::B_LocalizaClick);
    LocalizarProxima1 = addMenuItem("LocalizarProxima1", QStringLiteral("Localizar próxima"), QKeySequence(Qt::Key_F3),
                                    &TF_Preview::LocalizarProxima1Click);
    LocalizarAnterior1 = addMenuItem("LocalizarAnterior1", QStringLiteral("Localizar anterior"),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F3), &TF_Preview::LocalizarAnterior1Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    // Qt tries shortcuts before it delivers the key, so Escape reaches Sair1Click. Without this
    // binding QDialog would close the window at once, even with the find bar open.
    Sair1 = addMenuItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), &TF_Preview::Sair1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, ppViewer1);

    // Comes last because addTranslations copies pointers to buttons, labels and actions, which
    // must exist by then.
    siLang_F_Preview = new platform::i18n::Translation(module::data::languageDispatcher(), this);
    siLang_F_Preview->setObjectName(QStringLiteral("siLang_F_Preview"));
    addTranslations();
}

TF_Preview::~TF_Preview()
{
    // The report belongs to the caller of Execute, so the viewer lets go of it here. In the
    // destructor's body the window's members still exist, should the viewer send a signal in
    // reply.
    ppViewer1->setReport(nullptr);
}

void TF_Preview::buildToolbar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setProperty("buttonSize", QSize(87, 50));

    const QSize size(65, 50);
    B_Sair = addToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                              QStringLiteral("Fechar a janela"), size);
    B_Imprime = addToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir o relatório"), size);
    B_Localiza = addToolbarButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                  QStringLiteral("Localizar um texto no relatório (Ctrl+F)"), size);
    ToolButton7 = addToolbarDivider(ToolBar1, QStringLiteral("ToolButton7"));
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_SairClick(B_Sair); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_ImprimeClick(B_Imprime); }); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_LocalizaClick(B_Localiza); }); });

    // One fixed-size widget holds both groups, placed by coordinates: Panel2 is 155 wide from 0,
    // and Panel3 starts at 157, which leaves a gap of 2.
    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedSize(543, 50);
    ToolBar1->addWidget(Panel4);

    Panel2 = loweredPanel(Panel4, "Panel2", QSize(155, 49));
    Label2 = navyLabel(Panel2, "Label2", QStringLiteral("Paginação"));
    SpeedButton3 = speedButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward, 4);
    SpeedButton4 = speedButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward, 29);

    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(56, 20, 34, 24);
    NumEdit1->setAlignment(TNumEdit::TextAlignment::Center);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    QFont boxFont = formFont();
    boxFont.setPointSize(10);
    boxFont.setBold(true);
    NumEdit1->setFont(boxFont);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    // Set after the initial setValue(1), so that giving the box its first value cannot reach these
    // handlers.
    NumEdit1->OnEnter = [this](QObject *sender) { NumEdit1Enter(sender); };
    NumEdit1->OnExit = [this](QObject *sender) { NumEdit1Exit(sender); };
    NumEdit1->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(sender, key, shift);
    };

    SpeedButton5 = speedButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward, 94);
    SpeedButton6 = speedButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), QStyle::SP_MediaSkipForward, 119);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton3Click(SpeedButton3); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton4Click(SpeedButton4); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton5Click(SpeedButton5); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton6Click(SpeedButton6); }); });

    Panel3 = loweredPanel(Panel4, "Panel3", QSize(138, 49));
    Panel3->move(157, 0);
    Label3 = navyLabel(Panel3, "Label3", QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // The texts double as keys for zoomChoiceFor, which is why addTranslations leaves them alone.
    // An item changed here alone would no longer change the zoom.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    AdrockComboBox1->setGeometry(7, 20, 124, 24);
    // activated is sent for a choice by the user, not for setCurrentIndex, so the reset in
    // FormShow neither runs the handler nor moves the focus. It is also sent when the current
    // entry is picked again.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { guarded(this, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
}

void TF_Preview::buildFindBar()
{
    Panel_Localiza = new QFrame(this);
    Panel_Localiza->setObjectName(QStringLiteral("Panel_Localiza"));
    auto *bar = new QHBoxLayout(Panel_Localiza);
    bar->setContentsMargins(8, 3, 8, 3);
    bar->setSpacing(4);

    L_Localiza = new QLabel(QStringLiteral("Localizar:"), Panel_Localiza);
    L_Localiza->setObjectName(QStringLiteral("L_Localiza"));
    E_Localiza = new QLineEdit(Panel_Localiza);
    E_Localiza->setObjectName(QStringLiteral("E_Localiza"));
    E_Localiza->setFixedWidth(220);
    E_Localiza->setClearButtonEnabled(true);
    // Lets eventFilter see Return before the line edit does.
    E_Localiza->installEventFilter(this);
    L_Localiza->setBuddy(E_Localiza);

    const auto barButton = [this](const char *name, QStyle::StandardPixmap glyph, const QString &hint) {
        auto *button = new QToolButton(Panel_Localiza);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        // Keeps the focus in the search box, so the user can step through matches and go on
        // typing.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(style()->standardIcon(glyph));
        button->setToolTip(hint);
        return button;
    };
    B_LocalizaAnterior = barButton("B_LocalizaAnterior", QStyle::SP_ArrowUp, QStringLiteral("Ocorrência anterior (Shift+F3)"));
    B_LocalizaProxima = barButton("B_LocalizaProxima", QStyle::SP_ArrowDown, QStringLiteral("Próxima ocorrência (F3)"));
    L_Ocorrencias = new QLabel(Panel_Localiza);
    L_Ocorrencias->setObjectName(QStringLiteral("L_Ocorrencias"));
    L_Ocorrencias->setMinimumWidth(140);
    B_FechaLocaliza = barButton("B_FechaLocaliza", QStyle::SP_DialogCloseButton, QStringLiteral("Fechar a busca (Esc)"));

    bar->addWidget(L_Localiza);
    bar->addWidget(E_Localiza);
    bar->addWidget(B_LocalizaAnterior);
    bar->addWidget(B_LocalizaProxima);
    bar->addWidget(L_Ocorrencias);
    bar->addStretch(1);
    bar->addWidget(B_FechaLocaliza);
    Panel_Localiza->hide();

    // textChanged follows each edit, including the clear button, so the search runs while the user
    // types and an emptied box also updates the marks.
    connect(E_Localiza, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { E_LocalizaChange(E_Localiza); }); });
    connect(B_LocalizaAnterior, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { LocalizarAnterior1Click(B_LocalizaAnterior); }); });
    connect(B_LocalizaProxima, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { LocalizarProxima1Click(B_LocalizaProxima); }); });
    connect(B_FechaLocaliza, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { B_FechaLocalizaClick(B_FechaLocaliza); }); });
}

// An entry has a key, its texts in the order Portuguese, Spanish, English, and a setter that puts
// the text in place. Keep that order in new entries, since the position alone tells the language.
void TF_Preview::addTranslations()
{
    platform::i18n::Translation &t = *siLang_F_Preview;
    // These helpers return setters that hold a copy of the widget's pointer, so the setters stay
    // usable after this function has returned.
    const auto caption = [](QToolButton *b) { return [b](const QString &s) { b->setText(s); }; };
    const auto hint = [](QWidget *w) { return [w](const QString &s) { w->setToolTip(s); }; };
    const auto menu = [](QAction *a) { return [a](const QString &s) { a->setText(s); }; };
    t.add(QStringLiteral("B_Localiza.Caption"), {"&Localiza", "&Buscar", "&Find"}, caption(B_Localiza));
    t.add(QStringLiteral("B_Localiza.Hint"),
          {"Localizar um texto no relatório (Ctrl+F)", "Buscar un texto en el informe (Ctrl+F)",
           "Find a text in the report (Ctrl+F)"},
          hint(B_Localiza));
    t.add(QStringLiteral("Localizar1.Caption"), {"Localizar ...", "Buscar ...", "Find ..."}, menu(Localizar1));
    t.add(QStringLiteral("LocalizarProxima1.Caption"), {"Localizar próxima", "Buscar siguiente", "Find next"},
          menu(LocalizarProxima1));
    t.add(QStringLiteral("LocalizarAnterior1.Caption"), {"Localizar anterior", "Buscar anterior", "Find previous"},
          menu(LocalizarAnterior1));
    t.add(QStringLiteral("L_Localiza.Caption"), {"Localizar:", "Buscar:", "Find:"},
          [this](const QString &s) { L_Localiza->setText(s); });
    t.add(QStringLiteral("B_LocalizaAnterior.Hint"),
          {"Ocorrência anterior (Shift+F3)", "Ocurrencia anterior (Shift+F3)", "Previous match (Shift+F3)"},
          hint(B_LocalizaAnterior));
    t.add(QStringLiteral("B_LocalizaProxima.Hint"),
          {"Próxima ocorrência (F3)", "Siguiente ocurrencia (F3)", "Next match (F3)"}, hint(B_LocalizaProxima));
    t.add(QStringLiteral("B_FechaLocaliza.Hint"), {"Fechar a busca (Esc)", "Cerrar la búsqueda (Esc)", "Close the search (Esc)"},
          hint(B_FechaLocaliza));
    // Has no setter because it is a pattern, not a finished text: showMatchCount fetches it and
    // fills in the position as %1 and the total as %2. A translation needs both marks.
    t.add(QStringLiteral("Ocorrencias.Count"), {"%1 de %2", "%1 de %2", "%1 of %2"}, nullptr);
    // The setter ignores the text it gets and rebuilds the label from the current matches, because
    // the label may be showing a count or nothing instead. It follows Ocorrencias.Count so that
    // both texts can be looked up.
    t.add(QStringLiteral("Ocorrencias.None"), {"Nenhuma ocorrência", "Ninguna ocurrencia", "No match"},
          [this](const QString &) { showMatchCount(); });
}

QAction *TF_Preview::addMenuItem(const char *name, const QString &caption, const QKeySequence &shortcut,
                                 void (TF_Preview::*handler)(QObject *))
{
    QAction *action = PopupMenu1->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // The menu is closed most of the time, and an action that belongs only to a closed popup does
    // not answer its shortcut; adding it to the window makes the key work there.
    addAction(action);
    connect(action, &QAction::triggered, this, [this, action, handler] {
        guarded(this, [&] { (this->*handler)(action); });
    });
    return action;
}

// Blocks until the window is closed. Report is only borrowed: it must live through the call, and
// the viewer is detached from it before returning, so the caller may then destroy it.
void TF_Preview::Execute(platform::report::Report &Report)
{
    ppViewer1->setReport(&Report);
    // Chooses the page box as the first control to get the focus. That focus arrives once the
    // window is shown, after FormShow has cleared Executed, and so makes NumEdit1Enter call the
    // report's print(). With the focus elsewhere, this would wait until the user entered the box.
    NumEdit1->setFocus();
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
    ppViewer1->setReport(nullptr);
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored by the system must not run FormShow: clearing Executed again would make
    // the next entry into the page box print the report a second time.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(this); });
}

void TF_Preview::FormShow(QObject *)
{
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject *)
{
    // Runs whenever the box gets the focus, so Executed limits the work to once per showing.
    // Without a report the flag stays false, and a later entry can still do it.
    if (Executed || !ppViewer1->report())
        return;
    ppViewer1->report()->print();
    // Set only after print() has returned: if it throws, the next entry into the box tries again.
    Executed = true;
}

// Serves both leaving the box and pressing Return in it. If the value is not a whole number,
// pageNumberFromValue throws first, and neither the viewer nor the box changes.
void TF_Preview::NumEdit1Exit(QObject *)
{
    ppViewer1->gotoPage(pageNumberFromValue(NumEdit1->Value()));
    // A number out of range moves nothing: the box shows the page the viewer is on, as the
    // status bar does.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    platform::report::PageViewer &v = *ppViewer1;
    // Keys of the numeric keypad carry an extra modifier, which is masked out so that Ctrl+Home
    // works there too. Ctrl+Shift+Home does not count as Ctrl alone and goes to the top of the
    // page.
    const bool ctrlAlone = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // The scroll position at which the end of the page is in view: a range of 1000 and a view of
    // 300 give 700.
    const int bottom = v.verticalRange() - v.viewHeight();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (v.verticalPosition() != 0) {
            v.setVerticalPosition(v.verticalPosition() - 10 * v.verticalIncrement());
        } else {
            // Going back continues from the end of the prior page. The range is read again instead
            // of using bottom, which was worked out for the page just left.
            v.priorPage();
            v.setVerticalPosition(v.verticalRange() - v.viewHeight());
        }
        break;
    case Qt::Key_PageDown:
        // The page turns only from exactly the bottom. With bottom at 700 and an increment of 10,
        // position 600 asks for 700 first, and the next press opens the next page at its top. This
        // needs a viewer that does not scroll past bottom.
        if (v.verticalPosition() != bottom) {
            v.setVerticalPosition(v.verticalPosition() + 10 * v.verticalIncrement());
        } else {
            v.nextPage();
            v.setVerticalPosition(0);
        }
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            v.firstPage();
        else
            v.setVerticalPosition(0);
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            v.lastPage();
        else
            v.setVerticalPosition(bottom);
        break;
    case Qt::Key_Left:
        v.setHorizontalPosition(v.horizontalPosition() - v.horizontalIncrement());
        break;
    case Qt::Key_Right:
        v.setHorizontalPosition(v.horizontalPosition() + v.horizontalIncrement());
        break;
    case Qt::Key_Up:
        v.setVerticalPosition(v.verticalPosition() - v.verticalIncrement());
        break;
    case Qt::Key_Down:
        v.setVerticalPosition(v.verticalPosition() + v.verticalIncrement());
        break;
    default:
        break;
    }
}

// Makes fields of the page clickable: isDoor goes to the viewer as its field filter, while open
// stays here and is called by ppViewer1FieldActivated when the viewer reports a field. With an
// empty open, activations do nothing.
void TF_Preview::setFieldDoors(FieldFilter isDoor, FieldOpener open)
{
    m_openField = std::move(open);
    ppViewer1->setFieldFilter(std::move(isDoor));
}

void TF_Preview::ppViewer1FieldActivated(QObject *, int page, int field)
{
    // This shared pointer keeps the document alive while m_openField runs, even if the viewer
    // changes to another one meanwhile.
    const std::shared_ptr<const platform::report::Document> document = ppViewer1->document();
    if (!m_openField || !document || page < 1 || page > document->pageCount())
        return;
    // The signal counts pages from 1 and the document from 0, so page 3 is read as page(2). A
    // field index outside the page's list, such as -1, is ignored.
    const auto &fields = document->page(page - 1).fields();
    if (field >= 0 && size_t(field) < fields.size())
        m_openField(*document, fields[size_t(field)]);
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    // The box follows the viewer, whatever caused the page change: a button, a key or scrolling.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    // A text that zoomChoiceFor does not know leaves the zoom as it is.
    if (const auto choice = zoomChoiceFor(AdrockComboBox1->currentText())) {
        switch (choice->mode) {
        case ZoomChoice::Mode::PageWidth:
            ppViewer1->setZoomMode(platform::report::PageViewer::ZoomMode::PageWidth);
            break;
        case ZoomChoice::Mode::WholePage:
            ppViewer1->setZoomMode(platform::report::PageViewer::ZoomMode::WholePage);
            break;
        case ZoomChoice::Mode::Percentage:
            ppViewer1->setZoomPercentage(choice->percentage);
            break;
        }
    }
    // Returns the focus to the page box so that its paging keys work again; NumEdit1Enter does
    // nothing there once Executed is set.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    // Goes through the viewer, unlike NumEdit1Enter, which calls print() of the report itself.
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}

void TF_Preview::Imprime1Click(QObject *)
{
    // click() does nothing on a disabled button, so disabling B_Imprime also stops the menu item
    // and Ctrl+P.
    B_Imprime->click();
}

void TF_Preview::Sair1Click(QObject *)
{
    // Esc closes the find bar first, wherever the focus is; the window after that.
    if (Panel_Localiza->isVisible())
        B_FechaLocalizaClick(Sair1);
    else
        B_Sair->click();
}

void TF_Preview::Irparapgina1Click(QObject *)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject *)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

// ---- finding text ------------------------------------------------------------------------

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == E_Localiza && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns the step backwards, in line with Shift+F3.
            const bool back = key->modifiers() & Qt::ShiftModifier;
            guarded(this, [this, back] { stepMatch(back ? -1 : 1); });
            // The key ends here, so neither the line edit nor the dialog acts on Return as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::B_LocalizaClick(QObject *)
{
    Panel_Localiza->show();
    E_Localiza->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it, while Return steps on with it unchanged.
    E_Localiza->selectAll();
    // The marks went with the bar; what it still holds is found again.
    if (ppViewer1->textMatches().empty() && !E_Localiza->text().isEmpty())
        E_LocalizaChange(E_Localiza);
}

void TF_Preview::E_LocalizaChange(QObject *)
{
    const std::shared_ptr<const platform::report::Document> document = ppViewer1->document();
    // Without a document there is nothing to search: old marks are removed and the label is
    // brought up to date.
    if (!document) {
        ppViewer1->setTextMatches({});
        showMatchCount();
        return;
    }
    // The finder is made for one document and reused for each keystroke; a new document in the
    // viewer makes it stale.
    if (document != m_finderDocument) {
        // Amounts are found with or without the separators the report printed them with.
        const QString group = (ppViewer1->report() ? ppViewer1->report()->locale() : QLocale()).groupSeparator();
        // The locale gives its group separator as a string, but the finder takes one character, so
        // an empty or longer one is replaced by a point. m_finderDocument is set afterwards, so a
        // failed construction is tried again at the next search.
        m_finder = std::make_unique<platform::report::TextFinder>(*document, group.size() == 1 ? group.front() : QChar(u'.'));
        m_finderDocument = document;
    }
    ppViewer1->setTextMatches(m_finder->find(E_Localiza->text()));
    // The first match from the page in view on.
    const auto &matches = ppViewer1->textMatches();
    // The viewer counts pages from 1 and matches from 0. With page 3 in view, here is 2; for
    // matches on pages 0, 1 and 4, the third becomes current. If all matches lie before the page
    // in view, the search wraps to the first.
    const int here = ppViewer1->absolutePageNo() - 1;
    const auto at = std::find_if(matches.begin(), matches.end(), [here](const auto &m) { return m.page >= here; });
    if (!matches.empty())
        ppViewer1->setCurrentTextMatch(at == matches.end() ? 0 : int(at - matches.begin()));
    showMatchCount();
}

void TF_Preview::stepMatch(int direction)
{
    // Searches again if the viewer has another document than the finder, or if the marks are gone
    // while a text remains. The step then starts from the match that search selected.
    if (ppViewer1->document() != m_finderDocument || (ppViewer1->textMatches().empty() && !E_Localiza->text().isEmpty()))
        E_LocalizaChange(E_Localiza);
    const int count = int(ppViewer1->textMatches().size());
    if (count == 0)
        return;
    const int current = ppViewer1->currentTextMatch();
    // Wraps at both ends. With 5 matches, forward from 4 gives (4 + 1 + 5) % 5 = 0, and back from
    // 0 gives (0 - 1 + 5) % 5 = 4; adding count keeps % from working on a negative number. With no
    // current match, forward takes the first and back the last.
    ppViewer1->setCurrentTextMatch(current < 0 ? (direction < 0 ? count - 1 : 0) : (current + direction + count) % count);
    showMatchCount();
}

void TF_Preview::showMatchCount()
{
    // A translation setter can call this too, so it checks that the label and the texts exist.
    if (!L_Ocorrencias || !siLang_F_Preview)
        return;
    const int count = int(ppViewer1->textMatches().size());
    // A text of blanks alone counts as no search and empties the label. Otherwise the current
    // match, counted from 0, is shown from 1: index 2 of 7 reads "3 de 7".
    if (E_Localiza->text().trimmed().isEmpty())
        L_Ocorrencias->clear();
    else if (count == 0)
        L_Ocorrencias->setText(siLang_F_Preview->text(QStringLiteral("Ocorrencias.None")));
    else
        L_Ocorrencias->setText(siLang_F_Preview->text(QStringLiteral("Ocorrencias.Count"))
                                   .arg(ppViewer1->currentTextMatch() + 1)
                                   .arg(count));
}

// With the bar closed or the box empty, F3 opens the bar instead of stepping. A text kept from
// before is then found again and its first match from the page in view selected; the next F3 moves
// on.
void TF_Preview::LocalizarProxima1Click(QObject *)
{
    if (!Panel_Localiza->isVisible() || E_Localiza->text().isEmpty())
        B_LocalizaClick(LocalizarProxima1);
    else
        stepMatch(1);
}

// Opens the bar under the same conditions as LocalizarProxima1Click, and that first press likewise
// selects a match without going backwards.
void TF_Preview::LocalizarAnterior1Click(QObject *)
{
    if (!Panel_Localiza->isVisible() || E_Localiza->text().isEmpty())
        B_LocalizaClick(LocalizarAnterior1);
    else
        stepMatch(-1);
}

// Removes the marks but keeps the text in E_Localiza, which lets B_LocalizaClick repeat the search
// when the bar is opened again.
void TF_Preview::B_FechaLocalizaClick(QObject *)
{
    Panel_Localiza->hide();
    ppViewer1->setTextMatches({});
    // The focus may have been in the bar that is now hidden; the page box takes it, so the paging
    // keys work.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

} // namespace module::forms
