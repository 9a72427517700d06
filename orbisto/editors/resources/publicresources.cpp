/*
 * Holds a project's public resource document in memory together with its lists of resource files,
 * and carries out the editors' commands on both. Open must come first; it fills the file lists and
 * then loads the document, or starts an empty one. Elements are addressed by type and position,
 * and rows turns one into a property tree whose edits return through writeRow. Commands on
 * elements change the document, save it at once and undo the change when saving fails. Skin lists
 * and skin actions are passed on to outside sources when these are set.
 */
#include "orbisto/editors/resources/publicresources.h"

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/resourcelists.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/framework/rowvalue.h"
#include "orbisto/editors/resources/styleattributes.h"
#include "orbisto/editors/tables/elementtables.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The last name needs its "|" too, since isReservedName searches for a name with the bar appended.
constexpr char kSystemActions[] =
    "ORB_OnTourStart|ORB_LoadScene|ORB_OnXmlComplete|ORB_OnPreviewComplete|ORB_OnLoadComplete|ORB_LoadAutoScene|"
    "ORB_PlayTourMusic|ORB_PlaySceneMusic|ORB_SetLocation|ORB_SetThumbs|";

// A null result marks a type that is not kept as elements; isElementKind and elements rely on
// that.
const char* tagOf(TResType type)
{
    switch (type) {
        case rtAction: return "action";
        case rtTextStyle: return "textstyle";
        case rtStyle: return "style";
        case rtLensFlareSet: return "lensflareset";
        default: return nullptr;
    }
}

std::optional<ResourceList> listOf(TResType type)
{
    switch (type) {
        case rtPicture: return ResourceList::Pictures;
        case rtPicMap: return ResourceList::PlaneMaps;
        case rtHotSpot: return ResourceList::HotspotImages;
        case rtSpotMark: return ResourceList::MapMarkers;
        case rtSound: return ResourceList::Sounds;
        case rtVideo: return ResourceList::Videos;
        case rtPlugin: return ResourceList::Plugins;
        default: return std::nullopt;
    }
}

QString nameOf(pugi::xml_node element)
{
    return xmlAttr(element, "name");
}

// Removes victim and saves; a copy stays aside until the file is written, so that a failed save
// puts it back where it was.
EditResult removeAndSave(XmlDocument* doc, pugi::xml_node victim)
{
    pugi::xml_document aside;
    aside.append_copy(victim);
    pugi::xml_node parent = victim.parent();
    // The neighbour must be read before the removal, because victim is no longer valid afterwards.
    const pugi::xml_node next = victim.next_sibling();
    parent.remove_child(victim);
    QString error;
    if (doc->save(&error)) return EditResult::ok();
    // What goes back is a copy, so handles to the removed element stay invalid after a failed save
    // and callers must look it up again. Without a next sibling the element was the last one and
    // is appended.
    if (next)
        parent.insert_copy_before(aside.first_child(), next);
    else
        parent.append_copy(aside.first_child());
    return EditResult::failed(error);
}

}  // namespace

QString resTypeCaption(TResType type)
{
    switch (type) {
        case rtAction: return QStringLiteral("动作脚本");
        case rtTextStyle: return QStringLiteral("文本风格");
        case rtStyle: return QStringLiteral("风格");
        case rtPicture: return QStringLiteral("图片素材");
        case rtPicMap: return QStringLiteral("平面布局图");
        case rtHotSpot: return QStringLiteral("热点图片素材");
        case rtSpotMark: return QStringLiteral("位置标注素材");
        case rtSound: return QStringLiteral("声音");
        case rtVideo: return QStringLiteral("视频");
        case rtLensFlareSet: return QStringLiteral("眩光风格");
        case rtPlugin: return QStringLiteral("插件");
    }
    return QString();
}

bool isElementKind(TResType type)
{
    return tagOf(type) != nullptr;
}

bool isFileKind(TResType type)
{
    // Depends on the order of TResType: the file kinds must stay together from rtPicture to
    // rtVideo. Plugins fall outside, although listOf gives them a list, and so deleteFile does not
    // accept them.
    return type >= rtPicture && type <= rtVideo;
}

bool isPictureKind(TResType type)
{
    return type >= rtPicture && type <= rtSpotMark;
}

bool isReservedName(TResType type, const QString& name)
{
    switch (type) {
        case rtAction: return QString::fromLatin1(kSystemActions).toLower().contains(name.toLower() + QLatin1Char('|'));
        case rtTextStyle:
        case rtLensFlareSet: return name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0;
        default: return false;
    }
}

TPublicResources::TPublicResources() = default;
TPublicResources::~TPublicResources() = default;

bool TPublicResources::open(const QString& projectDir, QString* error)
{
    // Closing first drops the old project's document and load error, so that a failure below
    // leaves nothing of it behind.
    close();
    projectDir_ = withTrailingSlash(projectDir);
    // The files are listed before the document is loaded, so they can be shown even when the
    // document is unreadable.
    reloadFiles();
    const QString path = resolveProjectPath(projectDir_, QString::fromLatin1(layout::kPublicResourceXml));
    if (!QFileInfo::exists(path)) {
        // A project without this file gets an empty document in memory; the file is first written
        // when a command saves.
        doc_ = XmlDocument::create("spheon");
        doc_.setPath(path);
        return true;
    }
    // The error stays in loadError_ after the return. The commands that change the document test
    // it and stop, so a file that could not be read is not written over.
    if (doc_.load(path, &loadError_)) return true;
    if (error) *error = loadError_;
    return false;
}

void TPublicResources::close()
{
    projectDir_.clear();
    doc_ = XmlDocument();
    loadError_.clear();
    // The lists are emptied one by one, and the skin sources are left set for the next project.
    for (QStringList& list : files_) list.clear();
}

void TPublicResources::reloadFiles()
{
    // Types without a folder list are skipped, so their entries in files_ stay empty.
    for (int t = 0; t < kResTypeCount; ++t)
        if (const std::optional<ResourceList> list = listOf(TResType(t)))
            files_[size_t(t)] = isOpen() ? listResourceFiles(projectDir_, *list) : QStringList();
}

const QStringList& TPublicResources::files(TResType type) const
{
    // This is a reference to the live list, which reloadFiles, deleteFile and close change.
    return files_[size_t(type)];
}

std::vector<pugi::xml_node> TPublicResources::elements(TResType type) const
{
    const char* tag = tagOf(type);
    if (!tag || !doc_.root()) return {};
    // The position in this result is the index the element methods take, so adding or deleting an
    // element can shift the indexes after it.
    return xmlFindAll(doc_.root(), tag);
}

pugi::xml_node TPublicResources::element(TResType type, int index) const
{
    const std::vector<pugi::xml_node> all = elements(type);
    // A bad index gives an empty node, which callers test instead of checking the range
    // themselves.
    return index >= 0 && size_t(index) < all.size() ? all[size_t(index)] : pugi::xml_node();
}

pugi::xml_node TPublicResources::find(TResType type, const QString& name) const
{
    for (const pugi::xml_node e : elements(type))
        if (nameOf(e).compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

QList<TResourceViewerData> TPublicResources::entries(TResType type) const
{
    QList<TResourceViewerData> out;
    if (isElementKind(type)) {
        for (const pugi::xml_node e : elements(type)) out.append({type, nameOf(e), QString()});
    } else {
        // A plugin entry carries no full path; the other file entries get theirs from the project
        // folder.
        for (const QString& f : files(type))
            out.append({type, f, type == rtPlugin ? QString() : resolveProjectPath(projectDir_, f)});
    }
    return out;
}

QString TPublicResources::entryText(TResType type, int index) const
{
    if (type == rtLensFlareSet) {
        const pugi::xml_node set = element(type, index);
        QString url = xmlAttr(set, "url");
        // A set "sun" with the URL "%FIRSTXML%/files/sun.png" is shown as "[sun]/files/sun.png".
        url.remove(QStringLiteral("%FIRSTXML%"), Qt::CaseInsensitive);
        return QLatin1Char('[') + nameOf(set) + QLatin1Char(']') + url;
    }
    if (isElementKind(type)) return nameOf(element(type, index));
    const QStringList& list = files(type);
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

EditResult TPublicResources::unusable() const
{
    // This is meant for callers that have already found one of the two conditions. The missing
    // project is tested first because close leaves loadError_ empty.
    if (!isOpen()) return EditResult::failed(QStringLiteral("No project is open"));
    return EditResult::failed(loadError_);
}

EditResult TPublicResources::appendAndSave(const char* tag, const std::function<void(pugi::xml_node)>& fill)
{
    pugi::xml_node added = doc_.root().append_child(tag);
    // The attributes are filled in before the save, so the element reaches the file complete.
    fill(added);
    QString error;
    if (doc_.save(&error)) return EditResult::ok();
    doc_.root().remove_child(added);
    return EditResult::failed(error);
}

EditResult TPublicResources::newElement(TResType type, const QString& answer)
{
    // Lens flare sets are left out because they also need a URL and go through newLensFlareSet.
    // The empty result means Unchanged, which is also the answer to an empty name.
    if (type != rtAction && type != rtTextStyle && type != rtStyle) return {};
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    const QString name = trimControl(answer);
    if (name.isEmpty()) return {};
    // The search covers the given type alone, so a style and a text style may share a name, but
    // "Big" and "big" within one type may not.
    if (find(type, name)) return EditResult::refused(nameTakenMessage());
    return appendAndSave(tagOf(type), [&](pugi::xml_node e) {
        xmlSetAttr(e, "name", name);
        // The comment marks are stored as text of the action, so elementText returns them and the
        // code editor starts with this line.
        if (type == rtAction) setElementText(e, QStringLiteral("<!-- ActionName:") + name + QStringLiteral(" -->"));
    });
}

EditResult TPublicResources::lensFlareUrl(const QString& path, QString* url) const
{
    // The prefix test works with the trailing slash of projectDir_: for "C:/tour/" a file below
    // "C:/tour2/" is refused.
    if (!isOpen() || !path.startsWith(projectDir_) || !QFileInfo(path).isFile())
        return EditResult::refused(QStringLiteral("请在当前项目路径中选择文件！"));
    QString u = path;
    // The prefix is replaced while the path still has the spelling that was just compared, and the
    // separators are changed after that. "C:/tour/files/a.png" becomes "%FIRSTXML%/files/a.png".
    u.replace(projectDir_, QStringLiteral("%FIRSTXML%/"));
    u.replace(QLatin1Char('\\'), QLatin1Char('/'));
    *url = u;
    return EditResult::ok();
}

EditResult TPublicResources::newLensFlareSet(const QString& url, const QString& answer)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    const QString name = trimControl(answer);
    if (name.isEmpty()) return {};
    if (find(rtLensFlareSet, name)) return EditResult::refused(nameTakenMessage());
    return appendAndSave("lensflareset", [&](pugi::xml_node e) {
        xmlSetAttr(e, "name", name);
        xmlSetAttr(e, "url", url);
        // A set starts with one flare, the number below which deleteFlare does not go.
        e.append_child("flare");
    });
}

QString TPublicResources::deleteRefusal(TResType type, int index) const
{
    const QString name = nameOf(element(type, index));
    // An empty text means that the name rule allows the deletion.
    if (!isReservedName(type, name)) return QString();
    return name + QStringLiteral(" 为系统内定名称，不得删除！");
}

EditResult TPublicResources::deleteElement(TResType type, int index)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    const pugi::xml_node victim = element(type, index);
    // The element is tested before the name rule, so an index out of range ends as Unchanged, not
    // as a refusal.
    if (!victim) return {};
    if (const QString refusal = deleteRefusal(type, index); !refusal.isEmpty()) return EditResult::refused(refusal);
    return removeAndSave(&doc_, victim);
}

bool TPublicResources::deleteFile(TResType type, int index, QString* error)
{
    if (!isOpen() || !isFileKind(type)) return false;
    QStringList& list = files_[size_t(type)];
    if (index < 0 || index >= list.size()) return false;
    const QString relPath = list.at(index);
    const QString path = urlToPath(projectDir_, relPath);
    // The list is changed after the file is really gone; a failed removal leaves the entry in
    // place.
    if (path.isEmpty() || !QFile::remove(path)) return false;
    list.removeAt(index);
    if (type != rtPicMap) return true;
    const QString thumb = resolveProjectPath(projectDir_, QString::fromLatin1(layout::kPicMapThumbFolder) +
                                                              QLatin1Char('/') + QFileInfo(relPath).fileName());
    if (QFileInfo::exists(thumb)) QFile::remove(thumb);
    // The index is built from the shortened list, so removeAt has to come before it. The return
    // value stands for the picture file alone and stays true whatever happens to the thumbnail or
    // the index.
    rebuildPicMapIndex(projectDir_, list, error);
    return true;
}

std::unique_ptr<TPropertyNodes> TPublicResources::rows(TResType type, int index) const
{
    auto nodes = std::make_unique<TPropertyNodes>();
    const pugi::xml_node e = element(type, index);
    // A missing element gives an empty tree, not a null pointer, and so do types without property
    // rows.
    if (!e) return nodes;
    TResourceEditorData prototype;
    // Rows start as copies of this prototype, which is how they carry their resource type.
    prototype.ResType = type;
    switch (type) {
        case rtTextStyle:
            for (const TPropertyDef& def : textStyleTable()) {
                TResourceEditorData r = prototype;
                fillTableRow(&r, def, e);
                nodes->root().append(std::move(r));
            }
            break;
        case rtStyle: appendStyleRows(&nodes->root(), e, prototype); break;
        case rtLensFlareSet: {
            int n = 0;
            for (const pugi::xml_node flare : xmlChildren(e, "flare")) {
                TResourceEditorData group = prototype;
                // The caption counts from 1 while the group's row counts from 0: "Flare #2" is row
                // 1. The groups must stay in document order at top level, since writeRow finds the
                // flare by that row.
                group.Caption = QStringLiteral("Flare #%1").arg(++n);
                group.Name = QStringLiteral("flare");
                group.ValueType = vtNone;
                TPropertyNode* g = nodes->root().append(std::move(group));
                for (const TPropertyDef& def : flareTable()) {
                    TResourceEditorData r = prototype;
                    fillTableRow(&r, def, flare);
                    g->append(std::move(r));
                }
            }
            break;
        }
        default: break;
    }
    return nodes;
}

QString TPublicResources::rowRefusal(TResType type, int, const TPropertyNode& row, const QString& value) const
{
    // The name rule concerns styles and text styles, and in them the row called "name" in any
    // letter case; other rows are accepted here.
    if (type != rtTextStyle && type != rtStyle) return QString();
    if (row.data().Name.compare(QLatin1String("name"), Qt::CaseInsensitive) != 0) return QString();
    return nameTaken(elements(type), value) ? nameTakenMessage() : QString();
}

EditResult TPublicResources::writeRow(TResType type, int index, const TPropertyNode& row, const QString& value)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    // The refusal is checked here again, before the document is touched, so the rule holds for
    // callers that did not ask first.
    if (const QString refusal = rowRefusal(type, index, row, value); !refusal.isEmpty())
        return EditResult::refused(refusal);
    pugi::xml_node target = element(type, index);
    // A style gets its own writer, which also receives the other styles of the document.
    if (type == rtStyle) return writeStyleValue(&doc_, target, row.data().Name, value, elements(rtStyle));
    if (type == rtLensFlareSet) {
        // A flare row sits below its "Flare #n" group, whose position is the flare's.
        const TPropertyNode* group = row.parent();
        const std::vector<pugi::xml_node> flares = xmlChildren(target, "flare");
        // The position is checked against the flares the document has now. A row that no longer
        // fits leaves target empty, so another flare is not written by mistake.
        const bool inRange = group && group->isTopLevel() && size_t(group->row()) < flares.size();
        target = inRange ? flares[size_t(group->row())] : pugi::xml_node();
    }
    QString error;
    if (writeAttributeAndSave(&doc_, target, row.data().Name, value, &error)) return EditResult::ok();
    return EditResult::failed(error);
}

EditResult TPublicResources::addStyleAttribute(int style, const QString& answer)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    // The leading "::" picks the free function; without it the name would mean this member, which
    // hides it.
    return ::addStyleAttribute(&doc_, element(rtStyle, style), answer);
}

EditResult TPublicResources::deleteStyleAttribute(int style, int position)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    return ::deleteStyleAttribute(&doc_, element(rtStyle, style), position);
}

EditResult TPublicResources::renameStyleAttribute(int style, const QString& oldName, const QString& newName)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    return ::renameStyleAttribute(&doc_, element(rtStyle, style), oldName, newName);
}

EditResult TPublicResources::addFlare(int set)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    pugi::xml_node e = element(rtLensFlareSet, set);
    if (!e) return {};
    pugi::xml_node added = e.append_child("flare");
    QString error;
    if (doc_.save(&error)) return EditResult::ok();
    // An unsaved flare is taken out again, so the document in memory keeps matching the file.
    e.remove_child(added);
    return EditResult::failed(error);
}

bool TPublicResources::canDeleteFlare(int set) const
{
    return xmlChildren(element(rtLensFlareSet, set), "flare").size() > 1;
}

EditResult TPublicResources::deleteFlare(int set, int flare)
{
    if (!isOpen() || !loadError_.isEmpty()) return unusable();
    const std::vector<pugi::xml_node> flares = xmlChildren(element(rtLensFlareSet, set), "flare");
    // Fewer than two flares means the last one would go, which is left as Unchanged in line with
    // canDeleteFlare.
    if (flares.size() < 2 || flare < 0 || size_t(flare) >= flares.size()) return {};
    return removeAndSave(&doc_, flares[size_t(flare)]);
}

QStringList TPublicResources::pickList(PickList list) const
{
    // Element names come from the document in memory, in the order of elements.
    const auto names = [this](TResType type) {
        QStringList out;
        for (const pugi::xml_node e : elements(type)) out.append(nameOf(e));
        return out;
    };
    // Files are listed afresh: they may have come by an import since the tree was built.
    const auto current = [this](ResourceList folder) {
        return isOpen() ? listResourceFiles(projectDir_, folder) : QStringList();
    };
    switch (list) {
        case PickList::Pictures: return current(ResourceList::Pictures);
        case PickList::PlaneMaps: return current(ResourceList::PlaneMaps);
        case PickList::HotspotImages: return current(ResourceList::HotspotImages);
        case PickList::Sounds: return current(ResourceList::Sounds);
        case PickList::Videos: return current(ResourceList::Videos);
        case PickList::SharedActions: return names(rtAction);
        case PickList::SharedStyles: return names(rtStyle);
        case PickList::LensFlareSets: return names(rtLensFlareSet);
        case PickList::SkinPictures:
        case PickList::SkinActions:
        case PickList::SkinStyles:
        // These lists are not answered here; they leave the switch and go to the skin source
        // below.
        case PickList::Fonts: break;
    }
    // A source that was set takes precedence and answers for fonts as well. Without it the lists
    // come from the project, and fonts are the one list that needs no open project.
    if (skinLists_) return skinLists_->pickList(list);
    if (list != PickList::Fonts && !isOpen()) return {};
    return ProjectPickLists(projectDir_).pickList(list);
}

std::optional<QString> TPublicResources::actionCode(ActionOwner owner, const QString& name) const
{
    if (owner == ActionOwner::Skin) {
        // The editor holding the skin in memory is asked first, so that its state counts and not
        // an older file; reading skin.xml directly is the fallback.
        if (skinActions_) return skinActions_->actionCode(owner, name);
        if (!isOpen()) return std::nullopt;
        return SkinActionFile(projectDir_).actionCode(owner, name);
    }
    const pugi::xml_node action = find(rtAction, name);
    if (!action) return std::nullopt;
    return elementText(action);
}

bool TPublicResources::setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error)
{
    if (owner == ActionOwner::Skin) {
        if (skinActions_) return skinActions_->setActionCode(owner, name, code, error);
        if (!isOpen()) return false;
        return SkinActionFile(projectDir_).setActionCode(owner, name, code, error);
    }
    if (!isOpen() || !loadError_.isEmpty()) {
        if (error) *error = unusable().message;
        return false;
    }
    // Shared code is changed in the document held here, so the next lookup through find sees it
    // without loading the file again.
    return setActionCodeIn(&doc_, name, code, error);
}

void TPublicResources::setSkinSources(const TPickListSource* lists, TActionCodeStore* actions)
{
    // The pointers are kept as given and are not deleted here, so both objects must live until
    // they are replaced. Passing null brings back the reading and writing of the project's files.
    skinLists_ = lists;
    skinActions_ = actions;
}
