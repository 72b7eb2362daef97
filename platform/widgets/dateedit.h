#pragma once

#include <QDate>
#include <QLineEdit>

namespace platform::widgets {

// A date editor that may be empty: masked dd/mm/yyyy input, no date until one is typed.
// Leaving it with a date that does not exist (31/02/2026, half typed) is refused with a
// conversion error and the focus stays, so a report never runs on a date the user did not mean.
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
    // The text as the editor shows it (empty when no date).
    QString displayText() const;

    // A typed text as a date: empty text gives an invalid date and true; a complete, existing
    // date gives that date and true; anything else false.
    static bool parse(const QString &text, QDate *date);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace platform::widgets
