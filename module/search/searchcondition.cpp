#include "module/search/searchcondition.h"

#include "module/data/textcase.h"
#include "platform/db/sqlparameters.h"

#include "module/search/searchstatement.h"
#include "platform/db/decimaltext.h"

#include <QLocale>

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

bool likeMatches(QStringView text, QStringView pattern)
{
    // Greedy with one point of return: the last "%" seen takes one more character on a mismatch.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

std::optional<RowCondition> rowCondition(CaseOption caseOption, const QString &operador, const QString &text,
                                         ColumnKind kind)
{
    QString typed = text;
    if (caseOption == CaseOption::Maiusculas)
        typed = module::data::upperCased(typed);
    else if (caseOption == CaseOption::Minusculas)
        typed = module::data::lowerCased(typed);
    const std::optional<Comparison> comparison = Predicado(operador, typed);
    if (!comparison)
        return std::nullopt;
    RowCondition c;
    c.m_case = caseOption;
    c.m_kind = kind;
    c.m_operator = operador;
    c.m_value = comparison->value;
    c.m_like = comparison->isLike;
    if (!c.m_like && caseOption == CaseOption::Identico) {
        // Read as the user writes it: the locale's grouping and decimal separators.
        const QLocale locale;
        QString number = c.m_value;
        number.remove(locale.groupSeparator());
        number.replace(locale.decimalPoint(), QStringLiteral("."));
        if (platform::db::isDecimalText(number))
            c.m_number = number;
        c.m_date = QDate::fromString(c.m_value, QStringLiteral("dd/MM/yyyy"));
    }
    return c;
}

bool RowCondition::matches(const QString &shown, const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return false; // NULL satisfies no comparison
    QString column = shown;
    if (m_case == CaseOption::Maiusculas)
        column = module::data::upperCased(column);
    else if (m_case == CaseOption::Minusculas)
        column = module::data::lowerCased(column);
    if (m_like)
        return likeMatches(column, m_value);
    int order = 0;
    if (m_case == CaseOption::Identico && m_kind == ColumnKind::Number) {
        const std::optional<int> c = platform::db::compareDecimalText(value.toString(), m_number);
        if (!c)
            return false;
        order = *c;
    } else if (m_case == CaseOption::Identico && m_kind == ColumnKind::Date) {
        const QDate date = value.toDate();
        if (!m_date.isValid() || !date.isValid())
            return false;
        order = date < m_date ? -1 : (date > m_date ? 1 : 0);
    } else {
        const int c = column.compare(m_value);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (m_operator == QLatin1String("="))
        return order == 0;
    if (m_operator == QLatin1String("<>"))
        return order != 0;
    if (m_operator == QLatin1String("<"))
        return order < 0;
    if (m_operator == QLatin1String("<="))
        return order <= 0;
    if (m_operator == QLatin1String(">"))
        return order > 0;
    return order >= 0;
}

} // namespace module::search::condition
