/*
 * Lays out the page in its constructor: skin_ fills the left half of a splitter, tabs_ the right
 * half, and site_ is the third tab. A change of tab leaves the page through subTabChanged, and
 * subTab reads the same index on demand.
 */
#include "orbisto/app/skinpage.h"

#include "orbisto/app/webbrowser.h"

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

SkinPage::SkinPage(QWidget* parent)
    : QWidget(parent),
      skin_(new TWebBrowser(Browser::Skin)),
      site_(new TWebBrowser(Browser::SkinSite)),
      tabs_(new QTabWidget),
      current_(new QWidget),
      library_(new QWidget)
{
    setObjectName(QStringLiteral("tsSkin"));
    skin_->setObjectName(QStringLiteral("wbSkin"));
    site_->setObjectName(QStringLiteral("wbSkinSite"));
    tabs_->setObjectName(QStringLiteral("pcSkin"));
    current_->setObjectName(QStringLiteral("tsCurrentSkin"));
    library_->setObjectName(QStringLiteral("tsSkinLibrary"));
    tabs_->setTabPosition(QTabWidget::East);
    tabs_->addTab(current_, QStringLiteral("当前皮肤"));
    tabs_->addTab(library_, QStringLiteral("皮肤选择"));
    tabs_->addTab(site_, QStringLiteral("网络资源"));
    // Connected after the tabs are added, so the change to index 0 caused by the first addTab is
    // not passed on.
    connect(tabs_, &QTabWidget::currentChanged, this, &SkinPage::subTabChanged);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(skin_);
    split->addWidget(tabs_);
    // Equal factors share out extra width evenly.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
}

int SkinPage::subTab() const
{
    return tabs_->currentIndex();
}
