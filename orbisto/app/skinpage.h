// The "皮肤" page: the skin browser showing <prj>SkinView.html on the left, and on the right the
// strip of tabs "当前皮肤", "皮肤选择" and "网络资源"; the last one holds the skin site browser.
// The skin editor fills the first two. UI thread only.
#pragma once

#include <QWidget>

class QTabWidget;
class TWebBrowser;

class SkinPage : public QWidget {
    Q_OBJECT
public:
    explicit SkinPage(QWidget* parent = nullptr);
    TWebBrowser* skinBrowser() const { return skin_; }
    TWebBrowser* siteBrowser() const { return site_; }
    QTabWidget* subTabs() const { return tabs_; }
    int subTab() const;
    // The pages of "当前皮肤" and "皮肤选择", for the skin editor.
    QWidget* currentSkinTab() const { return current_; }
    QWidget* libraryTab() const { return library_; }

signals:
    void subTabChanged(int index);

private:
    TWebBrowser* skin_;
    TWebBrowser* site_;
    QTabWidget* tabs_;
    QWidget* current_;
    QWidget* library_;
};
