// The project's skin (skin/skin.xml and the pictures beside it) as the skin editor edits it: the
// structure tree (layers nested by parent in descending zorder, actions, styles, data, pictures)
// derived from the document after every change, and the commands of the tree and of its property
// rows. Every command saves the document; a failed save leaves it as it was before the command.
// UI thread only.
#pragma once

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/framework/picklists.h"
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/resources/actioncode.h"
#include "orbisto/editors/resources/editresult.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

enum TSkinType { stLayer, stAction, stStyle, stData, stResFile };
inline constexpr int kSkinTypeCount = stResFile + 1;

// A node of the structure tree. Top nodes have Name and Parent empty.
struct TSkinLayerViewerData {
    TSkinType SkinType = stLayer;
    QString Parent;
    QString Name;  // element name, or the picture's path relative to the project
    int ZOrder = 0;
    QString Caption;
};

class TSkinNode {
public:
    TSkinLayerViewerData data;
    TSkinNode* parent = nullptr;
    std::vector<std::unique_ptr<TSkinNode>> children;

    bool isTop() const { return parent == nullptr; }
    int row() const;
    // Caption, or Name when the caption is empty (top nodes: their fixed caption).
    QString text() const;
    TSkinNode* append(TSkinLayerViewerData d);
};

// "显示图层", "动作事件", "风格", "数据", "素材文件".
QString skinTypeCaption(TSkinType type);
// 15 random lower-case Latin letters.
QString randomLayerName();

enum class DropPosition { Above, On, Below };

// Which commands the focused node allows (no node: none).
struct SkinCommands {
    bool newLayer = false, changeCaption = false, newAction = false, newStyle = false, newData = false, remove = false;
};
SkinCommands skinCommandsFor(const TSkinNode* focused);

class TSkinDocument : public TPickListSource, public TActionCodeStore {
public:
    TSkinDocument();
    ~TSkinDocument() override;

    // Loads <projectDir>skin/skin.xml and builds the tree. A missing or broken file gives an empty
    // tree, false with error, and every change refused until the next load.
    bool open(const QString& projectDir, QString* error);
    void close();
    // Loads the same project's skin again (refresh, after a skin was applied).
    bool reload(QString* error);
    bool isOpen() const { return !projectDir_.isEmpty(); }
    const QString& projectDir() const { return projectDir_; }
    QString skinFolder() const;
    const XmlDocument& document() const { return doc_; }

    // The five top nodes, in TSkinType order.
    TSkinNode* top(TSkinType type) const { return tops_[size_t(type)].get(); }
    // The node of that kind and name (pictures: path); the first in tree order. Null when none.
    TSkinNode* find(TSkinType type, const QString& name) const;

    // The first layer / action / style / data element with that name (exact case for layers as
    // the editor addresses them; letter case ignored otherwise).
    pugi::xml_node layerElement(const QString& name) const;
    pugi::xml_node element(TSkinType type, const QString& name) const;
    std::vector<pugi::xml_node> elements(TSkinType type) const;

    // "新建图层" below parentNode (a layer or the layer top node).
    EditResult newLayer(const TSkinNode* parentNode, const QString& answer, QString* newName = nullptr);
    // "更改标识" of a layer node.
    EditResult changeCaption(const TSkinNode* layer, const QString& answer);
    // "新增动作" / "新建风格" / "新增数据".
    EditResult newElement(TSkinType type, const QString& answer);
    // "删除" (after the confirmation) of a node below a top node.
    EditResult remove(const TSkinNode* node);
    // The confirmation text: "确定要删除 " + caption or name + " 吗?".
    static QString removeQuestion(const TSkinNode* node);
    // Whether source may be dropped onto target (layers below the top node only).
    static bool canDrop(const TSkinNode* source, const TSkinNode* target);
    // Drag and drop of a layer: moved (copy false) or copied as a child of target (copy true).
    EditResult drop(const TSkinNode* source, const TSkinNode* target, DropPosition position, bool copy,
                    QString* copyName = nullptr);

    // The 51 rows of a layer (plugin table) or the attribute rows of a style; empty otherwise.
    std::unique_ptr<TPropertyNodes> rows(const TSkinNode* node) const;
    // Writes a layer row. url text is turned into a project URL. A changed name re-parents the
    // layers naming the old one; *reload is set when the structure changed (name, parent).
    EditResult writeLayerValue(const QString& layer, const QString& attribute, const QString& value,
                               bool* reload = nullptr);
    // The value written into the viewer for a row (url as converted).
    static QString layerValueText(const QString& attribute, const QString& value);
    // Style rows: column 1 value, and the attribute commands (see styleattributes.h).
    EditResult writeStyleValue(const QString& style, const QString& attribute, const QString& value);
    EditResult addStyleAttribute(const QString& style, const QString& answer);
    EditResult deleteStyleAttribute(const QString& style, int position);
    EditResult renameStyleAttribute(const QString& style, const QString& oldName, const QString& newName);
    // Data text (the code editor's result for a data node).
    EditResult setDataText(const QString& name, const QString& text);
    QString elementCode(TSkinType type, const QString& name) const;

    // Copies picture files into skin/ (existing names are kept); returns how many were copied.
    int addPictures(const QStringList& paths, QString* error);

    QStringList pickList(PickList list) const override;
    std::optional<QString> actionCode(ActionOwner owner, const QString& name) const override;
    bool setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error) override;

private:
    void rebuild();
    void listPictures();
    EditResult unusable() const;
    // Runs edit on the document; when it did something, saves and rebuilds the tree, and puts the
    // document back as it was when the save failed.
    EditResult change(const std::function<EditResult()>& edit);
    // Writes zorder and parent of every layer node from the tree's order.
    void renumberFromTree();

    QString projectDir_;
    XmlDocument doc_;
    QString loadError_;
    QStringList pictures_;
    std::array<std::unique_ptr<TSkinNode>, kSkinTypeCount> tops_;
};
