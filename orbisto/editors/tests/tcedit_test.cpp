// The number and key-code box's input rules: keys in each mode, the bounds of number rows and
// mouse adjustment.
#include "orbisto/editors/framework/tcedit.h"
#include "orbisto/testing/qtstrings.h"

#include <gtest/gtest.h>
#include <Qt>

namespace {

TCeditSettings box(TState mode, double lo = -10000, double hi = 10000, const char* defaultText = "0")
{
    TCeditSettings s;
    s.State = mode;
    s.MinInput = lo;
    s.MaxInput = hi;
    s.DefaultText = QString::fromUtf8(defaultText);
    s.HintText = QStringLiteral("24");  // the row's value the box opened with
    return s;
}

// A key by what it types; the arrows by their key code.
struct Key {
    int code;
    QString text;
};
Key ch(const char* text)
{
    const QString t = QString::fromUtf8(text);
    return {t == QLatin1String("\b") ? int(Qt::Key_Backspace) : int(t.at(0).toUpper().unicode()), t};
}
const Key kLeft{Qt::Key_Left, QString()};
const Key kUp{Qt::Key_Up, QString()};
const Key kDown{Qt::Key_Down, QString()};
const Key kEnter{Qt::Key_Return, QStringLiteral("\r")};

}  // namespace

TEST(TCedit, KeysByMode)
{
    const QString format = QStringLiteral("输入格式错误，请重新输入");
    struct Case {
        const char* what;
        TCeditSettings settings;
        const char* text;
        Key key;
        const char* after;
        QString message;
    } cases[] = {
        // Character mode takes anything; the first key replaces the opening value.
        {"letter in character mode", box(edtChar), "12", ch("a"), "12a", {}},
        {"first key clears the value", box(edtChar), "24", ch("7"), "7", {}},
        {"shortcut leaves the value", box(edtChar), "24", {Qt::Key_C, QStringLiteral("\x03")}, "24", {}},
        // Number mode.
        {"digit", box(edtNumber), "1", ch("5"), "15", {}},
        {"first digit clears the value", box(edtNumber), "24", ch("5"), "5", {}},
        {"second dot refused", box(edtNumber), "0.2", ch("."), "0.2", {}},
        {"first dot", box(edtNumber), "0", ch("."), "0.", {}},
        {"letter discarded", box(edtNumber), "12", ch("x"), "12", {}},
        {"minus into -3 discarded", box(edtNumber), "-3", ch("-"), "-3", {}},
        {"leading minus", box(edtNumber), "", ch("-"), "-", {}},
        {"backspace", box(edtNumber), "12", ch("\b"), "1", {}},
        {"badly formed text emptied", box(edtNumber), "1a", ch("2"), "", format},
        {"minus not first", box(edtNumber), "1-", ch("2"), "", format},
        {"minus dot", box(edtNumber), "-.", ch("2"), "", format},
        {"digit after 5 above maximum 1", box(edtNumber, 0, 1, "1"), "5", ch("3"), "1",
         QStringLiteral("有效输入范围0-1,请重新输入")},
        {"digit after -2000 below minimum", box(edtNumber, -1000, 1, "1000"), "-2000", ch("1"), "1000",
         QStringLiteral("有效输入范围-1000-1,请重新输入")},
        {"a lone minus is not checked", box(edtNumber, 0, 1), "-", ch("3"), "-3", {}},
        {"fractional bounds in shortest form", box(edtNumber, 0, 0.5), "0.7", ch("1"), "0",
         QStringLiteral("有效输入范围0-0.5,请重新输入")},
        // Key-code mode: the key's code replaces the text.
        {"key A", box(edtKeycode), "37", ch("A"), "65", {}},
        {"key a counts as A", box(edtKeycode), "37", ch("a"), "65", {}},
        {"digit key", box(edtKeycode), "37", ch("1"), "49", {}},
        {"left arrow", box(edtKeycode), "65", kLeft, "37", {}},
        {"up arrow", box(edtKeycode), "65", kUp, "38", {}},
        {"down arrow", box(edtKeycode), "65", kDown, "40", {}},
        // Arrows move the caret outside key-code mode.
        {"arrow in number mode", box(edtNumber), "12", kLeft, "12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TCeditTyped t = tceditType(c.settings, QString::fromUtf8(c.text), c.key.code, c.key.text);
        EXPECT_EQ(t.text, QString::fromUtf8(c.after));
        EXPECT_EQ(t.message, c.message);
    }
}

TEST(TCedit, EnterMovesTheFocusOnWithTheTextAsItIs)
{
    for (const TState mode : {edtChar, edtNumber, edtKeycode}) {
        const TCeditKeyResult r = tceditKeyPress(box(mode), QStringLiteral("24"), kEnter.code, kEnter.text);
        EXPECT_EQ(r.action, TCeditKeyResult::FocusNext);
        EXPECT_EQ(r.text, QStringLiteral("24"));  // not cleared although it is the opening value
    }
}

TEST(TCedit, NumberRowBoundsAndTooltip)
{
    const TNumberBounds b = numberBounds(QStringLiteral("8^32^24"), QStringLiteral("设置details"));
    EXPECT_TRUE(b.fromOptions);
    EXPECT_EQ(b.MinInput, 8);
    EXPECT_EQ(b.MaxInput, 32);
    EXPECT_EQ(b.DefaultText, QStringLiteral("24"));
    EXPECT_EQ(b.toolTip, QStringLiteral("最小值：8 最大值：32 默认值：24"));

    // The polygon zorder row: minimum -1000, maximum 1, default 1000.
    const TNumberBounds z = numberBounds(QStringLiteral("-1000^1^1000"), QString());
    EXPECT_EQ(z.MinInput, -1000);
    EXPECT_EQ(z.MaxInput, 1);
    EXPECT_EQ(z.toolTip, QStringLiteral("最小值：-1000 最大值：1 默认值：1000"));

    for (const char* options : {"", "1^2", "a^2^3", "1^b^3", "1^2^3^4"}) {
        SCOPED_TRACE(options);
        const TNumberBounds f = numberBounds(QString::fromLatin1(options), QStringLiteral("提示"));
        EXPECT_FALSE(f.fromOptions);
        EXPECT_EQ(f.MinInput, -10000);
        EXPECT_EQ(f.MaxInput, 10000);
        EXPECT_EQ(f.DefaultText, QStringLiteral("0"));
        EXPECT_EQ(f.toolTip, QStringLiteral("提示"));
    }
}

TEST(TCedit, MouseAdjustment)
{
    struct Case {
        const char* text;
        double lo, hi;
        int direction;
        std::optional<QString> after;
    } cases[] = {
        {"0.25", 0, 1, +1, QStringLiteral("0.26")},
        {"0.25", 0, 1, -1, QStringLiteral("0.24")},
        {"8", 8, 32, -1, QStringLiteral("8")},    // at the minimum it stays
        {"32", 8, 32, +1, QStringLiteral("32")},  // at the maximum it stays
        {"40", 8, 32, +1, QStringLiteral("32")},  // above the maximum: the maximum
        {"0.5", 0, 1, +1, QStringLiteral("0.6")},
        {"1.00", 0, 1, +1, QStringLiteral("1.00")},
        {" 12 ", -10000, 10000, +1, QStringLiteral("13")},
        {"0.01", -1, 1, -1, QStringLiteral("0.00")},  // never -0.00
        {"0.00", -1, 1, -1, QStringLiteral("-0.01")},
        {"abc", 0, 1, +1, std::nullopt},  // character mode text that is no number
        {"", 0, 1, +1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TCeditSettings s = box(edtChar, c.lo, c.hi);
        EXPECT_EQ(tceditAdjust(s, QString::fromLatin1(c.text), c.direction), c.after);
    }
}

TEST(TCedit, DragFollowsThePointerWhileTheLeftButtonIsHeldInside)
{
    TCeditDrag drag;
    EXPECT_EQ(drag.move(10, false, true), 0);  // hovering only remembers the position
    EXPECT_EQ(drag.move(12, true, true), +1);
    EXPECT_EQ(drag.move(12, true, true), 0);
    EXPECT_EQ(drag.move(9, true, true), -1);
    EXPECT_EQ(drag.move(-3, true, false), 0);  // leaving the box ends the drag...
    EXPECT_EQ(drag.move(5, true, true), 0);    // ...even when the pointer comes back with the button held
    EXPECT_EQ(drag.move(6, false, true), 0);   // released
    EXPECT_EQ(drag.move(8, true, true), +1);   // a new drag
    EXPECT_EQ(drag.lastMouseX(), 8);
}
