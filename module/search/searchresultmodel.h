#pragma once

#include <QAbstractTableModel>

namespace platform::db { class Query; }

namespace module::search {

// The rows of a search dialog's query as a read-only table for its grid, titled with the column
// names in bold. Whoever opens, closes or rewrites the query does so inside a Reset, so the grid
// never reads rows that are going away.
class SearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SearchResultModel(const platform::db::Query &query, QObject *parent = nullptr);

    class Reset
    {
    public:
        explicit Reset(SearchResultModel &model) : m_model(model) { m_model.beginResetModel(); }
        ~Reset() { m_model.endResetModel(); }
        Reset(const Reset &) = delete;
        Reset &operator=(const Reset &) = delete;

    private:
        SearchResultModel &m_model;
    };

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const platform::db::Query &m_query;
};

} // namespace module::search
