/*
 * Carries position values between a scene's property rows and a viewer page in which the user
 * places things by sight. A row becomes a request, the request becomes the page's XML document,
 * and the page's answers are read back through a callback into a result, which is then written to
 * the row's siblings and the scene document. The row's value type goes along the whole way and
 * decides what the page contains, which variables are read and which rows take an answer. Angles
 * and scales stay text throughout, so comparisons are between strings, not numbers.
 */
#include "orbisto/editors/scene/placement.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

namespace {

// The value a row of this kind and attribute takes from the page; null when the row takes none.
const QString* answerFor(TORBValueType kind, const QString& attribute, const TPlacementResult& r,
                         const QString& pointCount)
{
    // The returned pointer refers to r or pointCount, so both must outlive its use. Null means
    // that the row keeps its value.
    const QString a = attribute.toLower();
    auto is = [&](const char* name) { return a == QLatin1String(name); };
    switch (kind) {
        case vtView_atH: return is("hlookat") || is("ath") ? &r.ath : nullptr;
        case vtView_atV: return is("vlookat") || is("atv") ? &r.atv : nullptr;
        case vtView_Fov: return is("fov") || is("range") ? &r.fov : nullptr;
        // The limit kinds take the same view angles as the plain ones. Moving the view to 30 and
        // applying a vtView_atH_Min row sets hlookatmin to 30; hlookatmax has another kind and
        // stays.
        case vtView_atH_Min: return is("hlookatmin") ? &r.ath : nullptr;
        case vtView_atH_Max: return is("hlookatmax") ? &r.ath : nullptr;
        case vtView_atV_Min: return is("vlookatmin") ? &r.atv : nullptr;
        case vtView_atV_Max: return is("vlookatmax") ? &r.atv : nullptr;
        case vtView_fov_Min: return is("fovmin") ? &r.fov : nullptr;
        case vtView_fov_Max: return is("fovmax") ? &r.fov : nullptr;
        case vtHotspot_rXYZ_Scale_Points:
            if (is("rx")) return &r.rx;
            if (is("ry")) return &r.ry;
            if (is("rz")) return &r.rz;
            if (is("scale")) return &r.scale;
            // Compared with the name as given, since the lower-cased copy could never equal a
            // mixed-case literal.
            return attribute == QLatin1String("idePointCount") ? &pointCount : nullptr;
        case vtLensflare_atHV:
        case vtHotSpot_atHV:
        case vtLocation_Heading:
            if (is("ath") || is("heading")) return &r.ath;
            return is("atv") ? &r.atv : nullptr;
        default: return nullptr;
    }
}

TPointList pointsOf(pugi::xml_node hotspot)
{
    // Keeps document order and the stored text, because applyPlacement compares this list with the
    // page's points to detect a change.
    TPointList points;
    for (pugi::xml_node point : xmlChildren(hotspot, "point"))
        points.emplace_back(xmlAttr(point, "ath"), xmlAttr(point, "atv"));
    return points;
}

}  // namespace

TPlacementRequest placementRequest(const TSceneDocument& doc, const TPropertyNode& row)
{
    TPlacementRequest request;
    // Set before any early return, so a row that needs no element data, such as a view row, still
    // yields a request with its kind.
    request.kind = row.data().ValueType;
    const TSceneRowPlace place = sceneRowPlace(row, doc);
    if (place.kind != TSceneRowPlace::ElementRow) return request;
    const std::vector<pugi::xml_node>& list = doc.list(place.list);
    // The cast turns a negative index into a huge number, so this one test covers both ends of the
    // range.
    if (size_t(place.index) >= list.size()) return request;
    const pugi::xml_node element = list[size_t(place.index)];
    // The list and the kind must agree; a row of another kind inside a hotspot gets no
    // coordinates.
    const bool flare = place.list == TSceneList::Lensflares && request.kind == vtLensflare_atHV;
    const bool hotspot = place.list == TSceneList::Hotspots &&
                         (request.kind == vtHotSpot_atHV || request.kind == vtHotspot_rXYZ_Scale_Points);
    if (!flare && !hotspot) return request;
    request.ath = xmlAttr(element, "ath");
    request.atv = xmlAttr(element, "atv");
    if (hotspot) {
        const QString url = xmlAttr(element, "url");
        // An empty url stays empty instead of being resolved against the project folder.
        request.url = url.isEmpty() ? QString() : urlToPath(doc.projectDir(), url);
        request.hotspotType = xmlAttr(element, "type");
        request.rx = xmlAttr(element, "rx");
        request.ry = xmlAttr(element, "ry");
        request.rz = xmlAttr(element, "rz");
        request.scale = xmlAttr(element, "scale");
        request.points = pointsOf(element);
    }
    return request;
}

XmlDocument placementDocument(const TSceneDocument& doc, const TPlacementRequest& request)
{
    XmlDocument page = XmlDocument::create("spheon");
    pugi::xml_node root = page.root();
    auto set = [](pugi::xml_node e, const char* name, const QString& value) { xmlSetAttr(e, name, value); };
    auto setL = [](pugi::xml_node e, const char* name, const char* value) {
        xmlSetAttr(e, name, QString::fromUtf8(value));
    };

    pugi::xml_node image = root.append_child("image");
    setL(image, "type", "CUBE");
    setL(image, "multires", "false");
    const TSceneItemRef& item = doc.item();
    const QString folder = resolveProjectPath(doc.projectDir(), itemFolder(cfScene, item.group, item.name));
    set(image.append_child("cube"), "url", folder + QStringLiteral("/cube/cube_%s.jpg"));

    pugi::xml_node cross = root.append_child("plugin");
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and
    // the braced entries after it convert to that type.
    for (const auto& [name, value] : {std::pair{"name", "cross"},
                                      {"url", "images/cross.gif"},
                                      {"align", "center"},
                                      {"x", "0"},
                                      {"y", "0"},
                                      {"scale", "1.5"},
                                      {"edge", "center"},
                                      {"blendmode", "INVERT"},
                                      {"onclick", "tween(view.vlookat,0);"}})
        setL(cross, name, value);

    // The page opens looking at the element's current angles, with the cross in the centre. The
    // view angles read back later are therefore the ones under the cross.
    pugi::xml_node view = root.append_child("view");
    setL(view, "fovtype", "DFOV");
    set(view, "hlookat", request.ath);
    set(view, "vlookat", request.atv);

    // The other kinds are answered by the view alone; only this kind needs a hotspot to shape and
    // the editor plugin.
    if (request.kind != vtHotspot_rXYZ_Scale_Points) return page;
    pugi::xml_node ide = root.append_child("hotspot");
    set(ide, "Type", request.hotspotType);
    // readPlacementResult asks for hotspot[ide].rx and its neighbours, so the name "ide" must be
    // the same in both places.
    for (const auto& [name, value] :
         {std::pair{"Name", "ide"}, {"blendmode", "NORMAL"}, {"devices", "All"}, {"zorder", "0"}})
        setL(ide, name, value);
    const QString type = request.hotspotType.toLower();
    if (type == QLatin1String("image") || type == QLatin1String("video")) {
        set(ide, "url", request.url);
        set(ide, "ath", request.ath);
        set(ide, "atv", request.atv);
        setL(ide, "distorted", "true");
        // A missing rotation is written as "0", so the page has a definite angle to start from: rx
        // "" becomes "0", "15" stays "15". An empty scale is left out instead.
        const auto angle = [](const QString& v) { return v.isEmpty() ? QStringLiteral("0") : v; };
        set(ide, "rx", angle(request.rx));
        set(ide, "ry", angle(request.ry));
        set(ide, "rz", angle(request.rz));
        if (!request.scale.isEmpty()) set(ide, "scale", request.scale);
    } else {
        // The polygon so far: the page goes on from it.
        for (const auto& [ath, atv] : request.points) {
            pugi::xml_node point = ide.append_child("point");
            set(point, "ath", ath);
            set(point, "atv", atv);
        }
    }
    pugi::xml_node editor = root.append_child("plugin");
    setL(editor, "Name", "editor");
    setL(editor, "url", "editor.swf");
    setL(editor, "keep", "true");
    return page;
}

bool writePlacementDocument(const QString& path, const TSceneDocument& doc, const TPlacementRequest& request,
                            QString* error)
{
    // The page is built afresh for each call and only saved to path; the scene document is read
    // but not changed.
    return placementDocument(doc, request).save(path, error);
}

TPlacementResult readPlacementResult(TORBValueType kind, const std::function<QString(const QString&)>& getValue)
{
    TPlacementResult r;
    if (kind == vtHotspot_rXYZ_Scale_Points) {
        r.rx = getValue(QStringLiteral("hotspot[ide].rx"));
        r.ry = getValue(QStringLiteral("hotspot[ide].ry"));
        r.rz = getValue(QStringLiteral("hotspot[ide].rz"));
        r.scale = getValue(QStringLiteral("hotspot[ide].scale"));
        bool isNumber = false;
        // An empty or non-numeric count leaves isNumber false and the loop does not run. A count
        // of "3" reads point[0] to point[2].
        const int count = getValue(QStringLiteral("hotspot[hs1].point.count")).trimmed().toInt(&isNumber);
        // Set for this kind only; it tells applyPlacement that the points belong to the answer,
        // which an empty list alone could not show.
        r.hasPoints = true;
        for (int i = 0; isNumber && i < count; ++i) {
            const QString point = QStringLiteral("hotspot[hs1].point[%1].").arg(i);
            r.points.emplace_back(getValue(point + QStringLiteral("ath")), getValue(point + QStringLiteral("atv")));
        }
        return r;
    }
    if (!isPlacementKind(kind)) return r;
    // All three values are read whatever the kind; answerFor later picks the one that each row
    // takes.
    r.ath = getValue(QStringLiteral("view.hlookat"));
    r.atv = getValue(QStringLiteral("view.vlookat"));
    r.fov = getValue(QStringLiteral("view.fov"));
    return r;
}

std::vector<TPropertyNode*> applyRowAnswers(TSceneDocument* doc, TPropertyNode* parent, TORBValueType kind,
                                            const std::function<const QString*(const QString& name)>& answerOf,
                                            bool saveAnyway, ScriptBridge* bridge, bool* ok, QString* error)
{
    std::vector<TPropertyNode*> changed;
    // Collects the effects of all stored rows, so that one finishSceneWrite call completes them
    // together.
    TSceneWriteEffects effects;
    // Runs parallel to changed: entry i holds the old value and Changed flag of changed[i].
    std::vector<std::pair<QString, bool>> before;
    for (int i = 0; i < parent->childCount(); ++i) {
        TPropertyNode* sibling = parent->child(i);
        TPropertyData& d = sibling->data();
        // The loop includes the edited row itself, as it is one of the parent's children.
        if (d.ValueType != kind) continue;
        const QString* answer = answerOf(d.Name);
        if (!answer || *answer == d.Value) continue;
        // The document is written before the row, so a row that cannot be stored keeps its old
        // text. The loop goes on, and the result may list changed rows although ok is false.
        if (!storeSceneRow(doc, *sibling, *answer, &effects, error)) {
            *ok = false;
            continue;
        }
        before.emplace_back(d.Value, d.Changed);
        d.Value = *answer;
        d.Changed = true;
        changed.push_back(sibling);
    }
    // Returns without writing when no row changed and the caller does not insist. The function
    // never sets ok to true; the caller must do so beforehand.
    if ((changed.empty() && !saveAnyway) || finishSceneWrite(doc, effects, bridge, error)) return changed;
    // The file was read again as it is: the rows show what it holds.
    *ok = false;
    for (size_t i = 0; i < changed.size(); ++i) {
        changed[i]->data().Value = before[i].first;
        changed[i]->data().Changed = before[i].second;
    }
    return {};
}

std::vector<TPropertyNode*> applyPlacement(TSceneDocument* doc, TPropertyNode* row, const TPlacementResult& result,
                                           ScriptBridge* bridge, bool* ok, QString* error)
{
    *ok = true;
    TPropertyNode* parent = row->parent();
    if (!parent) return {};
    // Comes before the row's place is looked up, so that the index and the hotspot list are taken
    // from the same state of the document.
    doc->syncWithDisk();
    const TORBValueType kind = row->data().ValueType;
    bool pointsChanged = false;
    const TSceneRowPlace place = sceneRowPlace(*row, *doc);
    if (result.hasPoints && place.kind == TSceneRowPlace::ElementRow && place.list == TSceneList::Hotspots &&
        size_t(place.index) < doc->list(TSceneList::Hotspots).size()) {
        // The comparison must come before setHotspotPoints, or the old points would be gone.
        // Moving one of four points leaves the count at "4", so no row may change; this flag still
        // gets the document saved.
        pointsChanged = pointsOf(doc->list(TSceneList::Hotspots)[size_t(place.index)]) != result.points;
        doc->setHotspotPoints(place.index, result.points);
    }
    // A local variable rather than a temporary, because answerFor hands out a pointer to it while
    // the rows are being written.
    const QString pointCount = QString::number(result.points.size());
    // An empty list can also mean that only the points were saved, so success has to be read from
    // ok.
    return applyRowAnswers(
        doc, parent, kind, [&](const QString& name) { return answerFor(kind, name, result, pointCount); },
        pointsChanged, bridge, ok, error);
}
