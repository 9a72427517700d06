// The "皮肤" page: the skin browser showing <prj>SkinView.html on the left, and on the right the
// strip of tabs "当前皮肤" (the skin editor), "皮肤选择" (the skin library) and "网络资源" (the
// skin site browser). UI thread only.
#pragma once

#include <QWidget>

class QTabWidget;
class TSkinEditor;
class TSkinLibraryPage;
class TWebBrowser;

class SkinPage : public QWidget {
    Q_OBJECT
public:
    explicit SkinPage(QWidget* parent = nullptr);
    TWebBrowser* skinBrowser() const { return skin_; }
    TWebBrowser* siteBrowser() const { return site_; }
    QTabWidget* subTabs() const { return tabs_; }
    int subTab() const;
    TSkinEditor* skinEditor() const { return current_; }
    TSkinLibraryPage* libraryPage() const { return library_; }

signals:
    void subTabChanged(int index);

private:
    TWebBrowser* skin_;
    TWebBrowser* site_;
    QTabWidget* tabs_;
    TSkinEditor* current_;
    TSkinLibraryPage* library_;
};
