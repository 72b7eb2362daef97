// Hostile text through every input of the module that reaches a statement: the search value,
// the sort column, the staged lists and the text of a failure sent for wording. With the host's
// session reading backslashes as escapes or not, each returns exactly the rows the same value
// finds when compared in SQL directly, and runs nothing but the intended statement.
#include "module/data/sessionhelpers.h"
#include "module/errors/errorwording.h"
#include "module/search/searchcondition.h"
#include "module/search/searchstatement.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/sqlparameters.h"
#include "platform/db/query.h"
#include "tests/support/testdatabase.h"

#include <QTest>

using platform::db::Query;
namespace condition = module::search::condition;
namespace statement = module::search::statement;

namespace {
// Builds the values tried at every input: quotes and backslashes that try to end a literal and set
// the marker x.injected, comment and dollar-quote openers, LIKE wildcards, text outside ASCII,
// very long strings and one with an embedded NUL. The table is filled from the same list, so a new
// entry also changes the expected row count.
QStringList corpus()
{
    return {
        QStringLiteral("\\'); select set_config('x.injected', '1', false); --"),
        QStringLiteral("'; select set_config('x.injected', '1', false); --"),
        QStringLiteral("' or '1'='1"),
        QStringLiteral("\\' or 1=1 --"),
        QStringLiteral("\"; drop table inj; --"),
        QStringLiteral("/* */ :valor_pesquisa $1 ::text"),
        QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("a%b_c"), QStringLiteral("\\\\%"),
        QStringLiteral("$$; select 1; $$"), QStringLiteral("E'\\\\x27'"), QStringLiteral("O'Brien"),
        QStringLiteral("ação ÇÃO ñ € 😀"), QString(5000, u'\''), QString(100000, u'x'),
        QString(QStringLiteral("nul") + QChar(0) + QStringLiteral("after")),
    };
}
}

// The database, the adopted connection and the test table are built once and shared by both data
// rows. Code added here must therefore leave the table's contents as they were.
class tst_Injection : public QObject
{
    Q_OBJECT
    std::unique_ptr<tests::TestDatabase> m_db;
    // Declared after m_db, so it is destroyed first even without cleanupTestCase(): it works on a
    // handle that m_db provides.
    std::unique_ptr<platform::db::Connection> m_connection;
    int m_cases = 0;

    // Looks for two traces of an injected statement. The marker setting must be unset or empty;
    // the true argument makes an unknown setting null instead of an error. The table must still
    // exist with its rows: 17 corpus values plus the 2 ordinary ones make 19.
    void expectNothingInjected()
    {
        QVERIFY(tests::TestDatabase::run(m_db->host(), "select coalesce(current_setting('x.injected', true), '')")
                    .value(0).toString().isEmpty());
        QCOMPARE(m_db->adminValue("select count(*) from public.inj").toInt(), corpus().size() + 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the locale so that the result does not depend on the machine's own.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_db->admin("create table public.inj (codigo text)");
        m_db->admin("grant select on public.inj to korva_user");
        // Two ordinary rows come first, then the corpus. A PostgreSQL text cannot hold NUL, so
        // that character travels as chr(1) and is stripped by the server: "nul", NUL, "after" is
        // stored as "nulafter".
        m_db->admin("insert into public.inj values ('abc'), ('o''brien')");
        for (const QString &v : corpus())
            m_db->admin("insert into public.inj values (replace(?, chr(1), ''))",
                        {QString(v).replace(QChar(0), QChar(1))});
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        // The module's queries then run in the host's session, where the settings made in inputs()
        // apply.
        m_connection->adopt(m_db->handle());
    }
    void cleanupTestCase()
    {
        qInfo("%d hostile inputs tried", m_cases);
        // Released before the database whose handle it adopted.
        m_connection.reset();
        m_db.reset();
    }

    void inputs_data()
    {
        QTest::addColumn<QString>("conforming");
        QTest::newRow("standard strings") << "on";
        QTest::newRow("backslash escapes") << "off";
    }
    void inputs()
    {
        QFETCH(QString, conforming);
        // Decides how this session reads a backslash in a plain literal. With "off", doubling the
        // quote in \' gives \'', where the backslash escapes one quote and the other closes the
        // literal.
        tests::TestDatabase::run(m_db->host(), "set standard_conforming_strings = " + conforming);
        tests::TestDatabase::run(m_db->host(), "set escape_string_warning = off");
        for (const QString &value : corpus()) {
            const bool hasNul = value.contains(QChar(0));
            // Search value, for the comparisons that take it as it is and as a LIKE pattern.
            for (const QString &op : {QStringLiteral("="), QStringLiteral("Contendo"), QStringLiteral(">=")}) {
                ++m_cases;
                // Yields a condition line and a separate value. The value may differ from the
                // input, so it is the one bound below and used for the direct count.
                const auto search = condition::searchCondition(QStringLiteral("codigo"),
                                                               condition::CaseOption::Identico, op, value);
                QVERIFY(search);
                QStringList lines = statement::openLines(QStringLiteral("select codigo from public.inj"), QString());
                statement::replaceSearchLine(lines, search->line);
                Query q;
                q.setSql(lines);
                q.bind(condition::ParameterName, search->value);
                // A NUL is refused with a conversion error when the query opens, so there is no
                // result to compare and the loop moves on to the next operator.
                if (hasNul) {
                    QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, q.open());
                    continue;
                }
                q.open();
                // The search's LIKE has no escape character: a backslash is a character to find.
                const QString where = op == u"Contendo" ? QStringLiteral("codigo like ? escape ''")
                                                         : QStringLiteral("codigo %1 ?").arg(op);
                // The expected count comes from a plain statement that bypasses the module's
                // search code but uses the same bound value.
                const int direct = m_db->adminValue(QStringLiteral("select count(*) from public.inj where %1").arg(where),
                                                    {search->value}).toInt();
                QCOMPARE(q.rowCount(), direct);
                expectNothingInjected();
            }
            // Sort column: any name is one quoted identifier (names past 63 bytes are cut by
            // the server, so the corpus's short ones are tried).
            if (value.toUtf8().size() <= 63) {
                ++m_cases;
                Query q;
                // The constant is given the hostile value as its column name, so the order line
                // resolves only if it quotes that name identically. For the NUL case the column is
                // just x, which leaves replaceOrderLine as the call that must refuse the name.
                QStringList lines = statement::openLines(
                    QStringLiteral("select 1 as %1").arg(hasNul ? QStringLiteral("x") : platform::db::quoteIdentifier(value)),
                    QString());
                if (hasNul) {
                    QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, statement::replaceOrderLine(lines, value));
                } else {
                    statement::replaceOrderLine(lines, value);
                    q.setSql(lines);
                    q.open();
                    // The server reports the name after reading the quotes, so equality shows
                    // nothing was lost. A value starting with one double quote is sent with that
                    // quote doubled inside the outer pair.
                    QCOMPARE(q.fieldName(0), value);
                    expectNothingInjected();
                }
            }
            // A staged text list and the wording of a failure's text.
            ++m_cases;
            // Both calls must reject the NUL, after which nothing is staged to read back.
            if (hasNul) {
                QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, module::data::InsertClausulaIn(9, value));
                QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, module::errors::mensagemErro(value));
                continue;
            }
            // Empties list 9 first, so the read-back below can find only the value staged in this
            // pass.
            module::data::DeleteClausulaIn(9);
            // Reached by the strings of 5000 and 100000 characters. They must fail with the
            // server's own state for text too long for its column, 22001, rather than be cut
            // silently.
            if (value.size() > 4000) {
                try {
                    module::data::InsertClausulaIn(9, value);
                    QFAIL("a text longer than the column was staged");
                } catch (const platform::db::DatabaseError &e) {
                    QCOMPARE(e.sqlState(), QStringLiteral("22001"));
                }
            } else {
                module::data::InsertClausulaIn(9, value);
                // Read back through the host's connection: the staged text must equal the input
                // character for character.
                QCOMPARE(tests::TestDatabase::run(m_db->host(), "select caracter from korva.clausula_in where chave = 9")
                             .value(0).toString(), value);
            }
            // The wording returned is not checked; what counts is that looking it up runs nothing
            // hidden in the text.
            module::errors::mensagemErro(value);
            expectNothingInjected();
        }
    }
};

QTEST_MAIN(tst_Injection)
#include "tst_injection.moc"
