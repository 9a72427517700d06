// The page dialog TfrmHtmlPageView: a page of the application folder or the project in an embedded
// browser, in one of its modes: "编辑" (the placement page editor.html on the tmp.xml written
// beside it; "确定" reads the answers through the page's ORB_GetValue) and "预览" (a page shown
// after its document was written; only closed). Links that would open a new window stay in the
// dialog's browser; "在线地图" shows the web map page and reads the picked position on "确定".
// UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/scene/placement.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QDialogButtonBox;
class TWebBrowser;
class WebBridge;

class TfrmHtmlPageView : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Edit, Preview, WebMap };

    explicit TfrmHtmlPageView(Mode mode, QWidget* parent = nullptr);
    ~TfrmHtmlPageView() override;

    Mode mode() const { return mode_; }
    TWebBrowser* browser() const { return browser_; }
    void openPage(const QUrl& page);
    // The page's ORB_GetValue; "" when the page is not loaded or the call fails.
    QString getValue(const QString& name);
    QString setValue(const QString& name, const QString& value);
    // Runs on "确定" while the page is still shown, before the dialog closes.
    void setConfirmHandler(std::function<void()> handler) { confirm_ = std::move(handler); }
    void accept() override;

    // The placement page for request on the scene of doc: writes <app>HtmlPageView/tmp.xml and
    // shows editor.html. The page's answers on "确定"; nullopt when cancelled or when tmp.xml could
    // not be written (reported through prompts).
    static std::optional<TPlacementResult> Place(QWidget* parent, const QString& appDir, const TSceneDocument& doc,
                                                 const TPlacementRequest& request, const Prompts& prompts);
    // The web map page under the caption "在线地图": the page's "lng" and "lat" on "确定"; nullopt
    // when cancelled.
    static std::optional<std::pair<QString, QString>> PickOnMap(QWidget* parent, const QUrl& page);
    // Shows page under the caption "预览" until the user closes the dialog.
    static void Preview(QWidget* parent, const QUrl& page);

private:
    Mode mode_;
    TWebBrowser* browser_;
    QDialogButtonBox* buttons_;
    std::unique_ptr<WebBridge> bridge_;
    std::function<void()> confirm_;
};
