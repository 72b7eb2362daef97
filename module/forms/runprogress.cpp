#include "module/forms/runprogress.h"

#include "platform/db/cancellation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace module::forms {

namespace cancellation = platform::db::cancellation;

RunProgress::RunProgress(QWidget *window) : QFrame(window), m_window(window)
{
    setObjectName(QStringLiteral("PnlAndamento"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 6, 4);
    LblEtapa = new QLabel(this);
    LblEtapa->setObjectName(QStringLiteral("LblEtapa"));
    QFont bold = LblEtapa->font();
    bold.setBold(true);
    LblEtapa->setFont(bold);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    row->addWidget(LblEtapa, 1);
    row->addWidget(BtnCancelar);
    connect(BtnCancelar, &QPushButton::clicked, this, &RunProgress::cancel);
    hide();
}

RunProgress::~RunProgress()
{
    if (m_running)
        finish();
}

void RunProgress::start()
{
    m_running = true;
    m_cancelled = false;
    LblEtapa->clear();
    cancellation::clear();
    m_clock.start();
    cancellation::setWhileWaiting([this] { whileWaiting(); });
}

void RunProgress::finish()
{
    cancellation::setWhileWaiting({});
    m_running = false;
    if (isVisible()) {
        hide();
        m_window->removeEventFilter(this);
        for (const QPointer<QWidget> &w : std::as_const(m_disabledWidgets))
            if (w)
                w->setEnabled(true);
        for (const QPointer<QAction> &a : std::as_const(m_disabledActions))
            if (a)
                a->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    m_disabledWidgets.clear();
    m_disabledActions.clear();
}

void RunProgress::setStep(const QString &text)
{
    LblEtapa->setText(m_cancelled ? LblEtapa->text() : text);
}

void RunProgress::whileWaiting()
{
    if (!isVisible()) {
        if (m_clock.elapsed() < kDelayMs)
            return;
        appear();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void RunProgress::appear()
{
    // The other controls and shortcuts wait for the run; the button takes the keyboard, so Enter
    // or Space cancels as a click does.
    for (QWidget *w : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w == this || !w->isEnabled() || w->isWindow())
            continue;
        w->setEnabled(false);
        m_disabledWidgets << w;
    }
    for (QAction *a : m_window->findChildren<QAction *>()) {
        if (!a->isEnabled())
            continue;
        a->setEnabled(false);
        m_disabledActions << a;
    }
    m_window->installEventFilter(this);
    const int h = sizeHint().height();
    setGeometry(0, m_window->height() - h, m_window->width(), h);
    raise();
    show();
    BtnCancelar->setEnabled(true);
    BtnCancelar->setFocus();
    // The focus came by no key, so the style would draw no focus frame; but the keyboard is
    // how this button is meant to be reached, and the frame shows where Enter and Space go.
    BtnCancelar->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // The pointer may point at the button: busy, not blocked.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void RunProgress::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    cancellation::request();
    BtnCancelar->setEnabled(false);
    LblEtapa->setText(m_cancellingText);
}

bool RunProgress::eventFilter(QObject *watched, QEvent *event)
{
    // The window stays open while its run waits: closing it would pull the form from under it.
    if (watched == m_window && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace module::forms
