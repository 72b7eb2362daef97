#pragma once

#include <QByteArray>
#include <QString>

namespace platform::report::detail {

// The PDF with `subject` in its document information: the toolkit's writer has no subject, so an
// incremental update redefines the information dictionary with it (every other entry kept).
// The PDF as it is when the subject is empty or the file's tail is not the writer's.
QByteArray withSubject(const QByteArray &pdf, const QString &subject);

} // namespace platform::report::detail
