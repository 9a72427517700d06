// The records of property tree nodes: one per row (and per group node), owned by the tree's node.
// TPropertyData holds what every tree shows and edits; each tree's record adds its own fields.
#pragma once

#include "orbisto/editors/framework/valuetype.h"

#include <QString>

struct TPropertyData {
    QString Caption;  // column 0, unless the "EngName" setting asks for Name
    QString Name;     // the attribute the row reads and writes (a group node: its element's name)
    QString Hint;     // tooltip
    TORBValueType ValueType = vtNone;
    QString Options;       // the row's option list from its table ("a^b", "min^max^default")
    QString Value;         // column 1
    bool Changed = false;  // set by every successful commit, cleared only by rebuilding; painted bold

    TPropertyData() = default;
    TPropertyData(const TPropertyData&) = default;
    TPropertyData& operator=(const TPropertyData&) = default;
    virtual ~TPropertyData() = default;
};

// Where a scene tree node sits, which decides where its value is written.
enum TVstNodeFlag {
    flag_None,
    flag_Scene_Title,
    flag_Location_Root,
    flag_Location_GPS,
    flag_Location_PicMapUrl,
    flag_Location_PicMapXY,
    flag_Music_Root,
    flag_Lensflare_Root,
    flag_Lensflare_Name,
    flag_Lensflare_Property,
    flag_Plugin_Root,
    flag_Plugin_Name,
    flag_Plugin_Name_Container,
    flag_Plugin_Property,
    flag_Hotspot_Root,
    flag_Hotspot_Name_Image,
    flag_Hotspot_Name_Video,
    flag_Hotspot_Name_Ploygonal,
    flag_HotSpot_ImageUrl,
    flag_HotSpot_VideoUrl,
    flag_HotSpot_Property_Image,
    flag_HotSpot_Property_Video,
    flag_HotSpot_Property_Ploygonal,
};

// The kinds of shared resources, in the order of the resource tree's top nodes.
enum TResType {
    rtAction,
    rtTextStyle,
    rtStyle,
    rtPicture,
    rtPicMap,
    rtHotSpot,
    rtSpotMark,
    rtSound,
    rtVideo,
    rtLensFlareSet,
    rtPlugin,
};

// Tour tree rows. F: 1 a cross-domain file row, 2 an allowed-domain row of the security group; else 0.
struct TTourPropertyData : TPropertyData {
    int F = 0;
};

struct TScenePropertyData : TPropertyData {
    TVstNodeFlag Flag = flag_None;
};

struct TSkinLayerEditorData : TPropertyData {};

struct TResourceEditorData : TPropertyData {
    TResType ResType = rtAction;  // the resource kind the row belongs to
};

// The code editor's chip parameters (ResType unused there).
struct TCodeChipEditorData : TResourceEditorData {};
