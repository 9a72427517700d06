/*
 * Cuts a byte stream into decoded lines and turns those lines into progress and status texts.
 * Bytes gather in the splitter across feed calls until a line end hands them on, and finish
 * flushes what is left and resets the splitter. The two text functions keep no state, so the
 * caller carries the current progress text from line to line.
 */
#include "orbisto/core/import/tooloutput.h"

namespace {

struct ProgressRow {
    const char* english;
    const char* chinese;
};

const ProgressRow kProgress[] = {
    {"loading inputimage ...", "开始载入原始图片文件..."},
    {"making cube files...", "开始生成cube文件..."},
    {"making up...", "开始生成顶部文件..."},
    {"making down...", "开始生成底部文件..."},
    {"making left...", "开始生成左侧文件..."},
    {"making right...", "开始生成右侧文件..."},
    {"making front...", "开始生成前方文件..."},
    {"making back...", "开始生成背后文件..."},
};

}  // namespace

void ToolLineSplitter::emitLine(QList<ToolLine>* lines)
{
    // Decoding waits for the whole line, so a UTF-8 character split between two feed calls stays
    // intact.
    lines->append(ToolLine{QString::fromUtf8(pending_), previousLoneCR_});
    pending_.clear();
}

QList<ToolLine> ToolLineSplitter::feed(const QByteArray& bytes)
{
    QList<ToolLine> lines;
    for (const char c : bytes) {
        const bool afterCR = afterCR_;
        afterCR_ = false;
        if (c == '\n') {
            // The "\n" of "\r\n": that line was handed on at its "\r" already.
            if (afterCR) {
                // For "10%\r20%\r\nend\n", "20%" replaces "10%", and clearing the flag here keeps
                // "end" from replacing "20%".
                previousLoneCR_ = false;
                continue;
            }
            emitLine(&lines);
            previousLoneCR_ = false;
        } else if (c == '\r') {
            emitLine(&lines);
            previousLoneCR_ = true;
            afterCR_ = true;
        } else {
            pending_.append(c);
        }
    }
    return lines;
}

QList<ToolLine> ToolLineSplitter::finish()
{
    QList<ToolLine> lines;
    if (!pending_.isEmpty()) emitLine(&lines);
    afterCR_ = false;
    previousLoneCR_ = false;
    return lines;
}

QString toolProgressText(const QString& line, const QString& current)
{
    QString text = current;
    for (const ProgressRow& row : kProgress)
        if (line.contains(QLatin1String(row.english))) text = QString::fromUtf8(row.chinese);
    return text;
}

QString toolStatusText(const QString& progress, const QString& line)
{
    if (!line.contains(QLatin1Char('%'))) return progress;
    return progress + line.trimmed();
}
