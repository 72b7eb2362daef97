#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace tests {

// Drives the modal windows a call opens. Every modal window that appears while the watch lives
// is recorded by object name (class name when it has none), handed to the action and closed if
// the action left it open, so a failing check can never leave a test waiting on a window.
class ModalWatch
{
public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalWatch(Action action = {})
        : m_state(std::make_shared<State>())
    {
        m_state->action = std::move(action);
        poll(m_state);
    }
    ~ModalWatch() { m_state->stopped = true; }
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    QStringList seen() const { return m_state->seen; }

private:
    struct State
    {
        Action action;
        QStringList seen;
        QPointer<QWidget> handled;
        bool stopped = false;
    };

    static void poll(std::shared_ptr<State> state)
    {
        QTimer::singleShot(10, [state] {
            if (state->stopped)
                return;
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                state->handled = nullptr;
            if (modal && modal->isVisible() && modal != state->handled) {
                state->handled = modal;
                state->seen << (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                              : modal->objectName());
                if (state->action)
                    state->action(modal);
                if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
                    dialog->reject();
            }
            poll(state);
        });
    }

    std::shared_ptr<State> m_state;
};

} // namespace tests
