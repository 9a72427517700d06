/*
 * Turns a chip's syntax into a list of placeholders and builds the label, filled and bare texts
 * from it. Parsing records brace positions in the original syntax, and the three builders share
 * one replacement routine that relies on them, so a parsed chip's syntax and placeholders must not
 * be changed separately.
 */
#include "orbisto/editors/codechip/placeholders.h"

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// From the last placeholder to the first, so that earlier positions stay valid.
template <class Replacement>
QString replacePlaceholders(const TChipSyntax& chip, Replacement replacement)
{
    QString out = chip.syntax;
    for (qsizetype i = chip.placeholders.size() - 1; i >= 0; --i) {
        const TChipPlaceholder& p = chip.placeholders[i];
        // Positions are 1-based and include both braces. In "a{h}b" start is 2 and end is 4, so
        // three characters are replaced from index 1.
        out.replace(p.start - 1, p.end - p.start + 1, replacement(int(i)));
    }
    return out;
}

}  // namespace

QStringList splitCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b. A
                    // missing closing quote lets the item run to the end.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype from = i;
            while (i < n && !isBlank(text[i]) && text[i] != QLatin1Char(',')) ++i;
            item = text.mid(from, i - from);
        }
        items << item;
        skipBlanks();
        if (i < n && text[i] == QLatin1Char(',')) {
            // The loop ends after a final comma, so its empty item is added here: "a," gives "a"
            // and "".
            if (i + 1 == n) items << QString();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

TChipSyntax parseChipSyntax(const QString& syntax)
{
    TChipSyntax chip;
    chip.syntax = syntax;
    QList<int> opens, closes;
    for (qsizetype i = 0; i < syntax.size(); ++i) {
        if (syntax[i] == QLatin1Char('{')) opens << int(i + 1);
        if (syntax[i] == QLatin1Char('}')) closes << int(i + 1);
    }
    bool paired = opens.size() == closes.size();
    for (qsizetype i = 0; paired && i < opens.size(); ++i) {
        // Each placeholder closes before the next one opens: no nesting, no "}" ahead of its "{".
        if (closes[i] < opens[i] || (i + 1 < opens.size() && opens[i + 1] < closes[i])) paired = false;
    }
    if (!paired) {
        chip.wellFormed = false;
        return chip;
    }
    for (qsizetype i = 0; i < opens.size(); ++i) {
        TChipPlaceholder p;
        p.start = opens[i];
        p.end = closes[i];
        // The 1-based position of "{" is also the 0-based index of the character after it.
        p.text = syntax.mid(p.start, p.end - p.start - 1);
        const QStringList items = splitCommaText(p.text);
        // value() gives an empty string for items that are absent, so "{h}" has a name but an
        // empty default.
        p.name = items.value(0);
        p.kind = valueTypeFromName(items.value(1), &p.kindKnown);
        p.defaultValue = items.value(2);
        chip.placeholders << p;
    }
    return chip;
}

QString chipLabel(const TChipSyntax& chip)
{
    return replacePlaceholders(chip, [&](int i) { return chip.placeholders[i].name; });
}

QString fillChip(const TChipSyntax& chip, const QStringList& values)
{
    return replacePlaceholders(chip, [&](int i) { return values.value(i); });
}

QString bareChip(const TChipSyntax& chip)
{
    return replacePlaceholders(chip, [](int) { return QString(); });
}
