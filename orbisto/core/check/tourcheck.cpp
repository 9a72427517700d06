// The tour check: which documents make up the tour, the scenes of the index files and the flat
// lists, the start scene, the pages.
#include "orbisto/core/check/tourcheck.h"

#include "orbisto/core/check/checkcontext.h"
#include "orbisto/core/check/viewerrefs.h"
#include "orbisto/core/project/layout.h"
#include "orbisto/core/publish/publish.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <vector>

namespace {

// Equality covers the title too, so a scene renamed in one list alone makes the lists differ.
struct ListedScene {
    QString group, name, title;
    bool operator==(const ListedScene&) const = default;
};

// Files a published tour leaves out: they serve the authoring application only.
bool isAuthoringFile(const QString& relPath)
{
    // The whole relative path is compared, so a file of the same name in another folder is not
    // taken for an authoring file.
    for (const QString& name : publishRemovalList())
        if (relPath.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The files directly in relFolder ("" for the root) whose name ends with suffix (any case), sorted.
QStringList filesIn(CheckContext& ctx, const QString& relFolder, const QString& suffix)
{
    QStringList out;
    // Subfolders are not entered, and a folder that does not exist gives an empty list.
    QDir dir(ctx.files.absolute(relFolder));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            out.append(relFolder.isEmpty() ? name : relFolder + QLatin1Char('/') + name);
    return out;
}

// A failure is entered as an error here, so callers just skip the document and must not report it
// again.
bool loadDocument(CheckContext& ctx, const QString& relPath, XmlDocument* doc)
{
    QString error;
    if (doc->load(ctx.files.absolute(relPath), &error)) return true;
    ctx.add(CheckSeverity::Error, relPath, QString(), QStringLiteral("文档无法读取：%1").arg(error),
            QStringLiteral("修好该 XML 文件（在编辑器中打开并保存，或从备份恢复）"));
    return false;
}

// One run over one folder. ctx collects the findings together with the action and scene names
// known so far, and indexed collects the scenes in tour order. These fill up as the steps proceed,
// so the order in run() matters and an object serves for a single run.
class TourCheck {
public:
    explicit TourCheck(const QString& folder) : ctx(folder) {}

    CheckReport run();

private:
    void loadTourDocuments();
    void checkIndexes();
    void checkGroup(const QString& group);
    void checkContent(const char* indexFile, const char* folder, const char* itemName);
    void checkScene(const QString& relFolder, bool listed, const QString& title);
    void checkFlatLists();
    void checkStartScene();
    void checkPages();

    CheckContext ctx;
    // Kept parsed between the two passes: first names are gathered from all of these documents,
    // then run() checks each one.
    std::vector<std::pair<QString, XmlDocument>> tourDocs;  // tour.xml, include/*.xml, skin/*.xml
    QList<ListedScene> indexed;                             // scenes of the group index files, tour order
    // Taken over from tourDocs by run(); checkStartScene reads the start scene from it.
    XmlDocument tour;
};

// Gathers names before any document is checked, because an action or scene may be used in one file
// and defined in a later one. Names are stored in lower case, so a lookup has to lower its key as
// well.
void TourCheck::loadTourDocuments()
{
    QStringList paths = {QLatin1String(layout::kTourXml)};
    paths += filesIn(ctx, QStringLiteral("include"), QStringLiteral(".xml"));
    paths += filesIn(ctx, QStringLiteral("skin"), QStringLiteral(".xml"));
    for (const QString& p : paths) {
        XmlDocument doc;
        // An unreadable document has already been reported and adds no names, but the others are
        // still loaded.
        if (!loadDocument(ctx, p, &doc)) continue;
        for (pugi::xml_node a : xmlFindAll(doc.root(), "action"))
            if (!xmlAttr(a, "name").isEmpty()) ctx.tourActions.insert(xmlAttr(a, "name").toLower());
        for (pugi::xml_node s : xmlFindAll(doc.root(), "scene"))
            if (!xmlAttr(s, "name").isEmpty()) ctx.tourScenes.insert(xmlAttr(s, "name").toLower());
        // The names were copied out above, so the document can be moved into the list.
        tourDocs.emplace_back(p, std::move(doc));
    }
}

// Checks one scene folder. A missing or unreadable document ends the check, since title and
// thumbnail findings would add little to that error.
void TourCheck::checkScene(const QString& relFolder, bool listed, const QString& title)
{
    const QString docPath = relFolder + QStringLiteral("/scene.xml");
    // For relFolder "scene/A/B" the file is expected by the group index in "scene/A", at the
    // sceneitem named "B"; that is where a finding will point.
    if (!ctx.expectFile(
            docPath,
            relFolder.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/') + QLatin1String(layout::kGroupScenesXml),
            QStringLiteral("sceneitem name=\"%1\"").arg(relFolder.section(QLatin1Char('/'), -1)),
            QStringLiteral("场景文档")))
        return;
    XmlDocument doc;
    if (!loadDocument(ctx, docPath, &doc)) return;
    checkDocument(ctx, docPath, doc.root(), true);
    if (!listed) return;
    // A title of spaces alone counts as missing.
    if (title.trimmed().isEmpty())
        ctx.add(CheckSeverity::Warning, docPath, QString(), QStringLiteral("场景没有标题"),
                QStringLiteral("在场景列表中给场景起个标题（场景切换栏显示它）"));
    if (!ctx.files.isFile(relFolder + QStringLiteral("/ThumbImage.jpg")))
        ctx.add(CheckSeverity::Warning, docPath, QString(), QStringLiteral("场景没有缩略图 ThumbImage.jpg"),
                QStringLiteral("在场景列表中为场景重新选择缩略图"));
}

// If the index cannot be read, none of the group's scenes enter indexed, and flat lists that still
// name them will then differ from it as well.
void TourCheck::checkGroup(const QString& group)
{
    const QString indexPath = QStringLiteral("scene/%1/%2").arg(group, QLatin1String(layout::kGroupScenesXml));
    if (!ctx.expectFile(indexPath, QLatin1String(layout::kTourGroupsXml),
                        QStringLiteral("groupitem name=\"%1\"").arg(group), QStringLiteral("分组索引")))
        return;
    XmlDocument doc;
    if (!loadDocument(ctx, indexPath, &doc)) return;
    for (pugi::xml_node item : xmlFindAll(doc.root(), "sceneitem")) {
        const ListedScene s{group, xmlAttr(item, "name"), xmlAttr(item, "title")};
        // Entered before the scene is checked and whatever the result, so a scene with a missing
        // document still counts when the flat lists are compared. Duplicates are kept for the same
        // reason.
        indexed.append(s);
        checkScene(QStringLiteral("scene/%1/%2").arg(group, s.name), true, s.title);
    }
}

// Shared by 3D objects and giga images. Both are optional, so a missing index gives no finding;
// once there is one, each item it names must have its scene.xml.
void TourCheck::checkContent(const char* indexFile, const char* folder, const char* itemName)
{
    if (ctx.files.find(QLatin1String(indexFile)).match == ExactFiles::Match::Missing) return;
    XmlDocument doc;
    if (!loadDocument(ctx, QLatin1String(indexFile), &doc)) return;
    for (pugi::xml_node item : xmlFindAll(doc.root(), itemName)) {
        const QString rel =
            QLatin1String(folder) + QLatin1Char('/') + xmlAttr(item, "name") + QStringLiteral("/scene.xml");
        // A missing document skips this item and the loop goes on with the next.
        if (!ctx.expectFile(rel, QLatin1String(indexFile), elementLabel(item), QStringLiteral("文档"))) continue;
        XmlDocument content;
        if (loadDocument(ctx, rel, &content)) checkDocument(ctx, rel, content.root(), false);
    }
}

// The groups are walked in document order, which sets the order of indexed. If the group list is
// missing or unreadable, indexed stays empty, while objects and giga images are still checked.
void TourCheck::checkIndexes()
{
    const QString groupsPath = QLatin1String(layout::kTourGroupsXml);
    if (ctx.expectFile(groupsPath, QLatin1String(layout::kTourXml), QString(), QStringLiteral("分组列表"))) {
        XmlDocument groups;
        if (loadDocument(ctx, groupsPath, &groups))
            for (pugi::xml_node g : xmlFindAll(groups.root(), "groupitem")) checkGroup(xmlAttr(g, "name"));
    }
    checkContent(layout::kObjectsXml, layout::kObjectFolder, "objectitem");
    checkContent(layout::kGigaImagesXml, layout::kGigaImageFolder, "gigaitem");
}

// Reads one of the JSON lists (UTF-8, maybe with a byte-order mark).
bool readJsonList(CheckContext& ctx, const QString& relPath, QList<ListedScene>* out)
{
    QFile f(ctx.files.absolute(relPath));
    // No finding is added here; the caller has already asked for the file through expectList.
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON with something other than an array at the top is refused as well.
    if (!json.isArray()) {
        ctx.add(CheckSeverity::Error, relPath, QString(),
                QStringLiteral("场景列表无法读取：%1").arg(error.errorString()),
                QStringLiteral("重建场景列表（orbisto-cli rebuild-lists）"));
        return false;
    }
    for (const QJsonValue& v : json.array()) {
        // An entry that is not an object, or lacks a field, gives empty strings instead of being
        // dropped, so it still counts in the comparison.
        const QJsonObject o = v.toObject();
        out->append({o.value(QStringLiteral("group")).toString(), o.value(QStringLiteral("name")).toString(),
                     o.value(QStringLiteral("title")).toString()});
    }
    return true;
}

// Compares two JSON lists and one XML list with the scenes of the group indexes, so checkIndexes
// has to run first. Lists that cannot be read are left out of the comparison, since they have
// their own finding.
void TourCheck::checkFlatLists()
{
    // A tour without scenes has nothing to list: its lists are written with the first scene.
    auto expectList = [this](const QString& rel) {
        // A list that does exist is read even when there are no scenes: leftover entries then
        // differ from the empty index and are reported.
        if (indexed.isEmpty() && ctx.files.find(rel).match == ExactFiles::Match::Missing) return false;
        return ctx.expectFile(rel, QLatin1String(layout::kTourGroupsXml), QString(), QStringLiteral("场景列表"));
    };
    QList<QPair<QString, QList<ListedScene>>> lists;
    for (const char* json : {layout::kSceneListSceneJson, layout::kSceneListGpsJson}) {
        const QString rel = QLatin1String(json);
        if (!expectList(rel)) continue;
        QList<ListedScene> entries;
        if (readJsonList(ctx, rel, &entries)) lists.append({rel, entries});
    }
    const QString xmlList = QLatin1String(layout::kSceneListXml);
    if (expectList(xmlList)) {
        XmlDocument doc;
        if (loadDocument(ctx, xmlList, &doc)) {
            QList<ListedScene> entries;
            for (pugi::xml_node s : xmlFindAll(doc.root(), "scenelist"))
                entries.append({xmlAttr(s, "group"), xmlAttr(s, "name"), xmlAttr(s, "title")});
            lists.append({xmlList, entries});
        }
    }
    for (const auto& [file, entries] : lists) {
        // Each entry is also looked up on disk, so the finding can name the scene that is gone and
        // not just say that the lists differ.
        for (const ListedScene& s : entries)
            ctx.expectFile(QStringLiteral("scene/%1/%2/scene.xml").arg(s.group, s.name), file,
                           QStringLiteral("%1/%2").arg(s.group, s.name), QStringLiteral("列表中的场景"));
        // Order and titles count, not just the number: two swapped scenes give an error although
        // both counts in the message are equal.
        if (entries != indexed)
            ctx.add(CheckSeverity::Error, file, QString(),
                    QStringLiteral("场景列表与分组索引不一致（列表 %1 个场景，分组中 %2 个）")
                        .arg(entries.size())
                        .arg(indexed.size()),
                    QStringLiteral("重建场景列表（orbisto-cli rebuild-lists）"));
    }
}

// Finds the scene the tour opens with and adds up what it loads before the first view. Needs tour
// and indexed, so it runs after the tour documents and the indexes.
void TourCheck::checkStartScene()
{
    const QString group = xmlAttr(tour.root(), "DefaultGroup"), scene = xmlAttr(tour.root(), "DefaultScene");
    QString docPath;
    // Both attributes are needed; a group without a scene counts as no start scene. The first
    // indexed scene is then measured in its place.
    if (group.isEmpty() || scene.isEmpty()) {
        if (!indexed.isEmpty())
            ctx.add(CheckSeverity::Warning, QLatin1String(layout::kTourXml), QStringLiteral("spheon DefaultScene"),
                    QStringLiteral("漫游没有起始场景（将从列表的第一个场景开始）"),
                    QStringLiteral("在场景列表中把一个场景设为漫游起始场景"));
        // A tour without scenes ends here, as first() needs a list that is not empty.
        if (indexed.isEmpty()) return;
        docPath = QStringLiteral("scene/%1/%2/scene.xml").arg(indexed.first().group, indexed.first().name);
    } else {
        docPath = QStringLiteral("scene/%1/%2/scene.xml").arg(group, scene);
        if (!ctx.expectFile(docPath, QLatin1String(layout::kTourXml), QStringLiteral("spheon DefaultScene"),
                            QStringLiteral("起始场景")))
            return;
    }
    XmlDocument doc;
    // Loaded without a finding: for a scene in the index, checkScene has already reported an
    // unreadable document.
    if (!doc.load(ctx.files.absolute(docPath), nullptr)) return;
    const QString folder = docPath.section(QLatin1Char('/'), 0, -2);
    qint64 bytes = firstViewBytes(ctx, folder, xmlFind(doc.root(), "image"));
    if (const pugi::xml_node preview = xmlFind(doc.root(), "preview")) {
        // The size is taken under the name found on disk, which may be spelled differently from
        // the URL.
        const ExactFiles::Found f = ctx.files.find(viewerUrlPath(xmlAttr(preview, "url"), folder));
        if (f.match != ExactFiles::Match::Missing) bytes += QFileInfo(ctx.files.absolute(f.onDisk)).size();
    }
    // Exactly 20 MB still passes. The message shows one decimal, so 25165824 bytes read as 24.0
    // MB.
    if (bytes > kStartSceneBudget)
        ctx.add(CheckSeverity::Warning, docPath, QStringLiteral("image"),
                QStringLiteral("起始场景在第一眼之前要载入 %1 MB（手机网络上超过 %2 MB 太慢）")
                    .arg(QString::number(bytes / (1024.0 * 1024.0), 'f', 1))
                    .arg(kStartSceneBudget / (1024 * 1024)),
                QStringLiteral("对起始场景运行层分处理，或换一个较小的起始场景"));
}

// Searches the pages at the tour's root as plain text, without parsing the HTML, so references
// inside scripts and comments are found too.
void TourCheck::checkPages()
{
    // Captures the quoted value, "a.js" from src="a.js"; a value without quotes is not matched.
    static const QRegularExpression ref(QStringLiteral("\\b(?:src|href)\\s*=\\s*[\"']([^\"']+)[\"']"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& rel : filesIn(ctx, QString(), QStringLiteral(".html"))) {
        if (isAuthoringFile(rel)) continue;
        QFile f(ctx.files.absolute(rel));
        // A page that cannot be opened is passed over without a finding.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString url = m.captured(1).trimmed();
            // A leading "#" points into the page itself, and "$" or "{" marks text that a script
            // or template fills in, so none of these is a file name yet.
            if (url.startsWith(QLatin1Char('#')) || url.contains(QLatin1Char('$')) || url.contains(QLatin1Char('{')))
                continue;
            const QString path = viewerUrlPath(url, QString());
            // Empty for addresses outside the tour, which cannot be looked up on disk.
            if (path.isEmpty()) continue;
            const int line = static_cast<int>(text.left(m.capturedStart(1)).count(QLatin1Char('\n'))) + 1;
            ctx.expectFile(path, rel, QStringLiteral("第 %1 行").arg(line), QStringLiteral("页面引用的文件"));
        }
    }
}

CheckReport TourCheck::run()
{
    // Stops at once, so that a wrong folder gives this single error and not one for each file a
    // tour should hold.
    if (!ctx.files.isFile(QLatin1String(layout::kTourXml))) {
        ctx.add(CheckSeverity::Error, QLatin1String(layout::kTourXml), QString(),
                QStringLiteral("文件夹中没有 tour.xml，不是一个漫游"),
                QStringLiteral("选择项目文件夹或发布后的文件夹"));
        return ctx.report;
    }
    loadTourDocuments();
    for (auto& [path, doc] : tourDocs) {
        // Such documents are not checked themselves, but the names they define were gathered with
        // the rest.
        if (isAuthoringFile(path)) continue;
        checkDocument(ctx, path, doc.root(), false);
        // Moved after its check, because the move empties the entry in tourDocs; the later steps
        // do not read that list.
        if (path == QLatin1String(layout::kTourXml)) tour = std::move(doc);
    }
    // Fills indexed, which the next two steps compare and fall back on.
    checkIndexes();
    checkFlatLists();
    checkStartScene();
    checkPages();
    return ctx.report;
}

}  // namespace

// Each call builds its own TourCheck, so no findings or names carry over from an earlier folder.
// The closing slash is added here and not taken on trust from the caller.
CheckReport checkTour(const QString& folder)
{
    TourCheck check(folder);
    CheckReport report = check.run();
    report.folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return report;
}
