#include "orbisto/editors/map/marker.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/propertynodes.h"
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
    std::vector<TPropertyNode*> changed;
    TPropertyNode* parent = row->parent();
    if (!parent) return changed;
    doc->syncWithDisk();
    TSceneWriteEffects effects;
    std::vector<std::pair<QString, bool>> before;
    for (int i = 0; i < parent->childCount(); ++i) {
        TPropertyNode* sibling = parent->child(i);
        TPropertyData& d = sibling->data();
        if (d.ValueType != vtPicMapXY) continue;
        const QString name = d.Name.toLower();
        const QString* answer = name == QLatin1String("picmap_x")   ? &x
                                : name == QLatin1String("picmap_y") ? &y
                                                                    : nullptr;
        if (!answer || *answer == d.Value) continue;
        if (!storeSceneRow(doc, *sibling, *answer, &effects, error)) {
            *ok = false;
            continue;
        }
        before.emplace_back(d.Value, d.Changed);
        d.Value = *answer;
        d.Changed = true;
        changed.push_back(sibling);
    }
    if (changed.empty() || finishSceneWrite(doc, effects, nullptr, error)) return changed;
    *ok = false;
    for (size_t i = 0; i < changed.size(); ++i) {
        changed[i]->data().Value = before[i].first;
        changed[i]->data().Changed = before[i].second;
    }
    return {};
}
