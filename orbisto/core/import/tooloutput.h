// Reading a tool's console output: splitting the byte stream into lines (a line that a carriage
// return ends counts: the tools rewrite their progress lines that way) and the Chinese progress
// texts of their English lines. Pure; a splitter belongs to one stream.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct ToolLine {
    QString text;                   // without its line end
    bool replacesPrevious = false;  // the line before ended with a lone "\r": this one overwrites it
};

class ToolLineSplitter {
public:
    // The lines that bytes complete, in order; "\r\n" is one line end, also across calls.
    QList<ToolLine> feed(const QByteArray& bytes);
    // The unterminated rest at the end of the stream, when there is one.
    QList<ToolLine> finish();

private:
    void emitLine(QList<ToolLine>* lines);

    QByteArray pending_;
    bool afterCR_ = false;         // the last byte seen was "\r"
    bool previousLoneCR_ = false;  // the last line handed on ended with a "\r" not followed by "\n"
};

// The progress text after line: the text of the last table row whose English text the line
// contains ("making up..." -> "开始生成顶部文件..."), else current unchanged.
QString toolProgressText(const QString& line, const QString& current);
// What the status bar shows: the progress text, followed by the line when it holds a "%".
QString toolStatusText(const QString& progress, const QString& line);
