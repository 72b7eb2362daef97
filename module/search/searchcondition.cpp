#include "module/search/searchcondition.h"

#include "module/data/sessionhelpers.h"
#include "platform/db/sqlparameters.h"

#include "module/search/searchstatement.h"

namespace module::search::condition {

QStringList comparisons()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

std::optional<Comparison> Predicado(const QString &operador, const QString &valor)
{
    const QString value = statement::trimBlanks(valor);
    // No escape character: "%" and "_" stay wildcards, and a backslash is one more character to
    // find (with the default one, a backslash at the end is an error and elsewhere it hides the
    // character after it).
    const QString like = QStringLiteral("LIKE :") + ParameterName + QStringLiteral(" ESCAPE ''");
    if (operador == QLatin1String("Contendo"))
        return Comparison{like, u'%' + value + u'%', true};
    if (operador == QLatin1String("Iniciado"))
        return Comparison{like, value + u'%', true};
    if (operador == QLatin1String("Finalizado"))
        return Comparison{like, u'%' + value, true};
    static const QStringList operators{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                       QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (operators.contains(operador))
        return Comparison{operador + QStringLiteral(" :") + ParameterName, value, false};
    return std::nullopt;
}

std::optional<SearchCondition> searchCondition(const QString &column, CaseOption caseOption,
                                               const QString &operador, const QString &text, ColumnKind kind)
{
    QString value = text;
    if (caseOption == CaseOption::Maiusculas)
        value = module::data::upperCased(value);
    else if (caseOption == CaseOption::Minusculas)
        value = module::data::lowerCased(value);

    const std::optional<Comparison> comparison = Predicado(operador, value);
    if (!comparison)
        return std::nullopt;

    // PostgreSQL has Upper, Lower and LIKE for text only; the cast lets a number or date column be
    // searched by its text too. A plain comparison with "Idêntico" keeps the column's own type, so
    // the server reads the value as that type.
    const QString quoted = platform::db::quoteIdentifier(column);
    const QString asText = quoted + QStringLiteral("::text");
    QString expression;
    QString comparisonSql = comparison->sql;
    switch (caseOption) {
    case CaseOption::Maiusculas:
        expression = QStringLiteral("Upper(") + asText + u')';
        break;
    case CaseOption::Minusculas:
        expression = QStringLiteral("Lower(") + asText + u')';
        break;
    case CaseOption::Identico:
        expression = comparison->isLike ? asText : quoted;
        if (!comparison->isLike && kind != ColumnKind::Text) {
            // The typed number or date is read the way the user writes it (decimal comma,
            // dd/mm/yyyy), as the session's national-language settings say.
            const QString parameter = u':' + ParameterName;
            const QString reader = kind == ColumnKind::Number ? QStringLiteral("korva.nls_numero(")
                                                              : QStringLiteral("korva.nls_data(");
            comparisonSql.replace(parameter, reader + parameter + u')');
        }
        break;
    }
    return SearchCondition{QStringLiteral("WHERE ") + expression + u' ' + comparisonSql, comparison->value};
}

} // namespace module::search::condition
