// Text templates and the files made from them: templates are read with byte-order-mark detection,
// results are written as UTF-16 little-endian with a mark. Writes are atomic; functions reentrant.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Reads a text file: UTF-8, UTF-16 LE or BE by its byte-order mark, UTF-8 without one.
// False with error when the file is missing or unreadable.
bool readTextFile(const QString& path, QString* text, QString* error);

// Every occurrence of each placeholder replaced by its value, in list order, case-sensitive.
QString substitutePlaceholders(QString text, const QList<QPair<QString, QString>>& placeholders);

// Writes text as UTF-16 LE with a byte-order mark, atomically. An XML declaration at its start that
// names another encoding is corrected to "utf-16". False with error when the write failed.
bool writeUtf16LeText(const QString& path, const QString& text, QString* error);
