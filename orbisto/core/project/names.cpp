/*
 * Produces time-stamped folder names and date texts, and judges names that come from files or from
 * the user. Folder creation and the check of a new name both compare against a full listing of the
 * parent, hidden entries included and letter case ignored. The listing is only a snapshot, so for
 * generated folders mkdir has the final say.
 */
#include "orbisto/core/project/names.h"

#include <QDir>
#include <QLocale>

QString generatedName(QChar prefix, const QDateTime& when)
{
    // Fixed-width fields make names with the same prefix sort by time: G and 5 March 2024,
    // 14:07:09 give G20240305140709.
    return prefix + when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool makeGeneratedFolder(const QString& parentDir, QChar prefix, QString* name, QString* error)
{
    QDir parent(parentDir);
    if (!parent.exists()) {
        if (error) *error = QStringLiteral("Cannot create a folder in \"%1\": it does not exist").arg(parentDir);
        return false;
    }
    const QString base = generatedName(prefix, QDateTime::currentDateTime());
    const QStringList taken = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (int n = 1; n < 10000; ++n) {
        // The first try is the bare stamp, then _2 up to _9999.
        const QString candidate = n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n);
        if (taken.contains(candidate, Qt::CaseInsensitive)) continue;
        // mkdir fails when another writer took the name meanwhile: then try the next one.
        if (parent.mkdir(candidate)) {
            *name = candidate;
            return true;
        }
        // mkdir failed although the name is free, so the cause is not a clash and further names
        // would not help.
        if (!parent.exists(candidate)) break;
    }
    if (error) *error = QStringLiteral("Cannot create a new folder in \"%1\"").arg(parentDir);
    return false;
}

QString systemDateTimeText(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (locale.language() == QLocale::C) dateFormat = QStringLiteral("yyyy/M/d");
    // Only the date pattern follows the system; the time is always 24-hour with no leading zero on
    // the hour, such as 9:05:03.
    return locale.toString(when.date(), dateFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QStringLiteral("H:mm:ss"));
}

bool isPlainName(const QString& name)
{
    // Both kinds of slash are refused on every platform.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

NewNameCheck checkNewEntryName(const QString& parentDir, const QString& name)
{
    // Must come first: isPlainName accepts a name made of blanks and would report an empty one as
    // NotAllowed.
    if (name.trimmed().isEmpty()) return NewNameCheck::Empty;
    if (!isPlainName(name)) return NewNameCheck::NotAllowed;
    const QStringList taken =
        QDir(parentDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A missing parentDir yields an empty listing and therefore Ok.
    return taken.contains(name, Qt::CaseInsensitive) ? NewNameCheck::Taken : NewNameCheck::Ok;
}
