#pragma once

#include "module/forms/tf_global_form5.h"

#include <QChar>

class QAction;
class QMenu;
class QToolButton;

namespace module::forms {

class KeyPreview;

// Adds the close button, closing by Esc wherever the focus is (the window's own pop-up menu
// holds the shortcut) and the Enter-as-Tab rule, run on every key before the focused control.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    virtual void B_SairClick(QObject *Sender);
    // Clicks B_Sair, so Esc does whatever the close button's handler does.
    virtual void Sair1Click(QObject *Sender);
    // The Enter-as-Tab rule; a null Key swallows the key.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void FormShow(QObject *Sender);
    // Run by the constructor: lets the events queued so far through before the window goes on.
    void FormCreate(QObject *Sender);
    // Run by the destructor.
    void FormDestroy(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    KeyPreview *m_keyPreview = nullptr;
};

} // namespace module::forms
