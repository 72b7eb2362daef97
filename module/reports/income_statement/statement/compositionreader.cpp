#include "module/reports/income_statement/statement/compositionreader.h"

#include "module/reports/income_statement/statement/exactdecimal.h"
#include "module/reports/income_statement/statement/statementlists.h"
#include "platform/db/query.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace module::reports::income_statement {

namespace {

using Kind = ExplainTarget::Kind;

// Numeric columns report Double, although their values are the server's exact decimal text.
QMetaType numberType() { return QMetaType::fromType<double>(); }
QMetaType textType() { return QMetaType::fromType<QString>(); }

QString resource(const char *name)
{
    return QStringLiteral(":/income_statement/sql/%1.sql").arg(QLatin1StringView(name));
}

// The headings of the lists' columns.
QString caption(const QString &key)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("ALMOXARIFADO"), QStringLiteral("Almoxarifado")},
        {QStringLiteral("EMPRESA"), QStringLiteral("Empresa")},
        {QStringLiteral("DATA"), QStringLiteral("Data")},
        {QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material")},
        {QStringLiteral("MATERIAL"), QString::fromUtf8("Descrição")},
        {QStringLiteral("PRODUTO"), QStringLiteral("Produto")},
        {QStringLiteral("UNIDADE"), QStringLiteral("Unidade")},
        {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade")},
        {QStringLiteral("PESO"), QStringLiteral("Peso")},
        {QStringLiteral("CUSTO_MEDIO"), QString::fromUtf8("Custo médio")},
        {QStringLiteral("VALOR"), QStringLiteral("Valor")},
        {QStringLiteral("NOTA"), QStringLiteral("Nota")},
        {QStringLiteral("SEQUENCIAL"), QStringLiteral("Sequencial")},
        {QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor")},
        {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
        {QStringLiteral("TITULO"), QString::fromUtf8("Título")},
        {QStringLiteral("VOLUMES"), QStringLiteral("Volumes")},
        {QStringLiteral("VALOR_ITEM"), QStringLiteral("Valor do item")},
        {QStringLiteral("VALOR_TITULO"), QString::fromUtf8("Valor do título")},
        {QStringLiteral("PARTE"), QStringLiteral("Parte")},
        {QStringLiteral("QUANTIDADE_PARTE"), QStringLiteral("Quantidade (parte)")},
        {QStringLiteral("PESO_PARTE"), QStringLiteral("Peso (parte)")},
        {QStringLiteral("VOLUMES_PARTE"), QStringLiteral("Volumes (parte)")},
        {QStringLiteral("VALOR_PARTE"), QStringLiteral("Valor (parte)")},
        {QStringLiteral("BLOCO"), QStringLiteral("Bloco")},
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")},
        {QStringLiteral("NUMERO"), QString::fromUtf8("Número")},
        {QStringLiteral("CONTRAPARTE"), QStringLiteral("Contraparte")},
        {QStringLiteral("HISTORICO"), QString::fromUtf8("Histórico")},
        {QStringLiteral("VALOR_BASE"), QStringLiteral("Valor base")},
        {QStringLiteral("ORIGEM"), QStringLiteral("Origem")},
        {QStringLiteral("CREDITO"), QString::fromUtf8("Crédito")},
        {QStringLiteral("DEBITO"), QString::fromUtf8("Débito")},
        {QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("Família")},
        {QStringLiteral("CODIGO_GRUPO"), QStringLiteral("Grupo")},
        {QStringLiteral("NOME_GRUPO"), QStringLiteral("Nome do grupo")},
        {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto de custo")},
        {QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QString::fromUtf8("Descrição do objeto de custo")},
        {QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Conta")},
        {QStringLiteral("CONTA_CONTABIL"), QString::fromUtf8("Conta contábil")},
        {QStringLiteral("SALDO"), QStringLiteral("Saldo")},
        {QStringLiteral("CAMPO"), QStringLiteral("Campo")},
        {QStringLiteral("LINHA"), QStringLiteral("Linha")},
        {QStringLiteral("SINAL"), QStringLiteral("Sinal")},
        {QStringLiteral("PARCELA"), QStringLiteral("Parcela")},
    };
    return captions.value(key, key);
}

// What a family/group row's column sums, and how the window titles it.
struct GroupField
{
    enum class List { Stock, Purchases, Sales };
    List list;
    bool closing;       // Stock: the closing stock, else the opening
    QString amount;     // the list's column that adds up to the figure
    QString title;
};

std::optional<GroupField> groupField(const QString &field)
{
    using L = GroupField::List;
    static const QHash<QString, GroupField> fields{
        {QStringLiteral("QUANTIDADE_ESTOQUE_INICIAL"), {L::Stock, false, QStringLiteral("QUANTIDADE"), QStringLiteral("Estoque inicial (quantidade)")}},
        {QStringLiteral("PESO_ESTOQUE_INICIAL"), {L::Stock, false, QStringLiteral("PESO"), QStringLiteral("Estoque inicial (peso)")}},
        {QStringLiteral("VALOR_ESTOQUE_INICIAL"), {L::Stock, false, QStringLiteral("VALOR"), QStringLiteral("Estoque inicial (valor)")}},
        {QStringLiteral("COMPRA_QUANTIDADE"), {L::Purchases, false, QStringLiteral("QUANTIDADE_PARTE"), QStringLiteral("Compras (quantidade)")}},
        {QStringLiteral("COMPRA_PESO"), {L::Purchases, false, QStringLiteral("PESO_PARTE"), QStringLiteral("Compras (peso)")}},
        {QStringLiteral("COMPRA_VALOR"), {L::Purchases, false, QStringLiteral("VALOR_PARTE"), QStringLiteral("Compras (valor)")}},
        {QStringLiteral("VENDA_QUANTIDADE"), {L::Sales, false, QStringLiteral("VOLUMES_PARTE"), QStringLiteral("Vendas (quantidade)")}},
        {QStringLiteral("VENDA_PESO"), {L::Sales, false, QStringLiteral("QUANTIDADE_PARTE"), QStringLiteral("Vendas (peso)")}},
        {QStringLiteral("VENDA_VALOR"), {L::Sales, false, QStringLiteral("VALOR_PARTE"), QStringLiteral("Vendas (valor)")}},
        {QStringLiteral("QUANTIDADE_ESTOQUE_FINAL"), {L::Stock, true, QStringLiteral("QUANTIDADE"), QStringLiteral("Estoque final (quantidade)")}},
        {QStringLiteral("PESO_ESTOQUE_FINAL"), {L::Stock, true, QStringLiteral("PESO"), QStringLiteral("Estoque final (peso)")}},
        {QStringLiteral("VALOR_ESTOQUE_FINAL"), {L::Stock, true, QStringLiteral("VALOR"), QStringLiteral("Estoque final (valor)")}},
    };
    const auto it = fields.constFind(field);
    return it == fields.cend() ? std::nullopt : std::optional<GroupField>(*it);
}

// The statement lines fed by the gross-profit blocks (the returns, settlements, write-offs and
// adjustments of the period), whose documents one statement lists by the line's field.
bool fedByBlocks(const QString &field)
{
    static const QStringList fields{
        QStringLiteral("DEVOLUCAO_VENDAS"),     QStringLiteral("DEVOLUCAO_COMPRAS"),
        QStringLiteral("DESCONTOS_CONCEDIDOS"), QStringLiteral("JUROS_COBRADOS"),
        QStringLiteral("ABATIMENTO_CONCEDIDO"), QStringLiteral("ABATIMENTO_ACORDO"),
        QStringLiteral("BAIXA_CANCELAMENTO"),   QStringLiteral("BAIXA_CANCELAMENTO_PAGAR"),
        QStringLiteral("DESCONTOS_OBTIDOS"),    QStringLiteral("JUROS_PAGOS"),
        QStringLiteral("RECEITAS_DIVERSAS"),    QStringLiteral("AJUSTES_CC"),
    };
    return fields.contains(field);
}

// The lines whose amount is the total of a family/group column, and that column.
QString familyGroupTotal(const QString &field)
{
    static const QHash<QString, QString> totals{
        {QStringLiteral("RECEITAS_VENDAS"), QStringLiteral("VENDA_VALOR")},
        {QStringLiteral("COMPRAS"), QStringLiteral("COMPRA_VALOR")},
        {QStringLiteral("ESTOQUE_INICIAL"), QStringLiteral("VALOR_ESTOQUE_INICIAL")},
        {QStringLiteral("ESTOQUE_FINAL"), QStringLiteral("VALOR_ESTOQUE_FINAL")},
    };
    return totals.value(field);
}

// The lines a result line is worked out from, each with its sign: a section's result from the
// signed lines of its section as the statement shows them, the later results from the one before.
QList<QPair<QString, int>> operands(const QString &field)
{
    auto section = [](int number) {
        QList<QPair<QString, int>> out;
        for (const StatementLineSpec &spec : statementLineSpecs())
            if (spec.section == number && (spec.sign == LineSign::Plus || spec.sign == LineSign::Minus))
                out.append({spec.field, spec.sign == LineSign::Minus ? -1 : 1});
        return out;
    };
    if (field == u"RECEITA_LIQUIDA")
        return section(0);
    if (field == u"CMV")
        return section(1);
    if (field == u"LUCRO_BRUTO")
        return {{QStringLiteral("RECEITA_LIQUIDA"), 1}, {QStringLiteral("CMV"), -1}};
    if (field == u"LUCRO_BRUTO_ATUALIZADO")
        return QList<QPair<QString, int>>{{QStringLiteral("LUCRO_BRUTO"), 1}} + section(2);
    if (field == u"LUCRO_LIQUIDO")
        return {{QStringLiteral("LUCRO_BRUTO_ATUALIZADO"), 1}, {QStringLiteral("VALOR_TOTAL"), 1}};
    return {};
}

// An amount as a statement or the next statement takes it: null reads as 0.
QVariant orZero(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QVariant(QStringLiteral("0")) : QVariant(value.toString());
}

QVariant negated(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    DecimalSum sum;
    if (!sum.subtract(value))
        return {};
    return sum.text();
}

// The column a target reads: its index in the statement's columns and its dates.
struct TargetColumn
{
    qsizetype index = 0;
    QDate from;
    QDate to;
};

TargetColumn targetColumn(const IncomeStatement &statement, const DreParametros &p, int column)
{
    const QList<StatementColumn> &columns = statement.columns();
    TargetColumn out;
    if (column == 0) {
        // the whole period, all the run's companies
        out.index = wholePeriodColumn(columns);
    } else if (column > columns.size()) {
        throw ExplainTargetNotFound(columns.size() == 1
                                        ? QString::fromUtf8("O demonstrativo tem uma coluna só; não há a coluna %1.").arg(column)
                                        : QString::fromUtf8("O demonstrativo tem %1 colunas; não há a coluna %2.")
                                              .arg(columns.size())
                                              .arg(column));
    } else {
        out.index = column - 1;
    }
    const StatementColumn c = columns.value(out.index);
    out.from = c.from.isValid() ? c.from : p.dataInicial;
    out.to = c.to.isValid() ? c.to : p.dataFinal;
    return out;
}

QString columnSuffix(const IncomeStatement &statement, const ExplainTarget &target, const TargetColumn &column)
{
    if (target.column == 0 || statement.columns().size() < 2)
        return {};
    return QStringLiteral(" (%1 a %2)").arg(column.from.toString(QStringLiteral("dd/MM/yyyy")),
                                             column.to.toString(QStringLiteral("dd/MM/yyyy")));
}

QString amountText(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QStringLiteral("0") : value.toString();
}

// A figure or sum as a message quotes it: money as the statement prints it, a quantity or
// weight of the family list exactly (rounding could make two different ones read alike).
QString figureText(const Composition &c, const QVariant &value)
{
    if (c.target.kind == ExplainTarget::Kind::FamilyGroup) {
        for (const ListColumnSpec &spec : familyGroupColumns())
            if (spec.field == c.target.field && spec.value != ListValue::Amount)
                return decimalDisplay(value, -1);
    }
    return moneyText(value);
}

// Checks that the rows add up to the figure, exactly, and makes the figure the total.
void settle(Composition &c, const QVariant &figure)
{
    if (c.amountColumn >= 0) {
        DecimalSum sum;
        for (const QList<QVariant> &row : std::as_const(c.rows)) {
            if (!sum.add(row.at(c.amountColumn)))
                throw platform::app::Failure(QString::fromUtf8("\"%1\": um valor da coluna %2 não é um número: %3")
                                                 .arg(c.title, c.captions.value(c.amountColumn),
                                                      row.value(c.amountColumn).toString()));
        }
        if (!sum.equals(figure)) {
            QString rows = figureText(c, sum.text());
            QString shown = figureText(c, figure);
            if (rows == shown) { // apart by less than a cent: the exact values tell them apart
                rows = decimalDisplay(sum.text(), -1);
                shown = decimalDisplay(figure, -1);
            }
            throw CompositionMismatch(
                QString::fromUtf8("As linhas de \"%1\" não somam o valor do demonstrativo: somam %2, o "
                                  "demonstrativo mostra %3. A lista não é mostrada.")
                    .arg(c.title, rows, shown));
        }
    }
    c.total = amountText(figure);
}

// How many parentheses a line of a statement leaves open (negative: closes), quotes and comments
// aside.
int parenthesesOpened(const QString &line)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            quoted = ch != u'\'';
        } else if (ch == u'\'') {
            quoted = true;
        } else if (ch == u'-' && i + 1 < line.size() && line.at(i + 1) == u'-') {
            break;
        } else if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            --depth;
        }
    }
    return depth;
}

// A list's statement split by the blocks of its union ("  from (" ... "union all" ... ")"):
// one statement for each block after the first that `feeds` keeps, each behind the first block,
// which names the union's columns and gives them their types (it must give no row of its own
// where it is not kept itself: its tests of the bound values fail). Read side by side, the
// statements give the rows the whole one gives, and the server plans only the blocks kept:
// planning all twelve blocks of the gross-profit lists costs about 30 ms a list. With no block
// kept, the first block alone; the text whole when it has not the shape looked for.
QStringList statementsByBlock(const QString &statement, const std::function<bool(const QString &block)> &feeds)
{
    const QStringList lines = statement.split(u'\n');
    const qsizetype open = lines.indexOf(QStringLiteral("  from ("));
    if (open < 0)
        return {statement};
    // the blocks: what lies between the union's own "union all" lines
    QList<QStringList> blocks{QStringList()};
    QString separator;
    qsizetype close = -1;
    int depth = 1;
    for (qsizetype i = open + 1; i < lines.size() && close < 0; ++i) {
        if (depth == 1 && lines.at(i).trimmed() == u"union all") {
            separator = lines.at(i);
            blocks.append(QStringList());
            continue;
        }
        depth += parenthesesOpened(lines.at(i));
        if (depth <= 0)
            close = i;
        else
            blocks.last().append(lines.at(i));
    }
    if (close < 0)
        return {statement};
    const auto statementOf = [&](const QStringList &block) {
        QStringList kept = lines.mid(0, open + 1) + blocks.first();
        if (!block.isEmpty())
            kept << separator << block;
        kept << lines.mid(close);
        return kept.join(u'\n');
    };
    QStringList statements;
    for (qsizetype b = 1; b < blocks.size(); ++b)
        if (feeds(blocks.at(b).join(u'\n')))
            statements << statementOf(blocks.at(b));
    if (statements.isEmpty())
        statements << statementOf({});
    return statements;
}

// The gross-profit blocks that may feed a line: those that name it in quotes, and those that do
// not test the line at all.
std::function<bool(const QString &)> blocksOfLine(const QString &field)
{
    const QString named = QLatin1Char('\'') + field + QLatin1Char('\'');
    return [named](const QString &block) { return !block.contains(QStringLiteral(":campo")) || block.contains(named); };
}

// Whether every row of a list's statement stands on its own date, so that the statement read over
// the parts of a period gives the rows it gives over the whole: no window looks at other rows.
bool standsOnItsDates(const QString &statement)
{
    return !statement.contains(QStringLiteral(" over ("));
}

// Whether a line's list is worth reading over the halves of its period: each half reads the whole
// frame of its block again, which pays only where the documents cost more than the frame. Measured
// at scale 1, halves side by side against the period whole: the discounts granted (80 000
// receipts) 0.39-0.43 s against 0.48, the other revenue 0.17-0.18 against 0.21, the rebates 0.09-0.10
// against 0.11; the receivable write-offs (3 400 documents, whose cost is the frame) took twice
// their 0.11 s, and the purchase returns half as much again as their 0.13 s.
bool readInHalves(const QString &field)
{
    return field == u"DESCONTOS_CONCEDIDOS" || field == u"RECEITAS_DIVERSAS" || field == u"ABATIMENTO_CONCEDIDO";
}

// The rows of a list, read by its statements side by side (most lists have one), each
// statement's rows after those of the one before, with the columns as the statement names them
// (the statements of a list are split from one, and name the same columns).
void readRows(Composition &c, DreDatasets &datasets, const QStringList &statements,
              const std::function<void(platform::db::Query &, qsizetype statement)> &bind)
{
    std::vector<std::unique_ptr<platform::db::Query>> queries;
    QList<platform::db::Query *> reading;
    for (const QString &statement : statements) {
        auto q = std::make_unique<platform::db::Query>(datasets.session());
        q->setSql(statement);
        bind(*q, reading.size());
        reading << q.get();
        queries.push_back(std::move(q));
    }
    datasets.readSideBySide(reading);
    platform::db::Query &first = *queries.front();
    for (int col = 0; col < first.fieldCount(); ++col) {
        c.columns << first.fieldName(col).toUpper();
        c.captions << caption(c.columns.last());
        c.types << first.fieldType(col);
    }
    c.rows = first.takeRows();
    for (size_t i = 1; i < queries.size(); ++i) {
        QList<QList<QVariant>> rows = queries[i]->takeRows();
        c.rows.reserve(c.rows.size() + rows.size());
        for (QList<QVariant> &row : rows)
            c.rows.append(std::move(row));
    }
}

// Puts the rows in the order of the given columns, each ascending, nulls last, the rows of equal
// keys as they came. Dates and integers by value, texts by their characters' codes (the order
// of a database whose collation is C or C.UTF-8). A list of many rows is ordered here rather
// than by the server: the server's sort of 80 000 wide rows costs more than the rest of their
// reading there, and here it costs a few milliseconds.
void orderRows(Composition &c, const QStringList &keys)
{
    const qsizetype rowCount = c.rows.size();
    if (rowCount < 2)
        return;
    constexpr qsizetype maxKeys = 3;
    if (keys.size() > maxKeys)
        throw std::logic_error("orderRows: at most three columns");
    constexpr qint64 nullKey = std::numeric_limits<qint64>::max();
    // each row's keys side by side, and the row it came as: the last key of all, so that rows of
    // equal keys keep their order
    struct Ordered
    {
        std::array<qint64, maxKeys> key;
        qsizetype row;
    };
    std::vector<Ordered> order(static_cast<size_t>(rowCount));
    for (qsizetype r = 0; r < rowCount; ++r)
        order[size_t(r)] = {{nullKey, nullKey, nullKey}, r};
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const qsizetype column = c.columns.indexOf(keys.at(k));
        if (column < 0)
            throw std::logic_error("orderRows: no such column");
        const int type = c.types.value(column).id();
        if (type == QMetaType::QString) {
            // A text's rank among the texts of the column; a text shared with the row before (as
            // the reader shares a repeated one) is not looked up again.
            const auto textOf = [&](qsizetype r) -> const QString * {
                const QVariant &v = c.rows.at(r).at(column);
                return v.typeId() == QMetaType::QString && !v.isNull() ? static_cast<const QString *>(v.constData())
                                                                        : nullptr;
            };
            const auto same = [](const QString *a, const QString *b) {
                return a && b && a->constData() == b->constData() && a->size() == b->size();
            };
            QHash<QString, qint64> rank;
            const QString *before = nullptr;
            for (qsizetype r = 0; r < rowCount; ++r) {
                const QString *t = textOf(r);
                if (t && !same(t, before))
                    rank.insert(*t, 0);
                before = t ? t : before;
            }
            QStringList texts = rank.keys();
            std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
            for (qsizetype i = 0; i < texts.size(); ++i)
                rank[texts.at(i)] = i;
            before = nullptr;
            qint64 beforeRank = nullKey;
            for (qsizetype r = 0; r < rowCount; ++r) {
                const QString *t = textOf(r);
                if (!t)
                    continue;
                if (!same(t, before))
                    beforeRank = rank.value(*t);
                order[size_t(r)].key[size_t(k)] = beforeRank;
                before = t;
            }
            continue;
        }
        if (type != QMetaType::QDate && type != QMetaType::Int && type != QMetaType::LongLong)
            throw std::logic_error("orderRows: a column of dates, integers or texts only");
        for (qsizetype r = 0; r < rowCount; ++r) {
            const QVariant &v = c.rows.at(r).at(column);
            if (v.isNull())
                continue;
            qint64 &key = order[size_t(r)].key[size_t(k)];
            if (v.typeId() == QMetaType::QDate)
                key = static_cast<const QDate *>(v.constData())->toJulianDay();
            else if (v.typeId() == QMetaType::Int)
                key = *static_cast<const int *>(v.constData());
            else
                key = v.toLongLong();
        }
    }
    std::sort(order.begin(), order.end(), [](const Ordered &a, const Ordered &b) {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
    QList<QList<QVariant>> ordered;
    ordered.reserve(rowCount);
    for (const Ordered &o : order)
        ordered.append(std::move(c.rows[o.row]));
    c.rows = std::move(ordered);
}

// Drops a column read only to order the rows by.
void dropColumn(Composition &c, const QString &key)
{
    const qsizetype column = c.columns.indexOf(key);
    if (column < 0)
        return;
    c.columns.removeAt(column);
    c.captions.removeAt(column);
    c.types.removeAt(column);
    for (QList<QVariant> &row : c.rows)
        row.removeAt(column);
}

void addColumn(Composition &c, const QString &key, QMetaType type)
{
    c.columns << key;
    c.captions << caption(key);
    c.types << type;
}

void takeLists(DreDatasets &datasets, const DreParametros &p)
{
    // The lists are taken again as the run took them: the user may have lost a company since.
    datasets.setCompanies(p.linhasEmpresa);
    datasets.readStockLocations();
}

void bindPeriod(platform::db::Query &q, const TargetColumn &column)
{
    q.bind(QStringLiteral("data_inicial"), column.from);
    q.bind(QStringLiteral("data_final"), column.to);
}

// The family/group row a target names, as its codes (both null for the titles without group).
struct GroupRow
{
    QVariant family;
    QVariant group;
    QString name;
};

bool sameCode(const QVariant &value, qint64 code)
{
    return !value.isNull() && value.isValid() && value.toLongLong() == code;
}

GroupRow findGroup(const IncomeStatement &statement, const ExplainTarget &target)
{
    QList<const DatasetTable *> tables{&statement.familiesAndGroups()};
    for (qsizetype c = 0; c < statement.columns().size(); ++c)
        tables << &statement.familiesAndGroups(c);
    QList<GroupRow> found;
    for (const DatasetTable *t : std::as_const(tables)) {
        const int fi = t->column(QStringLiteral("CODIGO_FAMILIA"));
        const int gi = t->column(QStringLiteral("CODIGO_GRUPO"));
        const int ni = t->column(QStringLiteral("NOME_GRUPO"));
        if (fi < 0 || gi < 0)
            continue;
        for (const QList<QVariant> &row : t->rows) {
            const QVariant family = row.value(fi);
            const QVariant group = row.value(gi);
            const bool match = target.ungrouped ? group.isNull()
                                                : sameCode(group, target.group)
                                                      && (!target.family || sameCode(family, *target.family));
            if (!match)
                continue;
            const bool known = std::any_of(found.cbegin(), found.cend(), [&](const GroupRow &g) {
                return g.family.isNull() == family.isNull() && g.family.toLongLong() == family.toLongLong();
            });
            if (!known)
                found.append({family, group, row.value(ni).toString()});
        }
    }
    if (found.isEmpty()) {
        if (target.ungrouped)
            throw ExplainTargetNotFound(QString::fromUtf8("O demonstrativo não tem a linha TITULOS AVULSOS."));
        throw ExplainTargetNotFound(
            target.family ? QString::fromUtf8("O demonstrativo não tem o grupo %1 da família %2.").arg(target.group).arg(*target.family)
                          : QString::fromUtf8("O demonstrativo não tem o grupo %1.").arg(target.group));
    }
    if (found.size() > 1) {
        QStringList names;
        for (const GroupRow &g : std::as_const(found))
            names << QStringLiteral("GRUPO:%1/%2:%3").arg(g.family.toLongLong()).arg(target.group).arg(target.field);
        throw ExplainTargetNotFound(QString::fromUtf8("O grupo %1 existe em mais de uma família; informe qual: %2.")
                                        .arg(target.group)
                                        .arg(names.join(QStringLiteral(", "))));
    }
    return found.first();
}

// The caption the sales statement gives the rows of titles without a group, and the rows of a
// group without a name.
const QString kLooseTitles = QStringLiteral("TITULOS AVULSOS");

// The row of a table a target names, and whether the target's list feeds it. A group without a
// name prints two rows of its codes when it has both kinds of figure: its stock and purchases in
// a row without a name, its sales in a row "TITULOS AVULSOS" (each holding 0 for the others'
// figures). Any other group has one row, which every list feeds.
struct RowInTable
{
    int row = -1;      // -1: the table has no such row
    bool fed = false;  // the list's documents are this row's
};

RowInTable locateRow(const DatasetTable &table, const GroupRow &g, ExplainTarget::GroupRow which, bool salesList)
{
    const int fi = table.column(QStringLiteral("CODIGO_FAMILIA"));
    const int gi = table.column(QStringLiteral("CODIGO_GRUPO"));
    const int ni = table.column(QStringLiteral("NOME_GRUPO"));
    if (fi < 0 || gi < 0)
        return {};
    int first = -1, nameless = -1, loose = -1;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QList<QVariant> &row = table.rows[r];
        const QVariant family = row.value(fi);
        const QVariant group = row.value(gi);
        const bool same = g.group.isNull() ? group.isNull()
                                           : sameCode(group, g.group.toLongLong()) && sameCode(family, g.family.toLongLong());
        if (!same)
            continue;
        first = first < 0 ? r : first;
        const QVariant name = ni >= 0 ? row.value(ni) : QVariant();
        if (name.isNull() || !name.isValid())
            nameless = nameless < 0 ? r : nameless;
        else if (name.toString() == kLooseTitles)
            loose = loose < 0 ? r : loose;
    }
    const bool split = !g.group.isNull() && nameless >= 0 && loose >= 0;
    switch (which) {
    case ExplainTarget::GroupRow::Any:
        if (split)
            return {salesList ? loose : nameless, true};
        return {first, first >= 0};
    case ExplainTarget::GroupRow::Nameless:
        return {nameless, nameless >= 0 && (!split || !salesList)};
    case ExplainTarget::GroupRow::LooseTitles:
        return {loose, loose >= 0 && (!split || salesList)};
    }
    return {};
}

Composition familyGroupComposition(DreDatasets &datasets, const DreParametros &p, const IncomeStatement &statement,
                                   const ExplainTarget &target, const TargetColumn &column)
{
    const std::optional<GroupField> field = groupField(target.field);
    if (!field)
        throw ExplainTargetNotFound(QString::fromUtf8("Uma linha por família e grupo não tem a coluna %1.").arg(target.field));
    const GroupRow g = findGroup(statement, target);
    const bool salesList = field->list == GroupField::List::Sales;
    if (target.row != ExplainTarget::GroupRow::Any) {
        bool shown = false;
        for (qsizetype t = -1; t < statement.columns().size() && !shown; ++t)
            shown = locateRow(t < 0 ? statement.familiesAndGroups() : statement.familiesAndGroups(t), g, target.row,
                              salesList)
                        .row >= 0;
        if (!shown)
            throw ExplainTargetNotFound(
                QString::fromUtf8(target.row == ExplainTarget::GroupRow::Nameless
                                      ? "O demonstrativo não tem a linha sem nome do grupo %1 da família %2."
                                      : "O demonstrativo não tem a linha TITULOS AVULSOS do grupo %1 da família %2.")
                    .arg(g.group.toLongLong())
                    .arg(g.family.toLongLong()));
    }
    const DatasetTable &table = statement.familiesAndGroups(column.index);
    const RowInTable located = locateRow(table, g, target.row, salesList);
    QString name = g.name;
    if (located.row >= 0)
        name = table.value(located.row, QStringLiteral("NOME_GRUPO")).toString();
    Composition c;
    c.target = target;
    c.title = field->title + QStringLiteral(" - ")
              + (g.group.isNull() ? kLooseTitles
                                  : QString::fromUtf8("%1 (família %2, grupo %3)")
                                        .arg(name)
                                        .arg(g.family.toLongLong())
                                        .arg(g.group.toLongLong()))
                    .trimmed()
              + columnSuffix(statement, target, column);
    takeLists(datasets, p);
    const auto bind = [&](platform::db::Query &q, qsizetype) {
        if (field->list == GroupField::List::Stock)
            q.bind(QStringLiteral("final"), field->closing ? 1 : 0);
        bindPeriod(q, column);
        datasets.bindLists(q);
        q.bind(QStringLiteral("codigo_familia"), g.family);
        q.bind(QStringLiteral("codigo_grupo"), g.group);
    };
    switch (field->list) {
    case GroupField::List::Stock:
        readRows(c, datasets, {statementText(resource("qr_composicao_estoques"))}, bind);
        break;
    case GroupField::List::Purchases:
        readRows(c, datasets, {statementText(resource("qr_composicao_compras"))}, bind);
        break;
    case GroupField::List::Sales: {
        // without group, its two arms side by side; a title's rows may come from both (one note
        // of the title without item, another with items without group), the rows without item last
        const QString noGroup = QStringLiteral("cast(:codigo_grupo as integer) is null");
        readRows(c, datasets,
                 statementsByBlock(statementText(resource("qr_composicao_vendas")),
                                   [&](const QString &arm) { return g.group.isNull() && arm.contains(noGroup); }),
                 bind);
        orderRows(c, {QStringLiteral("DATA"), QStringLiteral("TITULO"), QStringLiteral("ID_ITEM_NOTA")});
        dropColumn(c, QStringLiteral("ID_ITEM_NOTA"));
        break;
    }
    }
    // The group's documents of this kind are all in its other row: this one holds 0 for them.
    if (!located.fed)
        c.rows.clear();
    c.amountColumn = int(c.columns.indexOf(field->amount));
    settle(c, located.row >= 0 ? table.value(located.row, target.field) : QVariant());
    return c;
}

Composition expenseComposition(DreDatasets &datasets, const DreParametros &p, const IncomeStatement &statement,
                               const ExplainTarget &target, const TargetColumn &column)
{
    if (target.costObject && !p.quebrarObjetoCusto)
        throw ExplainTargetNotFound(QString::fromUtf8("O demonstrativo de despesas não está quebrado por objeto de custo; "
                                                      "informe só a conta (CONTA:%1).")
                                        .arg(target.account));
    const ExpenseBalance *balance = nullptr;
    for (const ExpenseBalance &b : statement.expenseBalances()) {
        const bool sameObject = target.costObject ? sameCode(b.codigoObjetoCusto, *target.costObject)
                                                  : b.codigoObjetoCusto.isNull();
        if (b.codigoEmpenho.toString() == target.account && sameObject) {
            balance = &b;
            break;
        }
    }
    if (!balance) {
        QString row = QString::fromUtf8("a conta %1").arg(target.account);
        if (target.costObject)
            row += QString::fromUtf8(" no objeto de custo %1").arg(*target.costObject);
        else if (p.quebrarObjetoCusto)
            row += QString::fromUtf8(" sem objeto de custo");
        throw ExplainTargetNotFound(QString::fromUtf8("O demonstrativo de despesas não tem %1.").arg(row));
    }
    Composition c;
    c.target = target;
    c.title = QString::fromUtf8("Despesas - %1 %2").arg(target.account, balance->contaContabil.toString());
    if (p.quebrarObjetoCusto)
        c.title += QStringLiteral(" - ") + balance->descricaoObjetoCusto.toString();
    c.title += columnSuffix(statement, target, column);
    takeLists(datasets, p);
    readRows(c, datasets, {statementText(resource("qr_composicao_despesa"))}, [&](platform::db::Query &q, qsizetype) {
        bindPeriod(q, column);
        datasets.bindLists(q);
        q.bind(QStringLiteral("listar_objeto_custo"), p.quebrarObjetoCusto ? 1 : 0);
        q.bind(QStringLiteral("codigo_empenho"), target.account);
        q.bind(QStringLiteral("codigo_objeto_custo"), target.costObject ? QVariant(*target.costObject) : QVariant());
    });
    c.amountColumn = int(c.columns.indexOf(QStringLiteral("VALOR")));
    settle(c, balance->saldos.value(column.index));
    return c;
}

QVariant lineAmount(const StatementLine &line, qsizetype column)
{
    return line.amounts.isEmpty() ? line.amount : line.amounts.value(column);
}

const StatementLine &statementLine(const IncomeStatement &statement, const QString &field)
{
    const StatementLine *line = statement.line(field);
    if (!line)
        throw ExplainTargetNotFound(QString::fromUtf8("O demonstrativo não tem a linha %1.").arg(field));
    return *line;
}

QString lineTitle(const StatementLine &line)
{
    return line.spec.caption.trimmed();
}

// A line whose amount is the total of a family/group column: the rows of that column.
Composition familyGroupTotalComposition(const IncomeStatement &statement, const StatementLine &line,
                                        const QString &measure, const TargetColumn &column, Composition c)
{
    const DatasetTable &table = statement.familiesAndGroups(column.index);
    const QStringList keys{QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("CODIGO_GRUPO"), QStringLiteral("NOME_GRUPO")};
    QList<int> from;
    for (const QString &key : keys) {
        from << table.column(key);
        addColumn(c, key, from.last() >= 0 ? table.types.value(from.last()) : textType());
    }
    addColumn(c, QStringLiteral("VALOR"), numberType());
    from << table.column(measure);
    c.rows.reserve(table.rowCount());
    for (const QList<QVariant> &source : table.rows) {
        QList<QVariant> row;
        for (int i : std::as_const(from))
            row << (i >= 0 ? source.value(i) : QVariant());
        c.rows << row;
    }
    c.amountColumn = 3;
    settle(c, lineAmount(line, column.index));
    return c;
}

// The expense total: the rows of the expense statement with their balances.
Composition expenseTotalComposition(const IncomeStatement &statement, const StatementLine &line,
                                    const TargetColumn &column, Composition c)
{
    const DatasetTable &expenses = statement.expenses();
    auto typeOf = [&](const QString &key, QMetaType fallback) {
        const int i = expenses.column(key);
        return i >= 0 ? expenses.types.value(i) : fallback;
    };
    addColumn(c, QStringLiteral("CODIGO_OBJETO_CUSTO"), typeOf(QStringLiteral("CODIGO_OBJETO_CUSTO"), QMetaType::fromType<int>()));
    addColumn(c, QStringLiteral("DESCRICAO_OBJETO_CUSTO"), textType());
    addColumn(c, QStringLiteral("CODIGO_EMPENHO"), typeOf(QStringLiteral("CODIGO_EMPENHO"), QMetaType::fromType<int>()));
    addColumn(c, QStringLiteral("CONTA_CONTABIL"), textType());
    addColumn(c, QStringLiteral("SALDO"), numberType());
    for (const ExpenseBalance &b : statement.expenseBalances()) {
        const QVariant saldo = b.saldos.value(column.index);
        if (!saldo.isNull() && saldo.isValid())
            c.rows << QList<QVariant>{b.codigoObjetoCusto, b.descricaoObjetoCusto, b.codigoEmpenho, b.contaContabil, saldo};
    }
    c.amountColumn = 4;
    settle(c, lineAmount(line, column.index));
    return c;
}

// A result line: the lines it is worked out from, each signed as it enters the result.
Composition resultComposition(const IncomeStatement &statement, const StatementLine &line,
                              const QList<QPair<QString, int>> &from, const TargetColumn &column, Composition c)
{
    addColumn(c, QStringLiteral("CAMPO"), textType());
    addColumn(c, QStringLiteral("LINHA"), textType());
    addColumn(c, QStringLiteral("SINAL"), textType());
    addColumn(c, QStringLiteral("VALOR"), numberType());
    addColumn(c, QStringLiteral("PARCELA"), numberType());
    for (const auto &[field, sign] : from) {
        const StatementLine &operand = statementLine(statement, field);
        const QVariant amount = lineAmount(operand, column.index);
        c.rows << QList<QVariant>{field, lineTitle(operand), sign < 0 ? QStringLiteral("(-)") : QStringLiteral("(+)"),
                                  amount, sign < 0 ? negated(amount) : amount};
    }
    c.amountColumn = 4;
    settle(c, lineAmount(line, column.index));
    return c;
}

// The percentage of sales: its two terms; no sum, so the figure is checked by working it out
// again as the statement does, from the lines shown.
Composition percentageComposition(const IncomeStatement &statement, const StatementLine &line,
                                  const TargetColumn &column, Composition c)
{
    addColumn(c, QStringLiteral("CAMPO"), textType());
    addColumn(c, QStringLiteral("LINHA"), textType());
    addColumn(c, QStringLiteral("VALOR"), numberType());
    for (const char *field : {"LUCRO_LIQUIDO", "RECEITAS_VENDAS"}) {
        const StatementLine &term = statementLine(statement, QString::fromLatin1(field));
        c.rows << QList<QVariant>{QString::fromLatin1(field), lineTitle(term), lineAmount(term, column.index)};
    }
    platform::db::Query q;
    q.setSql(statementText(resource("qr_lucroliquido")));
    q.bind(QStringLiteral("lucro_bruto"),
           orZero(lineAmount(statementLine(statement, QStringLiteral("LUCRO_BRUTO_ATUALIZADO")), column.index)));
    q.bind(QStringLiteral("total_despesas"), orZero(lineAmount(statementLine(statement, QStringLiteral("VALOR_TOTAL")), column.index)));
    q.bind(QStringLiteral("valor_Venda"), orZero(lineAmount(statementLine(statement, QStringLiteral("RECEITAS_VENDAS")), column.index)));
    q.open();
    const QVariant workedOut = q.field(QStringLiteral("PERC_SOBRE_FATURAMENTO")).value();
    const QVariant figure = lineAmount(line, column.index);
    DecimalSum sum;
    sum.add(workedOut);
    if (!sum.equals(figure))
        throw CompositionMismatch(QString::fromUtf8("\"%1\" refeito a partir das linhas dá %2, o demonstrativo mostra %3.")
                                      .arg(c.title, decimalDisplay(sum.text(), -1), decimalDisplay(figure, -1)));
    c.amountColumn = -1;
    c.total = amountText(figure);
    return c;
}

Composition lineComposition(DreDatasets &datasets, const DreParametros &p, const IncomeStatement &statement,
                            const ExplainTarget &target, const TargetColumn &column)
{
    const StatementLine &line = statementLine(statement, target.field);
    Composition c;
    c.target = target;
    c.title = lineTitle(line) + columnSuffix(statement, target, column);
    if (fedByBlocks(target.field)) {
        takeLists(datasets, p);
        // the blocks of the line side by side
        QStringList statements =
            statementsByBlock(statementText(resource("qr_composicao_lucro_bruto")), blocksOfLine(target.field));
        QList<TargetColumn> periods(statements.size(), column);
        if (statements.size() == 1 && readInHalves(target.field) && standsOnItsDates(statements.first())
            && column.from < column.to && datasets.sideBySide() > 1) {
            // one block, whose rows each stand on their own date: its halves of the period side by
            // side, rather than the period on one session while the other waits
            periods = {column, column};
            periods[0].to = column.from.addDays(column.from.daysTo(column.to) / 2);
            periods[1].from = periods[0].to.addDays(1);
            statements << statements.first();
        }
        readRows(c, datasets, statements, [&](platform::db::Query &q, qsizetype i) {
            bindPeriod(q, periods.at(i));
            datasets.bindLists(q);
            q.bind(QStringLiteral("campo"), target.field);
        });
        orderRows(c, {QStringLiteral("DATA"), QStringLiteral("BLOCO"), QStringLiteral("SEQUENCIAL")});
        c.amountColumn = int(c.columns.indexOf(QStringLiteral("VALOR")));
        settle(c, lineAmount(line, column.index));
        return c;
    }
    if (const QString measure = familyGroupTotal(target.field); !measure.isEmpty())
        return familyGroupTotalComposition(statement, line, measure, column, std::move(c));
    if (target.field == u"VALOR_TOTAL")
        return expenseTotalComposition(statement, line, column, std::move(c));
    if (target.field == u"PERC_SOBRE_FATURAMENTO")
        return percentageComposition(statement, line, column, std::move(c));
    const QList<QPair<QString, int>> from = operands(target.field);
    if (from.isEmpty())
        throw ExplainTargetNotFound(QString::fromUtf8("A linha %1 não tem composição.").arg(target.field));
    return resultComposition(statement, line, from, column, std::move(c));
}

} // namespace

Composition readComposition(DreDatasets &datasets, const DreParametros &parametros, const IncomeStatement &statement,
                            const ExplainTarget &target)
{
    const TargetColumn column = targetColumn(statement, parametros, target.column);
    // A company's column reads that company alone, as its figures were read.
    DreParametros p = parametros;
    const StatementColumn read = statement.columns().value(column.index);
    if (read.kind == StatementColumn::Kind::Company)
        p.linhasEmpresa = {QString::number(read.company)};
    Composition c = [&] {
        switch (target.kind) {
        case Kind::FamilyGroup:
            return familyGroupComposition(datasets, p, statement, target, column);
        case Kind::Expense:
            return expenseComposition(datasets, p, statement, target, column);
        case Kind::Line:
            break;
        }
        return lineComposition(datasets, p, statement, target, column);
    }();
    // Read where the statement was read, as of no earlier an instant.
    c.replayedUntil = statement.heading().replayedUntil;
    return c;
}

} // namespace module::reports::income_statement
