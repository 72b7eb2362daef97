#include "platform/db/pgvalues_p.h"

#include "platform/app/failure.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <libpq-fe.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace platform::db::detail {

namespace {
// Server type numbers (pg_type.oid), stable across PostgreSQL versions.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestampTzOid = 1184, NumericOid = 1700,
};

Parameter integer(qint64 v)
{
    const bool small = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    return {small ? Int4Oid : Int8Oid, QByteArray::number(v)};
}

Parameter number(double v)
{
    if (std::isnan(v))
        return {NumericOid, "NaN"};
    if (std::isinf(v))
        return {NumericOid, v > 0 ? "Infinity" : "-Infinity"};
    // A whole number is written as an integer constant would be; anything else as numeric.
    if (v == std::trunc(v) && std::fabs(v) < 9.2e18)
        return integer(qint64(v));
    return {NumericOid, QByteArray::number(v, 'g', QLocale::FloatingPointShortest)};
}

Parameter untyped(const QString &text)
{
    return {0, text.toUtf8()};
}

// The server's texts are read by their exact form: a text of any other form (" BC" after the
// date, a zone named by letters, a digit too many) is no value the module knows how to hold, and
// is refused rather than read as some other moment.

// Exactly `count` ASCII digits at `at`, as a number; -1 when they are not there.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    if (at < 0 || at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool charAt(QStringView text, qsizetype at, QChar c)
{
    return at >= 0 && at < text.size() && text.at(at) == c;
}

// The first ten characters as a date in the style's form: "yyyy-mm-dd", "dd/mm/yyyy",
// "mm/dd/yyyy" or "dd.mm.yyyy".
QDate parseDate(QStringView text, DateStyle style)
{
    int year = 0, month = 0, day = 0;
    switch (style) {
    case DateStyle::Iso:
    case DateStyle::Other:
        if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-'))
            return {};
        year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
        break;
    case DateStyle::SqlDmy:
    case DateStyle::SqlMdy:
    case DateStyle::German: {
        const QChar separator = style == DateStyle::German ? u'.' : u'/';
        if (!charAt(text, 2, separator) || !charAt(text, 5, separator))
            return {};
        const int first = digitsAt(text, 0, 2), second = digitsAt(text, 3, 2);
        year = digitsAt(text, 6, 4);
        day = style == DateStyle::SqlMdy ? second : first;
        month = style == DateStyle::SqlMdy ? first : second;
        break;
    }
    }
    // Year 0 is no year; the server writes the years before 1 with " BC", which is refused.
    if (year < 1 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

// "HH:MM:SS" at `at` with an optional fraction of one to six digits (milliseconds kept); *end is
// where the text goes on.
QTime parseTime(QStringView text, qsizetype at, qsizetype *end)
{
    if (!charAt(text, at + 2, u':') || !charAt(text, at + 5, u':'))
        return {};
    const int h = digitsAt(text, at, 2), m = digitsAt(text, at + 3, 2), s = digitsAt(text, at + 6, 2);
    if (h < 0 || m < 0 || s < 0)
        return {};
    qsizetype pos = at + 8;
    int ms = 0;
    if (charAt(text, pos, u'.')) {
        qsizetype digits = 0;
        while (pos + 1 + digits < text.size() && text.at(pos + 1 + digits) >= u'0' && text.at(pos + 1 + digits) <= u'9')
            ++digits;
        if (digits < 1 || digits > 6)
            return {};
        for (qsizetype i = 0; i < 3; ++i)
            ms = ms * 10 + (i < digits ? text.at(pos + 1 + i).unicode() - u'0' : 0);
        pos += 1 + digits;
    }
    *end = pos;
    return QTime(h, m, s, ms); // invalid for 24:00:00, which a time of day can be on the server
}

// A zone as the server writes it after the time. The ISO style writes the offset right after
// it: "+HH", "+HH:MM" or "+HH:MM:SS". The other styles write the zone's abbreviation after a
// blank: an offset as above or "+HHMM", or a name; of the names only the universal time's
// ("UTC", "GMT") says its offset. Seconds east of UTC; nothing when unreadable.
std::optional<int> parseZone(QStringView zone, DateStyle style)
{
    const bool abbreviation = style != DateStyle::Iso && style != DateStyle::Other;
    if (abbreviation) {
        if (!zone.startsWith(u' '))
            return std::nullopt;
        zone = zone.mid(1);
        if (zone == u"UTC" || zone == u"GMT")
            return 0;
    }
    if (zone.isEmpty() || (zone.front() != u'+' && zone.front() != u'-') || (!abbreviation && zone.size() == 5))
        return std::nullopt;
    const int sign = zone.front() == u'-' ? -1 : 1;
    const int hours = digitsAt(zone, 1, 2);
    int minutes = 0, seconds = 0;
    if (zone.size() == 5) {
        minutes = digitsAt(zone, 3, 2);
    } else if (zone.size() >= 6) {
        if (!charAt(zone, 3, u':') || (zone.size() != 6 && zone.size() != 9))
            return std::nullopt;
        minutes = digitsAt(zone, 4, 2);
        if (zone.size() == 9)
            seconds = charAt(zone, 6, u':') ? digitsAt(zone, 7, 2) : -1;
    } else if (zone.size() != 3) {
        return std::nullopt;
    }
    if (hours < 0 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60 + seconds);
}

QDateTime parseTimestamp(QStringView text, DateStyle style, bool withZone)
{
    const QDate date = parseDate(text, style);
    qsizetype end = 0;
    const QTime time = charAt(text, 10, u' ') ? parseTime(text, 11, &end) : QTime();
    if (!date.isValid() || !time.isValid())
        return {};
    if (!withZone)
        return end == text.size() ? QDateTime(date, time) : QDateTime();
    const std::optional<int> offset = parseZone(text.mid(end), style);
    if (!offset)
        return {};
    const QTimeZone zone(*offset);
    if (!zone.isValid())
        return {};
    return QDateTime(date, time, zone).toLocalTime();
}

// `what` names the kind of value with its adjective: "uma data válida".
[[noreturn]] void unreadable(const QString &text, const char *what)
{
    throw app::ConversionError(QStringLiteral("'%1' não é %2.").arg(text, QString::fromUtf8(what)));
}
}

Parameter toParameter(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {0, {}, true};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {BoolOid, value.toBool() ? "t" : "f"};
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::LongLong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return integer(value.toLongLong());
    case QMetaType::ULong: case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v <= qulonglong(std::numeric_limits<qint64>::max()))
            return integer(qint64(v));
        return {NumericOid, QByteArray::number(v)};
    }
    case QMetaType::Float: case QMetaType::Double:
        return number(value.toDouble());
    case QMetaType::QDate:
        return untyped(value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return untyped(value.toTime().toString(Qt::ISODateWithMs));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A zoned moment keeps its offset; a local one is sent as written.
        return untyped(dt.timeSpec() == Qt::LocalTime ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                                       : dt.toString(Qt::ISODateWithMs));
    }
    case QMetaType::QByteArray:
        return {ByteaOid, value.toByteArray(), false, true};
    default:
        return untyped(value.toString());
    }
}

QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case BoolOid: return QMetaType::fromType<bool>();
    case Int2Oid: case Int4Oid: return QMetaType::fromType<int>();
    case Int8Oid: case OidOid: return QMetaType::fromType<qlonglong>();
    case Float4Oid: case Float8Oid: case NumericOid: return QMetaType::fromType<double>();
    case DateOid: return QMetaType::fromType<QDate>();
    case TimeOid: return QMetaType::fromType<QTime>();
    case TimestampOid: case TimestampTzOid: return QMetaType::fromType<QDateTime>();
    case ByteaOid: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

DateStyle dateStyleOf(const char *parameterStatus)
{
    const QByteArray style = QByteArray(parameterStatus ? parameterStatus : "ISO").toUpper();
    if (style.startsWith("ISO"))
        return DateStyle::Iso;
    if (style.startsWith("SQL"))
        return style.contains("DMY") ? DateStyle::SqlDmy : DateStyle::SqlMdy;
    if (style.startsWith("GERMAN"))
        return DateStyle::German;
    return DateStyle::Other;
}

QVariant fromText(Oid type, const char *text, int length, DateStyle dateStyle)
{
    switch (type) {
    case BoolOid: {
        const QByteArray t = QByteArray::fromRawData(text, length);
        if (t != "t" && t != "f")
            unreadable(QString::fromLatin1(t), "um valor lógico válido");
        return QVariant(t == "t");
    }
    case Int2Oid: case Int4Oid: {
        bool ok = false;
        const int value = QByteArray::fromRawData(text, length).toInt(&ok);
        if (!ok)
            unreadable(QString::fromLatin1(text, length), "um número inteiro válido");
        return QVariant(value);
    }
    case Int8Oid: case OidOid: {
        bool ok = false;
        const qlonglong value = QByteArray::fromRawData(text, length).toLongLong(&ok);
        if (!ok)
            unreadable(QString::fromLatin1(text, length), "um número inteiro válido");
        return QVariant(value);
    }
    case Float4Oid: case Float8Oid: {
        const QByteArray t = QByteArray::fromRawData(text, length);
        if (t == "NaN")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (t == "Infinity" || t == "-Infinity")
            return QVariant(t.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::infinity());
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (!ok)
            unreadable(QString::fromLatin1(t), "um número válido");
        return QVariant(value);
    }
    case NumericOid:
        // Exact: the decimal text as the server wrote it; read as a number only on demand.
        return QVariant(QString::fromLatin1(text, length));
    case DateOid: {
        // read in place: a list has a date in every row
        QDate d;
        if (length == 10) {
            char16_t characters[10];
            for (int i = 0; i < 10; ++i)
                characters[i] = static_cast<unsigned char>(text[i]);
            d = parseDate(QStringView(characters, 10), dateStyle);
        }
        if (!d.isValid())
            unreadable(QString::fromLatin1(text, length), "uma data válida");
        return QVariant(d);
    }
    case TimeOid: {
        const QString t = QString::fromLatin1(text, length);
        qsizetype end = 0;
        const QTime time = parseTime(t, 0, &end);
        if (!time.isValid() || end != t.size())
            unreadable(t, "uma hora válida");
        return QVariant(time);
    }
    case TimestampOid: case TimestampTzOid: {
        const QString t = QString::fromLatin1(text, length);
        const QDateTime dt = parseTimestamp(t, dateStyle, type == TimestampTzOid);
        if (!dt.isValid())
            unreadable(t, "uma data e hora válida");
        return QVariant(dt);
    }
    case ByteaOid: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        if (!bytes)
            throw app::ConversionError(QStringLiteral("Sem memória para ler um campo binário."));
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

void RowReader::start(const PGresult *result, QStringList &names, QList<QMetaType> &types)
{
    const int columns = PQnfields(result);
    for (int c = 0; c < columns; ++c) {
        names.append(QString::fromUtf8(PQfname(result, c)));
        m_oids.push_back(PQftype(result, c));
        m_types.push_back(metaTypeOf(m_oids.back()));
        types.append(m_types.back());
    }
    m_previous.resize(size_t(columns));
    m_previousText.resize(size_t(columns));
    m_hasPrevious.assign(size_t(columns), 0);
    m_started = true;
}

void RowReader::read(const PGresult *result, QList<QList<QVariant>> &rows)
{
    const int columns = int(m_oids.size());
    const int count = PQntuples(result);
    for (int r = 0; r < count; ++r) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(c);
            if (PQgetisnull(result, r, c)) {
                row.append(QVariant(m_types[at]));
                m_hasPrevious[at] = 0;
                continue;
            }
            const char *text = PQgetvalue(result, r, c);
            const size_t length = size_t(PQgetlength(result, r, c));
            std::string &previous = m_previousText[at];
            if (!m_hasPrevious[at] || previous.size() != length || std::memcmp(previous.data(), text, length) != 0) {
                m_previous[at] = fromText(m_oids[at], text, int(length), m_dateStyle);
                previous.assign(text, length);
                m_hasPrevious[at] = 1;
            }
            row.append(m_previous[at]);
        }
        rows.append(std::move(row));
    }
}

} // namespace platform::db::detail
