/*
 * Turns text files into QString and back. Reading picks the decoder from the byte-order mark, cuts
 * the mark off and can hand the encoding back; writing encodes in memory first and passes the
 * finished bytes to the atomic writer. An encoding taken from a read can be given to writeTextFile
 * to keep the file's byte order and mark.
 */
#include "orbisto/core/xml/textfile.h"

#include "orbisto/core/xml/atomicfile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QStringConverter::Encoding converterOf(TextEncoding e)
{
    switch (e.kind) {
        case TextEncoding::Utf16LE: return QStringConverter::Utf16LE;
        case TextEncoding::Utf16BE: return QStringConverter::Utf16BE;
        default: return QStringConverter::Utf8;
    }
}

}  // namespace

bool readTextFile(const QString& path, QString* text, QString* error, TextEncoding* encoding)
{
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, error)) return false;
    TextEncoding found;
    if (bytes.startsWith("\xFF\xFE")) {
        found = {TextEncoding::Utf16LE, true};
        bytes.remove(0, 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = {TextEncoding::Utf16BE, true};
        bytes.remove(0, 2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = {TextEncoding::Utf8, true};
        bytes.remove(0, 3);
    }
    // The whole file is decoded in one call, so an incomplete sequence at its end must not be held
    // back for a later call.
    QStringDecoder decode(converterOf(found), QStringConverter::Flag::Stateless);
    *text = decode(bytes);
    if (encoding) *encoding = found;
    return true;
}

bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding, QString* error)
{
    QStringEncoder encode(converterOf(encoding),
                          encoding.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    const QByteArray bytes = encode(text);
    return writeFileAtomically(path, bytes, error);
}

QString substitutePlaceholders(QString text, const QList<QPair<QString, QString>>& placeholders)
{
    // Each pass works on the result of the one before, so inserted values are searched too: with
    // the pairs A to B and B to C, the text A ends as C.
    for (const auto& [key, value] : placeholders) text.replace(key, value);
    return text;
}

bool writeUtf16LeText(const QString& path, const QString& text, QString* error)
{
    // Group 1 runs up to the equals sign and group 2 is the opening quote, which must also close
    // the value. So encoding='utf-8' becomes encoding='utf-16' with its single quotes kept; text
    // without such a declaration stays as it is.
    static const QRegularExpression declaration(
        QStringLiteral("^(\\s*<\\?xml[^>]*?encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    QString body = text;
    body.replace(declaration, QStringLiteral("\\1\\2utf-16\\2"));
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encode(body);
    return writeFileAtomically(path, bytes, error);
}
