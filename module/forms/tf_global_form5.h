#pragma once

#include "module/forms/formlook.h"

#include <QDialog>

class QToolBar;

namespace module::forms {

// The look of the module's ordinary windows: a white toolbar strip across the top closed by a
// thin line. Derived windows put their controls into clientArea().
//
// Handlers: every handler a window binds is a public virtual method named as the window's
// definition names it (B_SairClick, FormKeyPress, ...). The base connects the control's signal
// to it once; a derived window re-binds an event by overriding the method and calls the
// inherited one first where it should still run. Creation is the constructor: a derived window
// does its creation work in its own constructor, after the base's has run.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *clientArea() const { return m_clientArea; }

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Panel_Separator_1 = nullptr;

protected:
    // Every showing opens over the window the user came from.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_clientArea = nullptr;
};

} // namespace module::forms
