#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>

class QAction;
class QLabel;
class QPushButton;

namespace module::forms {

// The strip a report form shows while a run waits for the server: the step the run is in and a
// "Cancelar" button that cancels, on the server, the statements it waits for. It lies along the
// bottom of its window, over whatever is there, and only once a run has taken about half a second,
// so a quick run shows nothing. No thread: while a statement waits, the wait hands the events
// to the window every tenth of a second; meanwhile every other control and shortcut of the window
// is disabled, and closing it is refused.
class RunProgress : public QFrame
{
    Q_OBJECT
public:
    explicit RunProgress(QWidget *window);
    ~RunProgress() override;

    QLabel *LblEtapa = nullptr;
    QPushButton *BtnCancelar = nullptr;

    // How long a run goes without the strip.
    static constexpr int kDelayMs = 500;

    // From start() to finish() the strip watches the waits for the server. start() also forgets
    // an earlier cancel; finish() leaves the window as it was before start(). A Scope does both.
    void start();
    void finish();
    bool running() const { return m_running; }
    // The step the run is in, as the strip names it.
    void setStep(const QString &text);
    // What the strip says once the cancel is asked for, in the window's language.
    void setCancellingText(const QString &text) { m_cancellingText = text; }
    // True once the user asked for the cancel in this run.
    bool cancelled() const { return m_cancelled; }

    struct Scope
    {
        RunProgress &progress;
        explicit Scope(RunProgress &p) : progress(p) { progress.start(); }
        ~Scope() { progress.finish(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void whileWaiting();
    void appear();
    void cancel();

    QWidget *m_window;
    QString m_cancellingText = QStringLiteral("Cancelando...");
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_cancelled = false;
    // What was enabled before the strip appeared, to give back as it was.
    QList<QPointer<QWidget>> m_disabledWidgets;
    QList<QPointer<QAction>> m_disabledActions;
};

} // namespace module::forms
