/*
 * Builds the preview in a local document and hands it over only when complete. The switch first
 * copies what the item's kind requires, and for tiled kinds the text is then serialised, its URLs
 * moved and the result parsed again. Plugins, hotspots, lens flares and the two includes follow
 * for the kinds that have a preview. Saving comes last, after loading and assembly have succeeded.
 */
#include "orbisto/core/assembly/previewdocument.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <string>

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains from is not
    // matched again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class StringWriter : public pugi::xml_writer {
public:
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Tile and preview URLs written by the tiler are relative to the item folder; the preview is read
// from the project folder. The replacement works on the attribute text as serialised, so only
// URLs in exactly that form move.
bool relocateItemUrls(XmlDocument* doc, TContentFlag kind, const QString& itemFolder, QString* error)
{
    StringWriter out;
    doc->dom().save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string folder = itemFolder.toStdString();
    if (kind == cf3DObject) {
        // The pattern has no slash after tiles, so for folder object/S both tiles/a.jpg and
        // tiles_1/a.jpg move, the first to object/S/tiles/a.jpg.
        replaceAll(out.text, "url=\"tiles", "url=\"" + folder + "/tiles");
    } else {
        // Here the slash is part of the pattern: tiles/a.jpg moves, tiles_1/a.jpg stays.
        replaceAll(out.text, "url=\"tiles/", "url=\"" + folder + "/tiles/");
        replaceAll(out.text, "url=\"preview.jpg\"", "url=\"" + folder + "/preview.jpg\"");
    }
    // Parsing again replaces the tree, so nodes taken from doc earlier must not be used
    // afterwards.
    return doc->loadBytes(QByteArray::fromStdString(out.text), QStringLiteral("pano.xml"), error);
}

void applyLookAt(pugi::xml_node view, const LookAt& look)
{
    // A direction without a value keeps what the copied view says.
    if (look.hlookat) xmlSetAttr(view, "hlookat", *look.hlookat);
    if (look.vlookat) xmlSetAttr(view, "vlookat", *look.vlookat);
}

}  // namespace

bool assemblePreviewDocument(const XmlDocument& scene, TContentFlag kind, const QString& itemFolder, const LookAt& look,
                             XmlDocument* out, QString* error)
{
    if (kind == cfPanoVideo) {
        if (error) error->clear();
        return false;
    }
    XmlDocument doc = XmlDocument::create("spheon");
    pugi::xml_node root = doc.root();
    switch (kind) {
        case cfScene: {
            if (!appendCopyOfFirst(root, scene, "view", error)) return false;
            // The last child is the view just copied, so this must run before anything else is
            // appended.
            applyLookAt(root.last_child(), look);
            appendLoadState(root);
            // The preview always shows the six faces, also of a scene that has tiles.
            pugi::xml_node image = root.append_child("image");
            image.append_attribute("type") = "CUBE";
            image.append_attribute("multires") = "false";
            image.append_child("cube").append_attribute("url") =
                (itemFolder + "/cube/cube_%s.jpg").toUtf8().constData();
            break;
        }
        // This kind copies no view, so look has no effect.
        case cf3DObject:
            if (!appendCopyOfFirst(root, scene, "image", error) || !appendCopyOfFirst(root, scene, "include", error))
                return false;
            appendLoadState(root);
            if (!relocateItemUrls(&doc, kind, itemFolder, error)) return false;
            break;
        case cfGigaImage:
            if (!appendCopyOfFirst(root, scene, "view", error)) return false;
            applyLookAt(root.last_child(), look);
            if (!appendCopyOfFirst(root, scene, "image", error) || !appendCopyOfFirst(root, scene, "preview", error))
                return false;
            appendLoadState(root);
            if (!relocateItemUrls(&doc, kind, itemFolder, error)) return false;
            break;
        case cfPanoVideo: return false;
    }
    // Fetched again because relocateItemUrls may have replaced the tree. The elements below are
    // appended after that step, so their URLs stay as the scene has them.
    root = doc.root();
    const ItemElements elements = itemElements(scene);
    appendCopies(root, elements.plugins);
    appendCopies(root, elements.hotspots);
    appendCopies(root, elements.lensflares);
    appendInclude(root, "include/PublicResource.xml");
    appendInclude(root, "skin/SkinPano.xml");
    *out = std::move(doc);
    return true;
}

bool writePreviewDocument(const QString& projectDir, const PanoItem& item, const LookAt& look, QString* error)
{
    if (item.kind == cfPanoVideo) return true;
    XmlDocument scene, pano;
    // The folder is passed as spelled on disk, so the URLs also fit a case-sensitive file system.
    if (!loadItemDocument(projectDir, item, &scene, error) ||
        !assemblePreviewDocument(scene, item.kind, itemFolderOnDisk(projectDir, item), look, &pano, error))
        return false;
    return pano.save(resolveProjectPath(projectDir, QStringLiteral("pano.xml")), error);
}
