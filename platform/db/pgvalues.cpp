#include "platform/db/pgvalues_p.h"

#include "platform/app/failure.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <libpq-fe.h>

#include <cmath>
#include <limits>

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

QDate parseDate(QStringView text, DateStyle style)
{
    switch (style) {
    case DateStyle::Iso:
    case DateStyle::Other:
        return QDate::fromString(text.left(10).toString(), QStringLiteral("yyyy-MM-dd"));
    case DateStyle::SqlDmy:
        return QDate::fromString(text.left(10).toString(), QStringLiteral("dd/MM/yyyy"));
    case DateStyle::SqlMdy:
        return QDate::fromString(text.left(10).toString(), QStringLiteral("MM/dd/yyyy"));
    case DateStyle::German:
        return QDate::fromString(text.left(10).toString(), QStringLiteral("dd.MM.yyyy"));
    }
    return {};
}

QTime parseTime(QStringView text)
{
    // "HH:mm:ss" with an optional fraction of up to six digits.
    QTime t = QTime::fromString(text.left(8).toString(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return t;
    if (text.size() > 9 && text.at(8) == u'.') {
        QStringView fraction = text.mid(9);
        qsizetype digits = 0;
        while (digits < fraction.size() && fraction.at(digits).isDigit())
            ++digits;
        const QString ms = QString(fraction.left(qMin<qsizetype>(digits, 3)).toString() + QStringLiteral("000")).left(3);
        t = t.addMSecs(ms.toInt());
    }
    return t;
}

QDateTime parseTimestamp(const QString &text, DateStyle style, bool withZone)
{
    const QDate date = parseDate(text, style);
    const QTime time = text.size() >= 19 ? parseTime(QStringView(text).mid(11)) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return {};
    if (!withZone)
        return QDateTime(date, time);
    // The zone follows the time: "+HH", "+HH:MM" or "-HH…".
    qsizetype z = text.size() - 1;
    while (z > 19 && text.at(z) != u'+' && text.at(z) != u'-')
        --z;
    int offset = 0;
    if (z > 19) {
        const QStringView zone = QStringView(text).mid(z + 1);
        const int hours = zone.left(2).toInt();
        const int minutes = zone.size() >= 5 ? zone.mid(3, 2).toInt() : 0;
        offset = (hours * 3600 + minutes * 60) * (text.at(z) == u'-' ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

[[noreturn]] void unreadable(const QString &text, const char *kind)
{
    throw app::ConversionError(QStringLiteral("'%1' não é %2 válido.").arg(text, QString::fromLatin1(kind)));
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
    case BoolOid:
        return QVariant(length > 0 && text[0] == 't');
    case Int2Oid: case Int4Oid:
        return QVariant(QByteArray::fromRawData(text, length).toInt());
    case Int8Oid: case OidOid:
        return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case Float4Oid: case Float8Oid: {
        const QByteArray t = QByteArray::fromRawData(text, length);
        if (t == "NaN")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (t == "Infinity" || t == "-Infinity")
            return QVariant(t.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::infinity());
        return QVariant(t.toDouble());
    }
    case NumericOid:
        // Exact: the decimal text as the server wrote it; read as a number only on demand.
        return QVariant(QString::fromLatin1(text, length));
    case DateOid: {
        const QString t = QString::fromLatin1(text, length);
        const QDate d = parseDate(t, dateStyle);
        if (!d.isValid())
            unreadable(t, "uma data");
        return QVariant(d);
    }
    case TimeOid: {
        const QString t = QString::fromLatin1(text, length);
        const QTime time = parseTime(t);
        if (!time.isValid())
            unreadable(t, "uma hora");
        return QVariant(time);
    }
    case TimestampOid: case TimestampTzOid: {
        const QString t = QString::fromLatin1(text, length);
        const QDateTime dt = parseTimestamp(t, dateStyle, type == TimestampTzOid);
        if (!dt.isValid())
            unreadable(t, "uma data e hora");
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

} // namespace platform::db::detail
