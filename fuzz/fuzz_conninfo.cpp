// Connection settings text (libpq keywords), as it comes from the environment, a settings file or
// the host's --db: what libpq parses, and what the host hands to Qt's PostgreSQL driver, which
// joins the values into a text again. libpq must read that text back to the very same values.
#include "fuzz/fuzzinput.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <libpq-fe.h>

namespace {

// Every keyword libpq reads in a text, with its value; nothing when it refuses the text.
std::optional<QMap<QByteArray, QByteArray>> libpqParse(const QByteArray &text)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.constData(), &error);
    PQfreemem(error);
    if (!options)
        return std::nullopt;
    QMap<QByteArray, QByteArray> out;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val)
            out.insert(o->keyword, o->val);
    PQconninfoFree(options);
    return out;
}

// The text Qt's driver opens the connection with: host, database, user, password and port from
// their own fields, each in quotes with a backslash or a quote inside escaped by a backslash, then
// the connect options with their ";" turned into blanks.
QByteArray driverText(const QSqlDatabase &db)
{
    auto quote = [](QString s) -> QString {
        return u'\'' + s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
    };
    QString out;
    if (!db.hostName().isEmpty())
        out += QStringLiteral("host=") + quote(db.hostName());
    if (!db.databaseName().isEmpty())
        out += QStringLiteral(" dbname=") + quote(db.databaseName());
    if (!db.userName().isEmpty())
        out += QStringLiteral(" user=") + quote(db.userName());
    if (!db.password().isEmpty())
        out += QStringLiteral(" password=") + quote(db.password());
    if (db.port() != -1)
        out += QStringLiteral(" port=") + quote(QString::number(db.port()));
    if (!db.connectOptions().isEmpty())
        out += u' ' + QString(db.connectOptions()).replace(u';', u' ');
    return out.toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt finds its database drivers through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QString text = in.text();
    std::optional<QMap<QByteArray, QByteArray>> given;
    try {
        const QMap<QString, QString> info = platform::db::parseConnInfo(text);
        for (auto it = info.begin(); it != info.end(); ++it) {
            if (it.key().isEmpty() || it.key().contains(u'='))
                fuzz::broken("bad keyword", it.key());
            for (const QChar c : it.key())
                if (c.isSpace())
                    fuzz::broken("blank in a keyword", it.key());
        }
        given = libpqParse(text.toUtf8());
        if (!given)
            fuzz::broken("accepted a text libpq refuses", text);
    } catch (const platform::db::DatabaseError &) {
        // Malformed text is refused with a message: that is the expected way out.
    }

    // The host's way: the values through Qt's driver, or a refusal of a value it cannot carry.
    static const QString name = QStringLiteral("fuzz_conninfo");
    {
        try {
            const QSqlDatabase db = platform::db::addDatabaseFromConnInfo(name, text);
            if (!given)
                fuzz::broken("the host took a text the parser refuses", text);
            const QByteArray joined = driverText(db);
            const std::optional<QMap<QByteArray, QByteArray>> back = libpqParse(joined);
            if (!back)
                fuzz::broken("the driver's text does not parse", QString::fromUtf8(joined));
            if (*back != *given)
                fuzz::broken("the driver's text reads as other values", text + QStringLiteral(" => ") + QString::fromUtf8(joined));
        } catch (const platform::db::DatabaseError &) {
        }
    }
    QSqlDatabase::removeDatabase(name);
    return 0;
}
