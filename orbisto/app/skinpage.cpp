/*
 * Puts the skin browser and a strip of three tabs side by side in a splitter and passes tab
 * changes on as subTabChanged; the work itself is left to the child widgets, which callers reach
 * through the accessors.
 */
#include "orbisto/app/skinpage.h"

#include "orbisto/app/skin/skineditor.h"
#include "orbisto/app/skin/skinlibrarypage.h"
#include "orbisto/app/webbrowser.h"

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

SkinPage::SkinPage(QWidget* parent)
    : QWidget(parent),
      skin_(new TWebBrowser(Browser::Skin)),
      site_(new TWebBrowser(Browser::SkinSite)),
      tabs_(new QTabWidget),
      current_(new TSkinEditor),
      library_(new TSkinLibraryPage)
{
    setObjectName(QStringLiteral("tsSkin"));
    skin_->setObjectName(QStringLiteral("wbSkin"));
    site_->setObjectName(QStringLiteral("wbSkinSite"));
    tabs_->setObjectName(QStringLiteral("pcSkin"));
    tabs_->setTabPosition(QTabWidget::East);
    tabs_->addTab(current_, QStringLiteral("当前皮肤"));
    tabs_->addTab(library_, QStringLiteral("皮肤选择"));
    tabs_->addTab(site_, QStringLiteral("网络资源"));
    // Connected after the tabs are added, so the change to index 0 made by the first addTab is not
    // passed on.
    connect(tabs_, &QTabWidget::currentChanged, this, &SkinPage::subTabChanged);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(skin_);
    split->addWidget(tabs_);
    // Width gained by resizing is shared 3 to 2, the ratio of the starting sizes.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The skin shows in the larger part from the start, whatever the trees' own widths ask for.
    split->setSizes({1200, 800});
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
}

// Follows the order of the addTab calls: 0 editor, 1 library, 2 site.
int SkinPage::subTab() const
{
    return tabs_->currentIndex();
}
