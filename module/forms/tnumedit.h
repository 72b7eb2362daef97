#pragma once

#include "module/forms/numeditlogic.h"

#include <QLineEdit>

#include <functional>

namespace module::forms {

// A single-line box for one decimal number. The value is whatever the text reads as; with the
// focus the user edits the plain fixed-point text, without it the box paints the value itself,
// grouped and aligned. Every number form follows the widget's locale().
class TNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    using TextAlignment = numedit::TextAlignment;
    using NotifyEvent = std::function<void(QObject *Sender)>;
    using KeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using KeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

    explicit TNumEdit(QWidget *parent = nullptr);

    long double Value() const;
    void setValue(long double value);

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Hides the native setter on purpose: the box paints the unfocused text itself and keeps
    // both alignments in step.
    TextAlignment Alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);

    long double MinValue() const { return m_minValue; }
    void setMinValue(long double value) { m_minValue = value; }
    long double MaxValue() const { return m_maxValue; }
    void setMaxValue(long double value) { m_maxValue = value; }

    // Both bounds 0 means no range.
    bool CheckRange() const;

    // What the box paints while it does not have the focus.
    QString displayText() const;

    // The owner's handlers; each runs guarded, so a failure goes to the module's failure handler.
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnOutOfRange;
    // Sees every key first; setting Key to 0 swallows it.
    KeyEvent OnKeyDown;
    // Sees every character key before the box's own rules; a null Key cancels it.
    KeyPressEvent OnKeyPress;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    numedit::EditState editState() const;
    void setEditState(const numedit::EditState &state);
    QRect textArea() const;
    bool fitsInBox(const QString &text) const;
    void selectAllWhenFocused();
    void fire(const NotifyEvent &handler);

    int m_decimals = 2;
    TextAlignment m_alignment = TextAlignment::Right;
    long double m_minValue = 0;
    long double m_maxValue = 0;
    bool m_showSeparator = true;
    // True between the focus entry handling and the exit handling; a window losing activation
    // or a pop-up taking the keyboard leaves it set, so neither counts as leaving the box.
    bool m_entered = false;
    // Set when a click gave the box the focus: that first click selects the whole text.
    bool m_clickEntered = false;
};

} // namespace module::forms
