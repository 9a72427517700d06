// The skin tab: the skin editor and library wired to the window's browsers, bridge, code editor
// and boxes, and saving the project's skin into the library.
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/app/skin/skinlibrarypage.h"
#include "orbisto/app/skin/skinsavedialog.h"
#include "orbisto/app/skin/skinstructuretree.h"
#include "orbisto/app/skinpage.h"
#include "orbisto/app/webbrowser.h"
#include "orbisto/app/webbridge.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/editors/skin/skinlibrary.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

namespace {

constexpr int kCurrentSkinSubTab = 0;
constexpr int kLibrarySubTab = 1;

// What the skin browser shows, as the screen shows it; the widget's own picture where the screen
// cannot be read (no window system).
QImage captureOf(QWidget* view)
{
    if (QScreen* screen = view->screen()) {
        const QPoint at = view->mapToGlobal(QPoint(0, 0));
        const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), view->width(), view->height());
        if (!shot.isNull() && shot.width() > 1) return shot.toImage();
    }
    return view->grab().toImage();
}

}  // namespace

TSkinEditor* TFormMain::skinEditor() const
{
    return skinPage_->skinEditor();
}

void TFormMain::createSkinEditor()
{
    TSkinEditor* editor = skinPage_->skinEditor();
    registerPropertyTree(emSkinLayerProperty, editor->propertyTree());
    // Skin pictures, actions and styles as the editor holds them.
    editor->propertyTree()->setPickLists(&editor->document());
    editor->setBridge(bridge_.get());
    editor->setPreviewReloader([this] { reloadSkinView(); });
    editor->setActionEditor([this](QWidget*, ActionOwner owner, const QString& name, TActionCodeStore* store) {
        const QString code = store->actionCode(owner, name).value_or(QString());
        codeEditor_->OpenCodeEditor(name, seAction, atSkin, code, false);
    });
    editor->setDataEditor(
        [this](QWidget*, const QString& code, const QString& title) { return editCode(code, title, seStyle); });
    editor->setExporter([this] { exportSkin(); });
    connect(editor, &TSkinEditor::skinChanged, codeEditor_, &TFormSynEdit::skinApplied);
    setDropTarget(DropTarget::SkinTree, editor->structureTree());

    TSkinLibraryPage* library = skinPage_->libraryPage();
    library->setLibraryFolder(state_.appDir + QStringLiteral("Skins/"));
    library->setProjectFolder([this] { return state_.projectOpen() ? state_.openProject : QString(); });
    library->setPrompts(prompts_);
    connect(library, &TSkinLibraryPage::skinApplied, this, &TFormMain::skinApplied);
}

void TFormMain::reloadSkinView()
{
    if (!state_.projectOpen() || shownTab_ != PageTab::Skin) return;
    const QString page = resolveProjectPath(state_.openProject, QStringLiteral("SkinView.html"));
    if (!QFileInfo::exists(page)) return;
    TWebBrowser* view = browser(Browser::Skin);
    if (view->url() == QUrl::fromLocalFile(page))
        view->reload();
    else
        view->open(QUrl::fromLocalFile(page));
}

void TFormMain::skinApplied()
{
    skinEditor()->refresh();
    skinPage_->subTabs()->setCurrentIndex(kCurrentSkinSubTab);
    reloadSkinView();
    codeEditor_->skinApplied();
}

QUrl TFormMain::skinSiteUrl() const
{
    const QString address = state_.settings.skinSiteAddress.trimmed();
    if (!address.isEmpty()) return QUrl::fromUserInput(address);
    return QUrl::fromLocalFile(state_.appDir + QStringLiteral("HtmlPageView/SkinSite.html"));
}

void TFormMain::exportSkin()
{
    if (!state_.projectOpen()) return;
    const QImage capture = captureOf(browser(Browser::Skin));
    const std::optional<SkinDescription> description = TFrmSkinSave::Execute(this, capture);
    if (!description) return;
    EditResult r;
    {
        BusyCursor busy(this);
        r = saveSkinToLibrary(skinPage_->libraryPage()->libraryFolder(), state_.openProject, *description, capture);
    }
    if (r.status == EditStatus::Refused) prompts_.inform(this, r.message);
    if (r.status == EditStatus::Failed) prompts_.errorReport(this, r.message);
    if (r.done() && skinPage_->subTab() == kLibrarySubTab) skinPage_->libraryPage()->rebuild();
}
