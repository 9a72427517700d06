/*
 * Takes text typed into a property row to its stored value. commitRow has decideCommit trim the
 * text, compare it with the row and turn file references into URLs; storeRowValue then asks the
 * validator, calls the writer and updates the row last, so a refusal or failed write leaves the
 * row unchanged. The toggle and colour helpers convert between value texts and what they stand
 * for.
 */
#include "orbisto/editors/framework/commit.h"

#include "orbisto/core/project/projectpaths.h"

QString trimControl(const QString& text)
{
    // Cuts only codes up to 32 at the ends; wider Unicode blanks such as U+3000 stay, unlike with
    // QString::trimmed.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

bool isFileReference(TLinkClass link, const QString& attribute)
{
    const QString name = attribute.toLower();
    if (name == QLatin1String("url")) return true;
    switch (link) {
        case lcTour: return name == QLatin1String("defaultpicmap");
        case lcScene: return name.contains(QLatin1String("_url"));
        default: return false;
    }
}

CommitDecision decideCommit(TLinkClass link, const QString& attribute, const QString& currentValue,
                            const QString& newText)
{
    CommitDecision d;
    d.value = trimControl(newText);
    // Compared before the URL conversion, so text left as it was is not rewritten even where
    // pathToUrl would alter it.
    if (d.value == currentValue) return d;
    if (!d.value.isEmpty() && isFileReference(link, attribute)) d.value = pathToUrl(d.value);
    d.write = true;
    return d;
}

CommitResult commitRow(TPropertyNode* row, TLinkClass link, const QString& newText, const RowWriter& writer,
                       QString* error, const RowValidator& validator)
{
    const CommitDecision d = decideCommit(link, row->data().Name, row->data().Value, newText);
    if (!d.write) return CommitResult::Unchanged;
    return storeRowValue(row, d.value, writer, error, validator);
}

CommitResult storeRowValue(TPropertyNode* row, const QString& value, const RowWriter& writer, QString* error,
                           const RowValidator& validator)
{
    if (validator) {
        if (const QString refusal = validator(*row, value); !refusal.isEmpty()) {
            if (error) *error = refusal;
            return CommitResult::Refused;
        }
    }
    QString reason;
    // An empty writer counts as success: only the row is updated then.
    if (writer && !writer(*row, value, &reason)) {
        if (error) *error = reason;
        return CommitResult::Failed;
    }
    row->data().Value = value;
    row->data().Changed = true;
    return CommitResult::Written;
}

QString toggledText(TORBValueType kind, const QString& caption)
{
    const QString now = trimControl(caption).toLower();
    // Whatever is not "on", empty text included, turns into "on"; the true/false case below works
    // alike.
    if (kind == vtOnOff) return now == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on");
    return now == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
}

QString colorText(const QColor& color)
{
    // Red 255, green 128, blue 0 gives "0xFF8000"; padding to six digits keeps leading zeros, as
    // in "0x00000A" for blue 10.
    const unsigned rgb = (unsigned(color.red()) << 16) | (unsigned(color.green()) << 8) | unsigned(color.blue());
    return QStringLiteral("0x") + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QColor colorFromText(const QString& text)
{
    QString hex = trimControl(text);
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = hex.mid(2);
    else if (hex.startsWith(QLatin1Char('#')))
        hex = hex.mid(1);
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    // The length test refuses forms such as "#FFF" that parse as numbers but lack six digits;
    // callers must check isValid().
    if (!ok || hex.size() != 6) return QColor();
    return QColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

QString writeFailedMessage(const QString& reason)
{
    return QStringLiteral("修改未能保存，属性保持原值。\n") + reason;
}
