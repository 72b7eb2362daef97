/*
 * Keeps one application object for the module, created on first request, and turns exceptions that
 * escape event handlers into text the user can read. What guarded() catches reaches
 * handleFailure(), which passes it to the installed handler or, without one, to the default
 * message, also the fallback when the handler itself throws. After shutdown() the next instance()
 * call starts with a new object that has no handler, window or owned objects.
 */
#include "platform/app/moduleapplication.h"

#include <QApplication>
#include <QMessageBox>

namespace platform::app {

namespace {
ModuleApplication *s_instance = nullptr;
}

ModuleApplication &ModuleApplication::instance()
{
    if (!s_instance)
        s_instance = new ModuleApplication;
    return *s_instance;
}

void ModuleApplication::shutdown()
{
    if (!s_instance)
        return;
    // Emptying the member first means a destructor that calls own() cannot change the list being
    // walked. An object already destroyed elsewhere reads as null, and deleting null does nothing.
    const auto owned = std::exchange(s_instance->m_owned, {});
    for (const QPointer<QObject> &object : owned)
        delete object.data();
    delete s_instance->m_mainWindow.data();
    delete s_instance;
    // Cleared last, so destructors run above still get this object from instance() instead of
    // creating another.
    s_instance = nullptr;
}

QWidget *ModuleApplication::mainWindow()
{
    if (m_mainWindow.isNull()) {
        // Creating a widget without the host's QApplication would abort the whole process.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw Failure(QStringLiteral("O programa principal não criou a aplicação gráfica (QApplication)."));
        m_mainWindow = new QWidget;
        m_mainWindow->setObjectName(QStringLiteral("ModuleMainWindow"));
    }
    return m_mainWindow.data();
}

void ModuleApplication::handleFailure(QObject *sender, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        if (m_handler) {
            try {
                m_handler(sender, e);
            } catch (const SilentAbort &) {
            } catch (const std::exception &inner) {
                // The handler itself failed (for instance while asking the server for the
                // wording): that failure is what the user gets to see.
                showDefaultMessage(failureMessage(inner));
            } catch (...) {
                showDefaultMessage(QStringLiteral("Erro desconhecido."));
            }
        } else {
            showDefaultMessage(failureMessage(e));
        }
    } catch (...) {
        showDefaultMessage(QStringLiteral("Erro desconhecido."));
    }
}

void ModuleApplication::showDefaultMessage(const QString &text)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), text);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace platform::app
