// The "当前皮肤" page of the skin tab: the structure tree vst_SkinLayerViewer with its buttons and
// context menu PopupMenu_SkinLayerViewer, and below it the property tree vst_SkinLayerEditor of
// the selected layer (the plugin rows) or style (its attributes, PopupMenu_ResourceStyle). It
// owns the open project's skin document; every command saves it at once and shows the change in
// the skin browser through the bridge, or by loading the page again. UI thread only.
#pragma once

#include "orbisto/app/properties/entrypoints.h"
#include "orbisto/editors/skin/skindocument.h"

#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class ScriptBridge;
class TPropertyTree;
class TSkinStructureTree;

class TSkinEditor : public QWidget {
    Q_OBJECT
public:
    explicit TSkinEditor(QWidget* parent = nullptr);
    ~TSkinEditor() override;

    TSkinDocument& document() { return doc_; }
    TSkinStructureTree* structureTree() const { return viewer_; }
    TPropertyTree* propertyTree() const { return editor_; }

    // The skin browser's bridge; null: nothing is shown live.
    void setBridge(ScriptBridge* bridge) { bridge_ = bridge; }
    // Loads the skin browser's page again (after changes the page must read anew).
    void setPreviewReloader(std::function<void()> reload) { reloadPreview_ = std::move(reload); }
    // Double-click on an action: the code editor, non-modally, on the skin's document.
    void setActionEditor(TActionEditorEntry entry) { actionEditor_ = std::move(entry); }
    // Double-click on a data element: the code editor, modally, in its style look.
    void setDataEditor(TCodeEditorEntry entry) { dataEditor_ = std::move(entry); }
    // The export button ("皮肤保存").
    void setExporter(std::function<void()> exporter) { exporter_ = std::move(exporter); }

    // Opens the project's skin (an empty projectDir closes it); false with error when skin.xml
    // could not be read (the tree then shows only its top nodes).
    bool openProject(const QString& projectDir, QString* error);
    // "刷新": reads the skin again (after a library skin replaced it, or pictures were added).
    void refresh();

    // The node of a kind and name (element name, picture path); the top node for an empty name.
    QTreeWidgetItem* nodeOf(TSkinType type, const QString& name = QString()) const;
    // The enabling of the commands for the focused node.
    SkinCommands commandStates() const;
    QAction* command(const char* objectName) const;
    // The context menu of the structure tree for node (which becomes the focused node); the
    // property tree's for its focused row (styles only). Null where there is none; the caller owns it.
    QMenu* viewerMenu(QTreeWidgetItem* node);
    QMenu* editorMenu();

    // The commands, acting on the focused node or row.
    void miNewLayerClick();
    void miChangeCaptionClick();
    void miNewActionClick() { newElement(stAction); }
    void miNewStyleClick() { newElement(stStyle); }
    void miNewDataClick() { newElement(stData); }
    void miDeleteClick();
    void miStyleAddClick();
    void miStyleDeleteClick();
    // A drag of layer source onto layer target (names as in the tree).
    void dropLayer(const QString& source, const QString& target, DropPosition position, bool copy);
    // The double-click on a node.
    void openNode(QTreeWidgetItem* node);

signals:
    // The skin's actions or data changed: the code editor's lists follow.
    void skinChanged();

private:
    struct Selection {
        TSkinType type = stLayer;
        QString name;  // empty: a top node or nothing
        bool valid = false;
    };

    void createCommands();
    // Builds the tree from the document, keeping what was expanded, and focuses select.
    void rebuild(const Selection& select, bool expandSelected = false);
    void addChildren(QTreeWidgetItem* item, const TSkinNode* node);
    const TSkinNode* skinNode(QTreeWidgetItem* item) const;
    Selection selectionOf(QTreeWidgetItem* item) const;
    void nodeChanged(QTreeWidgetItem* current);
    void updateCommands();
    void showRows();
    void blink(const QString& layer);
    void newElement(TSkinType type);
    // Tells the user about a refusal or failure; true when the command was carried out.
    bool tell(const EditResult& r);
    void reloadPreview();
    bool writeRow(const TPropertyNode& row, const QString& value, QString* error);
    QString rowRefusal(const TPropertyNode& row, const QString& value) const;
    std::optional<QString> cropLayer(const TPickRequest& request);

    TSkinDocument doc_;
    TSkinStructureTree* viewer_;
    TPropertyTree* editor_;
    QList<QPushButton*> buttons_;
    QList<QAction*> commands_;
    ScriptBridge* bridge_ = nullptr;
    std::function<void()> reloadPreview_;
    TActionEditorEntry actionEditor_;
    TCodeEditorEntry dataEditor_;
    std::function<void()> exporter_;
    Selection selected_;
    bool blinking_ = false;
};
