/*
 * Holds the fixed data behind the top level of the scene tree and answers lookups on it. The row
 * tables are bound into two group lists, one for panorama scenes and one for the other content
 * kinds. sceneGroups picks the list and sceneGroupIndex searches that same list, so a position is
 * valid only with the content kind it was asked for. sceneGroupRowFlag works from a row's value
 * kind alone.
 */
#include "orbisto/editors/scene/scenetables.h"

#include <array>

// Captions, kinds, defaults and hints exactly as the scene document and the viewer expect them.
// Columns: Caption, Hint, Default, Kind, Options, Attribute.
namespace {

// clang-format off
constexpr TPropertyDef kGeneralTable[] = {
    {"标识名", "这是场景唯一标识ID", "", "vtNone", "", "scenename"},
    {"标题", "", "", "vtString_Title", "", "title"},
    {"生成时间", "", "", "vtNone", "", "time_pano"},
    {"拍摄时间", "", "", "vtNone", "", "time_camer"},
    {"快门", "", "", "vtNone", "", "shutter"},
    {"光圈", "", "", "vtNone", "", "aperture"},
    {"感光度", "", "", "vtNone", "", "iso"},
};

// 3D objects and giga images have only the first two rows.
constexpr TPropertyDef kLocationTable[] = {
    {"经度", "", "", "vtGPS", "", "gps_lon"},
    {"纬度", "", "", "vtGPS", "", "gps_lat"},
    {"平面布局图", "", "", "vtPicMapUrl", "", "picmap_url"},
    {"平面图标注 X", "", "0", "vtPicMapXY", "", "picmap_x"},
    {"平面图标注 Y", "", "0", "vtPicMapXY", "", "picmap_y"},
    {"正北偏角", "", "0", "vtLocation_Heading", "", "heading"},
};

// The kinds of hlookat, vlookat and fov are used again by ath, atv and range in the music table,
// so a value kind does not tell which group a row belongs to.
constexpr TPropertyDef kViewTable[] = {
    {"视区范围度数", "", "90", "vtView_Fov", "", "fov"},
    {"最小视区度数", "", "1", "vtView_fov_Min", "", "fovmin"},
    {"最大视区度数", "", "179", "vtView_fov_Max", "", "fovmax"},
    {"水平视角", "", "0", "vtView_atH", "", "hlookat"},
    {"最小水平视角", "", "", "vtView_atH_Min", "", "hlookatmin"},
    {"最大水平视角", "", "", "vtView_atH_Max", "", "hlookatmax"},
    {"垂直视角", "", "0", "vtView_atV", "", "vlookat"},
    {"最小垂直视角", "", "", "vtView_atV_Min", "", "vlookatmin"},
    {"最大垂直视角", "", "", "vtView_atV_Max", "", "vlookatmax"},
};

// kContentMusicTable picks its rows from here by index: 0 to 5 and 10, leaving out 6 to 9
// (PositionEnabled, ath, atv, range). A row inserted or moved here shifts those indexes, so change
// both tables together.
constexpr TPropertyDef kSceneMusicTable[] = {
    {"背景音乐标识", "", "SYSTEMSCENESOUND", "vtNone", "", "ID"},
    {"音乐使能", "", "off", "vtOnOff", "", "Enabled"},
    {"音乐文件", "", "", "vtMusic", "", "Url"},
    {"音乐音量", "(Flash only)", "1.0", "vtNumber", "0.0^1.0^1.0", "Volume"},
    {"音乐左右音量", "(Flash only)", "0.0", "vtString", "", "Pan"},
    {"音乐循环次数", "", "0", "vtNumber", "0^1000^0", "Loops"},
    {"方位响应", "(Flash only)", "off", "vtOnOff", "", "PositionEnabled"},
    {"水平方位", "(Flash only)", "0", "vtView_atH", "", "ath"},
    {"垂直方位", "(Flash only)", "0", "vtView_atV", "", "atv"},
    {"可听范围", "(Flash only)", "90", "vtView_Fov", "", "range"},
    {"音乐播放完成", "", "", "vtAction", "", "OnComplete"},
};

// The music of 3D objects and giga images: the scene music rows without the positional ones.
constexpr TPropertyDef kContentMusicTable[] = {
    kSceneMusicTable[0], kSceneMusicTable[1], kSceneMusicTable[2], kSceneMusicTable[3],
    kSceneMusicTable[4], kSceneMusicTable[5], kSceneMusicTable[10],
};

constexpr TPropertyDef kEventsTable[] = {
    {"配置文件加载完成时", "", "", "vtAction", "", "onxmlcomplete"},
    {"预览完成时", "", "", "vtAction", "", "onpreviewcomplete"},
    {"影像加载完成时", "", "", "vtAction", "", "onloadcomplete"},
    {"鼠标点击事件", "", "", "vtAction", "", "onclick"},
    {"鼠标按下", "", "", "vtAction", "", "onmousedown"},
    {"鼠标抬起", "", "", "vtAction", "", "onmouseup"},
    {"键盘按下", "", "", "vtAction", "", "onkeydown"},
    {"键盘抬起", "", "", "vtAction", "", "onkeyup"},
};
// clang-format on

using K = TSceneGroupKind;

// The order is the position that sceneGroupIndex returns: Lensflares 5, Plugins 6, Hotspots 7. The
// array size must match the entries, since a larger one leaves blank groups at the end. XML names
// are case-sensitive, so the capital in Plugin is part of the name.
const std::array<TSceneGroupDef, 8> kSceneGroups = {{
    {"this", "常规", flag_None, K::Table, kGeneralTable, true},
    {"location", "位置信息", flag_Location_Root, K::Table, kLocationTable, true},
    {"view", "视区/视角", flag_None, K::Table, kViewTable, true},
    {"scenemusic", "背景音乐", flag_Music_Root, K::Table, kSceneMusicTable, false},
    {"events", "事件", flag_None, K::Table, kEventsTable, false},
    {"lensflare", "眩光", flag_Lensflare_Root, K::Lensflares, {}, false},
    {"Plugin", "插件", flag_Plugin_Root, K::Plugins, {}, false},
    {"hotspot", "热点", flag_Hotspot_Root, K::Hotspots, {}, true},
}};

// Plugins sits at 4 here, not 6. The location group cuts its table by position, so gps_lon and
// gps_lat must stay the first two rows of kLocationTable.
const std::array<TSceneGroupDef, 5> kContentGroups = {{
    {"this", "常规", flag_None, K::Table, kGeneralTable, true},
    {"location", "位置信息", flag_Location_Root, K::Table, TPropertyTable(kLocationTable).first(2), true},
    {"scenemusic", "背景音乐", flag_Music_Root, K::Table, kContentMusicTable, false},
    {"events", "事件", flag_None, K::Table, kEventsTable, false},
    {"Plugin", "插件", flag_Plugin_Root, K::Plugins, {}, false},
}};

}  // namespace

std::span<const TSceneGroupDef> sceneGroups(TContentFlag kind)
{
    if (kind == cfScene) return kSceneGroups;
    return kContentGroups;
}

// Returns the first match, so Table, which several groups share, gives 0. Hotspots gives 7 for a
// panorama scene and -1 for the other kinds; test for -1 before indexing.
int sceneGroupIndex(TContentFlag kind, TSceneGroupKind groupKind)
{
    const std::span<const TSceneGroupDef> groups = sceneGroups(kind);
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].Kind == groupKind) return int(i);
    return -1;
}

// vtGPS covers both gps_lon and gps_lat, and vtPicMapXY both picmap_x and picmap_y, so the flag
// does not name the attribute. heading is in the location group too but falls to flag_None.
TVstNodeFlag sceneGroupRowFlag(TORBValueType kind)
{
    switch (kind) {
        case vtString_Title: return flag_Scene_Title;
        case vtGPS: return flag_Location_GPS;
        case vtPicMapUrl: return flag_Location_PicMapUrl;
        case vtPicMapXY: return flag_Location_PicMapXY;
        default: return flag_None;
    }
}
