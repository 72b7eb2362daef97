/*
 * Appends an incremental update to a finished PDF so that its information dictionary gains a
 * subject. The last trailer gives the object numbers and the old table's offset; the dictionary is
 * copied with one entry added and written after the original bytes, with its own cross-reference
 * section and trailer. If a needed piece is not found, the input comes back unchanged.
 */
#include "platform/report/pdfinfo_p.h"

#include <QRegularExpression>

namespace platform::report::detail {

namespace {

// A PDF text string in UTF-16BE with its byte order mark, written in hex.
QByteArray textString(const QString &text)
{
    // Each UTF-16 unit gives four hex digits: "é" becomes 00E9, and a character above U+FFFF
    // becomes two groups, its surrogate pair.
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

} // namespace

QByteArray withSubject(const QByteArray &pdf, const QString &subject)
{
    if (subject.isEmpty())
        return pdf;
    // Searched from the end, because each update appends a trailer and the last one is in force.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startAt - trailerAt));
    const QString tail = QString::fromLatin1(pdf.mid(startAt));
    static const QRegularExpression infoRe(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+0\\s+R)"));
    static const QRegularExpression prevRe(QStringLiteral("startxref\\s+(\\d+)"));
    const auto info = infoRe.match(trailer), size = sizeRe.match(trailer), root = rootRe.match(trailer),
               prev = prevRe.match(tail);
    if (!info.hasMatch() || !size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return pdf;
    const QByteArray number = info.captured(1).toLatin1();
    // The leading newline keeps object 1 from matching inside "21 0 obj".
    const qsizetype objectAt = pdf.indexOf(QByteArray("\n" + number + " 0 obj"));
    const qsizetype dictAt = objectAt < 0 ? -1 : pdf.indexOf("<<", objectAt);
    const qsizetype endAt = objectAt < 0 ? -1 : pdf.indexOf("endobj", objectAt);
    if (dictAt < 0 || endAt < dictAt)
        return pdf;
    QByteArray dictionary = pdf.mid(dictAt, endAt - dictAt).trimmed();
    dictionary.insert(2, "\n/Subject " + textString(subject));

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype newObjectAt = out.size();
    out += number + " 0 obj\n" + dictionary + "\nendobj\n";
    const qsizetype xrefAt = out.size();
    // One subsection holding one object. An entry must take exactly 20 bytes, hence the
    // zero-padded offset and the two-byte line end.
    out += "xref\n" + number + " 1\n" + QByteArray::number(newObjectAt).rightJustified(10, '0') + " 00000 n\r\n";
    // /Size stays because no object number is added; /Prev leads readers to the former table for
    // the other objects.
    out += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1() + "\n/Info "
           + number + " 0 R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt)
           + "\n%%EOF\n";
    return out;
}

} // namespace platform::report::detail
