#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace platform::app {

// Ends an action without any message. The user has been told why already, where there was a
// reason to tell; the failure handler never sees it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

[[noreturn]] void abortSilently();

// A failure whose message is meant for the user as it stands (Portuguese), e.g. a value that
// does not convert.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A text that does not read as the number or date it should be.
class ConversionError : public Failure
{
public:
    using Failure::Failure;
};

// The message of any failure, as the user and the failure handler see it.
QString failureMessage(const std::exception &e);

// A value someone typed, as a one-line message quotes it: control characters (a stray newline)
// shown as escapes, and a long one cut to its start and its length, so that a value of any size
// leaves the message readable.
QString quotedValue(const QString &value);

} // namespace platform::app
