// The one adapter from a query's rows to grids: the value-to-text conversion every grid and
// returned list shares, and the local tick column.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/resultmodel.h"
#include "tests/support/testdatabase.h"

#include <QLocale>
#include <QtTest>

#include <memory>

using platform::db::Query;
using platform::db::ResultModel;

class tst_ResultModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    std::unique_ptr<platform::db::Connection> m_connection;

    static QStringList row(const ResultModel &model, int r)
    {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.index(r, c).data().toString();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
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

    // One conversion for every grid: NULL empty (and the values after it kept), dates in the
    // module's format, exact decimals with the decimal comma, titles as the statement named them.
    void texts()
    {
        Query query;
        query.setSql(QStringLiteral(
            "select n as codigo, case when n = 2 then null else 'nome ' || n end as nome,"
            " 1234.50::numeric(10,2) * n as valor, date '2026-03-02' + n as dia,"
            " timestamp '2026-03-02 10:15:00' + (n - 1) * interval '13 hours 45 minutes' as momento,"
            " n * 2 as \"Dobro\" from generate_series(1, 2) n order by n"));
        query.open();
        ResultModel model(query);
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            titles << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"CODIGO", "NOME", "VALOR", "DIA", "MOMENTO", "Dobro"}));
        QCOMPARE(row(model, 0), (QStringList{"1", "nome 1", "1234,50", "03/03/2026", "02/03/2026 10:15:00", "2"}));
        QCOMPARE(row(model, 1), (QStringList{"2", "", "2469,00", "04/03/2026", "03/03/2026", "4"}));
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(Qt::AlignRight));
        QCOMPARE(model.rowText(1, 1), QString());
        QCOMPARE(model.rowText(1, 5), QStringLiteral("4"));
    }

    // The tick column lives in the model's copy of the rows: ticking edits nothing else, and a
    // refresh (a new execution) drops every tick.
    void tickColumn()
    {
        Query query;
        query.setSql(QStringLiteral("select 0 as sel, n from generate_series(1, 3) n order by n"));
        query.open();
        ResultModel model(query);
        model.setCheckColumn(0);
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsUserCheckable));
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.rowValue(1, 0).toInt(), 1);
        QCOMPARE(query.value(1, 0).toInt(), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        model.refresh();
        QCOMPARE(model.rowValue(1, 0).toInt(), 0);
    }

    // Chosen columns under headings of their own; a column the result lacks reads empty.
    void chosenColumns()
    {
        Query query;
        query.setSql(QStringLiteral("select 7 as codigo, 'x' as nome"));
        query.open();
        ResultModel model(query);
        model.setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome"), Qt::AlignLeft},
                          {QStringLiteral("FALTA"), QStringLiteral("Falta"), Qt::AlignRight}});
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(row(model, 0), (QStringList{"x", ""}));
        QCOMPARE(model.fieldNameAt(0), QStringLiteral("nome"));
    }
};

QTEST_MAIN(tst_ResultModel)
#include "tst_resultmodel.moc"
