// Text templates and the files made from them: templates are read with byte-order-mark detection,
// results are written as UTF-16 little-endian with a mark. Writes are atomic; functions reentrant.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// How a text file was encoded: UTF-8 (with or without a mark), UTF-16 LE or BE (with a mark).
struct TextEncoding {
    enum Kind { Utf8, Utf16LE, Utf16BE } kind = Utf8;
    bool bom = false;
};

// Reads a text file: UTF-8, UTF-16 LE or BE by its byte-order mark, UTF-8 without one.
// False with error when the file is missing or unreadable. encoding, when given, receives how
// the file was encoded.
bool readTextFile(const QString& path, QString* text, QString* error, TextEncoding* encoding = nullptr);

// Writes text in encoding (with its mark when encoding.bom), atomically. False with error when the
// write failed.
bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding, QString* error);

// Every occurrence of each placeholder replaced by its value, in list order, case-sensitive.
QString substitutePlaceholders(QString text, const QList<QPair<QString, QString>>& placeholders);

// Writes text as UTF-16 LE with a byte-order mark, atomically. An XML declaration at its start that
// names another encoding is corrected to "utf-16". False with error when the write failed.
bool writeUtf16LeText(const QString& path, const QString& text, QString* error);
