/*
 * Decides which browser may leave the blank page under which tab, and plans the page loads and
 * blanking for a tab change. The two agree: the browsers a plan blanks are those navigationAllowed
 * would refuse a real page on that tab.
 */
#include "orbisto/core/preview/navigation.h"

bool isBlankUrl(const QUrl& url)
{
    return url.isEmpty() || url.toString() == QStringLiteral("about:blank");
}

bool navigationAllowed(Browser browser, const QUrl& url, PageTab tab, int skinSubTab)
{
    if (isBlankUrl(url)) return true;
    switch (browser) {
        case Browser::Preview: return tab == PageTab::Preview;
        case Browser::Skin: return tab == PageTab::Skin;
        case Browser::SkinSite: return tab == PageTab::Skin && skinSubTab == kSkinSiteSubTab;
        case Browser::SmallPreview: return true;
    }
    return false;
}

TabChangePlan planTabChange(PageTab tab, int skinSubTab)
{
    TabChangePlan plan;
    switch (tab) {
        case PageTab::Project:
            plan.blank = {Browser::Preview, Browser::Skin, Browser::SkinSite};
            plan.refreshSummary = true;
            break;
        case PageTab::Skin:
            plan.blank = {Browser::Preview};
            if (skinSubTab == kSkinSiteSubTab)
                plan.loadSkinSite = true;
            else
                plan.blank.append(Browser::SkinSite);
            plan.loadSkinView = true;
            break;
        case PageTab::Preview:
            plan.blank = {Browser::Skin, Browser::SkinSite};
            plan.loadPreview = true;
            break;
        case PageTab::Scene:
        case PageTab::PlaneMap: plan.blank = {Browser::Preview, Browser::Skin, Browser::SkinSite}; break;
    }
    return plan;
}

QUrl previewPageUrl(const QString& previewUrl)
{
    // "/tmp/a#1.html" becomes a file URL whose "#" stays part of the name, where parsing it as a
    // URL would begin a fragment.
    if (previewUrl.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(previewUrl);
    return QUrl(previewUrl);
}

QString previewUrlOf(const QUrl& url)
{
    // toLocalFile would drop a query or fragment, so a file URL with either is kept whole as text.
    return url.isLocalFile() && !url.hasQuery() && !url.hasFragment() ? url.toLocalFile() : url.toString();
}
