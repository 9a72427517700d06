/*
 * Decides what a key press, a step up or down, or a mouse drag does to the text of an input box,
 * without touching a widget. tceditType runs tceditKeyPress, which applies the rules of the input
 * mode and leaves number mode to numberKey, and then carries out the result. With Insert the key
 * still has to act on the returned text; with Discard that text is already final. TCeditDrag turns
 * mouse moves into a direction of 1, -1 or 0, the form tceditAdjust takes, and is the one part
 * that keeps state between calls.
 */
#include "orbisto/editors/framework/tcedit.h"

#include <QLocale>
#include <Qt>
#include <algorithm>
#include <cmath>

namespace {

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool toNumber(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// A number text being typed may hold digits, one "-" (first) and one ".", but not "-." at the start.
bool badlyFormed(const QString& text)
{
    // The search starts at index 1, so a leading minus passes while "5-" and "--" do not.
    if (text.indexOf(QLatin1Char('-'), 1) >= 0) return true;
    if (text.startsWith(QLatin1String("-."))) return true;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.')) return true;
    return text.count(QLatin1Char('.')) > 1;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

int arrowCode(int key)
{
    switch (key) {
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        // Stands for the down arrow; the caller has checked isArrow first.
        default: return 40;
    }
}

TCeditKeyResult numberKey(const TCeditSettings& s, const QString& text, QChar c)
{
    // Starts as Discard with the text unchanged, so a character that no branch accepts, such as a
    // letter, has no effect.
    TCeditKeyResult r{TCeditKeyResult::Discard, text, QString()};
    // Judges the text already in the box, not the new key: a malformed text is cleared and the key
    // is dropped with it.
    if (badlyFormed(text)) {
        r.text.clear();
        r.message = QString::fromUtf8(kFormatMessage);
        return r;
    }
    if (c == QLatin1Char('\b')) {
        // Comes before the range test, so a number that is too large can still be shortened.
        r.action = TCeditKeyResult::Insert;
    } else if (c == QLatin1Char('-')) {
        if (!text.contains(QLatin1Char('-'))) r.action = TCeditKeyResult::Insert;
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        double typed = 0;
        // The test sees the number without the new digit. With a maximum of 100, a 0 typed after
        // "100" gives "1000"; the next digit then puts DefaultText in its place and reports the
        // range. An empty text or a lone "-" is no number yet and takes the digit.
        if (!text.isEmpty() && text != QLatin1String("-") && toNumber(text, &typed) &&
            (typed > s.MaxInput || typed < s.MinInput)) {
            r.text = s.DefaultText;
            r.message = rangeMessage(s.MinInput, s.MaxInput);
        } else {
            r.action = TCeditKeyResult::Insert;
        }
    } else if (c == QLatin1Char('.')) {
        if (!text.contains(QLatin1Char('.'))) r.action = TCeditKeyResult::Insert;
    }
    return r;
}

}  // namespace

QString rangeMessage(double minInput, double maxInput)
{
    return QStringLiteral("有效输入范围") + shortest(minInput) + QLatin1Char('-') + shortest(maxInput) +
           QStringLiteral(",请重新输入");
}

TNumberBounds numberBounds(const QString& options, const QString& hint)
{
    TNumberBounds b;
    b.toolTip = hint;
    const QStringList parts = options.split(QLatin1Char('^'));
    double lo = 0;
    double hi = 0;
    // All or nothing: "0^100^50" gives bounds 0 and 100 and default "50", while a list without
    // exactly three parts, or with a bound that is no number, keeps the initial bounds and the
    // hint. The third part is taken as text and not checked.
    if (parts.size() != 3 || !toNumber(parts[0], &lo) || !toNumber(parts[1], &hi)) return b;
    b.fromOptions = true;
    b.MinInput = lo;
    b.MaxInput = hi;
    b.DefaultText = parts[2];
    b.toolTip = QStringLiteral("最小值：") + parts[0] + QStringLiteral(" 最大值：") + parts[1] +
                QStringLiteral(" 默认值：") + parts[2];
    return b;
}

TCeditKeyResult tceditKeyPress(const TCeditSettings& s, const QString& text, int key, const QString& keyText)
{
    // Tested before the key's text, because Enter usually carries a control character that would
    // be handled as a shortcut below.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return {TCeditKeyResult::FocusNext, text, QString()};
    if (keyText.isEmpty()) {
        // Keys that type nothing: in key-code mode the arrows stand for their codes.
        if (s.State == edtKeycode && isArrow(key))
            return {TCeditKeyResult::Discard, QString::number(arrowCode(key)), QString()};
        return {TCeditKeyResult::Insert, text, QString()};
    }
    const QChar c = keyText.at(0);
    // Backspace has code 8 but edits the text, so it is counted as typing.
    const bool typing = c == QLatin1Char('\b') || c.unicode() >= 32;
    // Other control characters are shortcuts (copy, select all): they leave the text alone.
    if (!typing) return {s.State == edtChar ? TCeditKeyResult::Insert : TCeditKeyResult::Discard, text, QString()};
    // A box showing its hint counts as empty, so the first character typed replaces the hint
    // instead of following it.
    const QString current = text == s.HintText ? QString() : text;
    switch (s.State) {
        case edtKeycode: {
            // The key's code: a letter counts as its key whatever the shift state (A and a give 65).
            const char16_t code = c.isLower() && c.unicode() < 128 ? c.toUpper().unicode() : c.unicode();
            // Each key replaces the whole text with its code, backspace included, which gives "8".
            return {TCeditKeyResult::Discard, QString::number(code), QString()};
        }
        case edtNumber: return numberKey(s, current, c);
        case edtChar: break;
    }
    return {TCeditKeyResult::Insert, current, QString()};
}

TCeditTyped tceditType(const TCeditSettings& s, const QString& text, int key, const QString& keyText)
{
    const TCeditKeyResult r = tceditKeyPress(s, text, key, keyText);
    TCeditTyped t{r.text, r.message};
    // Keys without text also come back as Insert but have nothing to add. In number mode "12" and
    // the key "3" give "123"; backspace gives "1".
    if (r.action == TCeditKeyResult::Insert && !keyText.isEmpty()) {
        if (keyText.at(0) == QLatin1Char('\b'))
            t.text.chop(1);
        else if (keyText.at(0).unicode() >= 32)
            t.text += keyText;
    }
    return t;
}

std::optional<QString> tceditAdjust(const TCeditSettings& s, const QString& text, int direction)
{
    const QString t = text.trimmed();
    double v = 0;
    if (direction == 0 || !toNumber(t, &v)) return std::nullopt;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // The digits after the point set the step: "1.25" moves by 0.01 to "1.26" or "1.24", and "5"
    // moves by 1.
    const int decimals = dot < 0 ? 0 : int(t.size() - dot - 1);
    const double step = std::pow(10.0, -decimals);
    // Clamped only on the side it moves towards: "10" with a maximum of 10 stays "10" when stepped
    // up.
    v = direction > 0 ? std::min(v + step, s.MaxInput) : std::max(v - step, s.MinInput);
    // Rounded to the shown decimals, so that sums of steps never print as -0.00 or 0.2999.
    const double scale = std::pow(10.0, decimals);
    v = std::round(v * scale) / scale;
    // Negative zero compares equal to 0, so this replaces it with plain zero and no minus sign is
    // printed.
    if (v == 0) v = 0;
    return QString::number(v, 'f', decimals);
}

// Gives the sign of the movement, not its distance: x going 10, 15, 15, 12 with the button held
// inside yields 1, 0, -1 after the first move. Once the pointer leaves with the button held,
// coming back gives 0 until a move without the left button alone resets the flag.
int TCeditDrag::move(int x, bool leftButtonAlone, bool inside)
{
    int direction = 0;
    if (!leftButtonAlone)
        leftWhileHeld_ = false;
    else if (!inside)
        leftWhileHeld_ = true;
    else if (!leftWhileHeld_)
        direction = x > lastMouseX_ ? 1 : x < lastMouseX_ ? -1 : 0;
    // Updated on moves that yield 0 too, so the next comparison is with the latest position and
    // not with where an earlier drag ended.
    lastMouseX_ = x;
    return direction;
}
