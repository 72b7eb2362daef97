#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace module::errors {

// The module's failure window and, through Translate, the handler of every failure that escapes
// an event handler of the module's windows. One instance lives from library start-up to LibExit.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // Handles one failure: a failed online accounting posting lists the inconsistencies the
    // server recorded; anything else is shown in the server's wording. A failure while asking
    // the server leaves here and nothing is shown.
    void Translate(QObject *Sender, const std::exception &E);

    void SpeedButton1Click(QObject *Sender);
    void Copiarinformaestcnicas1Click(QObject *Sender);

    // The memo's text as the window holds it: lines joined by CR LF.
    QString Memo1Text() const;

    QLabel *Image1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    QToolButton *SpeedButton1;
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;

    // The failure's own message, for the last failure handled the ordinary way.
    QString sMensagemTecnica;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void translateOrdinary(const std::exception &E);
    void translateOnlineAccounting();
};

// The instance created at library start-up (component name F_Erro).
extern QPointer<TF_Erro> F_Erro;

// Makes form->Translate the application-wide failure handler. Should the window be gone, the
// toolkit's plain message shows the failure instead.
void installAsFailureHandler(TF_Erro *form);

} // namespace module::errors
