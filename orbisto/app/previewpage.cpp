/*
 * Puts a right-aligned refresh button above a browser widget and passes its clicks on as a signal;
 * nothing is reloaded here.
 */
#include "orbisto/app/previewpage.h"

#include "orbisto/app/icons.h"
#include "orbisto/app/webbrowser.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

PreviewPage::PreviewPage(QWidget* parent)
    : QWidget(parent), browser_(new TWebBrowser(Browser::Preview, this)), refresh_(new QToolButton(this))
{
    setObjectName(QStringLiteral("tsPreview"));
    browser_->setObjectName(QStringLiteral("wbPreview"));
    refresh_->setObjectName(QStringLiteral("btnPreviewRefresh"));
    refresh_->setText(QStringLiteral("刷新"));
    refresh_->setIcon(appIcon(IconId::Refresh));
    refresh_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    refresh_->setAutoRaise(true);
    connect(refresh_, &QToolButton::clicked, this, &PreviewPage::refreshRequested);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addStretch();
    bar->addWidget(refresh_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    // Stretch 1 gives the browser all the height the button bar leaves over. Without it a taller
    // page could share the spare height between the two rows.
    layout->addWidget(browser_, 1);
}
