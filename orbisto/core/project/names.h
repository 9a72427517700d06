// Generated folder names (G/S + local time yyyyMMddhhmmss), the date-time texts written into
// project files, the check that a name read from an index file is a plain folder name, and the
// check of a name the user typed for a new folder.
#pragma once

#include <QDateTime>
#include <QString>

// prefix + the 14-digit local time stamp of when.
QString generatedName(QChar prefix, const QDateTime& when);

// Creates parentDir/<prefix><stamp>/ and returns its name. When that name is taken (in any letter
// case) within the same second, "_2", "_3", … is appended to the stamp: prefix and stamp stay.
// False with error when the parent is missing or the folder cannot be made.
bool makeGeneratedFolder(const QString& parentDir, QChar prefix, QString* name, QString* error);

// The system's default date-time text: short date and long time (as for project.xml "datetime"
// and #PANOTIME#). The C locale gets the yyyy/M/d H:mm:ss form of the product's home locale.
QString systemDateTimeText(const QDateTime& when);

// True for a single non-empty folder name: no separators, not "." or "..".
bool isPlainName(const QString& name);

enum class NewNameCheck {
    Ok,
    Empty,       // nothing but white space
    NotAllowed,  // not a plain folder name ("a/b", "..")
    Taken,       // parentDir holds an entry of that name in some letter case
};
// Whether name can become a new entry of parentDir.
NewNameCheck checkNewEntryName(const QString& parentDir, const QString& name);
