// The adapter from a query's rows to the report engine, at the edges of the data.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dbreport/resultdatasource.h"
#include "tests/support/testdatabase.h"

#include <QtTest>

#include <memory>

using platform::db::Query;
using platform::dbreport::ResultDataSource;

class tst_ResultDataSource : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    std::unique_ptr<platform::db::Connection> m_connection;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
    }
    void cleanupTestCase()
    {
        m_connection.reset();
        m_db.reset();
    }

    // The report engine's view: a closed query has no rows, past the last row there is no
    // current row and no value, and the query's own cursor follows the engine.
    void dataSourceEdges()
    {
        Query query;
        ResultDataSource source(&query);
        QCOMPARE(source.rowCount(), 0);
        QCOMPARE(source.currentRow(), -1);
        QVERIFY(!source.seek(0));
        query.setSql(QStringLiteral("select n as numero from generate_series(1, 2) n order by n"));
        query.open();
        QCOMPARE(source.rowCount(), 2);
        QCOMPARE(source.columnIndex(QStringLiteral("NUMERO")), 0);
        QVERIFY(source.seek(1));
        QCOMPARE(query.currentRow(), 1);
        QCOMPARE(source.value(QStringLiteral("numero")).toInt(), 2);
        query.next();
        QVERIFY(query.eof());
        QCOMPARE(source.currentRow(), -1);
        QVERIFY(!source.value(0).isValid());
        QVERIFY(!source.seek(2));
        ResultDataSource none;
        QCOMPARE(none.rowCount(), 0);
        QVERIFY(!none.value(0).isValid());
    }
};

QTEST_MAIN(tst_ResultDataSource)
#include "tst_resultdatasource.moc"
