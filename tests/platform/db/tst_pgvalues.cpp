/*
 * Hands fromText the text of one column value with its type number and date style, then checks the
 * QVariant it returns or the ConversionError it throws. read_data builds the table and read runs
 * once per row, with an invalid expected variant marking the rows that must throw. initTestCase
 * fixes the process's time zone before any row is built, since one expected timestamp is in local
 * time.
 */
#include "platform/app/failure.h"
#include "platform/db/pgvalues_p.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <limits>

using platform::db::detail::DateStyle;
using platform::db::detail::fromText;

// Lets a test table carry the enum through Qt's meta-type system. The macro specializes a Qt
// template, so it stands outside any namespace.
Q_DECLARE_METATYPE(DateStyle)

namespace {
// PostgreSQL's fixed numbers for its built-in types, given to fromText as the column's type.
enum : Oid { BoolOid = 16, Int4Oid = 23, Int8Oid = 20, Float8Oid = 701, DateOid = 1082, TimeOid = 1083,
             TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700 };
}

// The server's text of a value, read by the column's type: the value the server meant, or a
// conversion error; never another value.
class tst_PgValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Timestamps with a zone are compared as moments; local times in a zone without gaps.
        qputenv("TZ", "UTC");
    }

    void read_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<DateStyle>("style");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: refused

        const QVariant refused;
        // The offset is in seconds east of UTC, so -03 is written as -10800.
        const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms, int offset) {
            return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(offset)));
        };
        // A numeric comes back as text: these 31 digits are more than a double holds, and the two
        // last zeros must survive.
        QTest::newRow("numeric kept as written") << uint(NumericOid) << DateStyle::Iso
            << QByteArray("-123456789012345678901234567.8900") << QVariant(QStringLiteral("-123456789012345678901234567.8900"));
        QTest::newRow("boolean t") << uint(BoolOid) << DateStyle::Iso << QByteArray("t") << QVariant(true);
        QTest::newRow("boolean of another text") << uint(BoolOid) << DateStyle::Iso << QByteArray("x") << refused;
        // The smallest 64-bit integer. Its digits without the sign are one more than the largest
        // positive value, so reading them first and negating afterwards would overflow.
        QTest::newRow("integer") << uint(Int8Oid) << DateStyle::Iso << QByteArray("-9223372036854775808")
                                 << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("integer of no digits") << uint(Int4Oid) << DateStyle::Iso << QByteArray("") << refused;
        // One past the largest four-byte integer. It would fit in 64 bits, so the limit has to
        // come from the column's type.
        QTest::newRow("integer beyond its type") << uint(Int4Oid) << DateStyle::Iso << QByteArray("2147483648") << refused;
        QTest::newRow("float of no number") << uint(Float8Oid) << DateStyle::Iso << QByteArray("x1") << refused;

        QTest::newRow("date ISO") << uint(DateOid) << DateStyle::Iso << QByteArray("2026-02-28") << QVariant(QDate(2026, 2, 28));
        // 28 can be no month, so taking day and month in the wrong order cannot yield this date.
        QTest::newRow("date SQL, DMY") << uint(DateOid) << DateStyle::SqlDmy << QByteArray("28/02/2026") << QVariant(QDate(2026, 2, 28));
        QTest::newRow("date SQL, MDY") << uint(DateOid) << DateStyle::SqlMdy << QByteArray("02/28/2026") << QVariant(QDate(2026, 2, 28));
        QTest::newRow("date German") << uint(DateOid) << DateStyle::German << QByteArray("28.02.2026") << QVariant(QDate(2026, 2, 28));
        QTest::newRow("date before Christ") << uint(DateOid) << DateStyle::Iso << QByteArray("0044-03-15 BC") << refused;
        QTest::newRow("date of five-digit year") << uint(DateOid) << DateStyle::Iso << QByteArray("10000-01-01") << refused;
        QTest::newRow("date with more after it") << uint(DateOid) << DateStyle::SqlDmy << QByteArray("28/02/2026x") << refused;
        // Ten characters, just like a proper ISO date, so a check of the length alone would let it
        // through.
        QTest::newRow("date, one-digit month") << uint(DateOid) << DateStyle::Iso << QByteArray("2026-2-028") << refused;

        // QTime holds milliseconds; the rest is cut off, not rounded, so .345678 gives 345 and not
        // 346.
        QTest::newRow("time with microseconds") << uint(TimeOid) << DateStyle::Iso << QByteArray("10:11:12.345678")
                                                << QVariant(QTime(10, 11, 12, 345));
        // PostgreSQL can store 24:00:00, but a QTime ends at 23:59:59.999.
        QTest::newRow("time 24:00") << uint(TimeOid) << DateStyle::Iso << QByteArray("24:00:00") << refused;
        // The digits after the point are a fraction, so .5 is 500 ms and not 5.
        QTest::newRow("timestamp SQL, DMY") << uint(TimestampOid) << DateStyle::SqlDmy << QByteArray("28/02/2026 10:11:12.5")
                                            << QVariant(QDateTime(QDate(2026, 2, 28), QTime(10, 11, 12, 500)));
        QTest::newRow("timestamp before Christ") << uint(TimestampOid) << DateStyle::Iso
                                                 << QByteArray("0044-03-15 10:00:00 BC") << refused;

        QTest::newRow("zone ISO hours") << uint(TimestampTzOid) << DateStyle::Iso << QByteArray("2026-02-28 10:00:00-03")
                                        << at(2026, 2, 28, 10, 0, 0, 0, -3 * 3600);
        // The minus applies to hours, minutes and seconds alike: 10800 + 360 + 28 = 11188 seconds
        // west, which makes the moment 03:06:28 UTC.
        QTest::newRow("zone ISO with seconds (local mean time)") << uint(TimestampTzOid) << DateStyle::Iso
            << QByteArray("1900-01-01 00:00:00-03:06:28") << at(1900, 1, 1, 0, 0, 0, 0, -(3 * 3600 + 6 * 60 + 28));
        // 18000 + 2700 = 20700 seconds east, so the moment is 04:15 UTC.
        QTest::newRow("zone abbreviation +HHMM") << uint(TimestampTzOid) << DateStyle::SqlDmy
            << QByteArray("28/02/2026 10:00:00 +0545") << at(2026, 2, 28, 10, 0, 0, 0, 5 * 3600 + 45 * 60);
        QTest::newRow("zone abbreviation UTC") << uint(TimestampTzOid) << DateStyle::German
            << QByteArray("28.02.2026 10:00:00.25 UTC") << at(2026, 2, 28, 10, 0, 0, 250, 0);
        // UTC in the row above is accepted, but other letters give no offset and must be refused.
        QTest::newRow("zone named by letters") << uint(TimestampTzOid) << DateStyle::SqlMdy
            << QByteArray("02/28/2026 10:00:00 PST") << refused;
    }
    void read()
    {
        QFETCH(uint, type);
        QFETCH(DateStyle, style);
        QFETCH(QByteArray, text);
        QFETCH(QVariant, expected);
        QVariant got;
        bool refused = false;
        // Only ConversionError counts as a refusal; any other exception fails the test.
        try {
            got = fromText(type, text.constData(), int(text.size()), style);
        } catch (const platform::app::ConversionError &e) {
            refused = true;
            // The message must open with the offending text in quotes. The texts in the table are
            // plain ASCII, so fromLatin1 gives them back unchanged.
            QVERIFY2(e.message().startsWith(u'\'' + QString::fromLatin1(text) + QStringLiteral("' não é ")),
                     qPrintable(e.message()));
        }
        if (!expected.isValid()) {
            // If nothing was thrown, the failure shows the value that came back instead.
            QVERIFY2(refused, qPrintable(got.toString()));
        } else if (expected.typeId() == QMetaType::QDateTime && type == TimestampTzOid) {
            QVERIFY(!refused);
            // Comparing milliseconds since the epoch leaves open which zone or offset the result
            // carries.
            QCOMPARE(got.toDateTime().toMSecsSinceEpoch(), expected.toDateTime().toMSecsSinceEpoch());
        } else {
            QVERIFY(!refused);
            QCOMPARE(got, expected);
        }
    }
};

QTEST_GUILESS_MAIN(tst_PgValues)
#include "tst_pgvalues.moc"
