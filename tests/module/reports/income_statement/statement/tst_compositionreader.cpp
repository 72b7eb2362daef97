// What each figure of a statement sums, read from the database: for every kind of figure the
// rows add up, on the server, to the very figure the statement shows (the hand-worked fixtures
// and the demo year, one period or month by month), the lists of the gross-profit blocks are
// the hand-worked documents, and a figure the statement does not show, or that no longer adds
// up, is refused.
#include "module/reports/income_statement/statement/compositionreader.h"
#include "module/reports/income_statement/outputs/figuretargets.h"
#include "module/reports/income_statement/statement/exactdecimal.h"
#include "platform/db/connection.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

using namespace module::reports::income_statement;

Q_DECLARE_METATYPE(ColumnMode)

namespace {

QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

void loadSqlFixture(const tests::TestDatabase &db, const char *name)
{
    QFile f(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../../db/fixtures/%1.sql").arg(QLatin1StringView(name)));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    db.admin(QString::fromUtf8(f.readAll()));
}

enum class Fixture { Small, GrossProfit, Expenses, Demo, NamelessGroup, LooseSales };

// The small statement with a second family whose group has the first one's code, and one
// purchase: a note of 1.000,00 with one item of group 1/1, paid by one title whose allocation
// to account 57 is 800,00 (share 0,8).
void loadSmall(const tests::TestDatabase &db)
{
    tests::statement::smallFixture(db);
    db.admin("insert into korva_mat.familia (codigo_familia, nome) values (2, 'Laticínios')");
    db.admin("insert into korva_mat.grupo values (2, 1, 'Laticínios - leite')");
    db.admin("insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta)"
             " values (2, 2, 1, 'P', 0)");
    db.admin("insert into korva_mat.estoque values (1, 2)");
    db.admin("insert into korva_mat.saldo_estoque values (1, 1, 2, '2026-02-20', 3, 4)");
    db.admin("insert into korva_mat.custo_material values (1, 2, '2026-01-01', 1.333333)");
    db.admin("insert into korva_fis.conta_contabil (conta, descricao) values (57, 'Fornecedores')");
    db.admin("insert into korva_mat.categoria_nota_entrada values (1, 'Compra')");
    db.admin("insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, codigo_empresa,"
             " numero_nota, situacao, data_entrada, valor_total) values (1, 1, 1, 4711, 'F', '2026-03-12', 1000)");
    db.admin("insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada,"
             " valor_mercadoria) values (1, 1, 10, 'UN', 1000)");
    db.admin("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada, origem, valor)"
             " values (1, 1, 1, 'N', 1000)");
    db.admin("insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (1, 57, 800),"
             " (1, 101, 200)");
}

// The small statement and a group without a name, 3/1: a purchase of 100,00 (note 4712, share 1)
// and a sale of 50,00 (title with note 6001). The statement prints the group in two rows: its
// purchases in one without a name, its sales in one named "TITULOS AVULSOS".
void loadNamelessGroup(const tests::TestDatabase &db)
{
    loadSmall(db);
    db.admin("insert into korva_mat.familia (codigo_familia, nome) values (3, 'Diversos')");
    db.admin("insert into korva_mat.grupo values (3, 1, null)");
    db.admin("insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta)"
             " values (3, 3, 1, 'P', 0)");
    db.admin("insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, codigo_empresa,"
             " numero_nota, situacao, data_entrada, valor_total) values (2, 1, 1, 4712, 'F', '2026-03-13', 100)");
    db.admin("insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, unidade_entrada,"
             " valor_mercadoria) values (2, 3, 4, 'UN', 100)");
    db.admin("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada, origem, valor)"
             " values (2, 1, 2, 'N', 100)");
    db.admin("insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (2, 57, 100)");
    db.admin("insert into korva_nfe.nota_fiscal (id_nota_fiscal) values (1)");
    db.admin("insert into korva_nfe.item_nota (id_nota_fiscal, codigo_material, quantidade_volumes, quantidade, total_item)"
             " values (1, 3, 1, 2, 50)");
    db.admin("insert into korva_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, situacao, nota_saida, valor_total)"
             " values (1, 1, 'I', 6001, 50)");
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor) values (1, 'F', '2026-03-14', 50)");
    db.admin("insert into korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
             " select sequencial_titulo_receber, 1 from korva_fin.titulo_receber where data_emissao = '2026-03-14'");
}

// The small statement and a sale of each kind that has no group, beside its loose sale of
// 1.000,00 (a title without note): an invoice of 100,00 with an item of group 1/1 (60,00) and one
// of a material without group (40,00); an item without material (30,00); a note without number
// and without items (20,00, the title whole); a numbered note without items (adds nothing); a
// title of 10,00 with two notes without number, one with an item without material, the other
// without items (the title whole from each). A cancelled note and a sale of April add nothing.
// TITULOS AVULSOS: 1.110,00 in seven rows.
void loadLooseSales(const tests::TestDatabase &db)
{
    loadSmall(db);
    db.admin("insert into korva_mat.material (codigo_material, tipo_material, aplicacao_direta) values (4, 'P', 0)");
    db.admin("insert into korva_nfe.nota_fiscal (id_nota_fiscal) values (11), (12), (13), (14), (15), (16), (17), (18)");
    db.admin("insert into korva_nfe.item_nota (id_nota_fiscal, codigo_material, quantidade_volumes, quantidade, total_item)"
             " values (11, 1, 1, 6, 60), (11, 4, 1, 4, 40), (12, null, 2, 3, 30), (15, null, 1, 1, 15),"
             " (16, null, 1, 1, 25), (17, null, 1, 1, 10)");
    db.admin("insert into korva_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, situacao, nota_saida, valor_total)"
             " values (11, 11, 'I', 7001, 100), (12, 12, 'I', 7002, 30), (13, 13, 'I', null, 20), (14, 14, 'I', 7004, 5),"
             " (15, 15, 'C', 7005, 15), (16, 16, 'I', 7006, 25), (17, 17, 'I', null, 20), (18, 18, 'I', null, 10)");
    db.admin("insert into korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, origem, data_emissao, valor)"
             " values (111, 1, 'F', '2026-03-15', 100), (112, 1, 'F', '2026-03-15', 30), (113, 1, 'F', '2026-03-16', 20),"
             " (114, 1, 'F', '2026-03-16', 5), (115, 1, 'F', '2026-03-17', 15), (116, 1, 'F', '2026-04-02', 25),"
             " (117, 1, 'F', '2026-03-18', 10)");
    db.admin("insert into korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
             " values (111, 11), (112, 12), (113, 13), (114, 14), (115, 15), (116, 16), (117, 17), (117, 18)");
}

void loadGrossProfit(const tests::TestDatabase &db)
{
    loadSqlFixture(db, "base");
    loadSqlFixture(db, "lucro_bruto");
    db.admin("insert into korva.permissao_usuario_empresa values ('korva', 1)");
    // a title of origin A, which no block of the statement takes, received with a discount and
    // interest: neither figure nor list may count it
    db.admin("insert into korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
             " id_especie_cobranca, sequencial_especie_titulo, codigo_empenho, origem, data_emissao, valor)"
             " values (7, 1, 1, 1, 1, 300, 'A', '2026-03-08', 80)");
    db.admin("insert into korva_fin.recebimento_titulo (id_recebimento_titulo, sequencial_titulo_receber, codigo_tipo_baixa,"
             " sequencial_movimento_bancario, data, desconto1, desconto2, acrescimo1, acrescimo2)"
             " values (6, 7, 1, 1, '2026-03-24', 8.75, 0, 1.25, 0)");
    // receipts with a discount met with their titles' frame: tr8 related to two notes of status
    // I is in the frame twice, so its discount of 4 counts twice; tr9 of company 2 and tr10
    // without title kind are not in it at all
    db.admin("insert into korva_mat.nota_saida (sequencial_nota_saida, situacao, data_emissao, codigo_empresa, valor_total)"
             " values (30, 'I', '2026-03-02', 1, 10), (31, 'I', '2026-03-02', 1, 10)");
    db.admin("insert into korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
             " id_especie_cobranca, sequencial_especie_titulo, codigo_empenho, origem, data_emissao, valor)"
             " values (8, 1, 1, 1, 1, 300, 'O', '2026-03-02', 20), (9, 2, 1, 1, 1, 300, 'O', '2026-03-02', 20),"
             " (10, 1, 1, 1, null, 300, 'O', '2026-03-02', 20)");
    db.admin("insert into korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
             " values (8, 30), (8, 31)");
    db.admin("insert into korva_fin.recebimento_titulo (id_recebimento_titulo, sequencial_titulo_receber, codigo_tipo_baixa,"
             " sequencial_movimento_bancario, data, desconto1, desconto2, acrescimo1, acrescimo2)"
             " values (7, 8, 1, 1, '2026-03-25', 4, 0, 0, 0), (8, 9, 1, 1, '2026-03-25', 3, 0, 0, 0),"
             " (9, 10, 1, 1, '2026-03-25', 6, 0, 0, 0)");
}

void loadExpenses(const tests::TestDatabase &db)
{
    loadSqlFixture(db, "base");
    loadSqlFixture(db, "despesas");
    db.admin("insert into korva.permissao_usuario_empresa values ('korva', 1)");
    // a sale, so that the statement has a family and group row
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor) values (1, 'F', '2026-03-10', 100)");
}

void loadDemo(const tests::TestDatabase &db)
{
    QProcess gen;
    gen.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../../../db/generate/demo.sh"), {db.name(), QStringLiteral("0.005")});
    QVERIFY(gen.waitForFinished(300000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
    db.admin("insert into korva.permissao_usuario_empresa select 'korva', codigo_empresa from korva_fis.empresa"
             " on conflict do nothing");
}

// The sum of a list's amount column, worked out by the server.
QString serverSum(const tests::TestDatabase &db, const Composition &c)
{
    QStringList values;
    for (const QList<QVariant> &row : c.rows) {
        const QVariant v = row.value(c.amountColumn);
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    return db.adminValue("select coalesce(sum(v), 0)::text from unnest(cast(? as numeric[])) v",
                         {QStringLiteral("{%1}").arg(values.join(u','))})
        .toString();
}

bool sameAmount(const QVariant &a, const QVariant &b)
{
    DecimalSum s;
    return s.add(a) && s.equals(b);
}

// The figure a target names, looked up in the statement as its outputs show it: the line's
// amount, the family/group row's cell, the expense row's balance, in the target's column.
QVariant shownFigure(const IncomeStatement &s, const ExplainTarget &t)
{
    qsizetype column = t.column - 1;
    if (t.column == 0) {
        column = 0;
        for (qsizetype c = 0; c < s.columns().size(); ++c)
            if (s.columns()[c].kind == StatementColumn::Kind::Total)
                column = c;
    }
    switch (t.kind) {
    case ExplainTarget::Kind::Line:
        return s.line(t.field)->amounts.value(column);
    case ExplainTarget::Kind::FamilyGroup: {
        const DatasetTable &table = s.familiesAndGroups(column);
        for (int r = 0; r < table.rowCount(); ++r) {
            const QVariant g = table.value(r, QStringLiteral("CODIGO_GRUPO"));
            const QVariant f = table.value(r, QStringLiteral("CODIGO_FAMILIA"));
            if (t.ungrouped ? g.isNull() : (!g.isNull() && g.toLongLong() == t.group && f.toLongLong() == *t.family))
                return table.value(r, t.field);
        }
        return {};
    }
    case ExplainTarget::Kind::Expense:
        for (const ExpenseBalance &b : s.expenseBalances())
            if (b.codigoEmpenho.toString() == t.account
                && (t.costObject ? b.codigoObjetoCusto.toLongLong() == *t.costObject && !b.codigoObjetoCusto.isNull()
                                 : b.codigoObjetoCusto.isNull()))
                return b.saldos.value(column);
        return {};
    }
    return {};
}

// The targets of a statement's figures: every line, every measure of the first `groups`
// family/group rows and of the titles without group, every expense row; each in `column`.
QList<ExplainTarget> targetsOf(const IncomeStatement &s, int groups, int column)
{
    QList<ExplainTarget> out;
    for (const QString &field : explainLineFields()) {
        ExplainTarget t;
        t.field = field;
        t.column = column;
        out << t;
    }
    const DatasetTable &table = s.familiesAndGroups(column == 0 ? 0 : column - 1);
    for (int r = 0; r < table.rowCount(); ++r) {
        const QVariant g = table.value(r, QStringLiteral("CODIGO_GRUPO"));
        if (!g.isNull() && r >= groups)
            continue;
        for (const QString &field : explainGroupFields()) {
            ExplainTarget t;
            t.kind = ExplainTarget::Kind::FamilyGroup;
            t.field = field;
            t.ungrouped = g.isNull();
            if (!t.ungrouped) {
                t.group = g.toLongLong();
                t.family = table.value(r, QStringLiteral("CODIGO_FAMILIA")).toLongLong();
            }
            t.column = column;
            out << t;
        }
    }
    for (const ExpenseBalance &b : s.expenseBalances()) {
        ExplainTarget t;
        t.kind = ExplainTarget::Kind::Expense;
        t.account = b.codigoEmpenho.toString();
        if (!b.codigoObjetoCusto.isNull())
            t.costObject = b.codigoObjetoCusto.toLongLong();
        t.column = column;
        out << t;
    }
    return out;
}

} // namespace

class tst_CompositionReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { m_databases.clear(); }

    // Every kind of figure: the list's total is the statement's figure, and its rows add up to
    // it on the server; a percentage has no sum but its two terms.
    void everyFigureAddsUp_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("costObjects");
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QList<int>>("columns"); // the columns explained (0: the whole period)
        QTest::addColumn<int>("groups");         // family/group rows explained, beside the titles without group

        const QStringList one{QStringLiteral("1")};
        const QStringList demo{"1", "2", "3", "4", "5"};
        QTest::newRow("small: stock, a purchase, a loose sale, expenses by cost object")
            << int(Fixture::Small) << one << d("01/03/2026") << d("31/03/2026") << true << ColumnMode::Period
            << QList<int>{0, 1} << 100;
        QTest::newRow("sales without group: no note, no item, no material, no group")
            << int(Fixture::LooseSales) << one << d("01/03/2026") << d("31/03/2026") << false << ColumnMode::Period
            << QList<int>{0} << 100;
        QTest::newRow("gross profit blocks") << int(Fixture::GrossProfit) << one << d("01/03/2026") << d("31/03/2026")
                                             << false << ColumnMode::Period << QList<int>{0} << 100;
        QTest::newRow("expenses by cost object") << int(Fixture::Expenses) << one << d("01/03/2026") << d("31/03/2026")
                                                 << true << ColumnMode::Period << QList<int>{0} << 100;
        QTest::newRow("expenses without cost objects") << int(Fixture::Expenses) << one << d("01/03/2026")
                                                       << d("31/03/2026") << false << ColumnMode::Period << QList<int>{0}
                                                       << 100;
        QTest::newRow("demo year") << int(Fixture::Demo) << demo << d("01/01/2026") << d("31/12/2026") << false
                                   << ColumnMode::Period << QList<int>{0} << 6;
        QTest::newRow("demo year by cost object") << int(Fixture::Demo) << demo << d("01/01/2026") << d("31/12/2026")
                                                  << true << ColumnMode::Period << QList<int>{0} << 2;
        QTest::newRow("demo months: a month, the last one, the total") << int(Fixture::Demo) << demo << d("17/02/2026")
                                                                       << d("09/06/2026") << true << ColumnMode::Months
                                                                       << QList<int>{2, 5, 6, 0} << 2;
        QTest::newRow("demo against the year before") << int(Fixture::Demo) << QStringList{"1", "2"} << d("01/07/2026")
                                                       << d("31/12/2026") << false << ColumnMode::PreviousYear
                                                       << QList<int>{1, 2} << 2;
    }
    void everyFigureAddsUp()
    {
        QFETCH(int, fixture);
        QFETCH(QStringList, companies);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, costObjects);
        QFETCH(ColumnMode, mode);
        QFETCH(QList<int>, columns);
        QFETCH(int, groups);
        const tests::TestDatabase *db = database(Fixture(fixture));
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets datasets;
        const DreParametros p{companies, from, to, costObjects, mode};
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, {});
        QVERIFY(statement);

        int fromDatabase = 0;
        int withRows = 0;
        for (int column : columns) {
            for (const ExplainTarget &target : targetsOf(*statement, groups, column)) {
                const QString name = explainTargetText(target);
                Composition c;
                try {
                    c = readComposition(datasets, p, *statement, target);
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(name + QStringLiteral(": ") + QString::fromUtf8(e.what())));
                }
                QCOMPARE(c.target, target);
                const QVariant figure = shownFigure(*statement, target);
                QVERIFY2(sameAmount(c.total, figure),
                         qPrintable(QStringLiteral("%1: total %2, figure %3").arg(name, c.total.toString(), figure.toString())));
                QCOMPARE(c.columns.size(), c.captions.size());
                QCOMPARE(c.columns.size(), c.types.size());
                if (target.field == u"PERC_SOBRE_FATURAMENTO") {
                    QCOMPARE(c.amountColumn, -1);
                    QCOMPARE(c.rows.size(), 2);
                    continue;
                }
                QVERIFY2(c.amountColumn >= 0 && c.amountColumn < c.columns.size(), qPrintable(name));
                const QString sum = serverSum(*db, c);
                QVERIFY2(sameAmount(sum, figure),
                         qPrintable(QStringLiteral("%1: rows add up to %2, figure %3").arg(name, sum, figure.toString())));
                withRows += c.rows.isEmpty() ? 0 : 1;
                fromDatabase += target.kind != ExplainTarget::Kind::Line ? 1 : 0;
            }
        }
        // the case is worth its name: lists of documents were read, and had rows
        QVERIFY(fromDatabase > 0);
        QVERIFY(withRows > 0);
    }

    // The documents of each gross-profit line, and what each adds, as worked out by hand in the
    // fixture's notes.
    void blockDocuments_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values"); // sorted
        QTest::addColumn<QStringList>("blocks");

        QTest::newRow("sales returns: the note once per customer") << "DEVOLUCAO_VENDAS" << QStringList{"700", "700"}
                                                                   << QStringList{"DEVOLUCAO VENDAS"};
        QTest::newRow("purchase returns: once per return record") << "DEVOLUCAO_COMPRAS" << QStringList{"250", "250"}
                                                                  << QStringList{"DEVOLUCAO COMPRAS"};
        QTest::newRow("receivable write-offs") << "BAIXA_CANCELAMENTO" << QStringList{"40"}
                                               << QStringList{"BAIXA TIPO CANCELAMENTO"};
        QTest::newRow("rebates") << "ABATIMENTO_CONCEDIDO" << QStringList{"0.5", "12.5"} << QStringList{"ABATIMENTOS"};
        QTest::newRow("commercial agreement") << "ABATIMENTO_ACORDO" << QStringList{"30.25"}
                                              << QStringList{"ABATIMENTOS - ACORDO COMERCIAL"};
        QTest::newRow("discounts granted; one missing adds nothing, is left out; once per frame row")
            << "DESCONTOS_CONCEDIDOS" << QStringList{"4", "4", "10"} << QStringList{"LIQUIDACOES - RECEBER"};
        QTest::newRow("interest charged: two blocks") << "JUROS_COBRADOS" << QStringList{"3", "6", "7"}
                                                      << QStringList{"LIQUIDACOES - ADTO CLIENTES E CREDITOS INDEFINIDOS",
                                                                     "LIQUIDACOES - RECEBER"};
        QTest::newRow("other revenue") << "RECEITAS_DIVERSAS" << QStringList{"120"} << QStringList{"OUTRAS RECEITAS"};
        QTest::newRow("discounts obtained, rounded per share") << "DESCONTOS_OBTIDOS"
                                                               << QStringList{"0.02", "0.03", "6", "10.01"}
                                                               << QStringList{"ABATIMENTOS - FORNECEDORES",
                                                                              "LIQUIDACOES FORNECEDORES"};
        QTest::newRow("interest paid, once per allocation") << "JUROS_PAGOS" << QStringList{"5", "5"}
                                                            << QStringList{"LIQUIDACOES FORNECEDORES"};
        QTest::newRow("payable write-offs, rounded per share") << "BAIXA_CANCELAMENTO_PAGAR" << QStringList{"3", "5.01"}
                                                               << QStringList{"BAIXA CANCELAMENTO - FORNECEDORES"};
        QTest::newRow("current-account adjustments") << "AJUSTES_CC" << QStringList{"2", "5"}
                                                     << QStringList{"CREDITOS INDEFINIDOS - DIFERENCA"};
    }
    void blockDocuments()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        QFETCH(QStringList, blocks);
        const tests::TestDatabase *db = database(Fixture::GrossProfit);
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets datasets;
        const DreParametros p{{QStringLiteral("1")}, d("01/03/2026"), d("31/03/2026")};
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, {});
        QVERIFY(statement);
        ExplainTarget target;
        target.field = field;
        const Composition c = readComposition(datasets, p, *statement, target);
        const int block = int(c.columns.indexOf(QStringLiteral("BLOCO")));
        QVERIFY(block >= 0);
        QList<QPair<double, QVariant>> got;
        QStringList gotBlocks;
        for (const QList<QVariant> &row : c.rows) {
            const QVariant v = row.value(c.amountColumn);
            got.append({v.isNull() ? -1e300 : v.toDouble(), v});
            if (!gotBlocks.contains(row.value(block).toString()))
                gotBlocks << row.value(block).toString();
        }
        // listed by date, block and document
        const int date = int(c.columns.indexOf(QStringLiteral("DATA")));
        const int document = int(c.columns.indexOf(QStringLiteral("SEQUENCIAL")));
        const auto key = [&](const QList<QVariant> &row) {
            return std::tuple(row.value(date).toDate(), row.value(block).toString(), row.value(document).toLongLong());
        };
        for (qsizetype r = 1; r < c.rows.size(); ++r)
            QVERIFY2(!(key(c.rows[r]) < key(c.rows[r - 1])), qPrintable(QStringLiteral("row %1 out of order").arg(r)));
        std::sort(got.begin(), got.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        gotBlocks.sort();
        QCOMPARE(gotBlocks, blocks);
        QCOMPARE(got.size(), values.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            QVERIFY2(sameAmount(got[i].second, values[i]),
                     qPrintable(QStringLiteral("%1: %2").arg(values[i], got[i].second.toString())));
    }

    // A figure of zero lists nothing and totals 0; a group bought once lists that one document,
    // its share and the share of its value.
    void zeroAndOneDocument()
    {
        const tests::TestDatabase *db = database(Fixture::Small);
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets datasets;
        const DreParametros p{{QStringLiteral("1")}, d("01/03/2026"), d("31/03/2026")};
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, {});
        QVERIFY(statement);

        const Composition none = readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("DEVOLUCAO_VENDAS")));
        QCOMPARE(none.rows.size(), 0);
        QCOMPARE(none.total.toString(), QStringLiteral("0"));
        const Composition noSales =
            readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("GRUPO:2/1:VENDA_VALOR")));
        QCOMPARE(noSales.rows.size(), 0);
        QVERIFY(sameAmount(noSales.total, QStringLiteral("0")));

        const Composition bought = readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("GRUPO:1/1:COMPRA_VALOR")));
        QCOMPARE(bought.rows.size(), 1);
        const QList<QVariant> &row = bought.rows.first();
        auto cell = [&](const char *key) { return row.value(bought.columns.indexOf(QString::fromLatin1(key))); };
        QCOMPARE(cell("NOTA").toInt(), 4711);
        QCOMPARE(cell("DATA").toDate(), QDate(2026, 3, 12));
        QVERIFY(sameAmount(cell("VALOR_ITEM"), QStringLiteral("1000")));
        QVERIFY(sameAmount(cell("PARTE"), QStringLiteral("0.8")));
        QVERIFY(sameAmount(cell("VALOR_PARTE"), QStringLiteral("800")));
        QVERIFY(sameAmount(cell("QUANTIDADE_PARTE"), QStringLiteral("8")));
        QVERIFY(sameAmount(bought.total, QStringLiteral("800")));
        QCOMPARE(bought.columns.value(bought.amountColumn), QStringLiteral("VALOR_PARTE"));
        const Composition quantity =
            readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("GRUPO:1/1:COMPRA_QUANTIDADE")));
        QCOMPARE(quantity.columns.value(quantity.amountColumn), QStringLiteral("QUANTIDADE_PARTE"));
        QVERIFY(sameAmount(quantity.total, QStringLiteral("8")));

        // the result lines: the lines they are worked out from, signed
        const Composition profit = readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("LUCRO_LIQUIDO")));
        QCOMPARE(profit.rows.size(), 2);
        QCOMPARE(profit.rows[0].value(0).toString(), QStringLiteral("LUCRO_BRUTO_ATUALIZADO"));
        QCOMPARE(profit.rows[1].value(0).toString(), QStringLiteral("VALOR_TOTAL"));
        const Composition cmv = readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("CMV")));
        QStringList signs;
        for (const QList<QVariant> &r : cmv.rows)
            signs << r.value(0).toString() + r.value(2).toString();
        QCOMPARE(signs, (QStringList{"ESTOQUE_INICIAL(+)", "COMPRAS(+)", "DEVOLUCAO_COMPRAS(-)", "ESTOQUE_FINAL(-)"}));
    }

    // A list of one block is read over the halves of its period side by side: the same rows, in
    // the same order, as the period read whole on one session, wherever the halves meet among its
    // documents (the receipts are of 20, 21 and 22 March and 1 April; from 1 March, the halves
    // meet on the 19th, 20th and 21st of March).
    void halvesOfThePeriod()
    {
        const tests::TestDatabase *db = database(Fixture::GrossProfit);
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets sideBySide;
        DreDatasets alone;
        alone.setSessions(1);
        const char *periods[][2] = {{"01/03/2026", "06/04/2026"}, {"01/03/2026", "08/04/2026"},
                                    {"01/03/2026", "10/04/2026"}, {"01/03/2026", "31/03/2026"}};
        int withRows = 0;
        for (const auto &period : periods) {
            const DreParametros p{{QStringLiteral("1")}, d(period[0]), d(period[1])};
            const std::optional<IncomeStatement> statement = runIncomeStatement(sideBySide, p, {});
            QVERIFY(statement);
            for (const char *field : {"DESCONTOS_CONCEDIDOS", "ABATIMENTO_CONCEDIDO", "JUROS_COBRADOS"}) {
                ExplainTarget target;
                target.field = QString::fromLatin1(field);
                const Composition halves = readComposition(sideBySide, p, *statement, target);
                const Composition whole = readComposition(alone, p, *statement, target);
                QVERIFY2(halves.rows == whole.rows, qPrintable(QStringLiteral("%1 %2").arg(target.field, period[0])));
                QCOMPARE(halves.columns, whole.columns);
                withRows += halves.rows.size() > 1 ? 1 : 0;
            }
        }
        QVERIFY(withRows > 0);
        QCOMPARE(sideBySide.openWorkerSessions(), 1);
        QCOMPARE(alone.openWorkerSessions(), 0);
    }

    // The titles without group, each kind of them once, as worked out by hand; the group's own
    // item of the same invoice is the group's.
    void looseSales()
    {
        const tests::TestDatabase *db = database(Fixture::LooseSales);
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets datasets;
        const DreParametros p{{QStringLiteral("1")}, d("01/03/2026"), d("31/03/2026")};
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, {});
        QVERIFY(statement);
        const struct { const char *target; int rows; const char *total; } lists[] = {
            {"GRUPO:AVULSOS:VENDA_VALOR", 7, "1110"},
            {"GRUPO:1/1:VENDA_VALOR", 1, "60"},
        };
        for (const auto &l : lists) {
            const Composition c = readComposition(datasets, p, *statement, *parseExplainTarget(QString::fromLatin1(l.target)));
            QVERIFY2(c.rows.size() == l.rows, qPrintable(QStringLiteral("%1: %2 rows").arg(QLatin1StringView(l.target)).arg(c.rows.size())));
            QVERIFY2(sameAmount(c.total, QString::fromLatin1(l.total)),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1StringView(l.target), c.total.toString())));
            QVERIFY(sameAmount(serverSum(*db, c), QString::fromLatin1(l.total)));
            // by date and title, a title's items before its row without item (title 117 has both)
            QVERIFY(!c.columns.contains(QStringLiteral("ID_ITEM_NOTA")));
            const qsizetype date = c.columns.indexOf(QStringLiteral("DATA"));
            const qsizetype title = c.columns.indexOf(QStringLiteral("TITULO"));
            const qsizetype item = c.columns.indexOf(QStringLiteral("VALOR_ITEM"));
            const auto key = [&](const QList<QVariant> &row) {
                return std::tuple(row.at(date).toDate(), row.at(title).toLongLong(), row.at(item).isNull());
            };
            QStringList order;
            for (qsizetype r = 0; r < c.rows.size(); ++r) {
                QVERIFY2(r == 0 || !(key(c.rows.at(r)) < key(c.rows.at(r - 1))), qPrintable(QString::number(r)));
                if (c.rows.at(r).at(title).toLongLong() == 117)
                    order << (c.rows.at(r).at(item).isNull() ? QStringLiteral("sem item") : QStringLiteral("item"));
            }
            if (QLatin1StringView(l.target).contains(QLatin1StringView("AVULSOS")))
                QCOMPARE(order, (QStringList{QStringLiteral("item"), QStringLiteral("sem item")}));
        }
    }

    // A group without a name prints two rows of its codes. Every figure of both has the one
    // target the preview gives it, and that target's list adds up to the figure printed; the
    // plain text names the row the field's documents are in, the qualified ones either row.
    void namelessGroup()
    {
        const tests::TestDatabase *db = database(Fixture::NamelessGroup);
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets datasets;
        const DreParametros p{{QStringLiteral("1")}, d("01/03/2026"), d("31/03/2026")};
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, {});
        QVERIFY(statement);
        const DatasetTable &table = statement->familiesAndGroups();
        QStringList names;
        for (int r = 0; r < table.rowCount(); ++r) {
            if (table.value(r, QStringLiteral("CODIGO_FAMILIA")).toInt() != 3)
                continue;
            names << table.value(r, QStringLiteral("NOME_GRUPO")).toString();
            for (const QString &field : explainGroupFields()) {
                const std::optional<ExplainTarget> target = figureTarget(*statement, {kFamilyGroupsSource, r, field});
                QVERIFY(target);
                const QString name = explainTargetText(*target);
                QVERIFY2(parseExplainTarget(name) == target, qPrintable(name));
                const Composition c = readComposition(datasets, p, *statement, *target);
                const QVariant printed = table.value(r, field);
                QVERIFY2(sameAmount(c.total, printed), qPrintable(QStringLiteral("%1: %2, printed %3").arg(name, c.total.toString(), printed.toString())));
                QVERIFY2(sameAmount(serverSum(*db, c), printed), qPrintable(name));
            }
        }
        names.sort();
        QCOMPARE(names, (QStringList{QString(), QStringLiteral("TITULOS AVULSOS")}));

        const struct { const char *target; int rows; const char *total; } named[] = {
            {"GRUPO:3/1:COMPRA_VALOR", 1, "100"},
            {"GRUPO:3/1:VENDA_VALOR", 1, "50"},
            {"GRUPO:3/1/SEMNOME:COMPRA_VALOR", 1, "100"},
            {"GRUPO:3/1/SEMNOME:VENDA_VALOR", 0, "0"},
            {"GRUPO:3/1/AVULSOS:VENDA_VALOR", 1, "50"},
            {"GRUPO:3/1/AVULSOS:COMPRA_QUANTIDADE", 0, "0"},
        };
        for (const auto &n : named) {
            const std::optional<ExplainTarget> target = parseExplainTarget(QString::fromLatin1(n.target));
            QVERIFY2(target, n.target);
            const Composition c = readComposition(datasets, p, *statement, *target);
            QVERIFY2(c.rows.size() == n.rows, n.target);
            QVERIFY2(sameAmount(c.total, QString::fromLatin1(n.total)), qPrintable(QString(QString::fromLatin1(n.target) + u' ' + c.total.toString())));
        }
        try {
            readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("GRUPO:1/1/SEMNOME:COMPRA_VALOR")));
            QFAIL("a named group has no row without a name");
        } catch (const ExplainTargetNotFound &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8("não tem a linha sem nome do grupo 1 da família 1")),
                     qPrintable(e.message()));
        }
    }

    // What the statement does not show is refused, naming it; a list that does not add up to
    // the figure (here the database changed since the statement was read) is refused, never shown.
    void refusals()
    {
        const tests::TestDatabase *db = database(Fixture::Small);
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);
        DreDatasets datasets;
        DreParametros p{{QStringLiteral("1")}, d("01/03/2026"), d("31/03/2026"), true};
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, {});
        QVERIFY(statement);
        const struct { const char *target; const char *message; } notShown[] = {
            {"GRUPO:9/9:VENDA_VALOR", "não tem o grupo 9 da família 9"},
            {"GRUPO:1:VALOR_ESTOQUE_INICIAL", "GRUPO:1/1:VALOR_ESTOQUE_INICIAL, GRUPO:2/1:VALOR_ESTOQUE_INICIAL"},
            {"CONTA:999", "não tem a conta 999"},
            {"CONTA:201:1", "não tem a conta 201 no objeto de custo 1"},
            {"CMV@2", "uma coluna só"},
        };
        for (const auto &n : notShown) {
            try {
                readComposition(datasets, p, *statement, *parseExplainTarget(QString::fromLatin1(n.target)));
                QFAIL(n.target);
            } catch (const ExplainTargetNotFound &e) {
                QVERIFY2(e.message().contains(QString::fromUtf8(n.message)), qPrintable(e.message()));
            }
        }
        p.quebrarObjetoCusto = false;
        try {
            readComposition(datasets, p, *statement, *parseExplainTarget(QStringLiteral("CONTA:101:1")));
            QFAIL("a cost object without the break");
        } catch (const ExplainTargetNotFound &e) {
            QVERIFY2(e.message().contains(QStringLiteral("CONTA:101")), qPrintable(e.message()));
        }
        p.quebrarObjetoCusto = true;

        // a loose sale and a purchase item booked after the statement was read
        db->admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor)"
                  " values (1, 'F', '2026-03-11', 0.01)");
        db->admin("insert into korva_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, valor_mercadoria)"
                  " values (1, 1, 1, 5)");
        // the refusal says what is wrong, both amounts as the statement prints money, and no guess
        const struct { const char *target; const char *says; } changed[] = {
            {"GRUPO:AVULSOS:VENDA_VALOR", "não somam o valor do demonstrativo"},
            {"GRUPO:1/1:COMPRA_VALOR", "somam 804,00, o demonstrativo mostra 800,00"},
        };
        for (const auto &t : changed) {
            try {
                readComposition(datasets, p, *statement, *parseExplainTarget(QString::fromLatin1(t.target)));
                QFAIL(t.target);
            } catch (const CompositionMismatch &e) {
                QVERIFY2(e.message().contains(QString::fromUtf8(t.says)), qPrintable(e.message()));
                QVERIFY2(!e.message().contains(u'?'), qPrintable(e.message()));
            }
        }
        db->admin("delete from korva_fin.titulo_receber where valor = 0.01");
        db->admin("delete from korva_mat.item_entrada where valor_mercadoria = 5");
    }

private:
    // Each fixture is loaded once and read by every case (only `refusals` writes, and undoes it).
    const tests::TestDatabase *database(Fixture fixture)
    {
        std::unique_ptr<tests::TestDatabase> &db = m_databases[int(fixture)];
        if (!db) {
            db = std::make_unique<tests::TestDatabase>();
            if (db->error().isEmpty()) {
                switch (fixture) {
                case Fixture::Small: loadSmall(*db); break;
                case Fixture::GrossProfit: loadGrossProfit(*db); break;
                case Fixture::Expenses: loadExpenses(*db); break;
                case Fixture::Demo: loadDemo(*db); break;
                case Fixture::NamelessGroup: loadNamelessGroup(*db); break;
                case Fixture::LooseSales: loadLooseSales(*db); break;
                }
            }
        }
        if (!db->error().isEmpty()) {
            QTest::qFail(qPrintable(db->error()), __FILE__, __LINE__);
            return nullptr;
        }
        return QTest::currentTestFailed() ? nullptr : db.get();
    }

    std::map<int, std::unique_ptr<tests::TestDatabase>> m_databases;
};

QTEST_MAIN(tst_CompositionReader)
#include "tst_compositionreader.moc"
