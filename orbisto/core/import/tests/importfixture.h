// Import test helpers: a host that records what a job shows, and a project test with the real
// tools of the built application folder.
#pragma once

#include "orbisto/core/import/importjob.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/testing/testpictures.h"

#include <memory>

class RecordingHost : public JobHost {
public:
    void setStatusText(const QString& text) override { statuses.append(text); }
    void setToolProgress(const QString& text) override { progress.append(text); }
    void setIdleStatus() override { ++idle; }
    void setGauge(int percent) override { gauge.append(percent); }
    void showToolOutput(bool visible) override { outputShown = visible; }
    void clearToolOutput() override { output.clear(); }
    void appendToolOutput(const QString& line, bool rewrites) override
    {
        if (rewrites && !output.isEmpty()) output.removeLast();
        output.append(line);
        lines.append((rewrites ? QStringLiteral("~") : QString()) + line);
    }
    void startBusyTicker() override { ++tickerStarts; }
    void stopBusyTicker() override { ++tickerStops; }
    void beginBusy() override { ++busy; }
    void endBusy() override { --busy; }
    void message(const QString& text) override { messages.append(text); }
    void processEvents() override { ++eventTurns; }

    QStringList statuses, progress, output, lines, messages;
    QList<int> gauge;
    int idle = 0, tickerStarts = 0, tickerStops = 0, busy = 0, eventTurns = 0;
    bool outputShown = false;
};

// The built application folder's Command/ laid out in target: the programs linked, the rest
// copied (so that tests running at the same time never share Command/tmp.config).
void layOutCommandFolder(const QString& target);

// A project of the real template, and an application folder of the test's own with the tools.
class ImportTest : public ProjectTest {
protected:
    void SetUp() override;

    QString appDir;  // with "/"
    RecordingHost host;
    std::unique_ptr<ToolRunner> runner;
    ImportContext ctx;
    QStringList recorded;  // names handed to itemRecorded
};
