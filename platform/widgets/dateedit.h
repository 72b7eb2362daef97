#pragma once

#include <QDate>
#include <QLineEdit>

namespace platform::widgets {

// A date editor that may be empty: masked dd/mm/yyyy input, no date until one is typed. The short
// forms a user types (1/3/2026, 01/03/26) are read by the suite's one rule for typed dates and shown
// in full once the editor is left.
// Leaving it for another control of its window with a date that does not exist (31/02/2026, half
// typed) is refused with a conversion error and the focus goes back; an action that reads the
// dates calls finishEditing() first, so it never runs on a date the user did not mean. Switching
// to another window checks nothing.
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The typed date; invalid when the editor is empty.
    QDate date() const;
    void setDate(const QDate &date);
    void clearDate();
    bool isEmpty() const;
    // The date as the report heads with it, dd/mm/yyyy (empty when no date; the text as typed
    // when it is no date).
    QString displayText() const;

    // A typed text as a date: empty text gives an invalid date and true; a complete, existing
    // date in one of the typed forms gives that date and true; anything else false.
    static bool parse(const QString &text, QDate *date);

    // Throws the conversion error, with the focus back in the editor and its text selected, when
    // the text is neither empty nor an existing date.
    void checkDate();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showInFull(const QDate &date);

    bool m_checkPending = false;
};

// Ends the edit of every date editor of `window` before an action reads them: the first one whose
// text is no date throws its conversion error, with the focus back in it.
void finishEditing(QWidget *window);

} // namespace platform::widgets
