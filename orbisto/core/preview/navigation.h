// Which page each embedded browser may show when: the navigation guards, what a change of the
// page area's tab does to the browsers, and the preview URL's two forms. Pure rules, reentrant.
#pragma once

#include "orbisto/core/preview/scriptbridge.h"

#include <QList>
#include <QString>
#include <QUrl>

// The tabs of the page area, in their order.
enum class PageTab { Project = 0, Scene = 1, PlaneMap = 2, Skin = 3, Preview = 4 };
// The skin tab's sub-tab that shows the online skin page.
inline constexpr int kSkinSiteSubTab = 2;

// Whether browser may navigate to url while tab (and, on the skin tab, skinSubTab) is shown.
// about:blank is always allowed; the small preview's own rule is SmallPreviewRule.
bool navigationAllowed(Browser browser, const QUrl& url, PageTab tab, int skinSubTab);

bool isBlankUrl(const QUrl& url);

// What showing a tab (or pressing the preview's refresh button) does to the browsers.
struct TabChangePlan {
    QList<Browser> blank;         // navigated to about:blank
    bool loadPreview = false;     // the preview browser goes to the preview URL
    bool loadSkinView = false;    // the skin browser goes to <prj>SkinView.html when it exists
    bool loadSkinSite = false;    // the skin site browser goes to the online skin page
    bool refreshSummary = false;  // cover, scene count and size labels of "项目"
};
TabChangePlan planTabChange(PageTab tab, int skinSubTab);

// The preview URL as the application state keeps it (a file path, or an address for other
// pages) and as the browser loads it.
QUrl previewPageUrl(const QString& previewUrl);
QString previewUrlOf(const QUrl& url);
