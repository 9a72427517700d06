#include "orbisto/app/webbrowser.h"

#include "orbisto/core/preview/navigation.h"

#include <QPointer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>

class TWebBrowser::Page : public QWebEnginePage {
public:
    explicit Page(TWebBrowser* browser) : QWebEnginePage(browser), browser_(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || isBlankUrl(url) || !browser_->guard_) return true;
        if (url == browser_->vetted_) {
            browser_->vetted_ = QUrl();
            return true;
        }
        return browser_->guard_(url);
    }

private:
    TWebBrowser* browser_;
};

TWebBrowser::TWebBrowser(Browser id, QWidget* parent) : QWebEngineView(parent), id_(id)
{
    auto* page = new Page(this);
    // The project pages load their documents, scripts and pictures from the project folder.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    setPage(page);
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { openRequestedWindow(request); });
}

void TWebBrowser::open(const QUrl& url)
{
    if (!isBlankUrl(url) && guard_ && !guard_(url)) return;
    vetted_ = url;
    setUrl(url);
}

void TWebBrowser::blank()
{
    if (!isBlank()) setUrl(QUrl(QStringLiteral("about:blank")));
}

bool TWebBrowser::isBlank() const
{
    return isBlankUrl(url());
}

void TWebBrowser::openRequestedWindow(QWebEngineNewWindowRequest& request)
{
    // No new window: the same browser goes there instead. The request names the address; a page
    // that asked without one falls back to the href of its active element.
    if (request.requestedUrl().isValid() && !isBlankUrl(request.requestedUrl())) {
        open(request.requestedUrl());
        return;
    }
    QPointer<TWebBrowser> self(this);
    page()->runJavaScript(QStringLiteral("(document.activeElement && document.activeElement.href) || ''"),
                          [self](const QVariant& href) {
                              const QString h = href.toString();
                              if (self && !h.isEmpty()) self->open(QUrl(h));
                          });
}
