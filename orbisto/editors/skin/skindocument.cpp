/*
 * Keeps a skin's XML document and a structure tree in step, with the document as the master and
 * the tree derived from it. Layer edits, new elements and data text are passed as a lambda to
 * change(), which takes a snapshot, runs the edit, saves, and then rebuilds the tree or rolls
 * back. Nesting and order live in the parent and zorder attributes, so commands that restructure
 * layers renumber them from the tree before the save. Style attributes and action code go through
 * free functions instead, and pictures are files on disk. A rebuild frees the old nodes, so node
 * pointers must be fetched again afterwards.
 */
#include "orbisto/editors/skin/skindocument.h"

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/resourcelists.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/resources/styleattributes.h"
#include "orbisto/editors/tables/elementtables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace {

// Pictures have no element in the document, so stResFile gives null; element(), elements() and
// newElement() test for that before they use the tag.
const char* tagOf(TSkinType type)
{
    switch (type) {
        case stLayer: return "layer";
        case stAction: return "action";
        case stStyle: return "style";
        case stData: return "data";
        case stResFile: break;
    }
    return nullptr;
}

QString nameOf(pugi::xml_node e)
{
    return xmlAttr(e, "name");
}

// A missing or non-integer zorder counts as 0, because toInt() returns 0 on failure: " 3 " gives
// 3, "1.5" gives 0.
int zorderOf(pugi::xml_node e)
{
    return xmlAttr(e, "zorder").trimmed().toInt();
}

TSkinLayerViewerData layerData(pugi::xml_node e)
{
    TSkinLayerViewerData d;
    d.SkinType = stLayer;
    d.Name = nameOf(e);
    d.Parent = xmlAttr(e, "parent");
    d.ZOrder = zorderOf(e);
    d.Caption = xmlAttr(e, "caption");
    return d;
}

// Sets an attribute by its exact name, appending it when missing (the editor writes layers and
// the tree's own attributes as it names them).
void setExact(pugi::xml_node e, const char* name, const QString& value)
{
    xmlSetAttr(e, name, value);
}

}  // namespace

// Searches the parent's children by address, so the cost grows with the number of siblings. A top
// node gives 0, whatever its type.
int TSkinNode::row() const
{
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return int(i);
    return -1;
}

QString TSkinNode::text() const
{
    if (isTop()) return skinTypeCaption(data.SkinType);
    return data.Caption.isEmpty() ? data.Name : data.Caption;
}

// The new node belongs to this node. The returned pointer stays good when children grows, because
// only the unique_ptrs move and not the nodes; rebuild() relies on this while it recurses.
TSkinNode* TSkinNode::append(TSkinLayerViewerData d)
{
    auto n = std::make_unique<TSkinNode>();
    n->data = std::move(d);
    n->parent = this;
    children.push_back(std::move(n));
    return children.back().get();
}

QString skinTypeCaption(TSkinType type)
{
    switch (type) {
        case stLayer: return QStringLiteral("显示图层");
        case stAction: return QStringLiteral("动作事件");
        case stStyle: return QStringLiteral("风格");
        case stData: return QStringLiteral("数据");
        case stResFile: return QStringLiteral("素材文件");
    }
    return QString();
}

// bounded(26) yields 0 to 25, so the letters run from a (0) to z (25).
QString randomLayerName()
{
    QString name;
    for (int i = 0; i < 15; ++i) name += QChar(char16_t(u'a' + QRandomGenerator::global()->bounded(26)));
    return name;
}

// The type alone decides what can be created, so a top node and the nodes below it offer the same
// "new" command. Removing and recaptioning also need a node below the top: a focused layer allows
// newLayer, remove and changeCaption, a focused picture just remove, and the pictures' top node
// nothing.
SkinCommands skinCommandsFor(const TSkinNode* focused)
{
    SkinCommands c;
    if (!focused) return c;
    const TSkinType t = focused->data.SkinType;
    c.newLayer = t == stLayer;
    c.newAction = t == stAction;
    c.newStyle = t == stStyle;
    c.newData = t == stData;
    c.remove = !focused->isTop();
    c.changeCaption = t == stLayer && !focused->isTop();
    return c;
}

// Creates the five top nodes at once, so that top() has a node to return before a project is
// opened.
TSkinDocument::TSkinDocument()
{
    rebuild();
}

TSkinDocument::~TSkinDocument() = default;

QString TSkinDocument::skinFolder() const
{
    return projectDir_.isEmpty() ? QString()
                                 : resolveProjectPath(projectDir_, QStringLiteral("skin")) + QLatin1Char('/');
}

// The folder is kept even when the load fails: isOpen() is then true, the pictures are still
// listed, and reload() can try again.
bool TSkinDocument::open(const QString& projectDir, QString* error)
{
    close();
    projectDir_ = withTrailingSlash(projectDir);
    return reload(error);
}

// Without a project this returns false and leaves error untouched. loadError_ is cleared first
// because a non-empty text there makes change() refuse edits.
bool TSkinDocument::reload(QString* error)
{
    if (projectDir_.isEmpty()) return false;
    loadError_.clear();
    const QString path = resolveProjectPath(projectDir_, QString::fromLatin1(layout::kSkinXml));
    bool ok = doc_.load(path, &loadError_);
    if (!ok) {
        // Drops whatever the failed load left behind, so that the rebuild below finds no elements
        // and the tree shows just the pictures.
        doc_ = XmlDocument();
        if (error) *error = loadError_;
    }
    // Must come before rebuild(), which makes the picture nodes from pictures_ and does not look
    // at the disk itself.
    listPictures();
    rebuild();
    return ok;
}

void TSkinDocument::close()
{
    projectDir_.clear();
    doc_ = XmlDocument();
    loadError_.clear();
    pictures_.clear();
    rebuild();
}

// Refreshes the cached list that rebuild() and pickList() share. The suffix is lower-cased first,
// so "A.PNG" is kept.
void TSkinDocument::listPictures()
{
    pictures_.clear();
    if (projectDir_.isEmpty()) return;
    // The editor lists the pictures directly in skin/ that the viewer can show.
    for (const QString& rel : listResourceFiles(projectDir_, ResourceList::SkinImages)) {
        const QString suffix = QFileInfo(rel).suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("gif") || suffix == QLatin1String("png"))
            pictures_.append(rel);
    }
}

// Replacing the top nodes destroys the whole previous tree, since parents own their children. Any
// TSkinNode pointer taken earlier dangles after this call.
void TSkinDocument::rebuild()
{
    for (int t = 0; t < kSkinTypeCount; ++t) {
        tops_[size_t(t)] = std::make_unique<TSkinNode>();
        tops_[size_t(t)]->data.SkinType = TSkinType(t);
    }
    const pugi::xml_node root = doc_.root();
    std::vector<TSkinLayerViewerData> layers;
    for (const pugi::xml_node e : xmlChildren(root, "layer")) layers.push_back(layerData(e));
    // Highest zorder first. The sort is stable, so layers with equal values keep their document
    // order: zorders 1, 3, 3 give the two 3s as they stand in the file, then the 1.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const TSkinLayerViewerData& a, const TSkinLayerViewerData& b) { return a.ZOrder > b.ZOrder; });
    // Children of a node: the layers naming it as parent exactly. A layer is placed once, so a
    // cycle of parents (hand-edited files) cannot make the tree endless.
    std::vector<bool> placed(layers.size(), false);
    // Goes depth first and scans the sorted list once per node, so siblings come out in zorder
    // order. The layer top node has an empty Name and therefore collects the layers whose parent
    // is empty or missing. A layer whose parent names no placed layer gets no node.
    std::function<void(TSkinNode*)> fill = [&](TSkinNode* node) {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (placed[i] || layers[i].Parent != node->data.Name) continue;
            // Has to be set before the recursion. With two layers named "a", the second having
            // parent "a", the second goes below the first and would then match itself as its own
            // child.
            placed[i] = true;
            fill(node->append(layers[i]));
        }
    };
    fill(top(stLayer));
    for (const TSkinType t : {stAction, stStyle, stData}) {
        for (const pugi::xml_node e : xmlChildren(root, tagOf(t))) {
            TSkinLayerViewerData d;
            d.SkinType = t;
            d.Name = nameOf(e);
            top(t)->append(d);
        }
    }
    for (const QString& rel : pictures_) {
        TSkinLayerViewerData d;
        d.SkinType = stResFile;
        d.Name = rel;
        top(stResFile)->append(d);
    }
}

// Visits a node before its subtree and compares names in exact case for every type. The top node
// itself is not a candidate.
TSkinNode* TSkinDocument::find(TSkinType type, const QString& name) const
{
    std::function<TSkinNode*(TSkinNode*)> walk = [&](TSkinNode* n) -> TSkinNode* {
        for (const auto& c : n->children) {
            if (c->data.Name == name) return c.get();
            if (TSkinNode* f = walk(c.get())) return f;
        }
        return nullptr;
    };
    return walk(top(type));
}

pugi::xml_node TSkinDocument::layerElement(const QString& name) const
{
    for (const pugi::xml_node e : xmlChildren(doc_.root(), "layer"))
        if (nameOf(e) == name) return e;
    return {};
}

// Layers are matched in exact case because their names are the keys that parent attributes refer
// to; the other types ignore letter case. Pictures give a null handle, as does an unknown name.
pugi::xml_node TSkinDocument::element(TSkinType type, const QString& name) const
{
    if (type == stLayer) return layerElement(name);
    const char* tag = tagOf(type);
    if (!tag) return {};
    for (const pugi::xml_node e : xmlChildren(doc_.root(), tag))
        if (nameOf(e).compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

std::vector<pugi::xml_node> TSkinDocument::elements(TSkinType type) const
{
    const char* tag = tagOf(type);
    return tag ? xmlChildren(doc_.root(), tag) : std::vector<pugi::xml_node>();
}

// Turns the reason why editing is impossible into a result: no project is a refusal without text,
// anything else a failure with the load error.
EditResult TSkinDocument::unusable() const
{
    if (projectDir_.isEmpty()) return EditResult::refused(QString());
    return EditResult::failed(loadError_);
}

// An edit that returns a result which is not done must not have touched the document, because that
// path neither saves nor restores. Edits therefore look up their elements first and return early
// when one is missing.
EditResult TSkinDocument::change(const std::function<EditResult()>& edit)
{
    if (projectDir_.isEmpty() || !loadError_.isEmpty() || !doc_.root()) return unusable();
    pugi::xml_document aside;
    // A deep copy of the whole document, taken before the edit so that a failed save can be undone
    // completely.
    aside.reset(doc_.dom());
    EditResult r = edit();
    if (!r.done()) return r;
    QString error;
    if (!doc_.save(&error)) {
        doc_.dom().reset(aside);
        // The edit may have moved nodes or rebuilt the tree from the changed document, so the tree
        // has to be derived again from the restored one. XML handles taken before the reset are no
        // longer valid.
        rebuild();
        return EditResult::failed(error);
    }
    rebuild();
    return r;
}

// Turns sibling order into numbers that rebuild() sorts back into the same order: three children
// get 3, 2, 1 from first to last. Elements are found by name, so the tree must already show the
// wanted structure. The nodes' own Parent and ZOrder stay old until the next rebuild.
void TSkinDocument::renumberFromTree()
{
    std::function<void(const TSkinNode*)> walk = [&](const TSkinNode* node) {
        const int count = int(node->children.size());
        for (int i = 0; i < count; ++i) {
            const TSkinNode* c = node->children[size_t(i)].get();
            pugi::xml_node e = layerElement(c->data.Name);
            if (e) {
                setExact(e, "zorder", QString::number(count - i));
                // For the outermost layers this writes an empty parent, as the top node's Name is
                // empty.
                setExact(e, "parent", node->data.Name);
            }
        }
        for (const auto& c : node->children) walk(c.get());
    };
    walk(top(stLayer));
}

// An empty answer, or a parent that is not a layer node or the layer top node, does nothing.
EditResult TSkinDocument::newLayer(const TSkinNode* parentNode, const QString& answer, QString* newName)
{
    const QString caption = trimControl(answer);
    if (caption.isEmpty() || !parentNode || parentNode->data.SkinType != stLayer) return {};
    // Copied now because the rebuild inside the edit frees parentNode.
    const QString parentName = parentNode->data.Name;
    const QString name = randomLayerName();
    return change([&] {
        int siblings = 0;
        for (const pugi::xml_node e : xmlChildren(doc_.root(), "layer"))
            if (xmlAttr(e, "parent") == parentName) ++siblings;
        pugi::xml_node e = doc_.root().append_child("layer");
        setExact(e, "name", name);
        setExact(e, "parent", parentName);
        // One above the sibling count, so with siblings numbered 1 to 3 the new layer gets 4 and
        // sorts first among them.
        setExact(e, "zorder", QString::number(siblings + 1));
        setExact(e, "caption", caption);
        // Gives the new element a node; without it renumberFromTree() would not reach the layer.
        // The rebuild in change() comes only after the save.
        rebuild();
        renumberFromTree();
        if (newName) *newName = name;
        return EditResult::ok();
    });
}

EditResult TSkinDocument::changeCaption(const TSkinNode* layer, const QString& answer)
{
    const QString caption = trimControl(answer);
    if (caption.isEmpty() || !layer || layer->isTop() || layer->data.SkinType != stLayer) return {};
    const QString name = layer->data.Name;
    return change([&] {
        pugi::xml_node e = layerElement(name);
        if (!e) return EditResult();
        setExact(e, "caption", caption);
        return EditResult::ok();
    });
}

// The name check runs before change(), so a clash is answered without copying the document. It
// matters because element() returns the first match, which would hide a second element of that
// name.
EditResult TSkinDocument::newElement(TSkinType type, const QString& answer)
{
    const char* tag = tagOf(type);
    const QString name = trimControl(answer);
    if (!tag || type == stLayer || name.isEmpty()) return {};
    if (nameTaken(elements(type), name)) {
        switch (type) {
            case stAction: return EditResult::refused(QStringLiteral("该名称已被其它动作使用！"));
            case stStyle: return EditResult::refused(QStringLiteral("该名称已被其它风格使用！"));
            // Just stData arrives here, since layers and pictures were turned away above.
            default: return EditResult::refused(QStringLiteral("该名称已被其它数据使用！"));
        }
    }
    return change([&] {
        setExact(doc_.root().append_child(tag), "name", name);
        return EditResult::ok();
    });
}

QString TSkinDocument::removeQuestion(const TSkinNode* node)
{
    return QStringLiteral("确定要删除 ") + (node ? node->text() : QString()) + QStringLiteral(" 吗?");
}

EditResult TSkinDocument::remove(const TSkinNode* node)
{
    if (!node || node->isTop()) return {};
    // A copy, because the rebuilds below free the node while its name is still needed.
    const TSkinLayerViewerData d = node->data;
    // A picture is deleted on disk and does not pass through change(), so there is no rollback,
    // and it works even when skin.xml could not be loaded.
    if (d.SkinType == stResFile) {
        const QString path = urlToPath(projectDir_, pathToUrl(d.Name));
        QFile file(path);
        // The empty path is tested first, so remove() runs only on a resolved path. The message is
        // the picture's name when there is no path, and the system's text otherwise.
        if (path.isEmpty() || !file.remove()) return EditResult::failed(path.isEmpty() ? d.Name : file.errorString());
        listPictures();
        rebuild();
        return EditResult::ok();
    }
    return change([&] {
        pugi::xml_node e = element(d.SkinType, d.Name);
        if (!e) return EditResult();
        // Child layers survive and move up one level: with a > b > c, removing b leaves c below a.
        // The test c != e skips a layer that names itself as parent.
        if (d.SkinType == stLayer) {
            const QString grandParent = xmlAttr(e, "parent");
            for (pugi::xml_node c : xmlChildren(doc_.root(), "layer"))
                if (c != e && xmlAttr(c, "parent").compare(d.Name, Qt::CaseInsensitive) == 0)
                    setExact(c, "parent", grandParent);
        }
        doc_.root().remove_child(e);
        if (d.SkinType == stLayer) {
            // The children that moved up keep their old zorder, so the rebuild sorts them in among
            // their new siblings by it; the renumbering then closes gaps and resolves equal
            // values.
            rebuild();
            renumberFromTree();
        }
        return EditResult::ok();
    });
}

// The top node is no valid target. A layer reaches the outermost level by being dropped above or
// below a layer that is already there.
bool TSkinDocument::canDrop(const TSkinNode* source, const TSkinNode* target)
{
    if (!source || !target || source == target) return false;
    if (source->isTop() || target->isTop() || source->data.SkinType != stLayer || target->data.SkinType != stLayer)
        return false;
    return true;
}

EditResult TSkinDocument::drop(const TSkinNode* source, const TSkinNode* target, DropPosition position, bool copy,
                               QString* copyName)
{
    if (!canDrop(source, target)) return {};
    // A copy goes below the target whatever position says. Child layers are not copied, since they
    // are tied to the original by its name in their parent attribute.
    if (copy) {
        // Names and child count are read before change(), because the rebuild inside the edit
        // frees both nodes.
        const QString sourceName = source->data.Name, targetName = target->data.Name;
        const int targetChildren = int(target->children.size());
        const QString name = randomLayerName();
        return change([&] {
            const pugi::xml_node from = layerElement(sourceName);
            if (!from) return EditResult();
            pugi::xml_node e = doc_.root().append_copy(from);
            setExact(e, "name", name);
            setExact(e, "parent", targetName);
            // A target with children numbered 1 and 2 gives the copy 3, which puts it first.
            setExact(e, "zorder", QString::number(targetChildren + 1));
            setExact(e, "caption", xmlAttr(from, "caption") + QStringLiteral(" 复件"));
            rebuild();
            renumberFromTree();
            if (copyName) *copyName = name;
            return EditResult::ok();
        });
    }
    // A layer cannot go below itself: its subtree would leave the tree.
    for (const TSkinNode* p = target; p; p = p->parent)
        if (p == source) return {};
    // On makes the layer a child of the target; Above and Below make it a sibling. Dropping b
    // below c, where c is a child of a, puts b into a.
    const TSkinNode* newParent = position == DropPosition::On ? target : target->parent;
    if (newParent == source) return {};
    // Moving inside the tree, then numbering from the new order.
    TSkinNode* src = const_cast<TSkinNode*>(source);
    TSkinNode* oldParent = src->parent;
    TSkinNode* dest = const_cast<TSkinNode*>(newParent);
    const TSkinNode* anchor = target;
    // This edit works on the live nodes, so nothing in it may rebuild the tree before the move is
    // complete. The move waits until change() has made its checks, and a failed save discards it
    // through the rebuild.
    return change([&] {
        const auto it = std::find_if(oldParent->children.begin(), oldParent->children.end(),
                                     [&](const auto& c) { return c.get() == src; });
        std::unique_ptr<TSkinNode> moving = std::move(*it);
        oldParent->children.erase(it);
        moving->parent = dest;
        if (position == DropPosition::On) {
            dest->children.push_back(std::move(moving));
        } else {
            // The position is searched after the source was taken out, so moves within one parent
            // need no correction: for a, b, c with a dropped below c, the list is b, c, the anchor
            // is at 1, and inserting at 2 gives b, c, a. The search ends because the target is not
            // the source and so is still in dest.
            int at = 0;
            while (dest->children[size_t(at)].get() != anchor) ++at;
            if (position == DropPosition::Below) ++at;
            dest->children.insert(dest->children.begin() + at, std::move(moving));
        }
        renumberFromTree();
        return EditResult::ok();
    });
}

// Actions, data, pictures and top nodes give an empty set rather than null, so the caller can use
// the result without a test.
std::unique_ptr<TPropertyNodes> TSkinDocument::rows(const TSkinNode* node) const
{
    auto nodes = std::make_unique<TPropertyNodes>();
    if (!node || node->isTop()) return nodes;
    if (node->data.SkinType == stLayer) {
        appendTableRows<TSkinLayerEditorData>(&nodes->root(), pluginTable(), layerElement(node->data.Name));
    } else if (node->data.SkinType == stStyle) {
        appendStyleRows<TSkinLayerEditorData>(&nodes->root(), element(stStyle, node->data.Name));
    }
    return nodes;
}

QString TSkinDocument::layerValueText(const QString& attribute, const QString& value)
{
    if (attribute.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0 && !value.isEmpty()) return pathToUrl(value);
    return value;
}

EditResult TSkinDocument::writeLayerValue(const QString& layer, const QString& attribute, const QString& value,
                                          bool* reload)
{
    // Cleared before the name check, so a refusal does not leave the caller's old value standing.
    if (reload) *reload = false;
    if (!isXmlName(attribute)) return EditResult::refused(invalidAttributeNameMessage(attribute));
    const QString text = layerValueText(attribute, value);
    const bool rename = attribute.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0;
    bool reparented = false;
    EditResult r = change([&] {
        pugi::xml_node e;
        // Ignores letter case, unlike layerElement(), and takes the first match in document order.
        for (const pugi::xml_node l : xmlChildren(doc_.root(), "layer"))
            if (nameOf(l).compare(layer, Qt::CaseInsensitive) == 0) {
                e = l;
                break;
            }
        if (!e) return EditResult::refused(QString());
        xmlSetAttr(e, attribute.toUtf8().constData(), text);
        // Children refer to their parent by name. Without this step, renaming "menu" to "bar"
        // would leave the children of "menu" without a matching parent, and the rebuild would give
        // them no node.
        if (rename && text != layer) {
            for (pugi::xml_node c : xmlChildren(doc_.root(), "layer"))
                if (xmlAttr(c, "parent") == layer) {
                    setExact(c, "parent", text);
                    reparented = true;
                }
        }
        return EditResult::ok();
    });
    if (reload)
        *reload =
            r.done() && (reparented || rename || attribute.compare(QLatin1String("parent"), Qt::CaseInsensitive) == 0);
    return r;
}

// Does not pass through change(), so the load check is made here. A closed project needs no test
// of its own: its document is empty and the style is not found. The leading :: selects the free
// function, which the member of the same name would otherwise hide.
EditResult TSkinDocument::writeStyleValue(const QString& style, const QString& attribute, const QString& value)
{
    pugi::xml_node e = element(stStyle, style);
    if (!e || !loadError_.isEmpty()) return unusable();
    const QString text = layerValueText(attribute, value);
    EditResult r = ::writeStyleValue(&doc_, e, attribute, text, elements(stStyle));
    // The attribute written may be the style's name, which the tree displays.
    if (r.done()) rebuild();
    return r;
}

// No rebuild follows here, so existing nodes stay valid.
EditResult TSkinDocument::addStyleAttribute(const QString& style, const QString& answer)
{
    pugi::xml_node e = element(stStyle, style);
    if (!e || !loadError_.isEmpty()) return unusable();
    return ::addStyleAttribute(&doc_, e, answer);
}

EditResult TSkinDocument::deleteStyleAttribute(const QString& style, int position)
{
    pugi::xml_node e = element(stStyle, style);
    if (!e || !loadError_.isEmpty()) return unusable();
    return ::deleteStyleAttribute(&doc_, e, position);
}

EditResult TSkinDocument::renameStyleAttribute(const QString& style, const QString& oldName, const QString& newName)
{
    pugi::xml_node e = element(stStyle, style);
    if (!e || !loadError_.isEmpty()) return unusable();
    return ::renameStyleAttribute(&doc_, e, oldName, newName);
}

// The element is looked up inside the edit, after change() has made sure that there is a usable
// document.
EditResult TSkinDocument::setDataText(const QString& name, const QString& text)
{
    return change([&] {
        pugi::xml_node e = element(stData, name);
        if (!e) return EditResult();
        setElementText(e, text);
        return EditResult::ok();
    });
}

// A missing element and one without text both give an empty string; for actions, actionCode()
// tells the two apart.
QString TSkinDocument::elementCode(TSkinType type, const QString& name) const
{
    const pugi::xml_node e = element(type, name);
    return e ? elementText(e) : QString();
}

// One failed copy does not stop the rest, so error can be set although the count is above 0, and
// it then holds the last failed file name. Of three files, one already present and one unreadable,
// the result is 1.
int TSkinDocument::addPictures(const QStringList& paths, QString* error)
{
    if (projectDir_.isEmpty()) return 0;
    QString folder;
    if (!makeProjectFolder(projectDir_, QStringLiteral("skin"), &folder, error)) return 0;
    int copied = 0;
    for (const QString& path : paths) {
        const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
        if (QFileInfo::exists(target)) continue;
        if (QFile::copy(path, target))
            ++copied;
        else if (error)
            *error = QFileInfo(path).fileName();
    }
    listPictures();
    rebuild();
    return copied;
}

// Skin lists come from this object's cache and document; other lists are passed on to the
// project's own pick lists.
QStringList TSkinDocument::pickList(PickList list) const
{
    auto names = [&](TSkinType t) {
        QStringList out;
        for (const pugi::xml_node e : elements(t)) out.append(nameOf(e));
        return out;
    };
    switch (list) {
        case PickList::SkinPictures: return pictures_;
        case PickList::SkinActions: return names(stAction);
        case PickList::SkinStyles: return names(stStyle);
        default: return ProjectPickLists(projectDir_).pickList(list);
    }
}

std::optional<QString> TSkinDocument::actionCode(ActionOwner owner, const QString& name) const
{
    if (owner != ActionOwner::Skin) return std::nullopt;
    const pugi::xml_node e = element(stAction, name);
    if (!e) return std::nullopt;
    return elementText(e);
}

// Makes the same project and load checks as change(), because the code is written without it. For
// a foreign owner the error text is empty unless the load had failed.
bool TSkinDocument::setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error)
{
    if (owner != ActionOwner::Skin || !loadError_.isEmpty() || projectDir_.isEmpty()) {
        if (error) *error = loadError_;
        return false;
    }
    return setActionCodeIn(&doc_, name, code, error);
}
