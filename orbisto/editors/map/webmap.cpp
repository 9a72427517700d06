/*
 * Carries a scene's position to a map page and back. The stored coordinates and the tour's map
 * settings travel as text in the page's query. The picked position is checked before the document
 * is touched, then goes to both GPS rows in one applyRowAnswers call.
 */
#include "orbisto/editors/map/webmap.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/scene/placement.h"

#include <cmath>

namespace {

// Bounds are inclusive: with limit 180, " 180 " passes, while "180.5", empty text and "nan" fail.
bool coordinate(const QString& text, double limit)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && std::abs(v) <= limit;
}

}  // namespace

TWebMapRequest webMapRequest(const TSceneDocument& doc)
{
    TWebMapRequest r;
    const pugi::xml_node location = doc.groupElement(QStringLiteral("location"));
    auto value = [&](const char* name) {
        const QString v = xmlAttr(location, name).trimmed();
        return v.isEmpty() ? QStringLiteral("0") : v;
    };
    r.lon = value("gps_lon");
    r.lat = value("gps_lat");
    XmlDocument tour;
    // When tour.xml does not load, key and provider stay empty and the coordinates are still
    // returned.
    if (tour.load(resolveProjectPath(doc.projectDir(), QStringLiteral("tour.xml")), nullptr)) {
        r.key = xmlAttr(tour.root(), "WebMapKey");
        r.provider = xmlAttr(tour.root(), "xWebMap");
    }
    return r;
}

QUrl webMapPageUrl(const QString& appDir, const TWebMapRequest& request, const QString& tiles)
{
    auto part = [](const char* name, const QString& value) {
        // Encoding covers "&" and "=" too, so "a&b" becomes "a%26b" and cannot split the query.
        return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QStringList query = {part("key", request.key), part("lon", request.lon), part("lat", request.lat),
                         part("provider", request.provider)};
    if (!tiles.trimmed().isEmpty()) query.append(part("tiles", tiles.trimmed()));
    QUrl page = QUrl::fromLocalFile(appDir + QStringLiteral("HtmlPageView/WebMap.html"));
    page.setQuery(query.join(QStringLiteral("&&")), QUrl::StrictMode);
    return page;
}

std::vector<TPropertyNode*> applyWebMap(TSceneDocument* doc, TPropertyNode* row, const QString& lng,
                                        const QString& lat, bool* ok, QString* error)
{
    *ok = true;
    TPropertyNode* parent = row->parent();
    // A rejected answer leaves ok true, so callers cannot tell it from a failed save by the empty
    // result alone.
    if (!parent || !coordinate(lng, 180) || !coordinate(lat, 90)) return {};
    const QString lon = lng.trimmed(), la = lat.trimmed();
    doc->syncWithDisk();
    return applyRowAnswers(
        doc, parent, vtGPS,
        [&](const QString& name) {
            // The pointers refer to this function's locals, so they must not be kept after the
            // call.
            const QString lower = name.toLower();
            return lower == QLatin1String("gps_lon") ? &lon : lower == QLatin1String("gps_lat") ? &la : nullptr;
        },
        false, nullptr, ok, error);
}
