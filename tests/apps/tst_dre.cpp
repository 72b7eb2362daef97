// The batch front end and the staging steps it shares with the report form.
#include "apps/dre/options.h"
#include "module/reports/income_statement/dredatasets.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "module/reports/income_statement/incomestatement.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

using namespace module::reports::income_statement;

namespace {
const QString kDre = QStringLiteral(KORVA_DRE_PATH);

void fixture(const tests::TestDatabase &db)
{
    db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois'), (3, 'Três')");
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

    void statementWorkbook_data()
    {
        QTest::addColumn<bool>("costObjects");
        QTest::newRow("without cost objects") << false;
        QTest::newRow("by cost object") << true;
    }

    // --xlsx writes the statement the JSON holds: every amount a number equal to the JSON's to
    // the cent, codes as text, the cost-object columns only when asked for.
    void statementWorkbook()
    {
        QFETCH(bool, costObjects);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        QTemporaryDir dir;
        const QString json = dir.filePath("dre.json");
        const QString xlsx = dir.filePath("dre.xlsx");
        QStringList args{"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                         "--json", json, "--xlsx", xlsx};
        if (costObjects)
            args << "--cost-objects";
        const Run ok = dre(args);
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const tests::XlsxReadBack r(xlsx);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QString statement = QStringLiteral("Demonstrativo");
        const QString families = QString::fromUtf8("Família e Grupo");
        const QString expenses = QStringLiteral("Despesas");
        QCOMPARE(r.sheetNames(), (QStringList{statement, families, expenses}));
        QCOMPARE(r.cell(statement, 1, 1).value.toString(), QStringLiteral("( 01) Empresa Um Ltda"));
        QCOMPARE(r.cell(statement, 2, 1).value.toString(), QStringLiteral("01/03/2026 a 31/03/2026"));
        QCOMPARE(r.cell(statement, 3, 1).type, QStringLiteral("d"));

        const auto source = [&](StatementSource s) {
            return root.value(s == StatementSource::Expenses    ? "Qr_DespesaContabil"
                              : s == StatementSource::NetProfit ? "Qr_LucroLiquido"
                                                                : "Qr_LucroBrutoAtualizado")
                .toArray().at(0).toObject();
        };
        int row = 7;
        int amounts = 0;
        for (const StatementLineSpec &spec : statementLineSpecs()) {
            QCOMPARE(r.cell(statement, row, 1).value.toString(), spec.caption);
            QCOMPARE(r.cell(statement, row, 2).value.toString(), signMarker(spec.sign));
            const tests::XlsxCell amount = r.cell(statement, row, 3);
            const QJsonValue expected = spec.field.isEmpty() ? QJsonValue() : source(spec.source).value(spec.field);
            if (expected.isNull() || expected.isUndefined()) {
                QVERIFY2(amount.type.isEmpty(), qPrintable(spec.caption));
            } else {
                QCOMPARE(amount.type, QStringLiteral("n"));
                QCOMPARE(amount.format, QStringLiteral("#,##0.00"));
                QVERIFY2(qAbs(amount.value.toDouble() - expected.toDouble()) < 0.005, qPrintable(spec.caption));
                ++amounts;
            }
            ++row;
        }
        QVERIFY(amounts >= 10);
        QCOMPARE(r.cell(statement, 7 + 2, 3).value.toDouble(), 1000.0); // RECEITA LIQUIDA

        const QJsonArray expenseRows = root.value("Qr_DespesaContabil").toArray();
        QCOMPARE(r.rowCount(expenses), expenseRows.size() + 1);
        const int offset = costObjects ? 2 : 0;
        QCOMPARE(r.cell(expenses, 0, 0).value.toString(), costObjects ? QString::fromUtf8("Código") : QString::fromUtf8("Código"));
        QCOMPARE(r.cell(expenses, 0, 1).value.toString(),
                 costObjects ? QStringLiteral("Objeto de Custo") : QString::fromUtf8("Conta Contábil"));
        for (int i = 0; i < expenseRows.size(); ++i) {
            const QJsonObject e = expenseRows.at(i).toObject();
            const tests::XlsxCell code = r.cell(expenses, i + 1, offset);
            QCOMPARE(code.type, QStringLiteral("s"));
            QCOMPARE(code.value.toString(), e.value("CODIGO_EMPENHO").toVariant().toString());
            for (const auto &[column, field] : {std::pair{2, "CREDITO"}, {3, "DEBITO"}, {4, "SALDO"}}) {
                const QJsonValue v = e.value(field);
                const tests::XlsxCell c = r.cell(expenses, i + 1, offset + column);
                if (v.isNull())
                    QVERIFY(c.type.isEmpty());
                else
                    QVERIFY2(c.type == u"n" && qAbs(c.value.toDouble() - v.toDouble()) < 0.005, field);
            }
        }
        const QJsonArray familyRows = root.value("Qr_Relatorio").toArray();
        QCOMPARE(r.rowCount(families), familyRows.size() + 1);
        QCOMPARE(r.cell(families, 1, 2).value.toString(), familyRows.at(0).toObject().value("NOME_GRUPO").toString());
        QCOMPARE(r.cell(families, 1, 5).value.toDouble(), familyRows.at(0).toObject().value("VALOR_ESTOQUE_INICIAL").toDouble());

        const Run unwritable = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                                    "--xlsx", dir.filePath("nao/existe.xlsx")});
        QCOMPARE(unwritable.code, 1);
        QCOMPARE(unwritable.err.count(u'\n'), 1);
    }

    // LibreOffice, another reader, sees the same figures: its CSV of the statement sheet.
    void statementWorkbookInLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath("dre.xlsx");
        const Run ok = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                            "--cost-objects", "--xlsx", xlsx});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QProcess lo;
        lo.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("perfil"), "--headless", "--convert-to", "csv",
                           "--outdir", dir.path(), xlsx});
        QVERIFY(lo.waitForFinished(180000));
        QFile csv(dir.filePath("dre.csv"));
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(lo.readAllStandardError())));
        // Section, caption, sign, amount: the amount as LibreOffice writes it (unquoted, or quoted
        // with thousands separators when it keeps the cell's display format).
        QMap<QString, double> amounts;
        for (const QByteArray &line : csv.readAll().split('\n')) {
            const QStringList cells = QString::fromUtf8(line).split(u',');
            if (cells.size() < 4 || cells[3].isEmpty())
                continue;
            QString amount = cells.mid(3).join(QString());
            amount.remove(u'"');
            bool ok = false;
            const double value = amount.toDouble(&ok);
            if (ok)
                amounts.insert(cells[1], value);
        }
        QCOMPARE(amounts.value("Receitas de Vendas"), 1000.0);
        QCOMPARE(amounts.value("TOTAL DESPESAS"), -250.0);
        QCOMPARE(amounts.value("LUCRO LIQUIDO"), 750.0);
        QCOMPARE(amounts.value("% sobre Faturamento"), 75.0);
        QVERIFY(!amounts.contains("(Conforme demonstrativo de despesas)"));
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
