// The console's face of an import job: the tools' output and the job's status texts on standard
// output (progress lines rewritten in place with a carriage return, as the tools do), messages
// on standard error.
#pragma once

#include "orbisto/core/import/jobhost.h"

class ConsoleHost : public JobHost {
public:
    void setStatusText(const QString& text) override;
    void setToolProgress(const QString&) override {}
    void setIdleStatus() override {}
    void setGauge(int) override {}
    void showToolOutput(bool) override {}
    void clearToolOutput() override {}
    void appendToolOutput(const QString& line, bool rewritesLine) override;
    void startBusyTicker() override {}
    void stopBusyTicker() override {}
    void beginBusy() override {}
    void endBusy() override {}
    void message(const QString& text) override;
    void processEvents() override {}

    // Ends an open output line; call before printing anything else.
    void closeLine();
    int messages() const { return messages_; }

private:
    bool lineOpen_ = false;
    int messages_ = 0;
};
