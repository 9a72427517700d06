/*
 * Formats values for display. sizeText picks the unit by size and drops trailing zeros, while
 * kilobyteText and megabyteText keep one unit and two decimals through groupedNumberText. The
 * other public functions build whole lines from groups, the state or unpacking progress, and
 * percentOf supplies a bounded whole percentage.
 */
#include "orbisto/core/shell/texts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Rounded to two decimals, written without trailing zeros: 1.5, 2, 1023.99.
QString shortNumber(double value)
{
    // Two decimals are always written, so stripping zeros stops at the point: 100 becomes
    // "100.00", then "100." and finally "100".
    QString s = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

}  // namespace

QString sizeText(qint64 bytes)
{
    constexpr qint64 kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    if (bytes < kKB) return QString::number(bytes) + QStringLiteral(" Byte");
    if (bytes < kMB) return shortNumber(double(bytes) / kKB) + QStringLiteral(" KB");
    if (bytes < kGB) return shortNumber(double(bytes) / kMB) + QStringLiteral(" MB");
    if (bytes == kGB) return QStringLiteral("1 GB");
    return shortNumber(double(bytes) / kGB) + QStringLiteral(" GB");
}

QString groupedNumberText(double value)
{
    // The separators of the product's home locale (and of English): "," groups, "." decimals.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

QString kilobyteText(qint64 bytes)
{
    return groupedNumberText(double(bytes) / 1024.0) + QStringLiteral(" KB");
}

QString megabyteText(qint64 bytes)
{
    return groupedNumberText(double(bytes) / (1024.0 * 1024.0)) + QStringLiteral(" MB");
}

QString sceneCountText(const QList<GroupItem>& groups)
{
    qint64 total = 0;
    QStringList parts;
    for (const GroupItem& g : groups) {
        bool ok = false;
        const int n = g.sceneCount.trimmed().toInt(&ok);
        // Skipped groups add neither to the total nor to the parts; when all are skipped the text
        // is just "0".
        if (!ok || n <= 0) continue;
        total += n;
        // Both arguments go into one arg call, so a "%2" inside a caption is not replaced.
        parts.append(QStringLiteral("%1 x %2").arg(g.caption, QString::number(n)));
    }
    QString text = QString::number(total);
    if (!parts.isEmpty()) text += QStringLiteral(" = ") + parts.join(QStringLiteral(" + "));
    return text;
}

QString idleStatusText(const AppState& state)
{
    return state.openGroup + QLatin1Char('@') + state.openProject;
}

QString unpackProgressText(const UnpackProgress& p)
{
    return QStringLiteral("archive: %1 of %2, file: %3 of %4 %5")
        .arg(sizeText(p.archiveDone), sizeText(p.archiveTotal), sizeText(p.fileDone), sizeText(p.fileTotal),
             p.fileName);
}

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0) return 0;
    // The division cuts off: 2 of 3 gives 66, and 100 appears only once done reaches total.
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}
