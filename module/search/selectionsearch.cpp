/*
 * Composes the lines of the multi-selection search and its active-flag condition, reusing the
 * anchors of the single-pick statement so that the same marker lookup works on both.
 */
#include "module/search/selectionsearch.h"

#include "module/search/searchstatement.h"

namespace module::search::selection {

QStringList openLines(const QString &sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), statement::WhereMarker,
            statement::OrderByMarker};
}

QString activeFlagColumn(const QString &nomeCampoAtivo, const QString &sql)
{
    if (!nomeCampoAtivo.isEmpty())
        return nomeCampoAtivo;
    // Upper-casing makes the test ignore case: a statement with "t.ativo" yields ATIVO.
    return sql.toUpper().contains(QLatin1String("ATIVO")) ? QStringLiteral("ATIVO") : QString();
}

std::optional<QString> activeFlagLine(const QString &quotedColumn, bool ativos, bool inativos)
{
    // An empty line means no restriction, which differs from the nullopt at the end, where there
    // is nothing to search for.
    if (ativos && inativos)
        return QString();
    if (ativos)
        return QStringLiteral(" AND ") + quotedColumn + QStringLiteral(" = 1 ");
    if (inativos)
        return QStringLiteral(" AND ") + quotedColumn + QStringLiteral(" = 0 ");
    return std::nullopt;
}

} // namespace module::search::selection
