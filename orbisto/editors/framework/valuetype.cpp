/*
 * Maps the value kinds to and from the names that tables use, through one name array indexed by
 * the member's ordinal. Both lookups and the range test at the end rest on the order of the
 * enumeration.
 */
#include "orbisto/editors/framework/valuetype.h"

#include <array>

namespace {

// A new kind must go in at the same position here as in TORBValueType, or the names after it shift
// to the wrong kinds.
constexpr std::array<const char*, kValueTypeCount> kNames = {
    "vtNone",
    "vtScene",
    "vtString",
    "vtString_Title",
    "vtPickString",
    "vtPickString2",
    "vtNumber",
    "vtKeycode",
    "vtPickNumber",
    "vtMemo",
    "vtDate",
    "vtAction",
    "vtStyle",
    "vtMask",
    "vtLensflare_atHV",
    "vtHotSpot_atHV",
    "vtView_atH",
    "vtView_atV",
    "vtView_Fov",
    "vtView_atH_Min",
    "vtView_atH_Max",
    "vtView_atV_Min",
    "vtView_atV_Max",
    "vtView_fov_Min",
    "vtView_fov_Max",
    "vtHotspot_rXYZ_Scale_Points",
    "vtLocation_Heading",
    "vtPlugin",
    "vtHotSpotImageUrl",
    "vtHotSpotVideoUrl",
    "vtPicMapUrl",
    "vtPicMapXY",
    "vtGPS",
    "vtCursorsCrop",
    "vtPluginCrop",
    "vtHotSpotImageCrop",
    "vtHotSpotVideoCrop",
    "vtTrueFalse",
    "vtOnOff",
    "vtMusic",
    "vtPicture",
    "vtColor",
    "vtFont",
    "vtLensFlareSet",
};

}  // namespace

TORBValueType valueTypeFromName(QStringView name, bool* known)
{
    for (int i = 0; i < kValueTypeCount; ++i) {
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) {
            if (known) *known = true;
            return static_cast<TORBValueType>(i);
        }
    }
    // The name "vtNone" gives vtNone too, but with known true; the flag tells the two cases apart.
    if (known) *known = false;
    return vtNone;
}

QString valueTypeName(TORBValueType type)
{
    if (type < 0 || type >= kValueTypeCount) return QString();
    return QLatin1String(kNames[type]);
}

bool isPlacementKind(TORBValueType kind)
{
    // Compares ordinals, 14 to 26 at present, so a kind inserted between these two members becomes
    // a placement kind.
    return kind >= vtLensflare_atHV && kind <= vtLocation_Heading;
}
