#include "platform/db/query.h"

#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/sqlparameters.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace platform::db {

double Field::asFloat() const
{
    if (isNull())
        return 0.0;
    bool ok = false;
    const double v = m_value.toDouble(&ok);
    if (!ok)
        throw app::ConversionError(QStringLiteral("'%1' não é um valor numérico válido.").arg(m_value.toString()));
    return v;
}

qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    bool ok = false;
    const qint64 v = m_value.toLongLong(&ok);
    if (ok)
        return v;
    return qint64(asFloat());
}

QString Field::asText() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return m_value.toString();
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}

Query::Query(const QString &databaseName)
    : m_databaseName(databaseName)
{
    m_connection = Connection::find(databaseName);
    if (m_connection)
        m_connection->attach(this);
}

Query::~Query()
{
    if (m_connection)
        m_connection->detach(this);
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
}

void Query::addLine(const QString &line)
{
    close();
    m_sql.append(line);
}

void Query::bind(const QString &name, const QVariant &value)
{
    m_bindings.insert(name.toLower(), value);
}

void Query::open()
{
    run(true);
}

void Query::exec()
{
    run(false);
}

void Query::run(bool keepRows)
{
    close();
    if (!m_connection) {
        m_connection = Connection::find(m_databaseName);
        if (!m_connection)
            throw DatabaseError(QStringLiteral("Banco de dados '%1' desconhecido.").arg(m_databaseName));
        m_connection->attach(this);
    }
    QSqlDriver *driver = m_connection->driver();
    const PositionalStatement statement = toPositional(text());

    QSqlQuery q(driver->createResult());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (statement.names.isEmpty()) {
        ok = q.exec(statement.sql);
    } else {
        if (!q.prepare(statement.sql))
            throw DatabaseError::fromSqlError(q.lastError());
        for (const QString &name : statement.names) {
            const auto it = m_bindings.constFind(name.toLower());
            if (it == m_bindings.cend())
                throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor.").arg(name));
            q.addBindValue(it->isValid() ? *it : QVariant(QMetaType::fromType<QString>()));
        }
        ok = q.exec();
    }
    if (!ok)
        throw DatabaseError::fromSqlError(q.lastError());
    if (!keepRows)
        return;

    const QSqlRecord record = q.record();
    m_names.clear();
    m_types.clear();
    for (int i = 0; i < record.count(); ++i) {
        m_names.append(record.fieldName(i));
        m_types.append(record.field(i).metaType());
    }
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(q.value(i));
        m_rows.append(std::move(row));
    }
    m_row = 0;
    m_open = true;
}

void Query::close()
{
    m_open = false;
    m_rows.clear();
    m_names.clear();
    m_types.clear();
    m_row = 0;
}

void Query::first()
{
    m_row = 0;
}

void Query::next()
{
    if (m_row < m_rows.size())
        ++m_row;
}

void Query::seek(int row)
{
    m_row = qBound(0, row, int(m_rows.size()));
}

int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(const QString &name) const
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("A consulta está fechada."));
    const int column = fieldIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return field(column);
}

Field Query::field(int column) const
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("A consulta está fechada."));
    if (m_row >= m_rows.size())
        return Field();
    return Field(m_rows.at(m_row).value(column));
}

} // namespace platform::db
