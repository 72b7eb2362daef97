/*
 * Checks the functions behind the search dialogs on plain values, without a window or a database.
 * A statement is a list of lines: the caller's text wrapped as a subquery, then a WHERE marker and
 * an ORDER BY marker, and each search or sort rewrites just the line after its own marker. The
 * condition functions deliver that search line and, apart from it, the value to bind to its
 * placeholder. Column choice, key handling and letter case are tested alone. The tests share only
 * the constants below and can run in any order.
 */
#include "module/data/sessionhelpers.h"
#include "module/search/searchcolumns.h"
#include "module/search/searchcondition.h"
#include "module/search/searchkeys.h"
#include "module/search/searchstatement.h"

#include <QTest>

#include <optional>

using namespace module::search;

namespace {

// Both markers come from the code under test, so the expected lists follow a change of their text;
// callerTextWithMarkers spells that text out and would have to be changed with it.
const QString W = statement::WhereMarker;
const QString O = statement::OrderByMarker;
// The caller's statement becomes a subquery, so conditions and order refer to its result columns
// whatever it looks like inside.
const QString Head = QStringLiteral("SELECT * FROM (");
const QString Close = QStringLiteral(") PESQUISA");
// Holds a line break on purpose: the text must stay one entry of the list, or the positions of the
// lines after it would shift.
const QString Sql = QStringLiteral("select codigo, nome\n  from t");

} // namespace

// Needed for the enums to pass through QtTest's data columns, which are QVariants.
Q_DECLARE_METATYPE(condition::CaseOption)
Q_DECLARE_METATYPE(condition::ColumnKind)
Q_DECLARE_METATYPE(keys::KeyAction)

class tst_SearchStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openLines_data()
    {
        QTest::addColumn<QString>("orderField");
        QTest::addColumn<QStringList>("lines");
        // Both markers are present even when nothing follows them, so later searches and sorts
        // have a place to write to.
        QTest::newRow("no order") << QString() << QStringList{Head, Sql, Close, W, O};
        QTest::newRow("blank order") << QStringLiteral(" \t ") << QStringList{Head, Sql, Close, W, O};
        // The name is quoted, which makes its case count for the server, so it must be kept as
        // given.
        QTest::newRow("order trimmed, case kept")
            << QStringLiteral("  Nome\t") << QStringList{Head, Sql, Close, W, O, QStringLiteral("ORDER BY \"Nome\"")};
        // Doubling the quote keeps a"b a single identifier instead of ending the name early.
        QTest::newRow("quote in the name doubled")
            << QStringLiteral("a\"b") << QStringList{Head, Sql, Close, W, O, QStringLiteral("ORDER BY \"a\"\"b\"")};
    }
    void openLines()
    {
        QFETCH(QString, orderField);
        QFETCH(QStringList, lines);
        QCOMPARE(statement::openLines(Sql, orderField), lines);
    }

    // Searches ("S:line") and sorts ("O:column") applied in turn to freshly opened lines.
    void rewrites_data()
    {
        QTest::addColumn<QString>("orderField");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("tail"); // the lines after the caller's statement
        const QString s1 = QStringLiteral("WHERE a = :v");
        const QString s2 = QStringLiteral("WHERE b = :v");
        // The first search adds a line right after the WHERE marker, so the ORDER BY marker moves
        // down by one.
        QTest::newRow("search") << QString() << QStringList{"S:" + s1} << QStringList{Close, W, s1, O};
        QTest::newRow("second search replaces the first")
            << QString() << QStringList{"S:" + s1, "S:" + s2} << QStringList{Close, W, s2, O};
        QTest::newRow("search keeps the order of Open")
            << QStringLiteral("NOME") << QStringList{"S:" + s1}
            << QStringList{Close, W, s1, O, QStringLiteral("ORDER BY \"NOME\"")};
        QTest::newRow("sort keeps the search")
            << QString() << QStringList{"S:" + s1, "O:CODIGO"}
            << QStringList{Close, W, s1, O, QStringLiteral("ORDER BY \"CODIGO\"")};
        QTest::newRow("search after sort keeps the order")
            << QString() << QStringList{"O:CODIGO", "S:" + s1, "S:" + s2}
            << QStringList{Close, W, s2, O, QStringLiteral("ORDER BY \"CODIGO\"")};
        // A sort takes the place of the order given to Open, and the second sort that of the
        // first; only x"y is left, with its quote doubled.
        QTest::newRow("sort replaces the order of Open")
            << QStringLiteral("NOME") << QStringList{"O:CODIGO", "O:x\"y"}
            << QStringList{Close, W, O, QStringLiteral("ORDER BY \"x\"\"y\"")};
    }
    void rewrites()
    {
        QFETCH(QString, orderField);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, tail);
        // The same list is changed in place by each step, so every step works on what the earlier
        // ones left.
        QStringList lines = statement::openLines(Sql, orderField);
        for (const QString &step : steps) {
            // mid(2) drops the letter and the colon: "O:CODIGO" hands over CODIGO. A step that
            // doesn't begin with S is taken as a sort.
            if (step.startsWith(u'S'))
                statement::replaceSearchLine(lines, step.mid(2));
            else
                statement::replaceOrderLine(lines, step.mid(2));
        }
        // The wrapper's head and the caller's statement must come through every rewrite unchanged.
        QCOMPARE(lines.mid(0, 2), (QStringList{Head, Sql}));
        QCOMPARE(lines.mid(2), tail);
    }

    void callerTextWithMarkers()
    {
        // The caller's own statement may mention a marker; the last line that has it counts.
        const QString sql = QStringLiteral("select 1 as x /* Clausula WHERE */ /* Clausula ORDER BY */");
        QStringList lines = statement::openLines(sql, QString());
        QCOMPARE(statement::markerLine(lines, W), 3);
        QCOMPARE(statement::markerLine(lines, O), 4);
        statement::replaceSearchLine(lines, QStringLiteral("WHERE x = :v"));
        // The search line just added has moved the ORDER BY marker from 4 to 5, so its place has
        // to be looked up again.
        statement::replaceOrderLine(lines, QStringLiteral("X"));
        QCOMPARE(lines, (QStringList{Head, sql, Close, W, QStringLiteral("WHERE x = :v"), O,
                                     QStringLiteral("ORDER BY \"X\"")}));
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        // Control characters go along with the blanks at both ends, while the blank inside stays.
        // The literal is split after \x01 because the letters a and b would otherwise be read as
        // further hex digits.
        QTest::newRow("blanks and controls") << QStringLiteral(" \t\r\n\x01" "ab c\x1f ") << QStringLiteral("ab c");
        // QString::trimmed would remove the no-break space, so it can't stand in for this
        // function.
        QTest::newRow("no-break space stays") << QStringLiteral("\u00a0x\u00a0") << QStringLiteral("\u00a0x\u00a0");
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(statement::trimBlanks(text), trimmed);
    }

    // Every letter changes case, accented ones too, one character for one as the server's Upper
    // and Lower do: a search value and the column it is compared with change alike.
    void letterCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("accented Portuguese") << "são joão ação Çé" << "SÃO JOÃO AÇÃO ÇÉ" << "são joão ação çé";
        QTest::newRow("ASCII, digits and signs") << "abc XYZ 10% o'b" << "ABC XYZ 10% O'B" << "abc xyz 10% o'b";
        // QString::toUpper would turn the sharp s into SS and lengthen the text, and value and
        // column would no longer agree.
        QTest::newRow("sharp s stays one letter") << "straße" << "STRAßE" << "straße";
        // This letter takes two QChars, so its case can only be changed by looking at the pair as
        // one character.
        QTest::newRow("outside the basic plane") << "\U00010428x" << "\U00010400X" << "\U00010428x";
        QTest::newRow("empty") << "" << "" << "";
    }
    void letterCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QCOMPARE(module::data::upperCased(text), upper);
        QCOMPARE(module::data::lowerCased(text), lower);
    }

    void searchCondition_data()
    {
        using condition::CaseOption;
        QTest::addColumn<QString>("column");
        QTest::addColumn<CaseOption>("caseOption");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("text");
        // The expected WHERE line holds only the placeholder; the text to bind to it is in the
        // value column.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<condition::ColumnKind>("kind");
        const auto Text = condition::ColumnKind::Text;
        const auto Number = condition::ColumnKind::Number;
        const auto Date = condition::ColumnKind::Date;
        // The column is cast to text before its case changes, which lets Upper and Lower work on
        // columns of other types too.
        const QString up = QStringLiteral("WHERE Upper(\"NOME\"::text) ");
        const QString low = QStringLiteral("WHERE Lower(\"NOME\"::text) ");
        const QString like = QStringLiteral("LIKE :valor_pesquisa ESCAPE ''");

        // Contendo puts a percent sign on both sides, and the value is raised just as Upper raises
        // the column. Iniciado has the sign only after the text and Finalizado only before it.
        QTest::newRow("Contendo, upper, accents raised")
            << "NOME" << CaseOption::Maiusculas << "Contendo" << "são" << up + like << "%SÃO%" << Text;
        QTest::newRow("Iniciado, lower, accents lowered")
            << "NOME" << CaseOption::Minusculas << "Iniciado" << "ABÇ" << low + like << "abç%" << Text;
        QTest::newRow("Finalizado, identical, as text")
            << "NOME" << CaseOption::Identico << "Finalizado" << "AbC" << "WHERE \"NOME\"::text " + like << "%AbC" << Text;
        // Without a case option a plain comparison uses the column as it is, with no cast.
        QTest::newRow("= on a text column")
            << "NOME" << CaseOption::Identico << "=" << "5" << "WHERE \"NOME\" = :valor_pesquisa" << "5" << Text;
        QTest::newRow("<> upper")
            << "NOME" << CaseOption::Maiusculas << "<>" << "x" << up + "<> :valor_pesquisa" << "X" << Text;
        QTest::newRow("<")
            << "NOME" << CaseOption::Identico << "<" << "m" << "WHERE \"NOME\" < :valor_pesquisa" << "m" << Text;
        QTest::newRow("<=")
            << "NOME" << CaseOption::Identico << "<=" << "m" << "WHERE \"NOME\" <= :valor_pesquisa" << "m" << Text;
        // The typed M is bound as m, since the column is lowered as well and a capital would
        // compare wrongly.
        QTest::newRow(">")
            << "NOME" << CaseOption::Minusculas << ">" << "M" << low + "> :valor_pesquisa" << "m" << Text;
        QTest::newRow(">=")
            << "NOME" << CaseOption::Identico << ">=" << "m" << "WHERE \"NOME\" >= :valor_pesquisa" << "m" << Text;
        QTest::newRow("value trimmed")
            << "NOME" << CaseOption::Identico << "=" << " \t x y \n" << "WHERE \"NOME\" = :valor_pesquisa" << "x y" << Text;
        // Typed wildcards are not escaped: 10%_a is bound as %10%_a% and its signs still act as
        // wildcards.
        QTest::newRow("wildcards keep their meaning")
            << "NOME" << CaseOption::Identico << "Contendo" << "10%_a" << "WHERE \"NOME\"::text " + like << "%10%_a%" << Text;
        // %% fits every text, but a LIKE on NULL is never true, so rows without a value are left
        // out.
        QTest::newRow("empty text finds every non-null value")
            << "NOME" << CaseOption::Maiusculas << "Contendo" << "" << up + like << "%%" << Text;
        // The quote isn't doubled, because the value is bound and never becomes part of the
        // statement.
        QTest::newRow("quote in the value is bound")
            << "NOME" << CaseOption::Maiusculas << "Contendo" << "o'brien" << up + like << "%O'BRIEN%" << Text;
        QTest::newRow("statement text in the value is bound")
            << "NOME" << CaseOption::Identico << "=" << "'; drop table t; --"
            << "WHERE \"NOME\" = :valor_pesquisa" << "'; drop table t; --" << Text;
        QTest::newRow("quote in the column name doubled")
            << "a\"b" << CaseOption::Minusculas << "Iniciado" << "x" << "WHERE Lower(\"a\"\"b\"::text) " + like << "x%" << Text;
        // The conversion is done by a function in the statement; the bound value is the typed
        // text, only trimmed.
        QTest::newRow("number column: typed number read with the decimal comma")
            << "VALOR" << CaseOption::Identico << ">=" << " 10,5 " << "WHERE \"VALOR\" >= korva.nls_numero(:valor_pesquisa)"
            << "10,5" << Number;
        QTest::newRow("date column: typed date read as dd/mm/yyyy")
            << "DATA" << CaseOption::Identico << "<>" << "15/01/2024" << "WHERE \"DATA\" <> korva.nls_data(:valor_pesquisa)"
            << "15/01/2024" << Date;
        // A LIKE needs text, so the number column is cast and the typed number is not converted.
        QTest::newRow("number column searched as text")
            << "VALOR" << CaseOption::Identico << "Contendo" << "10,5" << "WHERE \"VALOR\"::text " + like << "%10,5%"
            << Number;
        // Once a case option is chosen the column's kind no longer matters: both sides are text,
        // so 1 would not equal a column text of 1.00.
        QTest::newRow("number column through Upper compares text")
            << "VALOR" << CaseOption::Maiusculas << "=" << "1" << "WHERE Upper(\"VALOR\"::text) = :valor_pesquisa"
            << "1" << Number;
    }

    void searchCondition()
    {
        QFETCH(QString, column);
        QFETCH(condition::CaseOption, caseOption);
        QFETCH(QString, operador);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QFETCH(QString, value);
        QFETCH(condition::ColumnKind, kind);
        const auto result = condition::searchCondition(column, caseOption, operador, text, kind);
        // Stops here when no condition came back, as the lines below read from it.
        QVERIFY(result.has_value());
        QCOMPARE(result->line, line);
        QCOMPARE(result->value, value);
    }

    void unknownComparison()
    {
        QVERIFY(!condition::Predicado(QString(), QStringLiteral("x")));
        // The names are matched exactly, capitals included: "Contendo" is known and "contendo" is
        // not.
        QVERIFY(!condition::Predicado(QStringLiteral("contendo"), QStringLiteral("x")));
        // An SQL operator is no comparison name, so LIKE can't be passed straight through.
        QVERIFY(!condition::searchCondition(QStringLiteral("NOME"), condition::CaseOption::Identico,
                                            QStringLiteral("LIKE"), QStringLiteral("x")));
        QCOMPARE(condition::comparisons().size(), 9);
        // Every name on offer must have a predicate; one added to the list without it fails here,
        // and the message says which.
        for (const QString &operador : condition::comparisons())
            QVERIFY2(condition::Predicado(operador, QStringLiteral("x")), qPrintable(operador));
    }

    void columnChoice_data()
    {
        QTest::addColumn<QStringList>("columns");
        // Counts the statement's columns from 1, whereas the expected selection counts the
        // remaining names from 0, with -1 for none.
        QTest::addColumn<int>("defaultField");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("selected");
        const QStringList plain{"CODIGO", "NOME"};
        const QStringList withRowId{"rowid", "CODIGO", "NOME"};
        QTest::newRow("plain") << plain << 2 << plain << 1;
        QTest::newRow("out of range") << plain << 3 << plain << -1;
        QTest::newRow("zero") << plain << 0 << plain << -1;
        // Field 3 is NOME. Taking out rowid, which stands before it, moves it to place 2, index 1.
        QTest::newRow("ROWID counted before the selection") << withRowId << 3 << plain << 1;
        QTest::newRow("ROWID itself selects nothing") << withRowId << 1 << plain << -1;
        // Here ROWID comes after the chosen column, so the index needs no correction.
        QTest::newRow("ROWID after the selection")
            << QStringList{"CODIGO", "NOME", "ROWID"} << 2 << plain << 1;
        // ROWID is recognised in any case, but the earlier one stays in the list and still counts:
        // field 2 is CODIGO at index 1.
        QTest::newRow("only the last ROWID is left out")
            << QStringList{"ROWID", "CODIGO", "RowId"} << 2 << QStringList{"ROWID", "CODIGO"} << 1;
    }
    void columnChoice()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, defaultField);
        QFETCH(QStringList, names);
        QFETCH(int, selected);
        const columns::ColumnChoice choice = columns::columnChoice(columns, defaultField);
        QCOMPARE(choice.names, names);
        QCOMPARE(choice.selected, selected);
    }

    void keyAction_data()
    {
        using keys::KeyAction;
        // Key and modifiers travel as plain numbers and are turned back into Qt's flags for the
        // call in keyAction.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inSearchText");
        QTest::addColumn<bool>("wordSearch");
        QTest::addColumn<KeyAction>("action");
        QTest::newRow("Enter in the search text") << int(Qt::Key_Return) << 0 << true << true << KeyAction::SearchThenFocusGrid;
        // Qt marks keys of the number pad with KeypadModifier, which must not make this Enter a
        // different key; Shift, further down, does.
        QTest::newRow("keypad Enter in the search text")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << true << KeyAction::SearchThenFocusGrid;
        // Outside the search text Enter confirms, so the same key searches or accepts depending on
        // where the focus is.
        QTest::newRow("Enter elsewhere") << int(Qt::Key_Return) << 0 << false << true << KeyAction::Ok;
        QTest::newRow("Enter in single style") << int(Qt::Key_Enter) << 0 << false << false << KeyAction::Ok;
        QTest::newRow("Shift+Enter is another key") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << true << KeyAction::None;
        QTest::newRow("F3 in word search") << int(Qt::Key_F3) << 0 << true << true << KeyAction::Search;
        QTest::newRow("F3 in the grid") << int(Qt::Key_F3) << 0 << false << true << KeyAction::Search;
        // F3 searches only where there is a word search, whether or not the focus is in its text.
        QTest::newRow("F3 in single style") << int(Qt::Key_F3) << 0 << false << false << KeyAction::None;
        QTest::newRow("Esc in the search text") << int(Qt::Key_Escape) << 0 << true << true << KeyAction::Cancel;
        QTest::newRow("Esc in single style") << int(Qt::Key_Escape) << 0 << false << false << KeyAction::Cancel;
        QTest::newRow("arrow") << int(Qt::Key_Down) << 0 << false << true << KeyAction::None;
        // Letters give no action, so typing a search word is never taken for a command.
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << true << true << KeyAction::None;
    }
    void keyAction()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inSearchText);
        QFETCH(bool, wordSearch);
        QFETCH(keys::KeyAction, action);
        // The table's number is made into a modifier set, so 0 stands for no modifier held down.
        QCOMPARE(keys::keyAction(key, Qt::KeyboardModifiers(modifiers), inSearchText, wordSearch), action);
    }
};

// No application object is created, so functions tested here can't rely on one or on an event
// loop.
QTEST_APPLESS_MAIN(tst_SearchStatement)
#include "tst_searchstatement.moc"
