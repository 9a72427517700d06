// The value kinds of property rows. Tables name a kind by its member name ("vtNumber"); the trees
// work with the member, whose ordinal is its position below. Reentrant.
#pragma once

#include <QString>
#include <QStringView>

enum TORBValueType {
    vtNone,
    vtScene,
    vtString,
    vtString_Title,
    vtPickString,
    vtPickString2,
    vtNumber,
    vtKeycode,
    vtPickNumber,
    vtMemo,
    vtDate,
    vtAction,
    vtStyle,
    vtMask,
    vtLensflare_atHV,
    vtHotSpot_atHV,
    vtView_atH,
    vtView_atV,
    vtView_Fov,
    vtView_atH_Min,
    vtView_atH_Max,
    vtView_atV_Min,
    vtView_atV_Max,
    vtView_fov_Min,
    vtView_fov_Max,
    vtHotspot_rXYZ_Scale_Points,
    vtLocation_Heading,
    vtPlugin,
    vtHotSpotImageUrl,
    vtHotSpotVideoUrl,
    vtPicMapUrl,
    vtPicMapXY,
    vtGPS,
    vtCursorsCrop,
    vtPluginCrop,
    vtHotSpotImageCrop,
    vtHotSpotVideoCrop,
    vtTrueFalse,
    vtOnOff,
    vtMusic,
    vtPicture,
    vtColor,
    vtFont,
    vtLensFlareSet,
};

inline constexpr int kValueTypeCount = vtLensFlareSet + 1;

// The member of that name, letter case ignored (chip files are typed by hand). A name that is no
// member gives vtNone, and *known (when given) is false: such a row is read-only.
TORBValueType valueTypeFromName(QStringView name, bool* known = nullptr);
// The member's name ("vtNumber"); empty for a value outside the enumeration.
QString valueTypeName(TORBValueType type);
// The kinds whose button opens the placement page (angles, fields of view, hotspot shapes, heading).
bool isPlacementKind(TORBValueType kind);
