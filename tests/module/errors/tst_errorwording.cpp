/*
 * Checks how failure messages are recognised, reworded for the user and laid out for the
 * clipboard. The slots run on tables of rows: a slot ending in _data fills the table and the slot
 * of the same name runs once for each row. The pure text checks need no server, while the wording
 * checks raise real errors through a connection that initTestCase sets up with two small temporary
 * tables. Those tables and their one row each are shared by the statements that break a key, so
 * they must stay as created.
 */
#include "module/errors/errorwording.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "tests/support/testdatabase.h"

#include <QLocale>
#include <QTest>

using namespace module::errors;

class tst_ErrorWording : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    // Adopts the handle that m_db provides. Being declared after m_db, it is also destroyed first
    // if cleanupTestCase never gets to reset it.
    std::unique_ptr<platform::db::Connection> m_connection;

    // The message a statement really fails with on the module's connection.
    static QString failureOf(const QString &sql)
    {
        platform::db::Query query;
        query.setSql(sql);
        // Only DatabaseError is turned into text; an exception of another type passes on to the
        // caller.
        try {
            query.exec();
        } catch (const platform::db::DatabaseError &e) {
            return e.message();
        }
        // Returned when the statement succeeds. It matches none of the expected wordings, so a
        // statement that stops failing shows up in the comparison instead of passing.
        return QStringLiteral("<no failure>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        // The connection must be in place before the first failureOf, whose Query is given nothing
        // but the SQL.
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        // PostgreSQL shows a temporary table only to the session that created it, so host() and
        // the adopted handle have to be the same session for the key violations to reach pai and
        // filho.
        tests::TestDatabase::run(m_db->host(),
            "create temp table pai (id integer primary key)");
        // The constraints are left unnamed on purpose of the rows below: PostgreSQL then names
        // them pai_pkey and filho_pai_fkey, and the expected wordings quote those names.
        tests::TestDatabase::run(m_db->host(),
            "create temp table filho (id integer primary key, pai integer references pai)");
        tests::TestDatabase::run(m_db->host(), "insert into pai values (1)");
        // This child row keeps parent 1 in use, which is what makes "delete from pai" fail.
        tests::TestDatabase::run(m_db->host(), "insert into filho values (1, 1)");
    }
    void cleanupTestCase()
    {
        // The connection goes before the database whose handle it adopted.
        m_connection.reset();
        m_db.reset();
    }

    // The marker counts wherever it stands in the message, but only in capitals and with its
    // underscore.
    void marker_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("online");
        QTest::newRow("alone") << "CTB_ONLINE" << true;
        QTest::newRow("in the middle") << "ORA-20001: falha CTB_ONLINE no lote 3" << true;
        QTest::newRow("at the end, after a line break") << "falha\nCTB_ONLINE" << true;
        QTest::newRow("lower case") << "falha ctb_online no lote" << false;
        QTest::newRow("mixed case") << "falha Ctb_Online" << false;
        QTest::newRow("broken by a space") << "CTB ONLINE" << false;
        QTest::newRow("empty") << "" << false;
    }
    void marker()
    {
        QFETCH(QString, message);
        QFETCH(bool, online);
        QCOMPARE(isOnlineAccountingFailure(message), online);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("crlf");
        QTest::newRow("none") << "abc" << "abc";
        QTest::newRow("LF") << "a\nb" << "a\r\nb";
        QTest::newRow("CR LF kept") << "a\r\nb" << "a\r\nb";
        QTest::newRow("lone CR") << "a\rb" << "a\r\nb";
        // A pair counts as one break only in the order CR LF. Here the LF becomes CR LF, then the
        // CR, followed by b, becomes another.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a\r\n\r\nb";
        QTest::newRow("trailing and empty lines") << "\na\n\n" << "\r\na\r\n\r\n";
        QTest::newRow("empty") << "" << "";
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, crlf);
        QCOMPARE(toCrLf(text), crlf);
    }

    void clipboardText_data()
    {
        QTest::addColumn<QString>("exibida");
        QTest::addColumn<QString>("tecnica");
        QTest::addColumn<QString>("copied");
        QTest::newRow("CR LF lines")
            << "Linha 1\r\nLinha 2" << "técnica"
            << "****** Mensagem Exibida ******\r\nLinha 1\r\nLinha 2\r\n\r\n"
               "****** Mensagem Técnica ******\r\ntécnica\r\n";
        // Empty texts keep both headings and all the breaks: one after the first heading and two
        // after its text make three in a row, and the second heading is followed by two.
        QTest::newRow("empty texts")
            << "" << "" << "****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\n\r\n";
        // A server message with its detail on a line of its own, broken by a bare LF.
        QTest::newRow("bare LF inside the technical message")
            << "Falha" << "ERRO: falhou\nDETALHE: linha 2\rfim"
            << "****** Mensagem Exibida ******\r\nFalha\r\n\r\n"
               "****** Mensagem Técnica ******\r\nERRO: falhou\r\nDETALHE: linha 2\r\nfim\r\n";
        QTest::newRow("bare LF inside the shown message")
            << "a\nb" << "t" << "****** Mensagem Exibida ******\r\na\r\nb\r\n\r\n****** Mensagem Técnica ******\r\nt\r\n";
    }
    void clipboardText()
    {
        QFETCH(QString, exibida);
        QFETCH(QString, tecnica);
        QFETCH(QString, copied);
        QCOMPARE(informacoesTecnicas(exibida, tecnica), copied);
    }

    // Real failures of the server, worded for the user by the server itself.
    void serverWording_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("wording");
        QTest::newRow("division by zero") << "select 1/0 from dual"
            << "Divisão por zero nos dados: um valor usado como divisor está zerado. Verifique os valores cadastrados.";
        QTest::newRow("invalid number") << "select 'R$ 12,x'::numeric from dual"
            << "Número inválido nos dados: \"R$ 12,x\" não é um número válido.";
        // numeric(4,2) leaves two digits before the decimal point, so 123456 overflows it.
        QTest::newRow("number too large") << "select 123456::numeric(4,2) from dual"
            << "Número inválido nos dados: um valor é grande demais para o campo que o recebe.";
        QTest::newRow("permission missing") << "select * from korva.senha_papel"
            << "Permissão negada: o seu usuário não tem acesso a senha_papel no banco de dados. Procure o administrador do sistema.";
        QTest::newRow("table missing") << "select * from korva.nao_existe"
            << "A tabela ou visão \"korva.nao_existe\" não existe no banco de dados. Procure o administrador do sistema.";
        // The wording carries the argument types, and the literal 1 is what gives "integer".
        QTest::newRow("routine missing") << "select korva.nao_existe(1) from dual"
            << "A rotina korva.nao_existe(integer) não existe no banco de dados. Procure o administrador do sistema.";
        QTest::newRow("column missing") << "select coluna_x from dual"
            << "A coluna \"coluna_x\" não existe no banco de dados. Procure o administrador do sistema.";
        QTest::newRow("unique key") << "insert into pai values (1)"
            << "Registro duplicado: já existe um registro com esta chave (restrição \"pai_pkey\").";
        // Key 2 is free in filho, so the missing parent 9 is the only rule broken and the primary
        // key cannot fail first.
        QTest::newRow("foreign key, missing parent") << "insert into filho values (2, 9)"
            << "O registro faz referência a um registro que não existe (tabela \"filho\", restrição \"filho_pai_fkey\").";
        QTest::newRow("foreign key, parent in use") << "delete from pai"
            << "O registro não pode ser alterado ou excluído: ele ainda é usado na tabela \"filho\".";
    }
    void serverWording()
    {
        QFETCH(QString, sql);
        QFETCH(QString, wording);
        const QString failure = failureOf(sql);
        QCOMPARE(mensagemErro(failure), wording);
    }

    void lostConnection()
    {
        // A second session is opened to be killed, because ending the main one would drop the
        // temporary tables.
        QSqlDatabase other = m_db->openSession(QStringLiteral("lost"));
        // The process number has to be asked on the session itself, as pg_backend_pid answers for
        // the caller.
        const QVariant pid = tests::TestDatabase::run(other, "select pg_backend_pid()").value(0);
        m_db->admin("select pg_terminate_backend(?)", {pid});
        QString failure;
        try {
            tests::TestDatabase::run(other, "select 1");
        } catch (const std::runtime_error &e) {
            failure = QString::fromUtf8(e.what());
        }
        // An empty text means that nothing was thrown, so the session outlived its termination.
        QVERIFY2(!failure.isEmpty(), "the terminated session still answered");
        QCOMPARE(mensagemErro(failure),
                 QStringLiteral("A conexão com o servidor de banco de dados foi perdida. Feche a tela e entre novamente no sistema."));
    }

    void otherMessagesAsTheyStand_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "Arquivo não encontrado.";
        QTest::newRow("marker in lower case") << "erro ctb_online no lote 7";
        QTest::newRow("several lines") << "primeira\nsegunda\r\nterceira";
        QTest::newRow("outside Latin-1") << "Falha: 漢字 Ωμέγα ☃ 😀 “aspas”";
        QTest::newRow("parameter-like text") << "valor :1 e ' aspas'; drop table pai; --";
        QTest::newRow("empty") << "";
    }
    void otherMessagesAsTheyStand()
    {
        QFETCH(QString, message);
        // Unrecognised messages may change only in their line breaks. In "several lines" the bare
        // LF gains a CR and the existing CR LF stays.
        QCOMPARE(mensagemErro(message), toCrLf(message));
    }
};

// Runs without a GUI application, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(tst_ErrorWording)
#include "tst_errorwording.moc"
