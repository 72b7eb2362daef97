#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What a figure of the statement sums: the figure named (a target) and the rows behind it.
namespace module::reports::income_statement {

// A figure of the statement, as `dre --explain` names it in text:
//   FIELD                        a statement line, by its field (e.g. VENDAS, LUCRO_BRUTO)
//   GRUPO:<group>:<FIELD>        a family/group row's column (e.g. GRUPO:12:COMPRA_VALOR)
//   CONTA:<account>[:<object>]   an expense row: the account and, when the statement breaks
//                                by cost object, the cost object's code
// followed, in a statement of several columns, by "@<n>" for its n-th column (1-based).
struct ExplainTarget
{
    enum class Kind { Line, FamilyGroup, Expense };
    Kind kind = Kind::Line;
    QString field;                     // Line, FamilyGroup: the dataset column, upper case
    qint64 group = 0;                  // FamilyGroup: codigo_grupo
    QString account;                   // Expense: codigo_empenho
    std::optional<qint64> costObject;  // Expense: codigo_objeto_custo, when broken down
    int column = 0;                    // 0: the whole period; n: the statement's n-th column

    bool operator==(const ExplainTarget &) const = default;
};

// The text form above; nothing when the text is not one.
std::optional<ExplainTarget> parseExplainTarget(const QString &text);
QString explainTargetText(const ExplainTarget &target);

// The rows a figure sums, with a total equal to the figure to the digit.
struct Composition
{
    ExplainTarget target;
    QString title;                 // what the window is titled with (the line's caption, ...)
    QStringList columns;           // keys, upper case, as the JSON writes them
    QStringList captions;          // the grid's headings, in the session's language
    QList<QMetaType> types;
    QList<QList<QVariant>> rows;   // numbers as the server's exact decimal text
    int amountColumn = -1;         // the column whose rows add up to the total
    QVariant total;                // exact decimal text; the figure the statement shows
};

} // namespace module::reports::income_statement
