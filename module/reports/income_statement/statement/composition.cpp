/*
 * Translates between the text that names a figure of the statement and an ExplainTarget. Parsing
 * folds the text to upper case, takes off the column suffix, then chooses the kind of figure by
 * the number of parts between colons and the leading keyword; any part that does not fit makes the
 * whole text invalid. Writing gives one normal form, so "grupo:03/012:compra_valor@2" comes back
 * as "GRUPO:3/12:COMPRA_VALOR@2". Parsing checks the form and the field names, not whether the
 * statement has such a row or column.
 */
#include "module/reports/income_statement/statement/composition.h"

#include "module/reports/income_statement/statement/incomestatement.h"

#include <limits>

namespace module::reports::income_statement {

QStringList explainLineFields()
{
    QStringList fields;
    // Specs without a field have no name to be asked for by. The parser compares against this list
    // after folding to upper case, so a field spelled with lower-case letters would never match.
    for (const StatementLineSpec &spec : statementLineSpecs())
        if (!spec.field.isEmpty())
            fields << spec.field;
    return fields;
}

QStringList explainGroupFields()
{
    return {
        QStringLiteral("QUANTIDADE_ESTOQUE_INICIAL"), QStringLiteral("PESO_ESTOQUE_INICIAL"),
        QStringLiteral("VALOR_ESTOQUE_INICIAL"),      QStringLiteral("COMPRA_QUANTIDADE"),
        QStringLiteral("COMPRA_PESO"),                QStringLiteral("COMPRA_VALOR"),
        QStringLiteral("VENDA_QUANTIDADE"),           QStringLiteral("VENDA_PESO"),
        QStringLiteral("VENDA_VALOR"),                QStringLiteral("QUANTIDADE_ESTOQUE_FINAL"),
        QStringLiteral("PESO_ESTOQUE_FINAL"),         QStringLiteral("VALOR_ESTOQUE_FINAL"),
    };
}

namespace {
const QString kGroupKey = QStringLiteral("GRUPO");
const QString kUngrouped = QStringLiteral("AVULSOS");
const QString kNameless = QStringLiteral("SEMNOME");
const QString kAccountKey = QStringLiteral("CONTA");

// A code as the server keeps it (an integer column): ASCII digits only, 0 to 2147483647.
std::optional<qint64> code(QStringView text)
{
    // Ten digits are enough for 2147483647 and keep the sum below far from overflowing 64 bits, so
    // the range can be tested once after the loop. Leading zeros count towards the ten: "0012"
    // reads as 12.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

// A column of the statement: 1, 2, ... (no sign, no leading zero).
std::optional<int> columnNumber(QStringView text)
{
    // Refusing a leading zero also refuses "@0", since column 0 in a target means that no column
    // was named. Four digits at most always fit an int.
    if (text.isEmpty() || text.size() > 4 || text.front() == u'0')
        return std::nullopt;
    const std::optional<qint64> n = code(text);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}


// Keywords and fields are ASCII: only a-z fold, so no letter of another alphabet ('ı', 'ſ')
// folds into one of theirs.
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}
} // namespace

std::optional<ExplainTarget> parseExplainTarget(const QString &text)
{
    ExplainTarget target;
    QString rest = asciiUpper(text);
    // The suffix comes off before the split at colons, or it would stay attached to the last part.
    // "CMV@2" leaves "CMV" and column 2; "CMV@" has an empty number and is refused.
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const std::optional<int> n = columnNumber(QStringView(rest).mid(at + 1));
        if (!n)
            return std::nullopt;
        target.column = *n;
        rest.truncate(at);
    }
    // Empty parts are kept, so "GRUPO::COMPRA_VALOR" still has three parts and fails later, when
    // its empty row is read as a code.
    const QStringList parts = rest.split(u':');
    if (parts.size() == 1) {
        if (!explainLineFields().contains(parts[0]))
            return std::nullopt;
        target.kind = ExplainTarget::Kind::Line;
        target.field = parts[0];
        return target;
    }
    if (parts[0] == kGroupKey && parts.size() == 3) {
        if (!explainGroupFields().contains(parts[2]))
            return std::nullopt;
        target.kind = ExplainTarget::Kind::FamilyGroup;
        target.field = parts[2];
        const QString &row = parts[1];
        // The row without a group is settled before the codes are read; family stays unset and
        // group stays 0.
        if (row == kUngrouped) {
            target.ungrouped = true;
            return target;
        }
        const QStringList codes = row.split(u'/');
        if (codes.size() > 3)
            return std::nullopt;
        // A third piece selects one of the two rows of a group without a name, and any other word
        // there is refused.
        if (codes.size() == 3) {
            if (codes[2] == kNameless)
                target.row = ExplainTarget::GroupRow::Nameless;
            else if (codes[2] == kUngrouped)
                target.row = ExplainTarget::GroupRow::LooseTitles;
            else
                return std::nullopt;
        }
        // The group is the only piece in "12" but the second in "3/12", where the first is the
        // family.
        const std::optional<qint64> group = code(codes.value(codes.size() == 1 ? 0 : 1));
        if (!group)
            return std::nullopt;
        target.group = *group;
        if (codes.size() > 1) {
            target.family = code(codes[0]);
            if (!target.family)
                return std::nullopt;
        }
        return target;
    }
    if (parts[0] == kAccountKey && (parts.size() == 2 || parts.size() == 3)) {
        if (!code(parts[1]))
            return std::nullopt;
        target.kind = ExplainTarget::Kind::Expense;
        // Written back from the number so that "007" becomes "7": the account is later compared as
        // text with the statement's own code.
        target.account = QString::number(*code(parts[1]));
        if (parts.size() == 3) {
            target.costObject = code(parts[2]);
            if (!target.costObject)
                return std::nullopt;
        }
        return target;
    }
    return std::nullopt;
}

QString explainTargetText(const ExplainTarget &target)
{
    QString text;
    switch (target.kind) {
    case ExplainTarget::Kind::Line:
        text = target.field;
        break;
    case ExplainTarget::Kind::FamilyGroup:
        text = kGroupKey + u':';
        // Tested before the family, as in parsing: an ungrouped target is written without codes
        // even if some are set.
        if (target.ungrouped)
            text += kUngrouped;
        else if (target.family) {
            // The nameless and loose-titles markers are written only behind a family, because
            // parsing accepts them only as a third piece.
            text += QStringLiteral("%1/%2").arg(*target.family).arg(target.group);
            if (target.row == ExplainTarget::GroupRow::Nameless)
                text += u'/' + kNameless;
            else if (target.row == ExplainTarget::GroupRow::LooseTitles)
                text += u'/' + kUngrouped;
        } else
            text += QString::number(target.group);
        text += u':' + target.field;
        break;
    case ExplainTarget::Kind::Expense:
        text = kAccountKey + u':' + target.account;
        if (target.costObject)
            text += u':' + QString::number(*target.costObject);
        break;
    }
    // Comes last for every kind, where parsing looks for it first.
    if (target.column > 0)
        text += u'@' + QString::number(target.column);
    return text;
}

} // namespace module::reports::income_statement
