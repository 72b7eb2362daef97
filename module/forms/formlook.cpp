/*
 * Builds the white toolbar strip, its flat buttons and the client area below it. buildToolbarStrip
 * makes the panels and the toolbar and leaves the default button size on the toolbar as a
 * property, which addToolbarButton reads back when its caller gives no valid size. A button's
 * glyph comes from actionIcon by object name, so renaming a button can change or drop its picture.
 * Inside the strip the geometry is set by hand on resize, while addClientArea puts the finished
 * strip and the free area into the window's layout.
 */
#include "module/forms/formlook.h"

#include <QVBoxLayout>

#include <QHash>
#include <QLayout>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

// The bundled glyphs live in this static library; a resource must be initialised from outside any
// namespace.
static void initBundledGlyphs()
{
    // Naming the resource makes the linker keep it from the static library; without this the
    // :/korva/icons paths in actionIcon would find nothing.
    Q_INIT_RESOURCE(formlook);
}

namespace module::forms {

namespace {

constexpr QRgb kNavy = 0x000080;

// Lays the strip's parts out as the definitions align them: the top panel and the toolbar
// stacked from the top, the bevel along the bottom, over the toolbar's last pixel.
class StripPanel : public QWidget
{
public:
    using QWidget::QWidget;
    // Must be filled before the first resize event, because resizeEvent uses the pointers
    // unchecked. buildToolbarStrip does so while the new panel is still hidden, and Qt holds back
    // a hidden widget's resize event until it is shown.
    ToolbarStrip parts;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width();
        parts.Panel_TopToolBar->setGeometry(0, 0, w, 5);
        // In the 49-pixel strip the toolbar is 49 - 7 = 42 high and covers rows 5 to 46; the bevel
        // starts at 49 - 3 = 46, so the two share row 46.
        parts.ToolBar1->setGeometry(0, 5, w, kToolbarStripHeight - 7);
        parts.Bevel_Panel->setGeometry(0, height() - 3, w, 3);
        parts.Bevel_Panel->raise();
    }
};

// The fill has to be switched on as well, since a child widget does not paint its own background
// by default.
void makeWhite(QWidget *w)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

} // namespace

QFont formFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    return font;
}

ToolbarStrip buildToolbarStrip(QWidget *window, QSize buttonSize)
{
    auto *panel = new StripPanel(window);
    panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    panel->setFixedHeight(kToolbarStripHeight);
    makeWhite(panel);

    ToolbarStrip &parts = panel->parts;
    parts.Panel_ToolBar = panel;

    parts.Panel_TopToolBar = new QWidget(panel);
    parts.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    makeWhite(parts.Panel_TopToolBar);

    parts.ToolBar1 = new QToolBar(panel);
    parts.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    parts.ToolBar1->setMovable(false);
    parts.ToolBar1->setFloatable(false);
    parts.ToolBar1->setIconSize(QSize(kGlyphSize, kGlyphSize));
    parts.ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    parts.ToolBar1->setContentsMargins(1, 0, 0, 0);
    // addToolbarButton receives only the toolbar, so the window's default size travels with it as
    // a dynamic property.
    parts.ToolBar1->setProperty("buttonSize", buttonSize);
    if (QLayout *layout = parts.ToolBar1->layout()) {
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    makeWhite(parts.ToolBar1);

    parts.Bevel_Panel = new BottomLine(panel);
    parts.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    return parts;
}

QIcon actionIcon(const QString &objectName)
{
    // Theme names of the freedesktop naming scheme; the bundled copies carry the same names.
    static const QHash<QString, QString> themeNames{
        {QStringLiteral("B_OK"), QStringLiteral("dialog-ok")},
        {QStringLiteral("B_Cancela"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("B_Localiza"), QStringLiteral("edit-find")},
        {QStringLiteral("B_Pesquisa"), QStringLiteral("edit-find")},
        {QStringLiteral("B_Visualiza"), QStringLiteral("document-print-preview")},
        {QStringLiteral("B_Imprime"), QStringLiteral("document-print")},
        {QStringLiteral("b_imprime"), QStringLiteral("document-print")},
        {QStringLiteral("B_Exportar"), QStringLiteral("document-export")},
        {QStringLiteral("B_Salvar"), QStringLiteral("document-save")},
        {QStringLiteral("B_Envia"), QStringLiteral("mail-send")},
        {QStringLiteral("B_Sair"), QStringLiteral("application-exit")},
        {QStringLiteral("b_detalhe"), QStringLiteral("view-list-details")},
        {QStringLiteral("b_grafico"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("b_SelecionarTodos"), QStringLiteral("edit-select-all")},
        {QStringLiteral("b_DesmarcarTodos"), QStringLiteral("edit-select-none")},
        {QStringLiteral("b_InverterSelecao"), QStringLiteral("edit-select-invert")},
    };
    initBundledGlyphs();
    // The desktop's theme first; where it lacks a glyph (or there is none, as on a bare X
    // server) the Breeze theme the module installs, then the module's own copy.
    static const bool fallbackSet = [] {
        // Runs once per process and changes a setting of the whole application, host included. A
        // fallback theme other than hicolor that is already set is kept.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(fallbackSet);
    // The lookup is case-sensitive, hence separate entries for B_Imprime and b_imprime. An
    // unlisted name gives an empty string, and its button shows the caption alone.
    const QString name = themeNames.value(objectName);
    if (name.isEmpty())
        return {};
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/korva/icons/%1.svg").arg(name)));
}

QToolButton *makeToolbarButton(QWidget *parent, const QString &objectName, const QString &caption,
                               const QString &hint, QSize size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(actionIcon(objectName));
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(size);
    QFont font = formFont();
    font.setBold(true);
    button->setFont(font);
    // Navy while the button can be used; the disabled group keeps the style's grey, so a button
    // that does nothing also looks it.
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, QColor(kNavy));
        palette.setColor(group, QPalette::WindowText, QColor(kNavy));
    }
    button->setPalette(palette);
    return button;
}

QToolButton *addToolbarButton(QToolBar *toolBar, const QString &objectName, const QString &caption,
                              const QString &hint, QSize size)
{
    // QSize() is invalid and selects the toolbar's default; QSize(0, 0) counts as valid and is
    // used as it stands. A toolbar that buildToolbarStrip did not make lacks the property, so it
    // needs an explicit size.
    QToolButton *button = makeToolbarButton(toolBar, objectName, caption, hint,
                                            size.isValid() ? size : toolBar->property("buttonSize").toSize());
    toolBar->addWidget(button);
    return button;
}

// Works on the action because the toolbar's layout shows its widgets by their actions and would
// override a hide() on the widget itself. A widget the toolbar does not hold matches no action,
// and nothing changes.
void setToolbarWidgetVisible(QToolBar *toolBar, QWidget *widget, bool visible)
{
    for (QAction *action : toolBar->actions())
        if (toolBar->widgetForAction(action) == widget)
            action->setVisible(visible);
}

QWidget *addToolbarDivider(QToolBar *toolBar, const QString &objectName, int width)
{
    auto *divider = new QFrame(toolBar);
    divider->setObjectName(objectName);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedWidth(width);
    toolBar->addWidget(divider);
    return divider;
}

// The base class is not called, so no frame is drawn. In a bevel 3 pixels high the lines fall on
// rows 1 and 2; row 0 stays unpainted and lets the toolbar's last row show through.
void BottomLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 2, width(), height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

QWidget *addClientArea(QWidget *window, QWidget *toolbarStrip)
{
    auto *area = new QWidget(window);
    area->setObjectName(QStringLiteral("ClientArea"));
    // The window must not have a layout yet, as Qt does not install a second one.
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbarStrip);
    layout->addWidget(area, 1);
    return area;
}

} // namespace module::forms
