/*
 * Carries a scene's plane-map point to the marker dialog and back. The request is read from the
 * scene's location element; the answer goes through applyRowAnswers, which handles both coordinate
 * rows in one pass.
 */
#include "orbisto/editors/map/marker.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/scene/placement.h"
#include "orbisto/editors/scene/scenerows.h"

TMarkerRequest markerRequest(const TSceneDocument& doc)
{
    TMarkerRequest r;
    const pugi::xml_node location = doc.groupElement(QStringLiteral("location"));
    const QString url = xmlAttr(location, "picmap_url");
    if (!url.isEmpty()) r.picture = urlToPath(doc.projectDir(), url);
    auto coordinate = [&](const char* name) {
        const QString v = xmlAttr(location, name);
        return v.isEmpty() ? QStringLiteral("0") : v;
    };
    r.x = coordinate("picmap_x");
    r.y = coordinate("picmap_y");
    return r;
}

std::vector<TPropertyNode*> applyMarker(TSceneDocument* doc, TPropertyNode* row, const QString& x, const QString& y,
                                        bool* ok, QString* error)
{
    *ok = true;
    // The two rows are looked for under the common parent, so a row without one changes nothing
    // and ok stays true.
    TPropertyNode* parent = row->parent();
    if (!parent) return {};
    doc->syncWithDisk();
    return applyRowAnswers(
        doc, parent, vtPicMapXY,
        [&](const QString& name) {
            // A null pointer means the dialog has no answer for that row. The others point at the
            // caller's x and y.
            const QString lower = name.toLower();
            return lower == QLatin1String("picmap_x") ? &x : lower == QLatin1String("picmap_y") ? &y : nullptr;
        },
        false, nullptr, ok, error);
}
