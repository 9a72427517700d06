// What an import job shows its user while it runs: status text, gauge, tool output, busy cursor
// and ticker, and the boxes the user acknowledges. The window implements it with widgets, the
// console program by printing. Jobs call it from the thread they run on (the UI thread).
#pragma once

#include <QString>

class JobHost {
public:
    virtual ~JobHost() = default;

    // The status text of the job ("正在处理>>>pano.jpg", "已生成 [...]").
    virtual void setStatusText(const QString& text) = 0;
    // What a tool's progress line means, while the tool runs ("开始生成顶部文件...52%").
    virtual void setToolProgress(const QString& text) = 0;
    // Back to the idle status text with the gauge at 0.
    virtual void setIdleStatus() = 0;
    // The gauge, 0..100.
    virtual void setGauge(int percent) = 0;

    virtual void showToolOutput(bool visible) = 0;
    virtual void clearToolOutput() = 0;
    // One line of a tool's output, without its line end; rewritesLine when it ended with a lone
    // carriage return (the tool rewrites it in place).
    virtual void appendToolOutput(const QString& line, bool rewritesLine) = 0;

    virtual void startBusyTicker() = 0;
    virtual void stopBusyTicker() = 0;
    // The busy cursor; nested calls count.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;

    // A message the user acknowledges (a failed item, a tool that cannot be started).
    virtual void message(const QString& text) = 0;
    // Lets the user interface handle what is pending (between steps of a long copy).
    virtual void processEvents() = 0;
};
