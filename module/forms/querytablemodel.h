#pragma once

#include "module/forms/titlesort.h"

#include <QAbstractTableModel>

namespace module::forms {

// A read-only grid model over an open query's rows (the query is the caller's and outlives it).
class QueryTableModel : public QAbstractTableModel, public QueryBackedModel
{
    Q_OBJECT
public:
    explicit QueryTableModel(platform::db::Query *query, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    platform::db::Query *query() const override { return m_query; }
    QString fieldNameAt(int column) const override;
    void beginQueryChange() override { beginResetModel(); }
    void endQueryChange() override { endResetModel(); }

private:
    platform::db::Query *m_query;
};

} // namespace module::forms
