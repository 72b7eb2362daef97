#include "platform/app/failure.h"

namespace platform::app {

void abortSilently()
{
    throw SilentAbort();
}

Failure::Failure(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString failureMessage(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace platform::app
