#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What a figure of the statement sums: the figure named (a target) and the rows behind it.
namespace module::reports::income_statement {

// A figure of the statement, as `dre --explain` names it in text:
//   FIELD                        a statement line, by its field (e.g. RECEITAS_VENDAS, LUCRO_BRUTO)
//   GRUPO:<family>/<group>:<FIELD>
//                                a family/group row's column (e.g. GRUPO:3/12:COMPRA_VALOR); a group
//                                code is unique only within its family, so GRUPO:<group>:<FIELD>
//                                names the row only while no other family has that code
//   GRUPO:AVULSOS:<FIELD>        the row of sales titles without a group ("TITULOS AVULSOS")
//   GRUPO:<family>/<group>/SEMNOME:<FIELD>, GRUPO:<family>/<group>/AVULSOS:<FIELD>
//                                a group without a name prints two rows of the same codes: its
//                                stock and purchases in one without a name, its sales in one
//                                named "TITULOS AVULSOS". GRUPO:<family>/<group>:<FIELD> names the
//                                one the field's documents are in; these name either row, so the
//                                other row's figure (always 0) has a name too
//   CONTA:<account>[:<object>]   an expense row: the account and, when the statement breaks
//                                by cost object, the cost object's code (without it, the
//                                account's row "SEM OBJETO DE CUSTO")
// followed, in a statement of several columns, by "@<n>" for its n-th column (1-based).
struct ExplainTarget
{
    enum class Kind { Line, FamilyGroup, Expense };
    Kind kind = Kind::Line;
    QString field;                     // Line, FamilyGroup: the dataset column, upper case
    qint64 group = 0;                  // FamilyGroup: codigo_grupo
    std::optional<qint64> family;      // FamilyGroup: codigo_familia; nothing: the family that has `group`
    bool ungrouped = false;            // FamilyGroup: the "TITULOS AVULSOS" row (no family, no group)
    enum class GroupRow { Any, Nameless, LooseTitles };
    GroupRow row = GroupRow::Any;      // FamilyGroup: which row of a group without a name (above)
    QString account;                   // Expense: codigo_empenho
    std::optional<qint64> costObject;  // Expense: codigo_objeto_custo, when broken down
    int column = 0;                    // 0: the whole period; n: the statement's n-th column

    bool operator==(const ExplainTarget &) const = default;
};

// The text form above (keywords and fields in any case); nothing when the text is not one.
std::optional<ExplainTarget> parseExplainTarget(const QString &text);
QString explainTargetText(const ExplainTarget &target);

// The fields a target may name: the statement lines' fields, in the statement's order, and the
// twelve measure columns of a family/group row.
QStringList explainLineFields();
QStringList explainGroupFields();

// The rows a figure sums, with a total equal to the figure to the digit.
struct Composition
{
    ExplainTarget target;
    QString title;                 // what the window is titled with (the line's caption, ...)
    QStringList columns;           // keys, upper case, as the JSON writes them
    QStringList captions;          // the grid's headings, in the session's language
    QList<QMetaType> types;
    QList<QList<QVariant>> rows;   // numbers as the server's exact decimal text
    int amountColumn = -1;         // the column whose rows add up to the total; -1 when the
                                   // figure is no sum of its rows (the percentage of sales)
    QVariant total;                // exact decimal text; the figure the statement shows
    // Read on a hot standby: up to when its data were replayed, as the statement's heading says;
    // unset on a primary.
    std::optional<QDateTime> replayedUntil;
};

} // namespace module::reports::income_statement
