// The small preview under the scene list: the small preview browser showing <prj>scene.html for
// the scene editor's focused node. Hidden until the scene editor shows a node. UI thread only.
#pragma once

#include "orbisto/editors/scene/smallpreview.h"

#include <QWidget>
#include <functional>

class ScriptBridge;
class TWebBrowser;

class SmallPreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit SmallPreviewPanel(QWidget* parent = nullptr);
    TWebBrowser* browser() const { return browser_; }

    // Set once by the main window: the open project folder, the bridge that tells whether the
    // small preview is loading, the writer of the preview document and where its errors go.
    void setProjectFolder(std::function<QString()> folder) { projectFolder_ = std::move(folder); }
    void setBridge(ScriptBridge* bridge) { bridge_ = bridge; }
    void setDocumentWriter(PreviewDocumentWriter writer) { writer_ = std::move(writer); }
    void setErrorReport(std::function<void(const QString&)> report) { report_ = std::move(report); }

    // For the scene editor's selection of a hotspot, plugin or lens-flare node or row: unless
    // the small preview is still loading, shows the panel and loads <prj>scene.html, writing the
    // preview document to look at the focused element first; the same element as last time is
    // not loaded again. scene is the document element of the item's scene document.
    void showNode(const SceneNodeFocus& focus, pugi::xml_node scene);
    // For any other selection: hides the panel, blanks the browser and forgets the element.
    void hidePreview();

private:
    bool beforeNavigation();

    TWebBrowser* browser_;
    SmallPreviewRule rule_;
    SmallPreviewTarget pending_;
    std::function<QString()> projectFolder_;
    ScriptBridge* bridge_ = nullptr;
    PreviewDocumentWriter writer_;
    std::function<void(const QString&)> report_;
};
