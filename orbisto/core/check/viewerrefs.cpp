/*
 * Reads the two kinds of reference found in viewer documents: file URLs and action code.
 * viewerUrlPath turns a URL into a path inside the tour, or into an empty string when it leads
 * elsewhere. scriptCalls splits code into calls with their arguments, and isBuiltinAction tells
 * whether a called name belongs to the viewer itself.
 */
#include "orbisto/core/check/viewerrefs.h"

#include "orbisto/core/check/exactfiles.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

// For folder "scene/A/B", "img/a%20b.jpg?x=1" becomes "scene/A/B/img/a b.jpg": the query is cut,
// the escape decoded and the folder put in front.
QString viewerUrlPath(const QString& url, const QString& docFolder)
{
    QString text = url.trimmed();
    // Done before the tests below, so that "\\host\a.jpg" is recognised as a "//" address.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty()) return QString();
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*:"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (text.startsWith(QLatin1String("//")) || scheme.match(text).hasMatch()) return QString();
    // Cut before decoding, so an escaped "%23" or "%3F" stays part of the file name.
    text = text.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    static const QRegularExpression placeholder(
        QStringLiteral("^/?%(FIRSTXML|SWFPATH|VIEWERPATH|HTMLPATH|CURRENTXML)%"),
        QRegularExpression::CaseInsensitiveOption);
    QString base = docFolder;
    const QRegularExpressionMatch m = placeholder.match(text);
    if (m.hasMatch()) {
        // CURRENTXML stands for the document's own folder; the other placeholders start at the
        // tour's root.
        if (m.captured(1).compare(QLatin1String("CURRENTXML"), Qt::CaseInsensitive) != 0) base.clear();
        text = text.mid(m.capturedLength());
    } else if (text.startsWith(QLatin1Char('/'))) {
        base.clear();  // the server's root is the tour's root as far as a check can tell
    }
    // Percent escapes name the same file ("a%20b.jpg").
    if (text.contains(QLatin1Char('%'))) text = QUrl::fromPercentEncoding(text.toUtf8());
    return normalizedRelPath(base.isEmpty() ? text : base + QLatin1Char('/') + text);
}

// Returns calls in text order, nested ones included, because the search goes on right behind each
// opening parenthesis: "a(b(1))" gives a with "b(1)", then b with "1".
QList<ScriptCall> scriptCalls(const QString& code)
{
    // Quoted text blanked so that its parentheses and words do not count.
    QString plain = code;
    // Characters are replaced one for one, so a position in plain is also valid in code. An
    // unclosed quote blanks the rest.
    QChar quote;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                plain[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
    }
    QList<ScriptCall> calls;
    static const QRegularExpression call(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
    for (auto it = call.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart(1);
        if (start > 0) {
            const QChar before = plain[start - 1];
            // A name behind "." or "]" is a member of some object and not an action, so it is left
            // out.
            if (before == QLatin1Char('.') || before == QLatin1Char(']') || before.isLetterOrNumber()) continue;
        }
        ScriptCall c;
        c.name = m.captured(1);
        // Arguments up to the matching ")", split at top-level commas (taken from the original text).
        int depth = 0;
        qsizetype argStart = m.capturedEnd(0);
        // Commas inside brackets do not split: "tween(a, get(b,c), 1)" gives "a", "get(b,c)" and
        // "1". If the closing parenthesis is missing, the text after the last splitting comma is
        // dropped.
        for (qsizetype i = argStart; i < plain.size(); ++i) {
            const QChar ch = plain[i];
            if (ch == QLatin1Char('(') || ch == QLatin1Char('['))
                ++depth;
            else if ((ch == QLatin1Char(')') || ch == QLatin1Char(']')) && depth > 0)
                --depth;
            else if (ch == QLatin1Char(')') || (ch == QLatin1Char(',') && depth == 0)) {
                c.args.append(code.mid(argStart, i - argStart).trimmed());
                argStart = i + 1;
                if (ch == QLatin1Char(')')) break;
            }
        }
        // "f()" first yields one empty argument, which means none; "f(,)" keeps its two.
        if (c.args.size() == 1 && c.args.first().isEmpty()) c.args.clear();
        calls.append(c);
    }
    return calls;
}

bool isBuiltinAction(const QString& name)
{
    // The viewer's actions, functions, flow control, maths and debugging words.
    static const QSet<QString> builtins = [] {
        // New words must be in lower case with exactly one space between them: the lookup lowers
        // its key, and a doubled space would put an empty name into the set. A line without its
        // closing space would join two words.
        const char* words =
            "addhotspot addlayer addlensflare addplugin adjusthlookat changeorigin escape fscommand getcenter "
            "getfullpath indexoftxt invalidatescreen js loadpano loadscene loadstyle loadxml lookat lookto "
            "looktohotspot moveto oninterrupt openurl registercontentsize removehotspot removelayer "
            "removelensflare removeplugin resetsize roundval screentosphere showtext spheretoscreen stoptween "
            "subtxt tween txtadd types unscape updateobject updatepos updatescreen wait zoomto error showlog trace "
            "abs acos add asin atan atan2 ceil cos dec div exp floor inc log math max min mod mul pow round sin "
            "sqrt sub tan asyncfor asyncloop breakall copy delayedcall delete dispatch for get if ifnot loop pop "
            "push set stopall stopdelayedcall switch callwith calc action";
        QSet<QString> set;
        for (const QString& w : QString::fromLatin1(words).split(QLatin1Char(' '))) set.insert(w);
        return set;
    }();
    return builtins.contains(name.toLower());
}
