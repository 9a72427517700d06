/*
 * Sorts the path of a finding into a project area by its first folder name and by how many parts
 * it has. The tests run from top to bottom and the first match returns, so a path that fits none
 * of them ends as an empty place with area None. Folder names are compared without regard to case.
 */
#include "orbisto/core/check/findingplace.h"

#include <QStringList>

FindingPlace findingPlace(const QString& file)
{
    // Empty parts are dropped so that a doubled slash cannot shift the counts tested below.
    const QStringList parts = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return {};
    auto is = [](const QString& part, const char* name) {
        return part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const QString& top = parts.first();
    if (parts.size() == 1 && is(top, "tour.xml")) return {FindingArea::Tour, cfScene, {}, {}};
    if (parts.size() > 1 && is(top, "include")) return {FindingArea::Tour, cfScene, {}, {}};
    if (parts.size() > 1 && is(top, "skin")) return {FindingArea::Skin, cfScene, {}, {}};
    if (is(top, layout::kSceneFolder)) {
        // scene/<G>/GroupScenes.xml belongs to the group, scene/<G>/<S>/... to the scene.
        if (parts.size() == 3) return {FindingArea::Group, cfScene, parts[1], {}};
        // "scene/A/B/scene.xml" has four parts and gives group A, item B.
        if (parts.size() > 3) return {FindingArea::Item, cfScene, parts[1], parts[2]};
        return {};
    }
    const std::pair<const char*, TContentFlag> kinds[] = {{layout::kObjectFolder, cf3DObject},
                                                          {layout::kGigaImageFolder, cfGigaImage},
                                                          {layout::kPanoVideoFolder, cfPanoVideo}};
    // A file lying directly in one of these folders has two parts, names no item and so gets no
    // place.
    for (const auto& [folder, kind] : kinds)
        if (is(top, folder) && parts.size() > 2) return {FindingArea::Item, kind, {}, parts[1]};
    return {};
}
