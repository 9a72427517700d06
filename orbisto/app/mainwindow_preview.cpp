// The embedded browsers and what they show: the page area's tab changes, the navigation guards,
// the refusal to leave "预览" while its document loads, the small preview's wiring and the
// local web server of the "项目" page.
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/previewpage.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/skin/skinlibrarypage.h"
#include "orbisto/app/skinpage.h"
#include "orbisto/app/smallpreviewpanel.h"
#include "orbisto/app/tour/tourpropertyeditor.h"
#include "orbisto/app/webbridge.h"
#include "orbisto/app/webbrowser.h"
#include "orbisto/core/assembly/previewdocument.h"
#include "orbisto/core/preview/previewserver.h"
#include "orbisto/core/preview/serveraddress.h"
#include "orbisto/core/project/projectpaths.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Controls when the embedded browsers load and when they are blanked. A tab change enters through
// pcMainChange, which may turn it back, and goes on to applyTabChange, where planTabChange says
// what to blank, refresh and load. shownTab_ is the shared state: the guards from createBrowsers
// and the plan both read it, so it has to be set before pages are opened. The local server follows
// the open project through followOpenProject and is switched by btnWebServerClick.
QString serverFailedText(int port, const QString& reason)
{
    return QStringLiteral(
               "无法在端口 %1 上启动本地服务：%2。\n请在 Config.ini 的 [WebServer] 节中用 Port 设置另一个端口。")
        .arg(port)
        .arg(reason);
}

}  // namespace

void TFormMain::createBrowsers()
{
    // The small preview is left out and gets no guard here. The id is captured by value because
    // the loop variable does not outlive its pass.
    for (Browser id : {Browser::Preview, Browser::Skin, Browser::SkinSite}) {
        browser(id)->setNavigationGuard([this, id](const QUrl& url) {
            // A page asked for while the preview is hidden is loaded when the user comes to it.
            if (id == Browser::Preview) state_.previewUrl = previewUrlOf(url);
            return navigationAllowed(id, url, shownTab_, skinPage_->subTab());
        });
    }
    connect(previewPage_, &PreviewPage::refreshRequested, this, &TFormMain::applyTabChange);
    connect(skinPage_, &SkinPage::subTabChanged, this, &TFormMain::skinSubTabChange);
    SmallPreviewPanel* small = scenePage_->smallPreview();
    // The callbacks read state_ when they are called, so they need no renewal when another project
    // or item is opened.
    small->setProjectFolder([this] { return state_.openProject; });
    small->setBridge(bridge_.get());
    small->setErrorReport([this](const QString& message) { prompts_.errorReport(this, message); });
    small->setDocumentWriter([this](const LookAt& look, QString* error) {
        return writePreviewDocument(state_.openProject, PanoItem{state_.contentKind, state_.openGroup, state_.openItem},
                                    look, error);
    });
    connect(projectPage_->serverButton(), &QPushButton::clicked, this, &TFormMain::btnWebServerClick);
    // Gives the server its root and the check command its state before the first project is
    // opened.
    followOpenProject();
}

ScriptBridge& TFormMain::bridge()
{
    return *bridge_;
}

TWebBrowser* TFormMain::browser(Browser id) const
{
    switch (id) {
        case Browser::Preview: return previewPage_->browser();
        case Browser::SmallPreview: return scenePage_->smallPreview()->browser();
        case Browser::Skin: return skinPage_->skinBrowser();
        case Browser::SkinSite: return skinPage_->siteBrowser();
    }
    return nullptr;
}

SmallPreviewPanel* TFormMain::smallPreview() const
{
    return scenePage_->smallPreview();
}

void TFormMain::pcMainChange(int index)
{
    // setCurrentIndex below signals currentChanged synchronously; without this flag the revert
    // would be handled as a tab change of its own.
    if (revertingTab_) return;
    const auto tab = PageTab(index);
    if (shownTab_ == PageTab::Preview && tab != PageTab::Preview) {
        // Asked with painting held back, so that a refused change does not flash the other tab.
        pcMain_->setUpdatesEnabled(false);
        // The pager has already switched when this runs, so a refusal means switching back.
        const bool loading = isLoadingState(loadState_());
        if (loading) {
            revertingTab_ = true;
            pcMain_->setCurrentIndex(int(PageTab::Preview));
            revertingTab_ = false;
        }
        pcMain_->setUpdatesEnabled(true);
        // shownTab_ still says Preview, so nothing has to be restored or reloaded.
        if (loading) return;
    }
    shownTab_ = tab;
    applyTabChange();
    updateSceneCommandStates();
}

void TFormMain::applyTabChange()
{
    const TabChangePlan plan = planTabChange(shownTab_, skinPage_->subTab());
    // Blanking comes before the loads, so a page opened below is not wiped again.
    for (Browser b : plan.blank) browser(b)->blank();
    if (plan.refreshSummary) {
        refreshProjectSummary();
        // Another command (the start scene, for one) may have changed tour.xml meanwhile.
        tourEditor_->refresh();
    }
    if (plan.loadPreview) {
        if (state_.previewUrl.isEmpty())
            browser(Browser::Preview)->blank();
        else
            browser(Browser::Preview)->open(previewPageUrl(state_.previewUrl));
    }
    if (plan.loadSkinView && state_.projectOpen()) {
        const QString page = resolveProjectPath(state_.openProject, QStringLiteral("SkinView.html"));
        // A project without SkinView.html leaves the browser as it is.
        if (QFileInfo::exists(page)) browser(Browser::Skin)->open(QUrl::fromLocalFile(page));
    }
    if (plan.loadSkinSite) browser(Browser::SkinSite)->open(skinSiteUrl());
    if (shownTab_ == PageTab::Skin && skinPage_->subTab() == 1) skinPage_->libraryPage()->rebuild();
}

void TFormMain::skinSubTabChange(int index)
{
    // A change made while another tab is shown is picked up later, when applyTabChange asks for
    // the sub-tab.
    if (shownTab_ != PageTab::Skin) return;
    if (index == kSkinSiteSubTab)
        browser(Browser::SkinSite)->open(skinSiteUrl());
    else
        browser(Browser::SkinSite)->blank();
    if (index == 1) skinPage_->libraryPage()->rebuild();
}

// Reads the project from state_, so call it after the state has changed. openProject does so on a
// switch, and btnWebServerClick repeats it before starting the server.
void TFormMain::followOpenProject()
{
    // With no project open the workspace root is served.
    server_->setRoot(state_.openProject);
    commands_.value(QStringLiteral("ac_TourCheck"))->setEnabled(state_.projectOpen());
    // The findings of another project would mislead.
    if (checkWindow_ && checkedProject_ != state_.openProject) checkWindow_->close();
}

// One button both starts and stops: visible addresses count as a running server.
void TFormMain::btnWebServerClick()
{
    if (projectPage_->serverAddressShown()) {
        server_->stop();
        projectPage_->hideServerAddresses();
        return;
    }
    const int port = state_.settings.webServerPort;
    QString reason;
    followOpenProject();
    // After a failed start the addresses stay hidden, so the next click tries again.
    if (!server_->start(port, &reason)) {
        prompts_.errorReport(this, serverFailedText(port, reason));
        return;
    }
    projectPage_->showServerAddresses(lanAddresses(), port);
}
