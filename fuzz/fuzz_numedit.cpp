// The numeric edit's key rules: a text, a selection and a run of keys, in any locale and with
// any number of decimals; the box must stay a consistent state and its text a readable number.
#include "fuzz/fuzzinput.h"
#include "module/forms/numeditlogic.h"

#include <cmath>

using namespace module::forms::numedit;

namespace {
void checkState(const EditState &s, const char *where)
{
    if (s.selStart < 0 || s.selLength < 0 || s.selStart + s.selLength > s.text.size())
        fuzz::broken(where, QStringLiteral("%1 [%2,%3]").arg(s.text).arg(s.selStart).arg(s.selLength));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QLocale locale = fuzz::locale(in.byte());
    const int decimals = in.byte(); // the control keeps it in 8 bits
    const uint8_t start = in.byte();
    const uint8_t length = in.byte();
    EditState state;
    state.text = in.text();
    state.selStart = state.text.isEmpty() ? 0 : start % (state.text.size() + 1);
    state.selLength = length % (state.text.size() - state.selStart + 1);

    // Reading any text, and the two forms of what it reads as.
    const long double value = StrToValue(state.text, locale);
    if (std::isnan(value))
        fuzz::broken("StrToValue gave NaN", state.text);
    const QString edit = editForm(value, decimals, locale);
    displayForm(value, decimals, true, locale);
    if (std::isfinite(value) && std::fabs(value) < 1e300L) {
        // The edit form reads back as the value rounded to the decimals: no digit gained or lost
        // in the whole part.
        const long double back = StrToValue(edit, locale);
        if (std::fabs(back - value) > 1.0L)
            fuzz::broken("edit form reads back as another value", edit);
    }

    // No value beyond what its whole part can hold: a text whose whole part has w digits reads
    // as at most 10^w (w nines round up to it), never near the largest value as a tiny fraction
    // once did.
    const QChar separator = decimalSeparator(locale);
    int wholeDigits = 0;
    for (const QChar c : state.text) {
        if (c == separator)
            break;
        if (c >= u'0' && c <= u'9')
            ++wholeDigits;
    }
    if (wholeDigits < 4900 && std::fabs(value) > 2 * std::pow(10.0L, wholeDigits))
        fuzz::broken("value larger than its whole part", state.text.left(200));

    // The keys, one after another, as the box would take them; a few dozen are enough to reach
    // every rule, and each key reads the whole text, so a long text gets few keys.
    static const QChar keys[] = {u'0', u'1', u'5', u'9', u'-', u',', u'.', kBackspace, kCopy, kPaste, kCut, kEnter, u'a', u' '};
    for (int pressed = 0; pressed < 64 && !in.atEnd(); ++pressed) {
        const uint8_t k = in.byte();
        const QChar key = k < 128 ? keys[k % std::size(keys)] : QChar(k);
        const KeyOutcome out = pressKey(state, key, decimals, locale);
        checkState(out.state, "state after a key");
        if (out.accepted && out.beep)
            fuzz::broken("a key both accepted and refused", out.state.text);
        state = out.state;
    }
    return 0;
}
