#pragma once

// The rules of the numeric edit box that need no window: reading a number out of any text, the
// two text forms of a value, and the steps every character key runs through before the native
// edit sees it. TNumEdit is a thin shell around these.

#include <QChar>
#include <QLocale>
#include <QString>

namespace module::forms::numedit {

// Character keys as the box sees them; the clipboard keys arrive as their control characters.
inline constexpr QChar kBackspace{8};
inline constexpr QChar kCopy{3};
inline constexpr QChar kPaste{22};
inline constexpr QChar kCut{24};
inline constexpr QChar kEnter{13};

QChar decimalSeparator(const QLocale &locale);
QChar groupSeparator(const QLocale &locale);

// Digits and the first decimal separator count; a leading "-" negates. Anything else (thousands
// separators, blanks, currency symbols, later separators or signs) is skipped.
long double StrToValue(const QString &text, const QLocale &locale);

// Fixed point with exactly `decimals` places, the locale's decimal separator, a leading "-" for
// negative values and no grouping.
QString editForm(long double value, int decimals, const QLocale &locale);
// The edit form with the locale's thousands separators when `showSeparator` is on.
QString displayForm(long double value, int decimals, bool showSeparator, const QLocale &locale);

// What the box holds: the text, and the selection; with nothing selected selStart is the caret.
struct EditState
{
    QString text;
    int selStart = 0;
    int selLength = 0;

    bool wholeTextSelected() const { return selLength == text.size(); }
    bool operator==(const EditState &) const = default;
};

// One key in flight through the steps. A null key is a cancelled one.
struct KeyStep
{
    EditState state;
    QChar key;
    bool beep = false;

    bool cancelled() const { return key.isNull(); }
    void refuse() { key = QChar(); beep = true; }
};

// The steps, in the order the box runs them; each leaves a cancelled key alone.
void FilterKey(KeyStep &step, int decimals, const QLocale &locale);
void ToggleSign(KeyStep &step, const QLocale &locale);
void HandleDecimalKey(KeyStep &step, int decimals, const QLocale &locale);
void LimitDecimals(KeyStep &step, int decimals, const QLocale &locale);

// All four steps: the box as it stands before the native edit takes the key, and the key that
// goes on to it (null when cancelled).
KeyStep processKey(const EditState &state, QChar key, int decimals, const QLocale &locale);

// What a plain single-line edit does with a character key: it replaces the selection, Backspace
// deletes the selection or the character before the caret, cut deletes the selection. Copy and
// paste leave the text alone here (the clipboard belongs to the real edit).
EditState typeIntoEdit(EditState state, QChar key);

// processKey followed by typeIntoEdit: the box after the key.
struct KeyOutcome
{
    EditState state;
    bool accepted = false;
    bool beep = false;
};
KeyOutcome pressKey(const EditState &state, QChar key, int decimals, const QLocale &locale);

// Horizontal position of the unfocused display inside the area [left, right).
enum class TextAlignment { Left, Right, Center };
int displayTextX(TextAlignment alignment, int left, int right, int textWidth, int leftMargin);

} // namespace module::forms::numedit
