/*
 * Runs the session helpers against a test database and checks both what they return and what they
 * leave behind. One session serves the whole class: the helpers reach it through the connection
 * named Data_Base, and the tests through m_db->host(), so a company set by a test is seen by the
 * helper, and a row staged by a helper is seen by the test. Administrative access fills the
 * company table and looks into clausula_in_sessao, which the login cannot read. The staged rows
 * are emptied before each test, while the current company carries over, so tests that depend on it
 * set it first.
 */
#include "module/data/sessionhelpers.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

#include <QBuffer>
#include <QLocale>
#include <QTest>

using namespace module::data;

class tst_SessionHelpers : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    std::unique_ptr<platform::db::Connection> m_connection;

    // The column goes into the statement as text, because an expression such as numero::text
    // cannot be bound; chave is bound. Sorting makes the result independent of insertion order,
    // and duplicates stay as separate elements.
    QVariantList staged(const QString &column, int chave)
    {
        return tests::TestDatabase::run(m_db->host(),
            QStringLiteral("select %1 from korva.clausula_in where chave = ? order by 1").arg(column), {chave});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        // The helpers take no connection argument, so the name Data_Base is what leads them to
        // this session.
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        // Chosen for the name test: lower case with accents, no name at all, and mixed case. None
        // is given a logo, as logotipo() expects at its start.
        m_db->admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values"
                    " (1, 'Distribuidora são joão ltda'), (2, null), (3, 'Ação & Cia')");
    }
    void cleanupTestCase()
    {
        // The connection works on a handle taken from m_db, so it goes first.
        m_connection.reset();
        m_db.reset();
    }
    void init()
    {
        tests::TestDatabase::run(m_db->host(), "delete from korva.clausula_in");
    }

    void nomeEmpresa_data()
    {
        QTest::addColumn<double>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("all companies, negative") << -1.0 << "<Todas>";
        QTest::newRow("all companies, zero") << 0.0 << "<Todas>";
        QTest::newRow("accented letters raised too") << 1.0 << QString::fromUtf8("DISTRIBUIDORA SÃO JOÃO LTDA");
        QTest::newRow("null name") << 2.0 << "";
        QTest::newRow("capital first, accents inside") << 3.0 << QString::fromUtf8("AÇÃO & CIA");
        QTest::newRow("no such company") << 99.0 << "";
    }
    void nomeEmpresa()
    {
        QFETCH(double, codigo);
        QFETCH(QString, nome);
        QCOMPARE(GetNomeEmpresa(codigo), nome);
    }

    void sessionQuestions()
    {
        QCOMPARE(GetUsuario(), QStringLiteral("korva"));
        tests::TestDatabase::run(m_db->host(), "select korva.pkg_korva_set_empresa(3)");
        QCOMPARE(GetEmpresa(), QVariant(3));
        // Needed besides the comparison above, since QVariant compares numbers of different types
        // by value, so a 64-bit 3 would pass there.
        QCOMPARE(GetEmpresa().typeId(), QMetaType::Int);
        const QDateTime server = GetDataHoraServidor();
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void logotipo()
    {
        tests::TestDatabase::run(m_db->host(), "select korva.pkg_korva_set_empresa(1)");
        QVERIFY(GetLogotipoEmpresa().isNull()); // null logo

        // Unequal sides show up swapped dimensions, and BMP stores these colours without loss, so
        // the pixel below can be compared exactly.
        QImage logo(8, 4, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(logo.save(&buffer, "BMP"));
        m_db->admin("update korva_fis.empresa set logotipo = ? where codigo_empresa = 1", {bmp});
        const QImage loaded = GetLogotipoEmpresa();
        QCOMPARE(loaded.size(), QSize(8, 4));
        QCOMPARE(loaded.pixelColor(0, 0), QColor(Qt::red));

        // Bytes that do not decode give a null image rather than an error, the same result as no
        // logo and no company row.
        m_db->admin("update korva_fis.empresa set logotipo = 'not an image' where codigo_empresa = 1");
        QVERIFY(GetLogotipoEmpresa().isNull());
        tests::TestDatabase::run(m_db->host(), "select korva.pkg_korva_set_empresa(77)");
        QVERIFY(GetLogotipoEmpresa().isNull()); // no current company row
    }

    // The column text tells where a value must land: numbers in numero, dates in data, text in
    // caracter. A date without a time is stored as midnight.
    void insertKinds_data()
    {
        QTest::addColumn<QVariant>("dados");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("double 12 as 12") << QVariant(12.0) << "numero::text" << "12";
        QTest::newRow("double with decimals") << QVariant(1234.5) << "numero::text" << "1234.5";
        QTest::newRow("negative int") << QVariant(-7) << "numero::text" << "-7";
        QTest::newRow("short") << QVariant::fromValue<short>(300) << "numero::text" << "300";
        QTest::newRow("float") << QVariant(2.5f) << "numero::text" << "2.5";
        QTest::newRow("unsigned byte") << QVariant::fromValue<uchar>(200) << "numero::text" << "200";
        QTest::newRow("date") << QVariant(QDate(2026, 2, 28)) << "data::text" << "2026-02-28 00:00:00";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 1), QTime(13, 5, 9)))
                                   << "data::text" << "2026-12-01 13:05:09";
        // The quote and the comment marks must come back unchanged, so they have to reach the
        // server as data and not as SQL.
        QTest::newRow("text") << QVariant(QStringLiteral("Ação'; --")) << "caracter" << "Ação'; --";
        QTest::newRow("8-bit text") << QVariant(QByteArray("abc")) << "caracter" << "abc";
    }
    void insertKinds()
    {
        QFETCH(QVariant, dados);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        InsertClausulaIn(5, dados);
        QCOMPARE(staged(column, 5), QVariantList{stored});
    }

    // The type decides, not the value: an int such as 5 is staged, but 3 is refused as a 64-bit or
    // unsigned 32-bit integer. Likewise an unsigned byte passes and a signed one does not.
    void invalidKindsInsertNothing_data()
    {
        QTest::addColumn<QVariant>("dados");
        QTest::newRow("empty") << QVariant();
        QTest::newRow("null") << QVariant::fromValue(nullptr);
        QTest::newRow("boolean") << QVariant(true);
        QTest::newRow("8-bit signed") << QVariant::fromValue<signed char>(3);
        QTest::newRow("16-bit unsigned") << QVariant::fromValue<ushort>(3);
        QTest::newRow("32-bit unsigned") << QVariant(3u);
        QTest::newRow("64-bit integer") << QVariant(qint64(3));
        QTest::newRow("64-bit unsigned") << QVariant(quint64(3));
        QTest::newRow("list") << QVariant(QVariantList{1, 2});
    }
    void invalidKindsInsertNothing()
    {
        QFETCH(QVariant, dados);
        try {
            InsertClausulaIn(6, dados);
            QFAIL("accepted");
        } catch (const platform::app::Failure &e) {
            QCOMPARE(e.message(), QString::fromUtf8("Tipo de dado inválido!"));
        }
        // Counts in the underlying table with administrative rights, so a row filed under some
        // other session would be noticed too.
        QCOMPARE(m_db->adminValue("select count(*) from korva.clausula_in_sessao where chave = 6").toInt(), 0);
    }

    void listsKeepDuplicatesAndDeleteByKey()
    {
        InsertClausulaIn(1, 12.0);
        InsertClausulaIn(1, 12.0);
        InsertClausulaIn(2, 5);
        QCOMPARE(staged("numero::text", 1), (QVariantList{"12", "12"}));
        DeleteClausulaIn(1);
        DeleteClausulaIn(1); // nothing left: no error
        QCOMPARE(staged("numero::text", 1), QVariantList{});
        QCOMPARE(staged("numero::text", 2), QVariantList{"5"});
    }

    void stagedRowsArePrivateToTheSession()
    {
        InsertClausulaIn(1, 10);
        QSqlDatabase other = m_db->openSession("other");
        // Same key as the first session's row but another value, so a mix-up would show as 20 in
        // one list or 10 in the other.
        tests::TestDatabase::run(other, "insert into korva.clausula_in (chave, numero) values (1, 20)");
        tests::TestDatabase::run(other, "insert into korva.korva_session (name, c_value, n_value) values ('*BDE*X', 'y', 1)");
        QCOMPARE(staged("numero::text", 1), QVariantList{"10"});
        DeleteClausulaIn(1);
        QCOMPARE(tests::TestDatabase::run(other, "select numero::text from korva.clausula_in").value(0).toString(),
                 QStringLiteral("20"));
        QCOMPARE(tests::TestDatabase::run(m_db->host(), "select count(*) from korva.korva_session").value(0).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            tests::TestDatabase::run(other, "select count(*) from korva.clausula_in_sessao"));

        // A session that ends leaves nothing a later session could see.
        other.close();
        // The new session sees no leftover rows even before the sweep; the sweep then removes them
        // from the underlying table, where the value 20 marks the ended session's row.
        QSqlDatabase later = m_db->openSession("later");
        QCOMPARE(tests::TestDatabase::run(later, "select count(*) from korva.clausula_in").value(0).toInt(), 0);
        QCOMPARE(tests::TestDatabase::run(later, "select count(*) from korva.korva_session").value(0).toInt(), 0);
        m_db->admin("select korva.limpa_sessoes_encerradas()");
        QCOMPARE(m_db->adminValue("select count(*) from korva.clausula_in_sessao where numero = 20").toInt(), 0);
    }

    // The sweep of ended sessions, called by a session that sees the server's clock in another
    // time zone, or that has put a view of its own in place of the server's activity view, leaves
    // a live session's rows where they are.
    void sweepLeavesLiveSessionsAlone_data()
    {
        QTest::addColumn<QString>("sweeperFirst");
        QTest::newRow("from another time zone") << "set timezone = 'America/Sao_Paulo'";
        // PostgreSQL looks in the temporary schema before pg_catalog for an unqualified table
        // name. A sweep that relied on the bare name would read this empty view, take the writer
        // for ended and delete its rows.
        QTest::newRow("behind a temporary view named pg_stat_activity")
            << "create temp view pg_stat_activity as select * from pg_catalog.pg_stat_activity where false";
    }
    void sweepLeavesLiveSessionsAlone()
    {
        QFETCH(QString, sweeperFirst);
        QSqlDatabase writer = m_db->openSession(QStringLiteral("writer %1").arg(QTest::currentDataTag()));
        tests::TestDatabase::run(writer, "set timezone = 'Asia/Tokyo'");
        tests::TestDatabase::run(writer, "insert into korva.clausula_in (chave, numero) values (1, 30)");
        tests::TestDatabase::run(writer, "insert into korva.korva_session (name, c_value, n_value) values ('*BDE*X', 'y', 1)");
        QSqlDatabase sweeper = m_db->openSession(QStringLiteral("sweeper %1").arg(QTest::currentDataTag()));
        tests::TestDatabase::run(sweeper, sweeperFirst);
        tests::TestDatabase::run(sweeper, "select korva.limpa_sessoes_encerradas()");
        QCOMPARE(tests::TestDatabase::run(writer, "select count(*) from korva.clausula_in").value(0).toInt(), 1);
        QCOMPARE(tests::TestDatabase::run(writer, "select count(*) from korva.korva_session").value(0).toInt(), 1);
        sweeper.close();
        writer.close();
    }

    void variantText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // 0.1 has no exact binary form; the text must be the shortest that reads back as the same
        // number, not a long tail of digits.
        QTest::newRow("shortest decimal") << QVariant(0.1) << "0,1";
        // The locale's usual grouping would give 1.234.567,25.
        QTest::newRow("no grouping") << QVariant(1234567.25) << "1234567,25";
        QTest::newRow("midnight has no time") << QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))) << "05/01/2026";
    }
    void variantText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(variantToText(value), text);
    }
};

QTEST_MAIN(tst_SessionHelpers)
#include "tst_sessionhelpers.moc"
