/*
 * Shows one focused scene element in an embedded browser. showNode stores the target in pending_
 * and opens the page; the navigation guard then asks rule_ whether that load may go ahead.
 * hidePreview clears the rule's memory, so the next element is loaded afresh.
 */
#include "orbisto/app/smallpreviewpanel.h"

#include "orbisto/app/webbrowser.h"
#include "orbisto/core/preview/scriptbridge.h"
#include "orbisto/core/project/projectpaths.h"

#include <QVBoxLayout>

SmallPreviewPanel::SmallPreviewPanel(QWidget* parent)
    : QWidget(parent), browser_(new TWebBrowser(Browser::SmallPreview, this))
{
    setObjectName(QStringLiteral("pnlSmallPreview"));
    browser_->setObjectName(QStringLiteral("wbSmallPreview"));
    browser_->setNavigationGuard([this](const QUrl&) { return beforeNavigation(); });
    setMinimumHeight(180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(browser_);
    hide();
}

void SmallPreviewPanel::showNode(const SceneNodeFocus& focus, pugi::xml_node scene)
{
    // Without a bridge the preview counts as not loading.
    if (!projectFolder_ || (bridge_ && browserIsLoading(*bridge_, Browser::SmallPreview))) return;
    // Set before open, because the guard reads pending_ when the navigation starts.
    pending_ = smallPreviewTarget(focus, scene);
    show();
    browser_->open(QUrl::fromLocalFile(resolveProjectPath(projectFolder_(), QStringLiteral("scene.html"))));
}

void SmallPreviewPanel::hidePreview()
{
    hide();
    browser_->blank();
    rule_.forget();
}

bool SmallPreviewPanel::beforeNavigation()
{
    QString error;
    switch (rule_.beforeNavigation(pending_, writer_, &error)) {
        case SmallPreviewRule::Decision::Show: return true;
        case SmallPreviewRule::Decision::Cancel: return false;
        case SmallPreviewRule::Decision::Failed:
            // A failure both reports its text and stops the load.
            if (report_) report_(error);
            return false;
    }
    return false;
}
