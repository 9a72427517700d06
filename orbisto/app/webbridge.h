// The script bridge over the main window's embedded browsers: runs the page function in the
// browser's page and waits for its answer in a local event loop that takes no user input, for
// at most the timeout. UI thread only.
#pragma once

#include "orbisto/core/preview/scriptbridge.h"

#include <functional>

class TWebBrowser;

class WebBridge : public ScriptBridge {
public:
    // browserOf gives the browser of each id (null when there is none).
    explicit WebBridge(std::function<TWebBrowser*(Browser)> browserOf) : browserOf_(std::move(browserOf)) {}

    QString JS_GetValue(Browser browser, const QString& path) override;
    QString JS_SetValue(Browser browser, const QString& path, const QString& value) override;
    QString JS_Call(Browser browser, const QString& code) override;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

private:
    QString call(Browser browser, const QString& function, const QStringList& args);

    std::function<TWebBrowser*(Browser)> browserOf_;
    int timeoutMs_ = 3000;
};
