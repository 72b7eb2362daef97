#pragma once

#include <QString>
#include <QStringList>
#include <QDate>
#include <QVariant>

#include <optional>

// The search line of a search dialog: "WHERE", a column expression and a comparison. The text the
// user typed never becomes part of the statement; it travels as the bound parameter
// ":valor_pesquisa".
namespace module::search::condition {

inline const QString ParameterName = QStringLiteral("valor_pesquisa");

// The case options of the search panel.
enum class CaseOption {
    Maiusculas, // value in upper case, column through Upper
    Minusculas, // value in lower case, column through Lower
    Identico,   // both as they are
};

// What the searched column holds, as far as reading the typed value goes.
enum class ColumnKind {
    Text,
    Number, // the typed value is read with the session's decimal comma
    Date,   // the typed value is read as dd/mm/yyyy, optionally with the time
};

// The nine comparisons, in the order the comparison list offers them.
QStringList comparisons();

struct Comparison
{
    QString sql;   // operator and parameter, e.g. "LIKE :valor_pesquisa"
    QString value; // what the parameter is bound to
    bool isLike = false;
};

// The comparison part of a search line for one of the nine comparison texts; nothing for any
// other text. The value is trimmed of blanks and control characters first; percent signs and
// underscores in it keep their LIKE meaning, a backslash is a character like any other.
std::optional<Comparison> Predicado(const QString &operador, const QString &valor);

struct SearchCondition
{
    QString line;  // "WHERE <column expression> <comparison>"
    QString value; // bound to ParameterName
};

// The whole search line for a column, case option, comparison text and typed text; nothing when
// the comparison text is not one of the nine.
std::optional<SearchCondition> searchCondition(const QString &column, CaseOption caseOption,
                                               const QString &operador, const QString &text,
                                               ColumnKind kind = ColumnKind::Text);

// The same search over rows the module already holds (a list, not a statement): the comparison,
// the case option and the typed text read as the search line reads them on the server, against
// each value's text as the grid shows it.
class RowCondition
{
public:
    // `shown` is the value as the grid shows it; `value` the value itself (numbers as exact
    // decimal text), consulted by a plain comparison with "Idêntico" on a number or date column.
    bool matches(const QString &shown, const QVariant &value) const;

private:
    friend std::optional<RowCondition> rowCondition(CaseOption, const QString &, const QString &, ColumnKind);
    CaseOption m_case = CaseOption::Maiusculas;
    ColumnKind m_kind = ColumnKind::Text;
    QString m_operator;
    QString m_value; // the LIKE pattern, or the value compared with
    bool m_like = false;
    QString m_number; // the typed number as decimal text; empty when it is none
    QDate m_date;
};

// Nothing when the comparison text is not one of the nine.
std::optional<RowCondition> rowCondition(CaseOption caseOption, const QString &operador, const QString &text,
                                         ColumnKind kind = ColumnKind::Text);

// LIKE as the server reads it without an escape character: "%" any run of characters, "_" any
// one character, everything else itself.
bool likeMatches(QStringView text, QStringView pattern);

} // namespace module::search::condition
