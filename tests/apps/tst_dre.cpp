// The batch front end and the staging steps it shares with the report form.
#include "apps/dre/options.h"
#include "module/reports/income_statement/dredatasets.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace module::reports::income_statement;

namespace {
const QString kDre = QStringLiteral(KORVA_DRE_PATH);

void fixture(const tests::TestDatabase &db)
{
    db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois'), (3, 'Três')");
    db.admin("insert into korva.permissao_usuario_empresa values ('korva', 1), ('korva', 2), ('korva', 3)");
    db.admin("insert into korva_ger.param_balanco_empresa values (1, '3, 7,x'), (2, ''), (3, '11,,12')");
    // A receivable title without an outgoing note: its whole value is a sale without group.
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor)"
             " values (1, 'F', '2026-03-10', 1234.56), (2, 'F', '2026-03-10', 0.44)");
}
}

class tst_Dre : public QObject
{
    Q_OBJECT

    struct Run { int code; QByteArray out; QString err; };
    Run dre(const QStringList &args)
    {
        QProcess p;
        p.start(kDre, args);
        p.waitForFinished(120000);
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        const QStringList ok{"--companies", "1,2", "--from", "01/01/2026", "--to", "2026-12-31", "--json", "-"};
        QTest::newRow("both date forms") << ok << "";
        QTest::newRow("unknown argument") << ok + QStringList{"--x"} << "argumento desconhecido: --x";
        QTest::newRow("no companies") << ok.mid(2) << "informe --companies";
        QTest::newRow("bad company") << QStringList{"--companies", "1,a", "--from", "01/01/2026", "--to", "02/01/2026", "--json", "-"}
                                     << "código de empresa inválido";
        QTest::newRow("bad date") << QStringList{"--companies", "1", "--from", "31/02/2026", "--to", "02/01/2026", "--json", "-"}
                                  << "data inválida em --from";
        QTest::newRow("reversed period") << QStringList{"--companies", "1", "--from", "02/01/2026", "--to", "01/01/2026", "--json", "-"}
                                         << "posterior";
        QTest::newRow("no output") << ok.mid(0, 6) << "informe --json";
        QTest::newRow("missing value") << QStringList{"--companies"} << "falta o valor de --companies";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        apps::dre::Options o;
        QString message;
        QCOMPARE(apps::dre::parseOptions(args, &o, &message), error.isEmpty());
        QVERIFY2(message.contains(error), qPrintable(message));
        if (error.isEmpty()) {
            QCOMPARE(o.from, QDate(2026, 1, 1));
            QCOMPARE(o.to, QDate(2026, 12, 31));
        }
    }

    void stockLocationPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("locations");
        QTest::newRow("blank before a piece, not a number") << "3, 7,x" << QList<int>{3, 7, -1};
        QTest::newRow("empty text") << "" << QList<int>{};
        QTest::newRow("empty piece") << "11,,12" << QList<int>{11, -1, 12};
        QTest::newRow("blanks do not separate") << "1 2" << QList<int>{-1};
    }
    void stockLocationPieces()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, locations);
        QCOMPARE(stockLocations(text), locations);
    }

    void staging()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        auto staged = [&db](int chave) {
            QList<int> out;
            for (const QVariant &v : tests::TestDatabase::run(db.host(),
                     "select numero from korva.clausula_in where chave = ? order by numero", {chave}))
                out << v.toInt();
            return out;
        };
        datasets.stageCompanies({"1", "  ", "", "1", "3"});
        QCOMPARE(staged(1), (QList<int>{1, 1, 3}));
        datasets.stageStockLocations(); // a company listed twice reads its locations once
        QCOMPARE(staged(2), (QList<int>{-1, -1, 3, 7, 11, 12}));

        // A line that is not a number: the lines before it stay staged, key 2 keeps the last run.
        QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, datasets.stageCompanies({"2", "abc", "3"}));
        QCOMPARE(staged(1), QList<int>{2});
        QCOMPARE(staged(2), (QList<int>{-1, -1, 3, 7, 11, 12}));
    }

    void batchRun()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        QTemporaryDir dir;
        const QString json = dir.filePath("dre.json");
        const Run ok = dre({"--db", db.conninfo(), "--companies", "1,2", "--from", "01/03/2026", "--to", "2026-03-31",
                            "--json", json});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.keys(), (QStringList{"Qr_DespesaContabil", "Qr_LucroBrutoAtualizado", "Qr_LucroLiquido", "Qr_Relatorio"}));
        const QJsonArray rel = root.value("Qr_Relatorio").toArray();
        QCOMPARE(rel.size(), 1);
        const QJsonObject avulsos = rel.at(0).toObject();
        QCOMPARE(avulsos.value("NOME_GRUPO").toString(), QStringLiteral("TITULOS AVULSOS"));
        QVERIFY(avulsos.value("CODIGO_FAMILIA").isNull());
        QCOMPARE(avulsos.value("VENDA_VALOR").toDouble(), 1235.0);
        QCOMPARE(avulsos.value("RECEITAS_VENDAS").toDouble(), 1235.0);
        QVERIFY(avulsos.value("VENDA_QUANTIDADE").isNull());
        QCOMPARE(root.value("Qr_DespesaContabil").toArray().size(), 0);
        const QJsonObject bruto = root.value("Qr_LucroBrutoAtualizado").toArray().at(0).toObject();
        QCOMPARE(bruto.value("RECEITA_LIQUIDA").toDouble(), 1235.0);
        QVERIFY(bruto.value("DEVOLUCAO_VENDAS").isNull());
        const QJsonObject liquido = root.value("Qr_LucroLiquido").toArray().at(0).toObject();
        QCOMPARE(liquido.value("LUCRO_LIQUIDO").toDouble(), 1235.0);
        QCOMPARE(liquido.value("PERC_SOBRE_FATURAMENTO").toDouble(), 100.0);

        const Run none = dre({"--db", db.conninfo(), "--companies", "3", "--from", "01/03/2026", "--to", "31/03/2026", "--json", "-"});
        QCOMPARE(none.code, 3);
        QVERIFY(none.err.contains(QString::fromUtf8("Não há dados para a Impressão do Relatório")));
        QVERIFY(none.out.isEmpty());

        const Run bad = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--json", "-"});
        QCOMPARE(bad.code, 2);
        QCOMPARE(bad.err.count(u'\n'), 1);

        db.admin("revoke select on korva_fin.titulo_receber from korva_user");
        const Run denied = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026", "--json", "-"});
        QCOMPARE(denied.code, 1);
        QVERIFY2(denied.err.contains("permission denied"), qPrintable(denied.err));
    }
};

QTEST_MAIN(tst_Dre)
#include "tst_dre.moc"
