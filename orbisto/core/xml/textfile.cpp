#include "orbisto/core/xml/textfile.h"

#include "orbisto/core/xml/atomicfile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

bool readTextFile(const QString& path, QString* text, QString* error)
{
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, error)) return false;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        bytes.remove(0, 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        bytes.remove(0, 2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    *text = decode(bytes);
    return true;
}

QString substitutePlaceholders(QString text, const QList<QPair<QString, QString>>& placeholders)
{
    for (const auto& [key, value] : placeholders) text.replace(key, value);
    return text;
}

bool writeUtf16LeText(const QString& path, const QString& text, QString* error)
{
    static const QRegularExpression declaration(
        QStringLiteral("^(\\s*<\\?xml[^>]*?encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    QString body = text;
    body.replace(declaration, QStringLiteral("\\1\\2utf-16\\2"));
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encode(body);
    return writeFileAtomically(path, bytes, error);
}
