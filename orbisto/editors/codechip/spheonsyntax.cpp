/*
 * Cuts a line of viewer script into tokens that cover it without gaps, and gives each token kind
 * its drawing attributes. scanSpheonLine walks the line once, leaving comment bodies to
 * scanComment and words to spheonKeywordKind, which looks them up in a hash built from kKeywords
 * on first use. The only state between lines is the TRangeState the caller passes back in, so
 * lines must be scanned in order, and a line whose returned range changes makes the next one due
 * for a new scan.
 */
#include "orbisto/editors/codechip/spheonsyntax.h"

#include <QHash>

namespace {

// Words are parted by spaces and must be in lower case, since the lookup lowers the word it is
// given. Where a list is split over several literals, each piece but the last needs its trailing
// space, or the two words at the seam fuse into one.
struct KeywordGroup {
    TtkTokenKind kind;
    const char* words;
};

// clang-format off
const KeywordGroup kKeywords[] = {
    {tkActions_Functions_Reference,
     "addhotspot addlayer addlensflare addplugin adjusthlookat changeorigin escape fscommand getcenter getfullpath "
     "indexoftxt invalidatescreen js loadpano loadscene loadstyle loadxml lookat lookto looktohotspot moveto "
     "oninterrupt openurl registercontentsize removehotspot removelayer removelensflare removeplugin resetsize "
     "roundval screentosphere showtext spheretoscreen stoptween subtxt tween txtadd types unscape updateobject "
     "updatepos updatescreen wait zoomto"},
    {tkDebugging, "error showlog trace"},
    {tkEvent,
     "onclick ondown onenterfullscreen onexitfullscreen onhover onidle onkeydown onkeyup onloadcomplete onloaded "
     "onloaderror onmousedown onmouseup onmousewheel onnewpano onout onover onpreviewcomplete onremovepano onresize "
     "onup onviewchange onviewchanged onxmlcomplete"},
    {tkGlobal_Variables,
     "air android androidstock androidversion bgcolor blackberry browser build chrome chromeversion content css3d "
     "debugmode desktop device downloadlockedlevel firefox firefoxversion flash flashversion fov_moveforce "
     "fullscreen fullscreensupport gesturedevice haveexternalinterface havenetworkaccess hlookat_moveforce html5 "
     "idletime ie ieversion ios iosversion ipad iphone ipod keycode lasterror linux lockmultireslevel mac mobile "
     "mouse multireslevel opera operaversion pi pixelratio platform random retina safari safariversion scene "
     "showerrors stageheight stagescale stagewidth stagex stagey standalone tablet timertick touchdevice url "
     "useragent version vlookat_moveforce webgl wheeldelta wheeldelta_raw windows x xmlversion y"},
    {tkSpheon,
     "action area autorotate contextmenu control cursors data display events hotspot image include layer lensflare "
     "lensflareset memory network plugin preview progress security spheon style textstyle view"},
    {tkMath_operators,
     "abs acos add asin atan atan2 ceil cos dec div exp floor inc log math max min mod mul pow round sin sqrt sub tan"},
    {tkProgramming_logic_Flow_control,
     "asyncfor asyncloop breakall copy delayedcall delete dispatch for get if ifnot loop pop push set stopall "
     "stopdelayedcall switch"},
    {tkOrbisto,
     "orb_loadautoscene orb_loadscene orb_onloadcomplete orb_onpreviewcomplete orb_ontourstart orb_onxmlcomplete "
     "orb_playscenemusic orb_playtourmusic orb_setlocation orb_setthumbs"},
};

// Indexed by the value of TtkTokenKind, so the rows must keep the order of the enum; a kind
// inserted there needs its row at the same place here.
const TSpheonAttribute kAttributes[kTokenKindCount] = {
    /* tkActions_Functions_Reference */ {"Actions_Functions_Reference", "Actions_Functions_Reference", true, false, 0xF4800B},
    /* tkComment */ {"Comment", "Comment", false, true, 0xA6CAF0},
    /* tkDebugging */ {"Debugging", "Debugging", false, false, 0xFF00FF},
    /* tkEvent */ {"Event", "Event", false, false, 0xFFFF00},
    /* tkGlobal_Variables */ {"Global_Variables", "Global_Variables", true, false, 0x00FFFF},
    /* tkIdentifier */ {"Identifier", "Identifier", false, false, -1},
    /* tkKey */ {"ReservedWord", "Reserved Word", true, false, -1},
    /* tkSpheon */ {"Spheon", "Spheon", false, false, 0x00FF00},
    /* tkMath_operators */ {"Math_operators", "Math_operators", true, false, 0xFFFF00},
    /* tkNull */ {"Space", "Space", false, false, -1},
    /* tkProgramming_logic_Flow_control */ {"Programming_logic_Flow_control", "Programming_logic_Flow_control", false, false, 0x80FF00},
    /* tkSpace */ {"Space", "Space", false, false, -1},
    /* tkString */ {"String", "String", false, false, 0x00FF80},
    /* tkUnknown */ {"Identifier", "Identifier", false, false, -1},
    /* tkOrbisto */ {"Orbisto", "Orbisto", true, false, 0xFF0080},
};
// clang-format on

const QHash<QString, TtkTokenKind>& keywordTable()
{
    // Built once, on the first call, and only read afterwards, which keeps the lookups reentrant.
    // A word listed in two groups would get the kind of the later one, as insert replaces.
    static const QHash<QString, TtkTokenKind> table = [] {
        QHash<QString, TtkTokenKind> t;
        for (const KeywordGroup& g : kKeywords) {
            for (const QString& w : QString::fromLatin1(g.words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                t.insert(w, g.kind);
        }
        return t;
    }();
    return table;
}

bool isWordStart(QChar c)
{
    // The ASCII test is needed because isLetter also accepts letters of other scripts; those end
    // up as tkUnknown.
    return (c.unicode() < 128 && c.isLetter()) || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // Digits continue a word but cannot start one: "atan2" is one word, while "2d" gives a
    // tkUnknown "2" and then the word "d".
    return isWordStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// A comment of the range from i on: to its end mark (then the range closes) or the line's end.
TRangeState scanComment(QStringView line, qsizetype* i, TRangeState range)
{
    // Both marks are looked for within this line only. In "// a; b" the search starts at 2 and
    // finds ";" at 4, so *i becomes 5 and " b" is scanned as code again.
    const QStringView mark = range == rsBraceComment ? QStringView(u";") : QStringView(u"-->");
    const qsizetype at = line.indexOf(mark, *i);
    if (at < 0) {
        *i = line.size();
        return range;
    }
    *i = at + mark.size();
    return rsUnKnown;
}

}  // namespace

const TSpheonAttribute& spheonAttribute(TtkTokenKind kind)
{
    // Clamped, so a value outside the enum gets the first or last row instead of reading past the
    // table.
    return kAttributes[qBound(0, int(kind), kTokenKindCount - 1)];
}

TtkTokenKind spheonKeywordKind(QStringView word)
{
    return keywordTable().value(word.toString().toLower(), tkIdentifier);
}

TRangeState scanSpheonLine(QStringView line, TRangeState range, QList<TSpheonToken>* tokens)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Takes the length from the current i, so it must be called after i has moved past the token.
    auto push = [&](qsizetype start, TtkTokenKind kind) { tokens->append({int(start), int(i - start), kind}); };
    if (range == rsString) range = rsUnKnown;  // strings never continue into the next line
    while (i < n) {
        const qsizetype start = i;
        // Reached only for a comment left open by an earlier line, as one opened below is closed
        // or runs to the line's end at once. An empty line skips the loop and hands the range on
        // unchanged.
        if (range == rsBraceComment || range == rsXMLComment) {
            range = scanComment(line, &i, range);
            push(start, tkComment);
            continue;
        }
        const QChar c = line[i];
        const ushort u = c.unicode();
        if (u == '\r') {
            ++i;
            if (i < n && line[i] == QLatin1Char('\n')) ++i;
            push(start, tkSpace);
        } else if (u == '\n') {
            ++i;
            push(start, tkSpace);
        } else if (u >= 1 && u <= 32) {
            // Stops before a line break, so that "\r\n" stays together as a token of its own.
            while (i < n && line[i].unicode() >= 1 && line[i].unicode() <= 32 && line[i] != QLatin1Char('\r') &&
                   line[i] != QLatin1Char('\n'))
                ++i;
            push(start, tkSpace);
        } else if (c == QLatin1Char('"')) {
            // Taking the whole string here keeps comment marks inside it from counting: "a//b" in
            // quotes is one tkString of length 6. Without a closing quote it takes the rest of the
            // line.
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? n : close + 1;
            push(start, tkString);
        } else if (c == QLatin1Char('/') && i + 1 < n && line[i + 1] == QLatin1Char('/')) {
            i += 2;
            range = scanComment(line, &i, rsBraceComment);
            push(start, tkComment);
        } else if (c == QLatin1Char('<') && line.mid(i + 1, 3) == QStringView(u"!--")) {
            // Skips the whole opening mark, so its own dashes cannot serve as part of the end
            // mark: "<!-->" stays open.
            i += 4;
            range = scanComment(line, &i, rsXMLComment);
            push(start, tkComment);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(line[i])) ++i;
            push(start, spheonKeywordKind(line.mid(start, i - start)));
        } else {
            ++i;
            // One character per token, so "12" gives two. The two kinds have equal rows in
            // kAttributes and look the same.
            push(start, (c == QLatin1Char('/') || c == QLatin1Char('<')) ? tkIdentifier : tkUnknown);
        }
    }
    // Added for an empty line too. The list is appended to and not cleared, so clearing it between
    // lines is up to the caller.
    tokens->append({int(n), 0, tkNull});
    return range;
}
