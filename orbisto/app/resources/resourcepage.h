// The "资源" tab of the project page: the resource tree (vstPublicResourceViewer) with a top node
// per resource kind, and below it the property tree (vstResourceEditor) of the selected text
// style, style or lens-flare set, the picture panel of a picture, or the player of a sound or
// video. It owns the open project's shared resources, which also feed every tree's pick lists.
// Asks and tells through the property tree's prompts. UI thread only.
#pragma once

#include "orbisto/app/properties/entrypoints.h"
#include "orbisto/editors/resources/publicresources.h"

#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMediaPanel;
class TPicturePanel;
class TPropertyTree;

class TResourcePage : public QWidget {
    Q_OBJECT
public:
    explicit TResourcePage(QWidget* parent = nullptr);
    ~TResourcePage() override;

    TPublicResources& resources() { return resources_; }
    QTreeWidget* resourceTree() const { return viewer_; }
    TPropertyTree* editorTree() const { return editor_; }
    TPicturePanel* picturePanel() const { return picture_; }
    TMediaPanel* mediaPanel() const { return media_; }
    // What shows below the resource tree: the property tree, a panel or the hint.
    QWidget* shownPanel() const;
    // Double-click on an action opens it here; without an entry nothing happens.
    void setActionEditor(TActionEditorEntry entry) { actionEditor_ = std::move(entry); }

    // Opens the project's resources (an empty projectDir closes them) and rebuilds the tree; false
    // with error when its document could not be read (the lists still show).
    bool openProject(const QString& projectDir, QString* error);
    // Reads the file lists again and rebuilds the nodes whose list changed.
    void refreshFiles();

    // The top node of a kind and the entry node at index of it.
    QTreeWidgetItem* topNode(TResType type) const;
    QTreeWidgetItem* entryNode(TResType type, int index) const;

    // The context menus for a node of the resource tree and for the property tree's focused row;
    // null where there is none. The caller owns the menu.
    QMenu* viewerMenu(QTreeWidgetItem* node);
    QMenu* editorMenu();

    // The commands of those menus, acting on the focused nodes.
    void miNewClick();          // "新建" on a top node
    void miDeleteClick();       // "删除" on an entry: the element or the file
    void miStyleAddClick();     // "新增" style attribute
    void miStyleDeleteClick();  // "删除" style attribute
    void miFlareAddClick();     // "新增耀斑"
    void miFlareDeleteClick();  // "删除" flare

signals:
    // A plane-map picture was deleted: the plane-map list must be built again.
    void planeMapsChanged();

protected:
    // Coming into view the file lists are read again: imports on other pages may have added files.
    void showEvent(QShowEvent* event) override;

private:
    struct Selection {
        TResType type = rtAction;
        int index = -1;  // -1: a top node or nothing
    };

    void rebuild();
    void rebuildTop(TResType type, bool expand = true);
    void vstPublicResourceViewerChange(QTreeWidgetItem* current);
    void vstPublicResourceViewerDblClick(QTreeWidgetItem* node);
    void showRows();
    void showHint(const QString& text);
    Selection selectionOf(QTreeWidgetItem* node) const;
    void refreshEntryText();
    void tell(const EditResult& r);
    void newLensFlareSet();

    TPublicResources resources_;
    QTreeWidget* viewer_;
    QStackedWidget* panels_;
    TPropertyTree* editor_;
    TPicturePanel* picture_;
    TMediaPanel* media_;
    QLabel* hint_;
    Selection selected_;
    TActionEditorEntry actionEditor_;
};
