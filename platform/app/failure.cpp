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

QString quotedValue(const QString &value)
{
    // Enough for a date, a mode, a company list or a path to read whole.
    constexpr qsizetype kWhole = 80;
    constexpr qsizetype kStart = 40;
    const bool cut = value.size() > kWhole;
    QString out;
    for (const QChar c : cut ? QStringView(value).left(kStart) : QStringView(value)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (cut) {
        // a pair split at the cut would leave half a character
        if (out.back().isHighSurrogate())
            out.chop(1);
        out += QString::fromUtf8("… (%1 caracteres)").arg(value.size());
    }
    return out;
}

} // namespace platform::app
