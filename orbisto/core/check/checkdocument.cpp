// The checks of one viewer document: file references, pictures and pyramids, element names,
// script calls.
#include "orbisto/core/check/checkcontext.h"
#include "orbisto/core/check/imagefiles.h"
#include "orbisto/core/check/tourcheck.h"
#include "orbisto/core/check/viewerrefs.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>

namespace {

const QString kRemedyFile = QStringLiteral("补上该文件，或把引用改成磁盘上的文件名（字母大小写一致）");

// "scene/G/S/scene.xml" gives "scene/G/S"; a name without a slash gives the empty string, which
// stands for the root.
QString folderOf(const QString& relPath)
{
    const qsizetype cut = relPath.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : relPath.left(cut);
}

// A value the viewer computes while it runs: action parameters (%1), get(...), expressions.
bool isComputed(const QString& value)
{
    // One match anywhere is enough, so "img_%1.jpg" counts as computed as a whole and its file is
    // not looked up.
    static const QRegularExpression computed(QStringLiteral("%[0-9]|get\\(|calc\\(|\\[|\\+"));
    return computed.match(value).hasMatch();
}

QString unquoted(QString value)
{
    value = value.trimmed();
    // The size test keeps a lone quote from being taken as both ends of a pair. One matching pair
    // is removed, with blanks outside and inside it: " 's1 ' " gives s1.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2).trimmed();
    return value;
}

// The suffix test covers longer names too, such as thumburl. The caller passes the name in lower
// case.
bool isUrlAttribute(const QString& lowerName)
{
    return lowerName.endsWith(QLatin1String("url")) || lowerName == QLatin1String("pic") ||
           lowerName == QLatin1String("thumb");
}

// Carries what the checks of one document share. Findings go into ctx, which is held by reference
// and must outlive the scan. The members are filled by position in checkDocument, so their order
// matters.
struct DocumentScan {
    CheckContext& ctx;
    QString file, folder;
    QSet<QString> actions;  // the tour's and the document's own, lower case

    void checkUrl(pugi::xml_node node, const QString& attribute, const QString& value)
    {
        // An empty value refers to nothing, and a computed one is known only at run time, so
        // neither can be looked up.
        if (value.trimmed().isEmpty() || isComputed(value)) return;
        const QString path = viewerUrlPath(value, folder);
        if (path.isEmpty()) return;
        ctx.expectFile(path, file, elementLabel(node) + QLatin1Char(' ') + attribute, QStringLiteral("文件"));
    }

    void checkScript(pugi::xml_node node, const QString& attribute, const QString& code)
    {
        const QString where = elementLabel(node) + (attribute.isEmpty() ? QString() : QLatin1Char(' ') + attribute);
        // Action names are compared in lower case, so LoadPano and loadpano are the same call. The
        // text of the call is kept as written for the messages.
        for (const ScriptCall& call : scriptCalls(code)) {
            const QString name = call.name.toLower();
            const QString first = call.args.isEmpty() ? QString() : unquoted(call.args.first());
            // The word null, in any letter case, stands for no document. An argument that is
            // missing or computed is passed over here, but the action's name is still checked
            // below.
            if (name == QLatin1String("loadpano") && !first.isEmpty() && !isComputed(first) &&
                first.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
                const QString path = viewerUrlPath(first, folder);
                if (!path.isEmpty()) ctx.expectFile(path, file, where, QStringLiteral("loadpano 的场景文档"));
            } else if (name == QLatin1String("loadscene") && !first.isEmpty() && !isComputed(first)) {
                // Scene names are matched without regard to letter case, unlike files, which
                // expectFile compares letter for letter.
                if (!ctx.tourScenes.contains(first.toLower()))
                    ctx.add(CheckSeverity::Error, file, where,
                            QStringLiteral("loadscene 要载入的场景“%1”不存在").arg(first),
                            QStringLiteral("改成存在的场景名，或在漫游中定义该场景"));
            } else if (name == QLatin1String("orb_loadscene") && call.args.size() >= 2) {
                // The path is built from the root and not from the document's folder: the
                // arguments G and S give scene/G/S/scene.xml. Both must be literal, since one
                // computed part leaves the path unknown.
                const QString group = unquoted(call.args[0]), scene = unquoted(call.args[1]);
                if (!isComputed(group) && !isComputed(scene))
                    ctx.expectFile(QStringLiteral("scene/%1/%2/scene.xml").arg(group, scene), file, where,
                                   QStringLiteral("ORB_LoadScene 的场景"));
            }
            // This test stands outside the chain above, so one call can give two findings: a
            // target that does not exist and an action that is not defined.
            if (!isBuiltinAction(name) && !actions.contains(name))
                ctx.add(CheckSeverity::Error, file, where, QStringLiteral("调用了未定义的动作 %1()").arg(call.name),
                        QStringLiteral("定义名为 %1 的 action，或改正调用的名称").arg(call.name));
        }
    }

    // Names the script bridge and the actions address elements by, per element kind.
    void checkNames(pugi::xml_node root)
    {
        static const char* const kinds[] = {"hotspot", "plugin", "layer", "lensflare", "action", "style"};
        for (const char* kind : kinds) {
            // A new table for each kind, so a hotspot and a plugin may share a name.
            QHash<QString, int> seen;
            for (pugi::xml_node n : xmlFindAll(root, kind)) {
                const QString name = xmlAttr(n, "name").trimmed();
                // The counter reads 0 at the first use of a name, 1 at the second and 2 at the
                // third. Only the second gets past this line, so a name used five times gives one
                // finding. Names differing only in letter case count as equal, and elements
                // without a name are not counted.
                if (name.isEmpty() || seen[name.toLower()]++ != 1) continue;
                ctx.add(CheckSeverity::Error, file, elementLabel(n),
                        QStringLiteral("%1 的名称“%2”重复").arg(QLatin1String(kind), name),
                        QStringLiteral("给每个 %1 起不同的名称（脚本按名称找元素）").arg(QLatin1String(kind)));
            }
        }
    }

    void checkImage(pugi::xml_node image, bool isScene);

    // Goes through the tree depth first, in document order. The node passed in is not checked
    // itself, only what lies below it.
    void walk(pugi::xml_node node, bool isScene)
    {
        for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            // An image is left wholly to checkImage, which works out the files from its levels.
            // Its attributes and children do not go through the URL and script tests below.
            if (xmlNameIs(n, "image")) {
                checkImage(n, isScene);
                continue;
            }
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                const QString name = QString::fromUtf8(a.name());
                const QString lower = name.toLower();
                const QString value = QString::fromUtf8(a.value());
                // The URL test comes first, so an attribute that begins with "on" and ends in
                // "url" is taken as a file and not as a script. The size test keeps a bare "on"
                // from counting as an event.
                if (isUrlAttribute(lower))
                    checkUrl(n, name, value);
                else if (lower.size() > 2 && lower.startsWith(QLatin1String("on")))
                    checkScript(n, name, value);
            }
            // The code of an action is its text, not an attribute. With the empty attribute name a
            // finding shows the element's label alone.
            if (xmlNameIs(n, "action")) checkScript(n, QString(), QString::fromUtf8(n.child_value()));
            walk(n, isScene);
        }
    }
};

void DocumentScan::checkImage(pugi::xml_node image, bool isScene)
{
    // Numbering starts at 1 when baseindex is absent or empty. Text that is not a number gives 0.
    const int baseIndex = xmlAttr(image, "baseindex").isEmpty() ? 1 : xmlAttr(image, "baseindex").toInt();
    for (const ImageLevel& level : imageLevels(image)) {
        int frames = 1;
        if (levelHasFrames(level))  // a 3D object: as many frames as have their first tile
            while (frames < 10000 &&
                   ctx.files.find(viewerUrlPath(levelFiles(level, baseIndex, frames + 1).value(0), folder)).match !=
                       ExactFiles::Match::Missing)
                ++frames;
        // Collected over all frames of the level, so a pyramid lacking thousands of tiles gives
        // one finding with a count and an example.
        int missing = 0, otherCase = 0, total = 0;
        QString firstMissing, firstOtherCase, largest;
        QSize largestSize;
        for (int frame = 1; frame <= frames; ++frame)
            for (const QString& url : levelFiles(level, baseIndex, frame)) {
                const QString path = viewerUrlPath(url, folder);
                if (path.isEmpty()) continue;
                ++total;
                const ExactFiles::Found f = ctx.files.find(path);
                if (f.match == ExactFiles::Match::Missing) {
                    // True only while the count is still 0, so the first path found missing is
                    // kept as the example.
                    if (!missing++) firstMissing = path;
                } else if (f.match == ExactFiles::Match::OtherCase) {
                    if (!otherCase++)
                        firstOtherCase = path + QStringLiteral("（磁盘上是 ") + f.onDisk + QLatin1Char(')');
                } else if (!level.tiled() && isScene) {
                    // The size usually comes from the image header without decoding the pixels.
                    // Only untiled pictures of a scene are measured.
                    const QSize size = QImageReader(ctx.files.absolute(path)).size();
                    // The longer sides are compared, so 4000×2000 replaces 3000×3000. An
                    // unreadable picture has the size -1×-1, which is also the starting value, and
                    // so never becomes the largest.
                    if (std::max(size.width(), size.height()) > std::max(largestSize.width(), largestSize.height())) {
                        largestSize = size;
                        largest = path;
                    }
                }
            }
        const QString where = level.tiled() ? QStringLiteral("image level %1×%2").arg(level.width).arg(level.height)
                                            : QStringLiteral("image");
        if (missing)
            ctx.add(
                CheckSeverity::Error, file, where,
                level.tiled()
                    ? QStringLiteral("缺少 %1 个瓦片（共 %2 个），例如 %3").arg(missing).arg(total).arg(firstMissing)
                    : QStringLiteral("缺少 %1 个图片文件，例如 %2").arg(missing).arg(firstMissing),
                level.tiled() ? QStringLiteral("重新运行层分处理（orbisto-cli multires --force）") : kRemedyFile);
        if (otherCase)
            ctx.add(CheckSeverity::Error, file, where,
                    QStringLiteral("%1 个文件只在另一种大小写下存在，例如 %2").arg(otherCase).arg(firstOtherCase),
                    QStringLiteral("把文件或引用改成一致的大小写"));
        // A side exactly at the limit passes.
        if (std::max(largestSize.width(), largestSize.height()) > kPhoneTextureLimit)
            ctx.add(CheckSeverity::Error, file, where,
                    QStringLiteral("图片 %1 有 %2×%3 像素，手机最多只能绘制 %4 像素一边的图片")
                        .arg(largest)
                        .arg(largestSize.width())
                        .arg(largestSize.height())
                        .arg(kPhoneTextureLimit),
                    QStringLiteral("对该场景运行层分处理（orbisto-cli multires），让手机载入瓦片"));
    }
}

}  // namespace

// relPath counts from the root, so callers resolve document-relative URLs first. A call adds at
// most one finding, and a file found only in another letter case fails like a missing one.
bool CheckContext::expectFile(const QString& relPath, const QString& file, const QString& where, const QString& what)
{
    const ExactFiles::Found f = files.find(relPath);
    if (f.match == ExactFiles::Match::Exact) return true;
    if (f.match == ExactFiles::Match::OtherCase)
        add(CheckSeverity::Error, file, where,
            QStringLiteral("%1 %2 只在另一种大小写下存在：%3（区分大小写的服务器上找不到）")
                .arg(what, relPath, f.onDisk),
            QStringLiteral("把引用改成 %1，或把文件改名").arg(f.onDisk));
    else
        add(CheckSeverity::Error, file, where, QStringLiteral("%1 %2 不存在").arg(what, relPath), kRemedyFile);
    return false;
}

QString elementLabel(pugi::xml_node node)
{
    QString label = QString::fromUtf8(node.name());
    const QString name = xmlAttr(node, "name");
    if (!name.isEmpty()) label += QStringLiteral(" name=\"%1\"").arg(name);
    return label;
}

void checkDocument(CheckContext& ctx, const QString& relPath, pugi::xml_node root, bool isScene)
{
    // The scan gets its own copy of the tour's actions, so those added below do not leak into the
    // check of the next document.
    DocumentScan scan{ctx, relPath, folderOf(relPath), ctx.tourActions};
    // Must be complete before walk, as a script may call an action defined further down.
    for (pugi::xml_node a : xmlFindAll(root, "action"))
        if (!xmlAttr(a, "name").isEmpty()) scan.actions.insert(xmlAttr(a, "name").toLower());
    scan.checkNames(root);
    scan.walk(root, isScene);
}

qint64 firstViewBytes(CheckContext& ctx, const QString& docFolder, pugi::xml_node image)
{
    const QList<ImageLevel> levels = imageLevels(image);
    if (levels.isEmpty()) return 0;
    const int baseIndex = xmlAttr(image, "baseindex").isEmpty() ? 1 : xmlAttr(image, "baseindex").toInt();
    qint64 bytes = 0;
    // Relies on imageLevels putting the smallest level last.
    for (const QString& url : levelFiles(levels.last(), baseIndex)) {
        const ExactFiles::Found f = ctx.files.find(viewerUrlPath(url, docFolder));
        // The size is read under the name on disk, so a file in another letter case still counts
        // on a case-sensitive file system.
        if (f.match != ExactFiles::Match::Missing) bytes += QFileInfo(ctx.files.absolute(f.onDisk)).size();
    }
    return bytes;
}
