// The input rules of the number and key-code box TCedit, as pure functions of (settings, text,
// input) so that they run without widgets. The widget asks before a key goes in, applies the text
// the rules return, shows their message and lets the key in only when told. Reentrant.
#pragma once

#include <QString>
#include <optional>

enum TState { edtChar, edtNumber, edtKeycode };

struct TCeditSettings {
    TState State = edtChar;
    QString DefaultText = QStringLiteral("0");  // restored after an out-of-range number
    QString HintText = QStringLiteral("0");     // the initial text; cleared by the first key
    double MinInput = -10000;                   // bounds of number mode and of mouse adjustment
    double MaxInput = 10000;
};

inline constexpr char kTCeditToolTip[] = "请输入";
inline constexpr char kKeycodeToolTip[] = "请按下相应的键";
inline constexpr char kFormatMessage[] = "输入格式错误，请重新输入";

// "有效输入范围<min>-<max>,请重新输入" with the bounds in shortest decimal form.
QString rangeMessage(double minInput, double maxInput);

// The bounds of a vtNumber row. Options "min^max^default" whose min and max convert give the
// bounds, DefaultText and the tooltip "最小值：min 最大值：max 默认值：default"; anything else
// keeps ±10000 and "0", and the tooltip is the row's hint.
struct TNumberBounds {
    bool fromOptions = false;
    double MinInput = -10000;
    double MaxInput = 10000;
    QString DefaultText = QStringLiteral("0");
    QString toolTip;
};
TNumberBounds numberBounds(const QString& options, const QString& hint);

// What a key press does. The widget first sets its text to text (when different), then:
// Insert lets the key work as usual (typed at the caret, caret keys move); Discard drops it;
// FocusNext moves the focus on as Tab would (the tree then ends the edit).
struct TCeditKeyResult {
    enum Action { Insert, Discard, FocusNext };
    Action action = Insert;
    QString text;
    QString message;  // shown to the user when not empty
};
// key is the Qt key code, keyText what the key types (empty for caret keys).
TCeditKeyResult tceditKeyPress(const TCeditSettings& settings, const QString& text, int key, const QString& keyText);

// The same with the key typed at the end of the text: the text afterwards and the message. For
// callers that do not keep a caret (and for tests).
struct TCeditTyped {
    QString text;
    QString message;
};
TCeditTyped tceditType(const TCeditSettings& settings, const QString& text, int key, const QString& keyText);

// One step of mouse adjustment: +1 to the right, -1 to the left. The step is 1 for a text without
// ".", else 10^-(digits after "."); the result keeps that many decimals and stays within the
// bounds. nullopt when the trimmed text is not a number.
std::optional<QString> tceditAdjust(const TCeditSettings& settings, const QString& text, int direction);

// Follows the pointer for mouse adjustment: a move while the left button alone is held inside the
// box gives a step; leaving the box with the button held ends the drag until the button is let go.
class TCeditDrag {
public:
    // +1 / -1 for a move right / left that adjusts, else 0.
    int move(int x, bool leftButtonAlone, bool inside);
    int lastMouseX() const { return lastMouseX_; }

private:
    int lastMouseX_ = 0;
    bool leftWhileHeld_ = false;
};
