/*
 * Sorts a grid by rewriting the SQL text behind it and running the query again. The rewrite cuts
 * the text into head, condition and order, then joins them with a new sort clause. No sort state
 * is kept outside the statement: the direction is read back from the text on the next click.
 */
#include "module/search/legacysearch.h"

#include "module/forms/waitcursor.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/query.h"
#include "platform/db/resultmodel.h"
#include "platform/db/sqlparameters.h"

#include <QMessageBox>
#include <QTableView>

namespace module::search::legacy {

QString sortedStatement(const QString &statementText, const QString &column)
{
    const QString lower = statementText.toLower();
    const qsizetype where = lower.indexOf(QLatin1String("where"));
    const qsizetype orderBy = lower.indexOf(QLatin1String("order by"));
    QString body = statementText;
    if (body.endsWith(u'\n'))
        body.chop(1);
    // Runs after the line feed is gone, so a text ending in CR LF loses both characters.
    if (body.endsWith(u'\r'))
        body.chop(1);

    QString head = body;
    QString condition;
    QString order;
    // Each clause starts after its words and the one character that follows them.
    if (where >= 0 && orderBy >= 0) {
        head = body.left(where);
        const qsizetype from = where + 6;
        // The clamp matters because mid() takes a negative length as "up to the end". With "select
        // * from t where a=1", where is 16, so the condition starts at 22.
        condition = body.mid(from, qMax<qsizetype>(0, orderBy - from));
        order = body.mid(orderBy + 9);
    } else if (where >= 0) {
        head = body.left(where);
        condition = body.mid(where + 6);
    } else if (orderBy >= 0) {
        head = body.left(orderBy);
        order = body.mid(orderBy + 9);
    }

    QString sorted = head;
    if (!condition.isEmpty())
        sorted += QStringLiteral(" where ") + condition.trimmed();
    const QString quoted = platform::db::quoteIdentifier(column);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The comment inside the SQL marks a sort written here, so repeated clicks on one column go
    // ASC, DESC, ASC.
    const bool isAscending = statementText.contains(QStringLiteral(" order by ") + quoted + ascending);
    if (order != quoted)
        sorted += QStringLiteral(" order by ") + quoted + (isAscending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending);
    return sorted;
}

void OrdenaPorColuna(QTableView *grid, int column)
{
    module::forms::WaitCursor waitCursor;
    auto *model = qobject_cast<platform::db::ResultModel *>(grid->model());
    if (!model)
        return;
    platform::db::Query &query = model->query();
    // Kept before setSql() replaces it, as the handler below needs it to restore the grid.
    const QStringList previous = query.sql();
    const QString text = previous.join(u'\n') + u'\n';
    const QString sorted = sortedStatement(text, model->fieldNameAt(column));
    try {
        // Unwinding destroys this Reset before the handler starts, so it never overlaps the second
        // one.
        platform::db::ResultModel::Reset reset(*model);
        query.close();
        query.setSql(sorted);
        query.open();
    } catch (const std::exception &) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), QStringLiteral("Erro no filtro!"),
                        QMessageBox::Ok, grid->window());
        box.setObjectName(QStringLiteral("MensagemErroFiltro"));
        box.exec();
        {
            platform::db::ResultModel::Reset reset(*model);
            query.close();
            query.setSql(previous);
            query.open();
        }
        platform::app::abortSilently();
    }
}

} // namespace module::search::legacy
