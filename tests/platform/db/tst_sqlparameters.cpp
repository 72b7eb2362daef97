/*
 * Gives toPositional SQL with :name parameters and checks both the rewritten text and the list of
 * names. The list follows the numbers: its first entry belongs to $1, its second to $2. No
 * database is needed.
 */
#include "platform/db/sqlparameters.h"

#include <QTest>

using platform::db::toPositional;

class tst_SqlParameters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");

        // Names match without regard to case, so :b reuses the $2 of :B, and the list keeps the
        // first spelling.
        QTest::newRow("one number per name, every occurrence the same value")
            << "select :a, :B from t where x between :A and :b"
            << "select $1, $2 from t where x between $1 and $2" << QStringList{"a", "B"};
        QTest::newRow("casts are not parameters")
            << "select x::numeric, cast(:v as date) from t" << "select x::numeric, cast($1 as date) from t"
            << QStringList{"v"};
        // The doubled quote does not end the string, so :x is still inside it.
        QTest::newRow("quoted text and identifiers stay")
            << "select ':no', \"a:b\", 'it''s :x' from t where y = :yes"
            << "select ':no', \"a:b\", 'it''s :x' from t where y = $1" << QStringList{"yes"};
        // The line comment ends at the newline, so :z after it is converted.
        QTest::newRow("comments stay")
            << "-- total :x\nselect /* :y */ :z" << "-- total :x\nselect /* :y */ $1" << QStringList{"z"};
        // Covers both a tagged body, $f$, and an untagged one, $$.
        QTest::newRow("dollar-quoted bodies stay")
            << "do $f$ begin perform :x; end $f$; select $$:y$$, :z"
            << "do $f$ begin perform :x; end $f$; select $$:y$$, $1" << QStringList{"z"};
        QTest::newRow("numbered name") << "mensagem_erro(:1)" << "mensagem_erro($1)" << QStringList{"1"};
        QTest::newRow("lone colon") << "select a : b" << "select a : b" << QStringList{};
    }
    void convert()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        const auto out = toPositional(sql);
        QCOMPARE(out.sql, expected);
        QCOMPARE(out.names, names);
    }
};

QTEST_GUILESS_MAIN(tst_SqlParameters)
#include "tst_sqlparameters.moc"
