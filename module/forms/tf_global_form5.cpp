/*
 * Builds the frame that derived windows share, with its font, colours, fixed size, toolbar strip
 * and client area, and places the window over its opener when it is shown. The strip has to be
 * built first, because the separator goes into its toolbar and the client area is made from its
 * panel.
 */
#include "module/forms/tf_global_form5.h"

#include "module/forms/formlook.h"
#include "module/forms/placement.h"

#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace module::forms {

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setFixedSize(398, 210 + kGlyphRowExtra);

    const ToolbarStrip strip = buildToolbarStrip(this, QSize(70, 26));
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    Bevel_Panel = strip.Bevel_Panel;

    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    Panel_Separator_1->setAutoFillBackground(true);
    QPalette white = Panel_Separator_1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_Separator_1->setPalette(white);
    ToolBar1->addWidget(Panel_Separator_1);

    m_clientArea = addClientArea(this, Panel_ToolBar);
}

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after a minimised window is
    // restored; skipping them leaves the window where the user moved it.
    if (!event->spontaneous())
        centreOnOpener(this);
}

} // namespace module::forms
