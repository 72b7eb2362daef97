/*
 * Turns the command line into a filled Options or a single error message, and holds the help text.
 * parseOptions looks for a help request first, then scans flags and values, some straight into the
 * Options and some into local strings that are converted afterwards. The order of the later checks
 * matters: the trial build of the columns needs companies, dates and mode already in place, and an
 * explain target is then held against the resulting column count. Parsing stops at the first
 * problem found.
 */
#include "apps/dre/options.h"

#include "module/reports/income_statement/statement/periodcheck.h"
#include "platform/app/failure.h"
#include "platform/dates/typeddate.h"

#include <QHash>
#include <QSet>

#include <tuple>

#include <limits>

namespace apps::dre {

// Accepts plain ASCII digits with optional spaces or tabs around them and returns nothing for any
// other text. Thus " 007 " gives 7, while "+5", "1 2", "0" and the empty string are refused.
std::optional<int> parseCompanyCode(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        // Compared by hand instead of with QChar::isDigit, which would also accept the digits of
        // other scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
        // it is at most 2147483647 before the next step, which gives at most 21474836479. The text
        // 2147483648 is refused on its last digit.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return int(value);
}

// Derives the columns from the options alone, before any data is read. It can throw
// ColumnsRefused; parseOptions calls it once inside a try for that reason, and main calls it later
// to tell how many columns are being read.
QList<module::reports::income_statement::StatementColumn> optionColumns(const Options &o)
{
    QList<qint64> companies;
    for (int code : o.companies)
        companies << code;
    return module::reports::income_statement::statementColumns(o.columns, o.from, o.to, companies, o.accumulated);
}

// The text goes through arg(), so a percent sign followed by a digit is a placeholder. The bare
// percent signs in the help are harmless because no digit follows them; keep it so when editing.
QString usage()
{
    return QStringLiteral(
        "uso: dre --companies N[,N...] --from DATA --to DATA [--cost-objects]\n"
        "           [--columns period|months|previous-year|previous-period|companies|quarters]\n"
        "           [--accumulated]\n"
        "           [--analysis vertical|horizontal|vertical,horizontal] [--charts]\n"
        "           [--json ARQUIVO|-] [--pdf ARQUIVO] [--xlsx ARQUIVO] [--db CONNINFO]\n"
        "       dre --companies ... --from DATA --to DATA [...] --explain ALVO --json ARQUIVO|-\n"
        "\n"
        "Gera o Demonstrativo do Resultado do Exercício das empresas e do período informados.\n"
        "  --companies N[,N...]  códigos das empresas (inteiros de 1 a 2147483647); a primeira\n"
        "                        dá nome ao relatório\n"
        "  --from, --to DATA     início e fim do período: dd/mm/aaaa, d/m/aaaa, dd/mm/aa (o ano\n"
        "                        de 80 anos antes a 19 depois do atual) ou aaaa-mm-dd\n"
        "  --cost-objects        despesas quebradas por objeto de custo\n"
        "  --columns MODO        as colunas do demonstrativo (period quando omitido):\n"
        "                          period           o período informado, numa coluna\n"
        "                          months           uma coluna por mês do período (o primeiro e o\n"
        "                                           último cortados nas datas informadas), no\n"
        "                                           máximo 12, e o total do período\n"
        "                          previous-year    o período e, ao lado, as mesmas datas um ano\n"
        "                                           antes (29/02 passa a 28/02)\n"
        "                          previous-period  o período e, ao lado, os mesmos dias\n"
        "                                           terminando na véspera do início\n"
        "                          companies        uma coluna por empresa de --companies, na ordem\n"
        "                                           dada (um código repetido uma vez só), no máximo\n"
        "                                           %1, e o consolidado de todas\n"
        "                          quarters         uma coluna por trimestre civil do período (o\n"
        "                                           primeiro e o último cortados nas datas\n"
        "                                           informadas) e o total do período\n"
        "  --accumulated         com months ou quarters, cada coluna vai do primeiro dia do\n"
        "                        período ao seu último dia (a última é o período todo, sem total)\n"
        "  --analysis LISTA      análises ao lado dos valores, separadas por vírgula:\n"
        "                          vertical    cada linha em % das Receitas de Vendas da coluna\n"
        "                          horizontal  a variação em % sobre a coluna comparada (o mês\n"
        "                                      anterior, ou o período de comparação); em branco\n"
        "                                      quando o valor anterior é zero ou vazio\n"
        "  --charts              gráficos depois do demonstrativo no PDF (a cascata das vendas ao\n"
        "                        lucro líquido, as margens dos grupos e, com várias colunas, os\n"
        "                        resultados de cada uma) e na planilha, sobre as suas células\n"
        "  --json ARQUIVO|-      os quatro conjuntos de dados em JSON (- para a saída padrão)\n"
        "  --pdf ARQUIVO         o demonstrativo em PDF\n"
        "  --xlsx ARQUIVO        o demonstrativo em planilha\n"
        "  --db CONNINFO         onde conectar (palavras-chave da libpq); sem ela, KORVA_DRE_DB,\n"
        "                        ou o conninfo da seção [database] do arquivo de configuração\n"
        "                        ($KORVA_SETTINGS, senão ~/.config/korva/dre.conf)\n"
        "  --explain ALVO        grava em --json, no lugar do demonstrativo, as linhas que somam um\n"
        "                        valor dele: {\"target\", \"title\", \"total\", \"amount\", \"columns\",\n"
        "                        \"captions\", \"rows\"}; \"total\" é o valor do demonstrativo, conferido\n"
        "                        com a soma exata da coluna \"amount\". ALVO é um destes:\n"
        "                          CAMPO                 uma linha do demonstrativo, pelo \"field\" das\n"
        "                                                linhas do JSON (RECEITAS_VENDAS, CMV,\n"
        "                                                LUCRO_LIQUIDO, ...): as notas e títulos que a\n"
        "                                                somam, ou as linhas de que o resultado é feito\n"
        "                          GRUPO:F/G:COLUNA      a coluna (VENDA_VALOR, COMPRA_QUANTIDADE,\n"
        "                                                VALOR_ESTOQUE_INICIAL, ...) do grupo G da\n"
        "                                                família F; GRUPO:G:COLUNA quando só uma família\n"
        "                                                tem o grupo G; GRUPO:AVULSOS:COLUNA a linha dos\n"
        "                                                TITULOS AVULSOS\n"
        "                          GRUPO:F/G/SEMNOME:COLUNA, GRUPO:F/G/AVULSOS:COLUNA\n"
        "                                                um grupo sem nome sai em duas linhas, os\n"
        "                                                estoques e as compras numa sem nome e as\n"
        "                                                vendas numa TITULOS AVULSOS: cada uma pelo\n"
        "                                                nome; GRUPO:F/G:COLUNA é a dos documentos\n"
        "                                                da COLUNA\n"
        "                          CONTA:C[:O]           a conta C do demonstrativo de despesas; com\n"
        "                                                --cost-objects, no objeto de custo O (sem O, a\n"
        "                                                linha da conta sem objeto de custo)\n"
        "                        seguido de @N para a N-ésima coluna de --columns (ex.: as vendas do\n"
        "                        grupo 2 da família 1 em março, num ano com --columns months:\n"
        "                        GRUPO:1/2:VENDA_VALOR@3)\n"
        "  -h, --help            esta ajuda\n"
        "\n"
        "Cada ARQUIVO é um arquivo comum ou um nome novo numa pasta existente, nunca o arquivo da\n"
        "saída padrão; só é gravado quando todas as saídas deram certo.\n"
        "Saída: 0 concluído, 2 argumentos inválidos (--db, KORVA_DRE_DB ou conninfo malformado,\n"
        "KORVA_DRE_LOCK_TIMEOUT ou lock_timeout inválido e um ALVO que o demonstrativo não tem\n"
        "incluídos), 3 sem dados, 1 falha do banco ou da gravação.\n")
        .arg(module::reports::income_statement::kMaxCompanyColumns);
}

namespace {
// Text typed by the user passes through here before it is put into an error message.
QString shown(const QString &value)
{
    return platform::app::quotedValue(value);
}

// Whether --help or -h stands alone as an option somewhere on the line: it wins over anything
// else wrong there. What follows a flag that takes a value is that value, whatever it looks like
// ("--pdf -h" writes a file named -h); a value that starts with "--" is no value (see below), so
// "--pdf --help" asks for help.
bool asksForHelp(const QStringList &args, const QHash<QString, QString *> &valueFlags)
{
    // Uses the map only for its keys; nothing is stored through the pointers in this pass.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--help" || a == u"-h")
            return true;
        // Steps over a value by the same "--" rule that the value lambda in parseOptions applies.
        // If the two differed, a value could be taken for a help request or a help request for a
        // value.
        if (valueFlags.contains(a) && i + 1 < args.size() && !args.at(i + 1).startsWith(QStringLiteral("--")))
            ++i;
    }
    return false;
}
}

// Returns false with *error set at the first problem, and *o may then be partly filled. It expects
// a freshly constructed Options: company codes are appended, and an analysis already ticked would
// be taken for a repeated name.
bool parseOptions(const QStringList &args, Options *o, QString *error)
{
    QString from, to, companies, columns, analysis, explain;
    // Paths and the connection text go straight into the Options, since they are kept as typed.
    // The flags aimed at local strings need conversion, which waits until the whole line has been
    // scanned, so the flags may come in any order.
    const QHash<QString, QString *> valueFlags{
        {QStringLiteral("--companies"), &companies}, {QStringLiteral("--from"), &from},
        {QStringLiteral("--to"), &to},               {QStringLiteral("--db"), &o->db},
        {QStringLiteral("--json"), &o->json},        {QStringLiteral("--pdf"), &o->pdf},
        {QStringLiteral("--xlsx"), &o->xlsx},        {QStringLiteral("--columns"), &columns},
        {QStringLiteral("--analysis"), &analysis},   {QStringLiteral("--explain"), &explain},
    };
    // Comes before the required flags are checked, so --help alone succeeds. Apart from help, the
    // Options keep their initial values, and the caller must test help before using them.
    if (asksForHelp(args, valueFlags)) {
        o->help = true;
        return true;
    }
    QSet<QString> seen;
    // Takes the argument after a flag and moves the caller's index onto it, so the main loop's own
    // increment lands on the next flag. With --from at index 0 and its date at index 1, i becomes
    // 1 here and 2 on the next round. A lone "-" is accepted as a value, which --json needs for
    // standard output.
    auto value = [&](qsizetype &i, const QString &name, QString *out) {
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QStringLiteral("--"))) {
            *error = QStringLiteral("falta o valor de %1").arg(name);
            return false;
        }
        *out = args.at(++i);
        // Refusing an empty value here lets the later isEmpty() tests mean that the flag was not
        // given.
        if (out->isEmpty()) {
            *error = QStringLiteral("valor vazio em %1").arg(name);
            return false;
        }
        return true;
    };
    const QHash<QString, bool *> switches{
        {QStringLiteral("--cost-objects"), &o->costObjects},
        {QStringLiteral("--charts"), &o->charts},
        {QStringLiteral("--accumulated"), &o->accumulated},
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // QHash::value gives a null pointer for a missing key, so exactly one of these two is set
        // for a known flag and neither for anything else, stray positional words included.
        QString *target = valueFlags.value(a);
        bool *tick = switches.value(a);
        if (!target && !tick) {
            *error = QStringLiteral("argumento desconhecido: %1").arg(shown(a));
            return false;
        }
        // A repeated flag is an error, so neither occurrence silently wins. Only flags are
        // recorded in seen; a value equal to an earlier value is no repetition.
        if (seen.contains(a)) {
            *error = QStringLiteral("%1 informado mais de uma vez").arg(shown(a));
            return false;
        }
        seen.insert(a);
        if (target && !value(i, a, target))
            return false;
        if (tick)
            *tick = true;
    }
    if (companies.isEmpty()) { *error = QStringLiteral("informe --companies (ex.: 1,2)"); return false; }
    // split keeps empty parts, so "1,,2" and "1," fail on the empty code instead of quietly losing
    // it.
    for (const QString &c : companies.split(u',')) {
        const std::optional<int> code = parseCompanyCode(c);
        if (!code) {
            *error = QStringLiteral("código de empresa inválido em --companies: '%1' (inteiro de 1 a 2147483647)").arg(shown(c));
            return false;
        }
        // Order and repetitions are kept: "2,1,2" is stored as 2, 1, 2. Order matters because the
        // first code is the company made current while the PDF is drawn; companiesCaption in
        // main.cpp drops repetitions for the heading.
        o->companies << *code;
    }
    if (from.isEmpty() || to.isEmpty()) {
        *error = QStringLiteral("informe --from e --to (%1, ou aaaa-mm-dd)").arg(platform::dates::typedDateHint());
        return false;
    }
    // Pairs each flag's text with its destination, so both dates are read by the same rules. When
    // both are bad, --from is the one reported.
    for (const auto &[name, text, date] : {std::tuple{"--from", &from, &o->from}, std::tuple{"--to", &to, &o->to}}) {
        const std::optional<QDate> read = platform::dates::readTypedDate(*text);
        if (!read) {
            *error = QStringLiteral("data inválida em %1: '%2'; use %3, ou aaaa-mm-dd")
                         .arg(QLatin1StringView(name), shown(*text), platform::dates::typedDateHint());
            return false;
        }
        *date = *read;
    }
    // Needs both dates converted, since it judges them as a pair.
    if (const QString problem = module::reports::income_statement::periodError(o->from, o->to); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // Without --columns the mode keeps the default that Options gives it.
    if (!columns.isEmpty()) {
        const auto mode = module::reports::income_statement::columnModeFromName(columns);
        if (!mode) {
            *error = QStringLiteral("valor inválido em --columns: '%1' (period, months, previous-year, previous-period, "
                                    "companies ou quarters)")
                         .arg(shown(columns));
            return false;
        }
        o->columns = *mode;
    }
    // Must follow the mode's assignment above; tested earlier, it would judge the default mode
    // instead of the one asked for.
    if (o->accumulated && !module::reports::income_statement::accumulates(o->columns)) {
        *error = QStringLiteral("--accumulated vale só com --columns months ou quarters");
        return false;
    }
    try {
        // The result is dropped: the call is made for its exception, so that a combination the
        // statement refuses ends as a bad argument before any connection is opened. The call in
        // the --explain checks below has no try of its own and relies on this one having accepted
        // the same options.
        optionColumns(*o);
    } catch (const module::reports::income_statement::ColumnsRefused &e) {
        *error = e.message();
        return false;
    }
    if (!analysis.isEmpty()) {
        for (const QString &name : analysis.split(u',')) {
            bool *tick = name == u"vertical" ? &o->analysis.vertical : name == u"horizontal" ? &o->analysis.horizontal : nullptr;
            // An unknown or empty name gives a null pointer, and a name already ticked is a
            // repetition. So "vertical,vertical" and "vertical," are both refused, with the whole
            // list shown in the message.
            if (!tick || *tick) {
                *error = QStringLiteral("valor inválido em --analysis: '%1' (vertical, horizontal ou vertical,horizontal)")
                             .arg(shown(analysis));
                return false;
            }
            *tick = true;
        }
    }
    if (!explain.isEmpty()) {
        // Only the form of the target is settled here. Whether the statement really has such a
        // line is known after it has been read, and main.cpp then reports ExplainTargetNotFound as
        // a bad argument too.
        o->explain = module::reports::income_statement::parseExplainTarget(explain);
        if (!o->explain) {
            *error = QStringLiteral("alvo inválido em --explain: '%1' (CAMPO, GRUPO:F/G:COLUNA, GRUPO:AVULSOS:COLUNA ou "
                                    "CONTA:C[:O], e @N; veja --help)")
                         .arg(shown(explain));
            return false;
        }
        const qsizetype count = optionColumns(*o).size();
        // A column equal to the count is accepted: with three columns, 3 passes and 4 is refused.
        if (o->explain->column > count) {
            *error = QStringLiteral("--explain %1: o demonstrativo terá %2 coluna(s)").arg(shown(explain)).arg(count);
            return false;
        }
        // Without --cost-objects the expenses are not broken down by cost object, so a target
        // naming one would have no line to match.
        if (o->explain->kind == module::reports::income_statement::ExplainTarget::Kind::Expense && o->explain->costObject
            && !o->costObjects) {
            *error = QStringLiteral("--explain %1: o objeto de custo só existe com --cost-objects").arg(shown(explain));
            return false;
        }
        // The composition takes the place of the statement in the JSON output, so a JSON
        // destination is required and the other two formats are refused rather than ignored.
        if (o->json.isEmpty() || !o->pdf.isEmpty() || !o->xlsx.isEmpty()) {
            *error = QStringLiteral("--explain grava só em --json ARQUIVO|-");
            return false;
        }
    }
    // Without an output the run would read the whole statement and keep nothing.
    if (o->json.isEmpty() && o->pdf.isEmpty() && o->xlsx.isEmpty()) {
        *error = QStringLiteral("informe --json ARQUIVO|-, --pdf ARQUIVO ou --xlsx ARQUIVO");
        return false;
    }
    // For --json a dash means standard output; for these two it would otherwise pass as the name
    // of a file.
    for (const auto &[name, path] : {std::pair{"--pdf", &o->pdf}, std::pair{"--xlsx", &o->xlsx}}) {
        if (*path == u"-") {
            *error = QStringLiteral("%1 grava só em arquivo, não na saída padrão").arg(QLatin1StringView(name));
            return false;
        }
    }
    return true;
}

} // namespace apps::dre
