/*
 * Puts one embedded browser in a modal dialog and brings the page's answers back as plain values.
 * Place, PickOnMap and Preview each build a dialog on the stack, open a page and block in exec().
 * Place and PickOnMap first install a handler that copies the answers into a local variable of
 * theirs; accept() runs it before the dialog closes, and cancelling bypasses it, so they return
 * nullopt. getValue and setValue reach the page through the bridge, so openPage has to come first.
 */
#include "orbisto/app/htmlpage/htmlpageview.h"

#include "orbisto/app/webbridge.h"
#include "orbisto/app/webbrowser.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>

namespace {

const char kPageFolder[] = "HtmlPageView/";

}  // namespace

// browser_ and buttons_ are child widgets, deleted by the QWidget base. bridge_ is a member and
// goes before them, so the browser its lambda returns outlives it. The lambda ignores which
// browser is asked for.
TfrmHtmlPageView::TfrmHtmlPageView(Mode mode, QWidget* parent)
    : QDialog(parent),
      mode_(mode),
      // The dialog's browser has no place among the main window's; its bridge reaches it alone.
      browser_(new TWebBrowser(Browser::Preview, this)),
      buttons_(new QDialogButtonBox(this)),
      bridge_(std::make_unique<WebBridge>([this](Browser) { return browser_; }))
{
    setObjectName(QStringLiteral("frmHtmlPageView"));
    setWindowTitle(mode == Mode::Edit      ? QStringLiteral("编辑")
                   : mode == Mode::WebMap ? QStringLiteral("在线地图")
                                          : QStringLiteral("预览"));
    resize(960, 680);
    // The role, not the caption, decides whether a button raises accepted or rejected.
    if (mode == Mode::Preview) {
        buttons_->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("btClose"));
    } else {
        buttons_->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)
            ->setObjectName(QStringLiteral("btOK"));
        buttons_->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("btCancel"));
    }
    // accept is virtual, so this connection still runs the override in this class, with its
    // confirm handler.
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(browser_, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(buttons_);
    layout->addLayout(row);
}

// Defined here because the header only forward-declares WebBridge, and unique_ptr needs the full
// type to delete it.
TfrmHtmlPageView::~TfrmHtmlPageView() = default;

void TfrmHtmlPageView::openPage(const QUrl& page)
{
    browser_->open(page);
    browser_->setFocus();
}

QString TfrmHtmlPageView::getValue(const QString& name)
{
    return bridge_->JS_GetValue(Browser::Preview, name);
}

QString TfrmHtmlPageView::setValue(const QString& name, const QString& value)
{
    return bridge_->JS_SetValue(Browser::Preview, name, value);
}

void TfrmHtmlPageView::accept()
{
    if (confirm_) confirm_();
    QDialog::accept();
}

std::optional<TPlacementResult> TfrmHtmlPageView::Place(QWidget* parent, const QString& appDir,
                                                        const TSceneDocument& doc, const TPlacementRequest& request,
                                                        const Prompts& prompts)
{
    // appDir must end in a slash: "C:/App/" gives "C:/App/HtmlPageView/", while "C:/App" would
    // give "C:/AppHtmlPageView/".
    const QString folder = appDir + QLatin1String(kPageFolder);
    QString error;
    if (!writePlacementDocument(folder + QStringLiteral("tmp.xml"), doc, request, &error)) {
        prompts.errorReport(parent, error);
        return std::nullopt;
    }
    TfrmHtmlPageView dialog(Mode::Edit, parent);
    TPlacementResult result;
    // The captured references stay valid because the handler runs inside exec() below, while
    // dialog and result both exist.
    dialog.setConfirmHandler([&] {
        result = readPlacementResult(request.kind, [&dialog](const QString& name) { return dialog.getValue(name); });
    });
    dialog.openPage(QUrl::fromLocalFile(folder + QStringLiteral("editor.html")));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return result;
}

std::optional<std::pair<QString, QString>> TfrmHtmlPageView::PickOnMap(QWidget* parent, const QUrl& page)
{
    TfrmHtmlPageView dialog(Mode::WebMap, parent);
    // The page lies in the application folder; its map tiles come from the tile server.
    dialog.browser()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    std::pair<QString, QString> picked;
    dialog.setConfirmHandler([&] {
        picked = {dialog.getValue(QStringLiteral("lng")), dialog.getValue(QStringLiteral("lat"))};
    });
    dialog.openPage(page);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return picked;
}

void TfrmHtmlPageView::Preview(QWidget* parent, const QUrl& page)
{
    TfrmHtmlPageView dialog(Mode::Preview, parent);
    dialog.openPage(page);
    dialog.exec();
}
