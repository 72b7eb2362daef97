#include "module/errors/tf_erro.h"

#include "module/errors/errorwording.h"
#include "module/errors/inconsistencyrecords.h"
#include "module/errors/tf_processarcontabilizacaoinconsistencia.h"
#include "module/forms/placement.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>

namespace module::errors {

QPointer<TF_Erro> F_Erro;

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

QPixmap fundo(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // A cool band on the left where the eye lands first, fading into the white of the text.
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0.0, QColor(0x1f, 0x3a, 0x7a));
    band.setColorAt(1.0, Qt::white);
    p.fillRect(QRect(0, 0, 150, size.height()), band);
    // Without a frame from the window manager, the window draws its own edge.
    p.setPen(QPen(kNavy, 2));
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    return pixmap;
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(fundo(size()));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter closes the window wherever the focus is, as the OK button does.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { platform::app::guarded(this, [this] { Copiarinformaestcnicas1Click(this); }); });
    connect(Fechar1, &QAction::triggered, this,
            [this] { platform::app::guarded(this, [this] { SpeedButton1Click(this); }); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Text, kNavy);
    memo.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memo);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette button = SpeedButton1->palette();
    button.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(button);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { platform::app::guarded(this, [this] { SpeedButton1Click(this); }); });
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    if (isOnlineAccountingFailure(platform::app::failureMessage(E)))
        translateOnlineAccounting();
    else
        translateOrdinary(E);
}

void TF_Erro::translateOrdinary(const std::exception &E)
{
    sMensagemTecnica = platform::app::failureMessage(E);
    Memo1->setPlainText(mensagemErro(sMensagemTecnica));
    exec();
}

void TF_Erro::translateOnlineAccounting()
{
    gravaInconsistencia();

    std::exception_ptr failure;
    // A window whose creation fails does not exist: the reference must not keep naming the
    // listing of an earlier failure.
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    try {
        F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia(
            platform::app::ModuleApplication::instance().mainWindow());
        TF_ProcessarContabilizacaoInconsistencia *listing = F_ProcessarContabilizacaoInconsistencia;
        listing->reabreInconsistencias();
        if (listing->Q_Inconsistencia.rowCount() > 0)
            listing->exec();
    } catch (...) {
        failure = std::current_exception();
    }

    // The listing goes once the events still queued for it are handled, whatever happened to
    // it; the server forgets the inconsistencies in either case.
    if (F_ProcessarContabilizacaoInconsistencia)
        F_ProcessarContabilizacaoInconsistencia->deleteLater();
    zeraInconsistencia();

    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    QGuiApplication::clipboard()->setText(informacoesTecnicas(Memo1Text(), sMensagemTecnica));
}

QString TF_Erro::Memo1Text() const
{
    // The raw text keeps every character as set (plain text would turn a no-break space into
    // a space); blocks are separated by the paragraph separator.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TF_Erro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Over the window whose action failed, where the user is looking.
    module::forms::centreOnOpener(this);
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    // Only OK and Enter close the window; Esc is not one of them.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void installAsFailureHandler(TF_Erro *form)
{
    QPointer<TF_Erro> window(form);
    platform::app::ModuleApplication::instance().setFailureHandler(
        [window](QObject *sender, const std::exception &failure) {
            if (!window)
                throw platform::app::Failure(platform::app::failureMessage(failure));
            window->Translate(sender, failure);
        });
}

} // namespace module::errors
