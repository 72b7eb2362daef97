// The server's result text, column type by column type, under every DateStyle. Two kinds of
// input: a value the bytes pick, written as the server writes it, which must read back as that
// value (or be refused, where the value lies outside what the module's types hold); and any
// bytes at all, which must be refused or read as a value the server could have sent as that text.
#include "fuzz/fuzzinput.h"
#include "platform/app/failure.h"
#include "platform/db/pgvalues_p.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <limits>

using platform::db::detail::DateStyle;
using platform::db::detail::fromText;

namespace {

enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestampTzOid = 1184, NumericOid = 1700,
};
constexpr Oid kTypes[] = {BoolOid, ByteaOid, Int8Oid, Int2Oid, Int4Oid, TextOid, OidOid, Float4Oid, Float8Oid,
                          DateOid, TimeOid, TimestampOid, TimestampTzOid, NumericOid};
constexpr DateStyle kStyles[] = {DateStyle::Iso, DateStyle::SqlDmy, DateStyle::SqlMdy, DateStyle::German,
                                 DateStyle::Other};

// What the server's output functions write (the reference the reading is held to).
QString pad(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// A date in the style's order; years before 1 as the server writes them, counted back with " BC".
QString serverDate(QDate d, DateStyle style)
{
    const int year = d.year() > 0 ? d.year() : -d.year();
    const QString y = pad(year, 4), m = pad(d.month(), 2), dd = pad(d.day(), 2);
    switch (style) {
    case DateStyle::Iso: return y + u'-' + m + u'-' + dd;
    case DateStyle::SqlDmy: return dd + u'/' + m + u'/' + y;
    case DateStyle::SqlMdy: return m + u'/' + dd + u'/' + y;
    case DateStyle::German: return dd + u'.' + m + u'.' + y;
    case DateStyle::Other: return m + u'-' + dd + u'-' + y; // "Postgres, MDY"
    }
    return {};
}

// The date a text of exactly the style's form names (digits where the style has them); invalid
// for any other text.
QDate writtenDate(const QString &text, DateStyle style)
{
    for (qsizetype i = 0; i < 10; ++i) {
        const bool separator = style == DateStyle::Iso ? (i == 4 || i == 7) : (i == 2 || i == 5);
        if (i >= text.size() || separator != !(text.at(i) >= u'0' && text.at(i) <= u'9'))
            return {};
    }
    if (text.size() != 10)
        return {};
    const int a = text.left(style == DateStyle::Iso ? 4 : 2).toInt();
    const int b = text.mid(style == DateStyle::Iso ? 5 : 3, 2).toInt();
    const int c = text.right(style == DateStyle::Iso ? 2 : 4).toInt();
    QDate d;
    switch (style) {
    case DateStyle::Iso: case DateStyle::Other: d = QDate(a, b, c); break;
    case DateStyle::SqlDmy: case DateStyle::German: d = QDate(c, b, a); break;
    case DateStyle::SqlMdy: d = QDate(c, a, b); break;
    }
    return d.isValid() && serverDate(d, style) == text ? d : QDate();
}

// Seconds with the fraction's trailing zeros dropped, none when it is zero.
QString serverTime(int h, int m, int s, int micro)
{
    QString out = pad(h, 2) + u':' + pad(m, 2) + u':' + pad(s, 2);
    if (micro) {
        QString fraction = pad(micro, 6);
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        out += u'.' + fraction;
    }
    return out;
}

// An offset as the ISO style writes it: "+HH", "+HH:MM" or "+HH:MM:SS" (historical local mean
// times have seconds).
QString isoZone(int offset)
{
    const int a = std::abs(offset);
    QString out = QString(offset < 0 ? u'-' : u'+') + pad(a / 3600, 2);
    if (a % 3600) {
        out += u':' + pad(a / 60 % 60, 2);
        if (a % 60)
            out += u':' + pad(a % 60, 2);
    }
    return out;
}

// Outcome of one reading.
struct Read
{
    bool refused = false;
    QVariant value;
};

Read readText(Oid type, const QByteArray &text, DateStyle style)
{
    try {
        return {false, fromText(type, text.constData(), int(text.size()), style)};
    } catch (const platform::app::ConversionError &) {
        return {true, {}};
    }
}

[[noreturn]] void wrong(const char *what, const QByteArray &text, const QVariant &got)
{
    fuzz::broken(what, QString::fromLatin1(text) + QStringLiteral(" -> ") + got.toString());
}

// A value the bytes pick, written as the server would, read back.
void generated(fuzz::Input &in, Oid type, DateStyle style)
{
    auto bytes = [&in](int n) {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | in.byte();
        return v;
    };
    switch (type) {
    case BoolOid: {
        const bool b = in.byte() & 1;
        const Read r = readText(type, b ? "t" : "f", style);
        if (r.refused || r.value != QVariant(b))
            wrong("boolean", b ? "t" : "f", r.value);
        return;
    }
    case Int2Oid: case Int4Oid: case Int8Oid: case OidOid: {
        qint64 v = qint64(bytes(8));
        if (type == Int2Oid)
            v = qint16(v);
        else if (type == Int4Oid)
            v = qint32(v);
        else if (type == OidOid)
            v = quint32(v);
        const QByteArray text = QByteArray::number(v);
        const Read r = readText(type, text, style);
        if (r.refused || r.value.toLongLong() != v)
            wrong("integer", text, r.value);
        return;
    }
    case Float4Oid: case Float8Oid: {
        double d;
        const quint64 raw = bytes(8);
        std::memcpy(&d, &raw, sizeof d);
        if (type == Float4Oid)
            d = double(float(d));
        QByteArray text = std::isnan(d) ? QByteArray("NaN")
            : std::isinf(d)              ? QByteArray(d > 0 ? "Infinity" : "-Infinity")
            : d == 0                     ? QByteArray(std::signbit(d) ? "-0" : "0")
                                         : QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        const Read r = readText(type, text, style);
        const double got = r.value.toDouble();
        const bool same = std::isnan(d) ? std::isnan(got) : (got == d && std::signbit(got) == std::signbit(d));
        if (r.refused || !same)
            wrong("floating-point number", text, r.value);
        return;
    }
    case NumericOid: {
        // Sign, up to 40 whole digits and up to 40 decimals, or one of the three special values.
        const uint8_t shape = in.byte();
        QByteArray text;
        if (shape >= 250) {
            text = shape == 250 ? "NaN" : shape == 251 ? "Infinity" : "-Infinity";
        } else {
            if (shape & 1)
                text += '-';
            const int whole = 1 + in.byte() % 40, decimals = (shape >> 1) % 41;
            for (int i = 0; i < whole; ++i)
                text += char('0' + (i == 0 && whole > 1 ? 1 + in.byte() % 9 : in.byte() % 10));
            if (decimals)
                text += '.';
            for (int i = 0; i < decimals; ++i)
                text += char('0' + in.byte() % 10);
        }
        const Read r = readText(type, text, style);
        if (r.refused || r.value.typeId() != QMetaType::QString || r.value.toString() != QString::fromLatin1(text))
            wrong("numeric text not kept exact", text, r.value);
        return;
    }
    case TextOid: {
        const QString s = in.text();
        const Read r = readText(type, s.toUtf8(), style);
        if (r.refused || r.value.toString() != s)
            wrong("text", s.toUtf8(), r.value);
        return;
    }
    case ByteaOid: {
        QByteArray raw;
        for (int n = in.byte() % 64; n > 0; --n)
            raw += char(in.byte());
        const QByteArray text = "\\x" + raw.toHex();
        const Read r = readText(type, text, style);
        if (r.refused || r.value.toByteArray() != raw)
            wrong("bytes", text, r.value);
        return;
    }
    default:
        break;
    }

    // Dates and times. Mostly the years accounts are kept in, sometimes anywhere in the server's
    // range (4713 BC to 5874897 AD).
    const QDate date = (in.byte() & 7) ? QDate(1900, 1, 1).addDays(qint64(bytes(2) % 73049))
                                       : QDate::fromJulianDay(qint64(bytes(4) % 2147483494));
    const int h = in.byte() % 24, m = in.byte() % 60, s = in.byte() % 60;
    const int micro = (in.byte() & 1) ? int(bytes(3) % 1000000) : 0;
    const bool inRange = date.year() >= 1 && date.year() <= 9999;
    const QString bc = date.year() < 1 ? QStringLiteral(" BC") : QString();
    const QTime time(h, m, s, micro / 1000); // the module's types hold milliseconds

    if (type == DateOid) {
        const QByteArray text = (serverDate(date, style) + bc).toLatin1();
        const Read r = readText(type, text, style);
        if (r.refused ? inRange && style != DateStyle::Other : r.value.toDate() != date)
            wrong("date", text, r.value);
        return;
    }
    if (type == TimeOid) {
        const QByteArray text = serverTime(h, m, s, micro).toLatin1();
        const Read r = readText(type, text, style);
        if (r.refused || r.value.toTime() != time)
            wrong("time of day", text, r.value);
        return;
    }
    QString text = serverDate(date, style) + u' ' + serverTime(h, m, s, micro);
    if (type == TimestampOid) {
        text += bc;
        const Read r = readText(type, text.toLatin1(), style);
        if (r.refused ? inRange && style != DateStyle::Other
                      : r.value.toDateTime().date() != date || r.value.toDateTime().time() != time)
            wrong("timestamp", text.toLatin1(), r.value);
        return;
    }
    // With a zone: the ISO style writes the offset, the others the zone's abbreviation, which is
    // an offset ("-03", "+0545") for most zones and a name for some.
    int offset = (int(bytes(3) % (2 * 57600)) - 57600);
    const uint8_t zoneForm = in.byte();
    if (zoneForm & 1)
        offset = offset / 3600 * 3600;
    else if (zoneForm & 2)
        offset = offset / 60 * 60;
    bool readable = std::abs(offset) <= 14 * 3600; // the widest offset a zone has today
    if (style == DateStyle::Iso) {
        text += isoZone(offset);
    } else if (zoneForm & 4) {
        static const struct { const char *name; int offset; } names[] = {
            {"UTC", 0}, {"GMT", 0}, {"PST", -8 * 3600}, {"BRT", -3 * 3600}, {"CET", 3600}, {"IST", 19800}};
        const auto &n = names[(zoneForm >> 3) % std::size(names)];
        text += u' ' + QString::fromLatin1(n.name);
        offset = n.offset;
        // A name says which zone, not by how much: only the universal time's is known here.
        readable = false;
    } else {
        const int a = std::abs(offset) / 60 * 60;
        offset = offset < 0 ? -a : a;
        text += u' ' + QString(offset < 0 ? u'-' : u'+') + pad(a / 3600, 2) + (a % 3600 ? pad(a / 60 % 60, 2) : QString());
    }
    text += bc;
    const Read r = readText(type, text.toLatin1(), style);
    const QDateTime expected(date, time, QTimeZone(offset));
    if (r.refused) {
        if (readable && inRange && style != DateStyle::Other)
            wrong("timestamp with zone refused", text.toLatin1(), r.value);
    } else if (r.value.toDateTime().toMSecsSinceEpoch() != expected.toMSecsSinceEpoch()) {
        wrong("timestamp with zone", text.toLatin1(), r.value);
    }
}

// Any bytes: a value read must be one the server writes as exactly that text.
void arbitrary(const QByteArray &text, Oid type, DateStyle style)
{
    const Read r = readText(type, text, style);
    if (r.refused)
        return;
    const QString t = QString::fromLatin1(text);
    switch (type) {
    case NumericOid:
        if (r.value.toString() != t)
            wrong("numeric text not kept exact", text, r.value);
        break;
    case BoolOid:
        if (text != (r.value.toBool() ? "t" : "f"))
            wrong("boolean read from another text", text, r.value);
        break;
    case Int2Oid: case Int4Oid: case Int8Oid: case OidOid:
    {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(t.trimmed()).hasMatch() || t.trimmed().toLongLong() != r.value.toLongLong())
            wrong("integer read from a text of another number", text, r.value);
        break;
    }
    case DateOid:
        if (serverDate(r.value.toDate(), style == DateStyle::Other ? DateStyle::Iso : style) != t)
            wrong("date read from another text", text, r.value);
        break;
    case TimestampOid: case TimestampTzOid: {
        // The date and the time of day as the style writes them, then only a fraction and, with
        // a zone, an offset; without a zone, the date and time are the ones written.
        const DateStyle shown = style == DateStyle::Other ? DateStyle::Iso : style;
        static const QRegularExpression isoTail(QStringLiteral("^(\\.[0-9]{1,6})?([+-][0-9]{2}(:[0-9]{2}(:[0-9]{2})?)?)$"));
        static const QRegularExpression namedTail(
            QStringLiteral("^(\\.[0-9]{1,6})? ([+-][0-9]{2}([0-9]{2}|:[0-9]{2}(:[0-9]{2})?)?|UTC|GMT)$"));
        static const QRegularExpression plainTail(QStringLiteral("^(\\.[0-9]{1,6})?$"));
        const QRegularExpression &grammar = type == TimestampOid ? plainTail : shown == DateStyle::Iso ? isoTail : namedTail;
        const QDate written = writtenDate(t.left(10), shown);
        const QTime clock = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (t.size() < 19 || t.at(10) != u' ' || !written.isValid() || !clock.isValid()
            || !grammar.match(t.mid(19)).hasMatch())
            wrong("timestamp read from another text", text, r.value);
        const QDateTime dt = r.value.toDateTime();
        if (type == TimestampOid && (dt.date() != written || dt.time().addMSecs(-dt.time().msec()) != clock))
            wrong("timestamp read as another moment", text, r.value);
        break;
    }
    case TimeOid:
        if (!t.startsWith(r.value.toTime().toString(QStringLiteral("HH:mm:ss")))
            || !QRegularExpression(QStringLiteral("^[0-9:]{8}(\\.[0-9]{1,6})?$")).match(t).hasMatch())
            wrong("time read from another text", text, r.value);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Times without a zone are read as local times: one zone for every run, so that a finding
    // replays the same everywhere.
    qputenv("TZ", "UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const Oid type = kTypes[in.byte() % std::size(kTypes)];
    const uint8_t choice = in.byte();
    const DateStyle style = kStyles[(choice & 0x7f) % std::size(kStyles)];
    if (choice & 0x80) {
        // The server's text never holds a NUL byte (libpq ends every value with one).
        QByteArray text;
        while (!in.atEnd()) {
            const uint8_t b = in.byte();
            if (b == 0)
                break;
            text += char(b);
        }
        arbitrary(text, type, style);
    } else {
        generated(in, type, style);
    }
    return 0;
}
