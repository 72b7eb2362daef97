#pragma once
// A written workbook as an independent reader (openpyxl, Debian python3-openpyxl) sees it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace tests {

struct XlsxCell
{
    QString type;     // "n" number, "s" text, "d" date, "f" formula; empty for an empty cell
    QJsonValue value; // a date as ISO text; a formula's text ("=SUM(A1:A3)")
    QString format;
    bool bold = false;
    QJsonValue cached; // a formula's value as cached in the file
};

class XlsxReadBack
{
public:
    explicit XlsxReadBack(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVA_XLSX_DUMP), path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            error = QStringLiteral("openpyxl não leu %1: %2").arg(path, QString::fromUtf8(p.readAllStandardError()));
            return;
        }
        m_root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    QString error;

    QStringList sheetNames() const
    {
        QStringList names;
        for (const QJsonValue &s : m_root.value(QStringLiteral("sheets")).toArray())
            names << s.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    // Rows counted from 0 as written.
    int rowCount(const QString &sheet) const { return rows(sheet).size(); }
    XlsxCell cell(const QString &sheet, int row, int column) const
    {
        const QJsonValue v = rows(sheet).at(row).toArray().at(column);
        if (!v.isObject())
            return {};
        const QJsonObject o = v.toObject();
        return {o.value(QStringLiteral("t")).toString(), o.value(QStringLiteral("v")), o.value(QStringLiteral("f")).toString(),
                o.value(QStringLiteral("b")).toBool(), o.value(QStringLiteral("c"))};
    }
    // The stored width of a column ("A", "B", ...), -1 when it keeps the default.
    double width(const QString &sheet, const QString &column) const
    {
        return find(sheet).value(QStringLiteral("widths")).toObject().value(column).toDouble(-1);
    }

    // The first cell that scrolls ("D9": rows 1-8 and columns A-C stay); empty when nothing is frozen.
    QString frozenAt(const QString &sheet) const { return find(sheet).value(QStringLiteral("freeze")).toString(); }

private:
    QJsonObject find(const QString &sheet) const
    {
        for (const QJsonValue &s : m_root.value(QStringLiteral("sheets")).toArray())
            if (s.toObject().value(QStringLiteral("name")).toString() == sheet)
                return s.toObject();
        return {};
    }
    QJsonArray rows(const QString &sheet) const { return find(sheet).value(QStringLiteral("rows")).toArray(); }

    QJsonObject m_root;
};

} // namespace tests
