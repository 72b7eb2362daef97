#pragma once

#include "platform/app/failure.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <utility>

namespace platform::app {

// The module's own application object. The host owns the process's QApplication; the module
// owns its module-wide objects through this one, which also holds the application-wide failure
// handler that every guarded event handler of the module's windows reports to.
class ModuleApplication : public QObject
{
    Q_OBJECT
public:
    using FailureHandler = std::function<void(QObject *sender, const std::exception &failure)>;

    static ModuleApplication &instance();
    // Frees every owned object in the order of creation and forgets the failure handler.
    static void shutdown();

    // The hidden main window that owns the module's windows; created on first use.
    QWidget *mainWindow();
    bool hasMainWindow() const { return !m_mainWindow.isNull(); }

    void setFailureHandler(FailureHandler handler) { m_handler = std::move(handler); }
    bool hasFailureHandler() const { return bool(m_handler); }

    // Reports a failure that escaped an event handler: the silent abort is dropped; without an
    // installed handler the toolkit's plain message box shows the text.
    void handleFailure(QObject *sender, std::exception_ptr failure);

    // Takes ownership; objects are freed in creation order by shutdown().
    template<typename T>
    T *own(T *object)
    {
        m_owned.append(QPointer<QObject>(object));
        return object;
    }

private:
    ModuleApplication() = default;
    static void showDefaultMessage(const QString &text);

    FailureHandler m_handler;
    QPointer<QWidget> m_mainWindow;
    QList<QPointer<QObject>> m_owned;
};

// Runs an event handler so that Qt never sees an exception.
template<typename F>
void guarded(QObject *sender, F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ModuleApplication::instance().handleFailure(sender, std::current_exception());
    }
}

} // namespace platform::app
