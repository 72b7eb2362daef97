#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace apps::dre {

struct Options
{
    QStringList companies;
    QDate from;
    QDate to;
    bool costObjects = false;
    QString db;
    QString json;   // file name, "-" for standard output, empty for none
    QString pdf;    // file name, empty for none
    QString xlsx;   // file name, empty for none
};

// Parses the command line (without the program name). On a bad argument returns false and
// sets a one-line message saying which.
bool parseOptions(const QStringList &args, Options *options, QString *error);
// A date typed as dd/mm/yyyy or yyyy-mm-dd; invalid otherwise.
QDate parseDate(const QString &text);

} // namespace apps::dre
