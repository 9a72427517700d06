// An embedded browser of the main window: every navigation of its page to an address other than
// about:blank passes its guard, a page's request for a new window becomes navigation in this
// browser, and blanking it shows about:blank. UI thread only.
#pragma once

#include "orbisto/core/preview/scriptbridge.h"

#include <QWebEngineView>
#include <functional>

class QWebEngineNewWindowRequest;

class TWebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWebBrowser(Browser id, QWidget* parent = nullptr);

    Browser id() const { return id_; }
    // Asked before the page navigates its main frame anywhere but about:blank; false cancels.
    void setNavigationGuard(std::function<bool(const QUrl& url)> guard) { guard_ = std::move(guard); }
    // Navigates to url when the guard allows it (the engine does not ask the page about
    // navigation the application starts itself).
    void open(const QUrl& url);
    // Shows about:blank; nothing happens when the browser shows nothing already.
    void blank();
    // The browser shows nothing (never loaded, or about:blank).
    bool isBlank() const;

private:
    class Page;
    void openRequestedWindow(QWebEngineNewWindowRequest& request);

    Browser id_;
    std::function<bool(const QUrl&)> guard_;
    QUrl vetted_;  // allowed by open(), not to be asked again when the engine reports it
};
