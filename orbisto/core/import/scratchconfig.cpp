/*
 * Writes a tiler configuration for one item from a template and notes the name under which the
 * command line finds it. ScratchConfig::write fills in the item's path first, then chooses the
 * place. In the Command folder the text can stay as it is; in a temporary folder it passes through
 * relocatedConfigText, because its relative paths would no longer lead to the templates.
 * argument() is meaningful only after write has returned Written.
 */
#include "orbisto/core/import/scratchconfig.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr char kScratchName[] = "tmp.config";

}  // namespace

QString relocatedConfigText(const QString& text, const QString& commandDir)
{
    // Group 1 is everything up to the value, group 2 the value without trailing blanks. The "\r"
    // is taken out as well, since "$" matches only before "\n" in a CRLF text.
    static const QRegularExpression line(
        QStringLiteral("^([ \\t]*(?:(?:xml|html)template\\w*[ \\t]*=|include[ \\t]+)[ \\t]*)(.*?)[ \\t\\r]*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(2);
        // last does not move for a skipped line, so the next slice copies it unchanged.
        if (value.isEmpty() || QDir::isAbsolutePath(value) || value.startsWith(QLatin1Char('\\'))) continue;
        // With commandDir "/opt/app/Command/", "include basic.config" becomes "include
        // /opt/app/Command/basic.config".
        out += text.mid(last, m.capturedStart(2) - last) + commandDir + value;
        last = m.capturedEnd(2);
    }
    return out + text.mid(last);
}

QString scratchNotDeletedText()
{
    return QStringLiteral("删除 Command\\tmp.config  出错!");
}

ScratchConfig::ScratchConfig(const QString& appDir)
    : commandDir_(withTrailingSlash(appDir) + QStringLiteral("Command/"))
{
}

ScratchConfig::Status ScratchConfig::write(const QString& templateName, const QString& itemPath, QString* error)
{
    QString text;
    TextEncoding encoding;
    if (!readTextFile(commandDir_ + templateName, &text, error, &encoding)) return Status::Failed;
    text.replace(QStringLiteral("#PATH#"), itemPath);

    const QFileInfo commandDir(commandDir_);
    if (commandDir.isDir() && commandDir.isWritable()) {
        const QString path = commandDir_ + QLatin1String(kScratchName);
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // asked too.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) QFile::remove(path);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return Status::NotDeleted;
        argument_ = QLatin1String(kScratchName);
        return writeTextFile(path, text, encoding, error) ? Status::Written : Status::Failed;
    }
    // Held as a member because QTemporaryDir deletes its folder when destroyed: this object must
    // outlive the tiler's run, and a second write drops the earlier folder.
    temporary_ = std::make_unique<QTemporaryDir>();
    if (!temporary_->isValid()) {
        if (error) *error = QStringLiteral("Cannot create a temporary folder: %1").arg(temporary_->errorString());
        return Status::Failed;
    }
    argument_ = temporary_->filePath(QLatin1String(kScratchName));
    return writeTextFile(argument_, relocatedConfigText(text, commandDir_), encoding, error) ? Status::Written
                                                                                             : Status::Failed;
}
