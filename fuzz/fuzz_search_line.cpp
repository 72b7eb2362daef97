// A search dialog's statement: any column name, case option, comparison and typed text, put
// below the caller's statement and sorted by any column. The typed text must never reach the
// statement's text (the statement is the same whatever was typed) and travels as the one bound
// parameter; no column name can end its quotes or add a parameter or a comment.
#include "fuzz/fuzzinput.h"
#include "module/data/textcase.h"
#include "module/search/searchcondition.h"
#include "module/search/searchstatement.h"
#include "platform/app/failure.h"
#include "platform/db/sqlparameters.h"

using namespace module::search;

namespace {

// The name inside a quoted identifier: the outer quotes gone, each doubled quote one; nothing
// when a quote inside stands alone (it would end the identifier there).
std::optional<QString> unquoted(const QString &quoted)
{
    if (quoted.size() < 2 || !quoted.startsWith(u'"') || !quoted.endsWith(u'"'))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted.at(i) == u'"') {
            if (i + 2 >= quoted.size() || quoted.at(i + 1) != u'"')
                return std::nullopt;
            ++i;
        }
        out += quoted.at(i);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    const auto caseOption = condition::CaseOption(choice % 3);
    const auto kind = condition::ColumnKind((choice >> 2) % 3);
    const QStringList comparisons = condition::comparisons();
    const uint8_t op = in.byte();
    const QString column = in.text();
    const QString operador = op < 240 ? comparisons[op % comparisons.size()] : in.text();
    const QString typed = in.text();
    const QString orderColumn = in.text();

    std::optional<condition::SearchCondition> found;
    try {
        found = condition::searchCondition(column, caseOption, operador, typed, kind);
    } catch (const platform::app::ConversionError &) {
        // A NUL character in a column name is refused: no name of a column holds one.
        if (!column.contains(QChar(0)))
            fuzz::broken("refused a column name without NUL", column);
        return 0;
    }
    if (found.has_value() != comparisons.contains(operador))
        fuzz::broken("a comparison text taken or refused wrongly", operador);
    if (!found)
        return 0;

    // The statement's text is the same for any other typed text.
    for (const QString &other : {QString(), QStringLiteral("x"), QStringLiteral("' or 1=1 --")}) {
        const auto again = condition::searchCondition(column, caseOption, operador, other, kind);
        if (!again || again->line != found->line)
            fuzz::broken("the typed text changed the statement", found->line);
    }
    const QString quoted = platform::db::quoteIdentifier(column);
    if (unquoted(quoted) != column)
        fuzz::broken("a column name that does not stay inside its quotes", quoted);
    if (!found->line.contains(quoted))
        fuzz::broken("the column is not in the search line as quoted", found->line);

    // What is bound: the typed text trimmed (and in the case asked for), with the wildcards of
    // the three LIKE comparisons around it.
    const QString value = statement::trimBlanks(caseOption == condition::CaseOption::Maiusculas ? module::data::upperCased(typed)
                                                : caseOption == condition::CaseOption::Minusculas ? module::data::lowerCased(typed)
                                                                                                   : typed);
    const QString bound = operador == u"Contendo" ? u'%' + value + u'%'
                        : operador == u"Iniciado" ? value + u'%'
                        : operador == u"Finalizado" ? u'%' + value
                                                    : value;
    if (found->value != bound)
        fuzz::broken("bound another value than the one typed", found->value);

    // The whole statement: one parameter, the search's.
    QStringList lines;
    try {
        lines = statement::openLines(QStringLiteral("select codigo, nome from korva_fis.empresa"), orderColumn);
        statement::replaceSearchLine(lines, found->line);
        statement::replaceOrderLine(lines, orderColumn.isEmpty() ? column : orderColumn);
    } catch (const platform::app::ConversionError &) {
        if (!orderColumn.contains(QChar(0)))
            fuzz::broken("refused a sort column without NUL", orderColumn);
        return 0;
    }
    // (A column named like an anchor comment would be taken for the anchor; the columns are the
    // caller's, never typed.)
    const int where = statement::markerLine(lines, statement::WhereMarker);
    if (!column.contains(QStringLiteral("/*")) && !orderColumn.contains(QStringLiteral("/*"))
        && (where < 0 || lines.value(where + 1) != found->line))
        fuzz::broken("the search line is not below its anchor", lines.join(u'\n'));
    if (lines.constLast() != statement::orderLine(orderColumn.isEmpty() ? column : orderColumn))
        fuzz::broken("the order line is not last", lines.join(u'\n'));
    const platform::db::PositionalStatement positional = platform::db::toPositional(lines.join(u'\n'));
    if (positional.names != QStringList{condition::ParameterName})
        fuzz::broken("parameters other than the search's", positional.names.join(u','));
    return 0;
}
