// The columns each mode makes of a period: months cut at the period's dates, the year before on
// a leap day, the period before of the same length, and the periods refused with a message.
#include "module/reports/income_statement/statement/statementcolumns.h"

#include <QTest>

using module::reports::income_statement::ColumnMode;
using module::reports::income_statement::ColumnsRefused;
using module::reports::income_statement::StatementColumn;
using module::reports::income_statement::statementColumns;
using Kind = StatementColumn::Kind;

// addColumn and QFETCH carry the mode as a meta-type, so the enum is registered before the data
// tables use it.
Q_DECLARE_METATYPE(ColumnMode)

namespace {
// Dates are written in the same day/month/year form that describe() prints, so a row's input and
// its expected text can be compared by eye.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

// "m 15/01/2026-31/01/2026; t ..." : kind letter and dates of every column.
QString describe(const QList<StatementColumn> &columns)
{
    QStringList out;
    for (const StatementColumn &c : columns) {
        // Kinds are tested one after the other and whatever is left reads as "c", the compared
        // column. A kind added to the enum would therefore read as "c" too until it gets its own
        // letter here.
        const char *kind = c.kind == Kind::Period         ? "p"
                           : c.kind == Kind::Month        ? "m"
                           : c.kind == Kind::Total        ? "t"
                           : c.kind == Kind::Quarter      ? "q"
                           : c.kind == Kind::Company      ? "e"
                           : c.kind == Kind::Consolidated ? "k"
                                                          : "c";
        // The company number follows the letter only for a company's own column, as in "e3";
        // elsewhere the argument is empty and the letter stands alone.
        const QString company = c.kind == Kind::Company ? QString::number(c.company) : QString();
        out << QStringLiteral("%1%2 %3-%4").arg(QLatin1String(kind), company, c.from.toString(QStringLiteral("dd/MM/yyyy")),
                                                 c.to.toString(QStringLiteral("dd/MM/yyyy")));
    }
    return out.join(QStringLiteral("; "));
}
} // namespace

class tst_StatementColumns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columns_data()
    {
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("expected");

        QTest::newRow("a single period is the period as given")
            << ColumnMode::Period << d("15/03/2026") << d("20/05/2026") << "p 15/03/2026-20/05/2026";
        // A single period is passed through without a check of its order. The same reversed dates
        // are refused in the Months mode, as refused_data() shows.
        QTest::newRow("a single period keeps even a reversed period, as the statement always did")
            << ColumnMode::Period << d("31/03/2026") << d("01/03/2026") << "p 31/03/2026-01/03/2026";
        QTest::newRow("a whole year is twelve months and the total")
            << ColumnMode::Months << d("01/01/2026") << d("31/12/2026")
            << "m 01/01/2026-31/01/2026; m 01/02/2026-28/02/2026; m 01/03/2026-31/03/2026; m 01/04/2026-30/04/2026; "
               "m 01/05/2026-31/05/2026; m 01/06/2026-30/06/2026; m 01/07/2026-31/07/2026; m 01/08/2026-31/08/2026; "
               "m 01/09/2026-30/09/2026; m 01/10/2026-31/10/2026; m 01/11/2026-30/11/2026; m 01/12/2026-31/12/2026; "
               "t 01/01/2026-31/12/2026";
        // The first column starts on the 15th and the last ends on the 10th, while February
        // between them runs to the 29th because 2024 is a leap year.
        QTest::newRow("first and last months cut at the period's dates, February of a leap year whole")
            << ColumnMode::Months << d("15/01/2024") << d("10/03/2024")
            << "m 15/01/2024-31/01/2024; m 01/02/2024-29/02/2024; m 01/03/2024-10/03/2024; t 15/01/2024-10/03/2024";
        // The total is added even when there is one month and both columns have the same dates.
        QTest::newRow("one day is one month column and the total")
            << ColumnMode::Months << d("29/02/2024") << d("29/02/2024") << "m 29/02/2024-29/02/2024; t 29/02/2024-29/02/2024";
        // June to December are seven months and January to May five: twelve calendar months
        // touched, the most that is accepted.
        QTest::newRow("twelve months across a year's turn, both ends partial")
            << ColumnMode::Months << d("20/06/2025") << d("05/05/2026")
            << "m 20/06/2025-30/06/2025; m 01/07/2025-31/07/2025; m 01/08/2025-31/08/2025; m 01/09/2025-30/09/2025; "
               "m 01/10/2025-31/10/2025; m 01/11/2025-30/11/2025; m 01/12/2025-31/12/2025; m 01/01/2026-31/01/2026; "
               "m 01/02/2026-28/02/2026; m 01/03/2026-31/03/2026; m 01/04/2026-30/04/2026; m 01/05/2026-05/05/2026; "
               "t 20/06/2025-05/05/2026";
        QTest::newRow("the year before: the same dates")
            << ColumnMode::PreviousYear << d("01/01/2026") << d("31/12/2026") << "p 01/01/2026-31/12/2026; c 01/01/2025-31/12/2025";
        // 2023 has no 29/02, so the end moves back to the last day February has there.
        QTest::newRow("the year before: 29/02 falls back to 28/02")
            << ColumnMode::PreviousYear << d("01/02/2024") << d("29/02/2024") << "p 01/02/2024-29/02/2024; c 01/02/2023-28/02/2023";
        // The end keeps its day, 28, and is not stretched to the end of the month, although
        // February 2024 has a 29th.
        QTest::newRow("the year before a leap year's February has no 29/02 to reach")
            << ColumnMode::PreviousYear << d("01/02/2025") << d("28/02/2025") << "p 01/02/2025-28/02/2025; c 01/02/2024-28/02/2024";
        // March has 31 days. Counting 31 days back from 28/02 takes the 28 of February and three
        // of January, so the earlier period starts on 29/01.
        QTest::newRow("the period before: as many days, ending the day before")
            << ColumnMode::PreviousPeriod << d("01/03/2026") << d("31/03/2026") << "p 01/03/2026-31/03/2026; c 29/01/2026-28/02/2026";
        // The 29 days end on 29/02/2024 and so begin exactly on the first of the month.
        QTest::newRow("the period before a leap February counts 29 days")
            << ColumnMode::PreviousPeriod << d("01/03/2024") << d("29/03/2024") << "p 01/03/2024-29/03/2024; c 01/02/2024-29/02/2024";
        QTest::newRow("the day before one day")
            << ColumnMode::PreviousPeriod << d("01/01/2026") << d("01/01/2026") << "p 01/01/2026-01/01/2026; c 31/12/2025-31/12/2025";
    }
    void columns()
    {
        QFETCH(ColumnMode, mode);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        // Comparing one text for the whole list checks the number of columns, their order, kinds
        // and dates together, and a failure prints both lists readably.
        QCOMPARE(describe(statementColumns(mode, from, to)), expected);
    }

    // Quarters cut at the period's ends like the months; accumulated columns all start on the
    // period's first day and the last is the whole period (no total after it); the companies in
    // the list's order, each once, then the consolidated column.
    void moreColumns_data()
    {
        // The companies matter to the Companies mode only; the other rows pass an empty list.
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<qint64>>("companies");
        QTest::addColumn<bool>("accumulated");
        QTest::addColumn<QString>("expected");

        // Both dates fall in the first quarter of 2026, so one column is cut at its start and at
        // its end, and the total with the same dates still follows.
        QTest::newRow("a quarter cut at both ends")
            << ColumnMode::Quarters << d("15/02/2026") << d("20/03/2026") << QList<qint64>{} << false
            << "q 15/02/2026-20/03/2026; t 15/02/2026-20/03/2026";
        // 10/11 lies in the last quarter of 2025 and 05/05 in the second of 2026. The quarter
        // between them is whole and the two outer ones are cut.
        QTest::newRow("quarters across a year's turn, both ends partial")
            << ColumnMode::Quarters << d("10/11/2025") << d("05/05/2026") << QList<qint64>{} << false
            << "q 10/11/2025-31/12/2025; q 01/01/2026-31/03/2026; q 01/04/2026-05/05/2026; t 10/11/2025-05/05/2026";
        // Each column starts on 01/01 and ends one quarter later than the one before. The fourth
        // already covers the whole year, so a total would repeat it.
        QTest::newRow("accumulated quarters end on the period's last day, without a total")
            << ColumnMode::Quarters << d("01/01/2026") << d("31/12/2026") << QList<qint64>{} << true
            << "q 01/01/2026-31/03/2026; q 01/01/2026-30/06/2026; q 01/01/2026-30/09/2026; q 01/01/2026-31/12/2026";
        // The later months start on 15/01 as well, the period's first day, and not on the first of
        // January.
        QTest::newRow("accumulated months from a partial first month")
            << ColumnMode::Months << d("15/01/2024") << d("10/03/2024") << QList<qint64>{} << true
            << "m 15/01/2024-31/01/2024; m 15/01/2024-29/02/2024; m 15/01/2024-10/03/2024";
        // The second 3 is dropped and the order of first appearance is kept, so company 3 comes
        // before company 1. The columns share the same dates and differ by company alone.
        QTest::newRow("companies in the list's order, a repeated one once, then the consolidated")
            << ColumnMode::Companies << d("01/01/2026") << d("31/03/2026") << QList<qint64>{3, 1, 3} << false
            << "e3 01/01/2026-31/03/2026; e1 01/01/2026-31/03/2026; k 01/01/2026-31/03/2026";
        QTest::newRow("one company is its column and the consolidated")
            << ColumnMode::Companies << d("01/01/2026") << d("31/03/2026") << QList<qint64>{7} << false
            << "e7 01/01/2026-31/03/2026; k 01/01/2026-31/03/2026";
    }
    void moreColumns()
    {
        QFETCH(ColumnMode, mode);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<qint64>, companies);
        QFETCH(bool, accumulated);
        QFETCH(QString, expected);
        // The list is kept in a variable because the column looked up below is a reference into it
        // and would not outlive a temporary.
        const QList<StatementColumn> columns = statementColumns(mode, from, to, companies, accumulated);
        QCOMPARE(describe(columns), expected);
        // the lists and the charts read the column of the whole period, all companies
        const StatementColumn &whole = columns[module::reports::income_statement::wholePeriodColumn(columns)];
        // In the Companies mode a single company's column has the period's dates too, so the dates
        // checked next could not tell it from the consolidated one.
        QVERIFY(whole.kind != Kind::Company);
        QCOMPARE(whole.from, from);
        QCOMPARE(whole.to, to);
    }

    // The stock is taken once per date: a month's closing is the next month's opening, and the
    // year before closes where the period opens.
    void stockDates_data()
    {
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("expected");
        // The opening stock is the closing of the day before the period, so 01/03 asks for 28/02.
        QTest::newRow("a period: the day before and the last day")
            << ColumnMode::Period << d("01/03/2026") << d("31/03/2026") << "28/02/2026 31/03/2026";
        // Three months and the total would ask for eight dates, two per column. Shared edges leave
        // four: the opening on 14/01 and the three closings.
        QTest::newRow("months share their edges")
            << ColumnMode::Months << d("15/01/2024") << d("10/03/2024") << "14/01/2024 31/01/2024 29/02/2024 10/03/2024";
        // The earlier year opens on 31/12/2024 and closes on 31/12/2025, which is also the opening
        // of 2026. The dates come in ascending order although the earlier year is the second
        // column.
        QTest::newRow("the year before closes where the year opens")
            << ColumnMode::PreviousYear << d("01/01/2026") << d("31/12/2026") << "31/12/2024 31/12/2025 31/12/2026";
        // The earlier period runs from 29/01 to 28/02, so its opening is 28/01 and its closing is
        // the opening of March.
        QTest::newRow("the period before closes where the period opens")
            << ColumnMode::PreviousPeriod << d("01/03/2026") << d("31/03/2026") << "28/01/2026 28/02/2026 31/03/2026";
    }
    void stockDates()
    {
        QFETCH(ColumnMode, mode);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        QStringList dates;
        // The free function is named in full because this slot hides it.
        for (const QDate &date : module::reports::income_statement::stockDates(statementColumns(mode, from, to)))
            dates << date.toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(dates.join(u' '), expected);
    }

    void refused_data()
    {
        // The "named" column is a part of the refusal's message. An empty text marks a row that
        // must be accepted.
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QList<qint64>>("companies");
        QTest::addColumn<bool>("accumulated");

        // One day of January 2027 is enough to open a thirteenth month.
        QTest::newRow("thirteen months") << ColumnMode::Months << d("01/01/2026") << d("01/01/2027") << "abrange 13 meses" << QList<qint64>{} << false;
        // The two dates are less than a year apart, but January 2025 to January 2026 are thirteen
        // calendar months. The limit counts the months touched, not the time between the dates.
        QTest::newRow("twelve months apart touch thirteen") << ColumnMode::Months << d("31/01/2025") << d("01/01/2026")
                                                             << "de 31/01/2025 a 01/01/2026 abrange 13 meses" << QList<qint64>{} << false;
        QTest::newRow("months of a reversed period") << ColumnMode::Months << d("31/03/2026") << d("01/03/2026")
                                                      << "de 31/03/2026 a 01/03/2026 termina antes de começar" << QList<qint64>{} << false;
        // QDate() is an invalid date, so the refusal asks for the dates before any comparison of
        // their order.
        QTest::newRow("comparison without an end") << ColumnMode::PreviousYear << d("01/03/2026") << QDate() << "Informe as datas" << QList<qint64>{} << false;
        QTest::newRow("comparison of a reversed period") << ColumnMode::PreviousPeriod << d("02/03/2026") << d("01/03/2026")
                                                          << "termina antes de começar" << QList<qint64>{} << false;

        // Three years are twelve quarters, and the first day of 2029 opens the thirteenth.
        QTest::newRow("thirteen quarters") << ColumnMode::Quarters << d("01/01/2026") << d("01/01/2029") << "abrange 13 trimestres"
                                           << QList<qint64>{} << false;
        // Companies 1 to 13, all different, are one more than a statement takes.
        QList<qint64> thirteen;
        for (qint64 c = 1; c <= 13; ++c)
            thirteen << c;
        QTest::newRow("thirteen companies") << ColumnMode::Companies << d("01/01/2026") << d("31/01/2026")
                                            << "tem 13 empresas" << thirteen << false;
        // The first twelve and company 5 again are thirteen entries but twelve different
        // companies. The limit counts them after the repeated one is dropped, so this row has to
        // pass.
        QTest::newRow("twelve companies and a repeated one are twelve")
            << ColumnMode::Companies << d("01/01/2026") << d("31/01/2026") << "" << (thirteen.mid(0, 12) << 5) << false;
        // Accumulating is offered for months and quarters alone; the message names those two.
        QTest::newRow("accumulated comparison") << ColumnMode::PreviousYear << d("01/01/2026") << d("31/01/2026")
                                                << "mês a mês ou trimestre a trimestre" << QList<qint64>{} << true;
    }
    void refused()
    {
        QFETCH(ColumnMode, mode);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, named);
        QFETCH(QList<qint64>, companies);
        QFETCH(bool, accumulated);
        // A refusal leaves this block by the exception, so the checks inside it run only when
        // columns were made.
        try {
            const qsizetype made = statementColumns(mode, from, to, companies, accumulated).size();
            // an empty message: a case at the edge that must be taken
            QVERIFY2(named.isEmpty(), "made columns of a period it should refuse");
            // The one accepted row makes twelve company columns and the consolidated one.
            QCOMPARE(made, 13);
            return;
        } catch (const ColumnsRefused &e) {
            // Any message contains an empty text, so the search alone would let a refusal of the
            // accepted row pass. The first condition stops that.
            QVERIFY2(!named.isEmpty() && e.message().contains(named), qPrintable(e.message()));
        }
    }
};

// Dates and texts need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(tst_StatementColumns)
#include "tst_statementcolumns.moc"
