// The "预览" page: the preview browser under a small bar with the refresh button. UI thread only.
#pragma once

#include <QWidget>

class QToolButton;
class TWebBrowser;

class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(QWidget* parent = nullptr);
    TWebBrowser* browser() const { return browser_; }
    QToolButton* refreshButton() const { return refresh_; }

signals:
    void refreshRequested();

private:
    TWebBrowser* browser_;
    QToolButton* refresh_;
};
