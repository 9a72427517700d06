/*
 * Describes, as constant rows, the attributes that can be edited on image, video and polygon
 * hotspots, plugins, lens flares, text styles and flares. Each table is private to this unit and
 * leaves it through one function without arguments, so the caller must know the element's type
 * first and ask for the matching table. Nothing here reads or writes a document, and there is no
 * state to change. Option lists such as the blend modes and the nine edge positions are written
 * out again in each table that needs them, so a new choice has to be added in every copy.
 */
#include "orbisto/editors/tables/elementtables.h"

// The tables are data: captions, hints, defaults, kinds, options and attributes exactly as the
// viewer documents and the editors expect them, rows in tree order. Columns: Caption, Hint,
// Default, Kind, Options, Attribute.
namespace {

// clang-format off
constexpr TPropertyDef kImageHotspotTable[] = {
    {"名称", "热点名称", "", "vtString", "", "name"},
    {"类型", "热点类型", "Image", "vtNone", "", "type"},
    {"热点文件地址", "部件文件地址", "", "vtHotSpotImageUrl", "", "url"},
    {"水平显示位置", "-180度到+180度", "0", "vtHotSpot_atHV", "", "ath"},
    {"垂直显示位置", "-90度为顶 0为中间 +90度为底", "0", "vtHotSpot_atHV", "", "atv"},
    {"缩放比例", "缩放显示该部件", "1.0", "vtHotspot_rXYZ_Scale_Points", "", "scale"},
    {"随场景扭曲", "跟随场景扭曲", "false", "vtTrueFalse", "", "distorted"},
    {"X 轴偏角", "仅在 distorted=\"true\" 时起作用", "0.0", "vtHotspot_rXYZ_Scale_Points", "", "rx"},
    {"Y 轴偏角", "仅在 distorted=\"true\" 时起作用", "0.0", "vtHotspot_rXYZ_Scale_Points", "", "ry"},
    {"Z 轴偏角", "仅在 distorted=\"true\" 时起作用", "0.0", "vtHotspot_rXYZ_Scale_Points", "", "rz"},
    {"替代图片", "替代图片地址", "", "vtPicture", "", "alurl"},
    {"保持", "当 Loading 一个新 pano 时，是保持还是移除", "", "vtTrueFalse", "", "keep"},
    {"支持设备", "", "all", "vtPickString", "all^flash^html5|iphone|ipad|android", "devices"},
    {"是否显示", "", "true", "vtTrueFalse", "", "visible"},
    {"鼠标事件可用", "", "true", "vtTrueFalse", "", "enabled"},
    {"手形鼠标", "", "true", "vtTrueFalse", "", "handcursor"},
    {"遮掩超界的子部件", "", "false", "vtTrueFalse", "", "maskchildren"},
    {"层序", "部件由底到顶的叠放顺序", "", "vtNumber", "", "zorder"},
    {"层序(HTML5)", "(HTML5 only)", "0.0", "vtNumber", "", "zorder2"},
    {"截获鼠标事件", "", "true", "vtTrueFalse", "", "capture"},
    {"子部件鼠标事件", "", "true", "vtTrueFalse", "", "children"},
    {"混合模式", "叠加部件的混合显示效果(Flash only)", "NORMAL", "vtPickString2", "NORMAL^LAYER^MULTIPLY^SCREEN^LIGHTEN^DARKEN^DIFFERENCE^ADD^SUBTRACT^INVERT^ALPHA^ERASE^OVERLAY^HARDLIGHT", "blendmode"},
    {"风格", "", "", "vtStyle", "", "style"},
    {"停靠", "部件停靠相对位置", "center", "vtPickString2", "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "edge"},
    {"中心偏移 X", "", "0", "vtNumber", "", "ox"},
    {"中心偏移 Y", "", "0", "vtNumber", "", "oy"},
    {"跟随缩放", "当场景缩放时，该部件也会自动跟随缩放", "false", "vtTrueFalse", "", "zoom"},
    {"细节", "产生更精细的画面(Flash only)", "8", "vtNumber", "", "details"},
    {"逆向旋转", "与轴设置 rx / ry / rz 相反的顺序旋转", "false", "vtTrueFalse", "", "inverserotation"},
    {"飞行", "自动插入 ath/atv 和 scall 值到当前 viewing 值\r\n取值范围 0.0~1.0", "0.0", "vtNumber", "", "flying"},
    {"宽度", "部件宽度 支持prop设置(自动)", "", "vtNumber", "", "width"},
    {"高度", "部件高度 支持prop设置(自动)", "", "vtNumber", "", "height"},
    {"旋转", "旋转显示该部件\r\n注意：当 distorted=\"true\" 时该设置不起作用", "0.0", "vtNumber", "", "rotate"},
    {"PixelHitTest", "Note - use this setting with care! (Flash only)", "false", "vtTrueFalse", "", "pixelhittest"},
    {"平滑", "Pixel smoothing when scaling. (Flash only)", "true", "vtTrueFalse", "", "smoothing"},
    {"定位精确度", "", "1", "vtNumber", "", "accuracy"},
    {"定位精确度2", "(HTML5 only)", "1", "vtNumber", "", "accuracy2"},
    {"透明度", "显示的透明程度", "0.8", "vtNumber", "", "alpha"},
    {"自动隐藏", "当透明度为0时，自动设置 visible 属性为 false", "false", "vtTrueFalse", "", "autoalpha"},
    {"UseContentSize", "(Flash only)", "false", "vtTrueFalse", "", "usecontentsize"},
    {"scale9grid", "Defines a grid in pixel coordinates that splits the hotspot image into 9 segments", "", "vtString", "", "scale9grid"},
    {"crop", "", "", "vtHotSpotImageCrop", "", "crop"},
    {"onovercrop", "", "", "vtHotSpotImageCrop", "", "onovercrop"},
    {"ondowncrop", "", "", "vtHotSpotImageCrop", "", "ondowncrop"},
    {"子部件同步缩放", "", "false", "vtTrueFalse", "", "scalechildren"},
    {"遮罩", "(Flash only)", "", "vtMask", "", "mask"},
    {"特效", "(Flash only)", "", "vtString", "", "effect"},
    {"onover", "", "", "vtAction", "", "onover"},
    {"onhover", "", "", "vtAction", "", "onhover"},
    {"onout", "", "", "vtAction", "", "onout"},
    {"onclick", "", "", "vtAction", "", "onclick"},
    {"ondown", "", "", "vtAction", "", "ondown"},
    {"onup", "", "", "vtAction", "", "onup"},
    {"onloaded", "", "", "vtAction", "", "onloaded"},
};

// Has 55 rows against 54 in the image table: videourl is added in fourth place, so every later row
// sits one place further down, and ath is at index 4 instead of 3. Do not carry a row index from
// one table to the other; go by the attribute. url is vtNone here, as the video file has its own
// row in videourl, and the three crop rows are plain vtString instead of vtHotSpotImageCrop. A
// change to the caption, hint or default of a shared attribute has to be made in both tables.
constexpr TPropertyDef kVideoHotspotTable[] = {
    {"名称", "热点名称", "", "vtString", "", "name"},
    {"类型", "热点类型", "Video", "vtNone", "", "type"},
    {"视频播放器", "", "", "vtNone", "", "url"},
    {"视频文件地址", "部件文件地址", "", "vtHotSpotVideoUrl", "", "videourl"},
    {"水平显示位置", "-180度到+180度", "0", "vtHotSpot_atHV", "", "ath"},
    {"垂直显示位置", "-90度为顶 0为中间 +90度为底", "0", "vtHotSpot_atHV", "", "atv"},
    {"缩放比例", "缩放显示该部件", "1.0", "vtHotspot_rXYZ_Scale_Points", "", "scale"},
    {"随场景扭曲", "跟随场景扭曲", "false", "vtPickString", "", "distorted"},
    {"X 轴偏角", "仅在 distorted=\"true\" 时起作用", "0.0", "vtHotspot_rXYZ_Scale_Points", "", "rx"},
    {"Y 轴偏角", "仅在 distorted=\"true\" 时起作用", "0.0", "vtHotspot_rXYZ_Scale_Points", "", "ry"},
    {"Z 轴偏角", "仅在 distorted=\"true\" 时起作用", "0.0", "vtHotspot_rXYZ_Scale_Points", "", "rz"},
    {"替代图片", "替代图片地址", "", "vtPicture", "", "alurl"},
    {"保持", "当 Loading 一个新 pano 时，是保持还是移除", "", "vtTrueFalse", "", "keep"},
    {"支持设备", "", "all", "vtPickString", "all^flash^html5|iphone|ipad|android", "devices"},
    {"是否显示", "", "true", "vtTrueFalse", "", "visible"},
    {"鼠标事件可用", "", "true", "vtTrueFalse", "", "enabled"},
    {"手形鼠标", "", "true", "vtTrueFalse", "", "handcursor"},
    {"遮掩超界的子部件", "", "false", "vtTrueFalse", "", "maskchildren"},
    {"层序", "部件由底到顶的叠放顺序", "", "vtNumber", "", "zorder"},
    {"层序(HTML5)", "(HTML5 only)", "0.0", "vtNumber", "", "zorder2"},
    {"截获鼠标事件", "", "true", "vtTrueFalse", "", "capture"},
    {"子部件鼠标事件", "", "true", "vtTrueFalse", "", "children"},
    {"混合模式", "叠加部件的混合显示效果(Flash only)", "NORMAL", "vtPickString2", "NORMAL^LAYER^MULTIPLY^SCREEN^LIGHTEN^DARKEN^DIFFERENCE^ADD^SUBTRACT^INVERT^ALPHA^ERASE^OVERLAY^HARDLIGHT", "blendmode"},
    {"风格", "", "", "vtStyle", "", "style"},
    {"停靠", "部件停靠相对位置", "center", "vtPickString2", "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "edge"},
    {"中心偏移 X", "", "0", "vtNumber", "", "ox"},
    {"中心偏移 Y", "", "0", "vtNumber", "", "oy"},
    {"跟随缩放", "当场景缩放时，该部件也会自动跟随缩放", "false", "vtTrueFalse", "", "zoom"},
    {"细节", "产生更精细的画面(Flash only)", "8", "vtNumber", "", "details"},
    {"逆向旋转", "与轴设置 rx / ry / rz 相反的顺序旋转", "false", "vtTrueFalse", "", "inverserotation"},
    {"飞行", "自动插入 ath/atv 和 scall 值到当前 viewing 值\r\n取值范围 0.0~1.0", "0.0", "vtNumber", "", "flying"},
    {"宽度", "部件宽度 支持prop设置(自动)", "", "vtNumber", "", "width"},
    {"高度", "部件高度 支持prop设置(自动)", "", "vtNumber", "", "height"},
    {"旋转", "旋转显示该部件\r\n注意：当 distorted=\"true\" 时该设置不起作用", "0.0", "vtNumber", "", "rotate"},
    {"PixelHitTest", "Note - use this setting with care! (Flash only)", "false", "vtTrueFalse", "", "pixelhittest"},
    {"平滑", "Pixel smoothing when scaling. (Flash only)", "true", "vtTrueFalse", "", "smoothing"},
    {"定位精确度", "", "1", "vtNumber", "", "accuracy"},
    {"定位精确度2", "(HTML5 only)", "1", "vtNumber", "", "accuracy2"},
    {"透明度", "显示的透明程度", "0.8", "vtNumber", "", "alpha"},
    {"自动隐藏", "当透明度为0时，自动设置 visible 属性为 false", "false", "vtTrueFalse", "", "autoalpha"},
    {"UseContentSize", "(Flash only)", "false", "vtTrueFalse", "", "usecontentsize"},
    {"scale9grid", "Defines a grid in pixel coordinates that splits the hotspot image into 9 segments", "", "vtString", "", "scale9grid"},
    {"crop", "", "", "vtString", "", "crop"},
    {"onovercrop", "", "", "vtString", "", "onovercrop"},
    {"ondowncrop", "", "", "vtString", "", "ondowncrop"},
    {"子部件同步缩放", "", "false", "vtTrueFalse", "", "scalechildren"},
    {"遮罩", "(Flash only)", "", "vtMask", "", "mask"},
    {"特效", "(Flash only)", "", "vtString", "", "effect"},
    {"onover", "", "", "vtAction", "", "onover"},
    {"onhover", "", "", "vtAction", "", "onhover"},
    {"onout", "", "", "vtAction", "", "onout"},
    {"onclick", "", "", "vtAction", "", "onclick"},
    {"ondown", "", "", "vtAction", "", "ondown"},
    {"onup", "", "", "vtAction", "", "onup"},
    {"onloaded", "", "", "vtAction", "", "onloaded"},
};

// A polygon has no ath, atv or url row: its outline comes from points, and the small preview looks
// at the first point child. By default the area is invisible until the mouse is over it, since
// fillalpha, borderwidth and borderalpha are all 0.0; on hover the values are 0.1, 4.0 and 0.8.
// Changing only bordercolor therefore shows nothing at rest. Keep the text Ploygonal as it is
// spelled, because the scene rows recognise a polygon by that type value.
constexpr TPropertyDef kPolygonHotspotTable[] = {
    {"name", "", "", "vtString", "", "name"},
    {"类型", "热点类型", "Ploygonal", "vtNone", "", "type"},
    {"热区描述点", "当Type=Ploygonal时，用来绘制热区边线的点", "0", "vtHotspot_rXYZ_Scale_Points", "", "idePointCount"},
    {"keep", "", "false", "vtTrueFalse", "", "keep"},
    {"visible", "", "true", "vtTrueFalse", "", "visible"},
    {"enabled", "", "true", "vtTrueFalse", "", "enabled"},
    {"handcursor", "", "true", "vtTrueFalse", "", "handcursor"},
    {"zorder", "", "0", "vtNumber", "-1000^1^1000", "zorder"},
    {"capture", "", "true", "vtTrueFalse", "", "capture"},
    {"blendmode", "", "NORMAL", "vtPickString2", "NORMAL^LAYER^MULTIPLY^SCREEN^LIGHTEN^DARKEN^DIFFERENCE^ADD^SUBTRACT^INVERT^ALPHA^ERASE^OVERLAY^HARDLIGHT", "blendmode"},
    {"style", "", "", "vtStyle", "", "style"},
    {"alpha", "", "1.0", "vtNumber", "", "alpha"},
    {"autoalpha", "", "false", "vtTrueFalse", "", "autoalpha"},
    {"热区填充色", "热点区域颜色", "0xFFFFFF", "vtString", "", "fillcolor"},
    {"热区焦点色", "当鼠标移到热点区域上方时显示的颜色", "0xFFFFFF", "vtString", "", "fillcolorhover"},
    {"热区透明度", "", "0.0", "vtNumber", "", "fillalpha"},
    {"热区焦点透明度", "", "0.1", "vtNumber", "", "fillalphahover"},
    {"热区边框宽度", "", "0.0", "vtNumber", "", "borderwidth"},
    {"热区焦点边宽", "", "4.0", "vtNumber", "", "borderwidthhover"},
    {"热区边框颜色", "", "0xFFFFFF", "vtString", "", "bordercolor"},
    {"热区焦点时边色", "", "0xFFFFFF", "vtString", "", "bordercolorhover"},
    {"热区边框透明度", "", "0.0", "vtNumber", "", "borderalpha"},
    {"热区焦点时边透", "", "0.8", "vtNumber", "", "borderalphahover"},
    {"淡入时长", "", "0.15", "vtNumber", "", "fadeintime"},
    {"淡入曲线", "", "1.1", "vtNumber", "", "fadeincurve"},
    {"淡出时长", "", "0.3", "vtNumber", "", "fadeouttime"},
    {"淡出曲线", "", "0.7", "vtNumber", "0.0^1.0^1.0", "fadeoutcurve"},
    {"onover", "", "", "vtAction", "", "onover"},
    {"onhover", "", "", "vtAction", "", "onhover"},
    {"onout", "", "", "vtAction", "", "onout"},
    {"onclick", "", "", "vtAction", "", "onclick"},
    {"ondown", "", "", "vtAction", "", "ondown"},
    {"onup", "", "", "vtAction", "", "onup"},
    {"onloaded", "", "", "vtAction", "", "onloaded"},
};

// One table serves both image and container plugins. The hint of bgcolor limits it to container,
// yet the row is listed for an image too. Placement uses align, edge, x, y, ox and oy in place of
// the hotspot's ath and atv, and the small preview has no rule for plugins. Some defaults differ
// from the image hotspot under the same attribute name: alpha is 1.0 instead of 0.8, accuracy 0
// instead of 1, and edge is empty instead of center. A row copied from a hotspot table can
// therefore bring a wrong default with it.
constexpr TPropertyDef kPluginTable[] = {
    {"name", "", "", "vtString", "", "name"},
    {"type", "", "image", "vtNone", "", "type"},
    {"url", "", "", "vtPickString", "", "url"},
    {"alturl", "", "", "vtPicture", "", "alturl"},
    {"keep", "", "", "vtTrueFalse", "", "keep"},
    {"devices", "", "all", "vtPickString", "all^flash^html5|iphone|ipad|android", "devices"},
    {"parent", "", "", "vtString", "", "parent"},
    {"visible", "", "true", "vtTrueFalse", "", "visible"},
    {"enabled", "", "true", "vtTrueFalse", "", "enabled"},
    {"handcursor", "", "true", "vtTrueFalse", "", "handcursor"},
    {"maskchildren", "", "false", "vtTrueFalse", "", "maskchildren"},
    {"scalechildren", "", "false", "vtTrueFalse", "", "scalechildren"},
    {"zorder", "显示层序，顶层数字最大。", "0", "vtNumber", "", "zorder"},
    {"capture", "", "true", "vtTrueFalse", "", "capture"},
    {"children", "", "true", "vtTrueFalse", "", "children"},
    {"preload", "", "false", "vtTrueFalse", "", "preload"},
    {"混合模式", "叠加部件的混合显示效果(Flash only)", "NORMAL", "vtPickString2", "NORMAL^LAYER^MULTIPLY^SCREEN^LIGHTEN^DARKEN^DIFFERENCE^ADD^SUBTRACT^INVERT^ALPHA^ERASE^OVERLAY^HARDLIGHT", "blendmode"},
    {"风格", "", "", "vtStyle", "", "style"},
    {"布局", "", "", "vtPickString2", "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "align"},
    {"停靠", "部件停靠相对位置", "", "vtPickString2", "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "edge"},
    {"x", "", "", "vtNumber", "", "x"},
    {"y", "", "", "vtNumber", "", "y"},
    {"ox", "", "", "vtNumber", "", "ox"},
    {"oy", "", "", "vtNumber", "", "oy"},
    {"rotate", "", "0.0", "vtNumber", "", "rotate"},
    {"width", "", "", "vtNumber", "", "width"},
    {"height", "", "", "vtNumber", "", "height"},
    {"scale", "", "1.0", "vtNumber", "", "scale"},
    {"pixelhittest", "(Flash only)", "false", "vtTrueFalse", "", "pixelhittest"},
    {"smoothing", "(Flash only)", "true", "vtTrueFalse", "", "smoothing"},
    {"accuracy", "", "0", "vtNumber", "", "accuracy"},
    {"alpha", "", "1.0", "vtNumber", "", "alpha"},
    {"autoalpha", "", "false", "vtTrueFalse", "", "autoalpha"},
    {"usecontentsize", "(Flash only)", "false", "vtTrueFalse", "", "usecontentsize"},
    {"scale9grid", "", "", "vtString", "", "scale9grid"},
    {"crop", "", "", "vtPluginCrop", "", "crop"},
    {"onovercrop", "", "", "vtPluginCrop", "", "onovercrop"},
    {"ondowncrop", "", "", "vtPluginCrop", "", "ondowncrop"},
    {"mask", "(Flash only)", "", "vtString", "", "mask"},
    {"特效", "(Flash only)", "", "vtString", "", "effect"},
    {"jsborder", "Javascript CSS border settings.", "", "vtString", "", "jsborder"},
    {"bgcolor", "only available when type=\"container\"", "0x000000", "vtColor", "", "bgcolor"},
    {"bgalpha", "", "0.0", "vtNumber", "", "bgalpha"},
    {"bgcapture", "", "false", "vtTrueFalse", "", "bgcapture"},
    {"onover", "", "", "vtAction", "", "onover"},
    {"onhover", "", "", "vtAction", "", "onhover"},
    {"onout", "", "", "vtAction", "", "onout"},
    {"onclick", "", "", "vtAction", "", "onclick"},
    {"ondown", "", "", "vtAction", "", "ondown"},
    {"onup", "", "", "vtAction", "", "onup"},
    {"onloaded", "", "", "vtAction", "", "onloaded"},
};

// ath and atv have the kind vtLensflare_atHV, not the hotspot's vtHotSpot_atHV, so code that goes
// by the kind can tell them apart although the attribute names are equal. The default 0.0 is not
// used by the small preview: it reads the element itself, and a lens flare without ath gets no
// horizontal look-at rather than 0.0. Keep both attribute names, since smallPreviewTarget asks for
// them by the same text.
constexpr TPropertyDef kLensFlareTable[] = {
    {"name", "", "", "vtString", "", "name"},
    {"set", "", "DEFAULT", "vtLensFlareSet", "", "set"},
    {"visible", "", "true", "vtTrueFalse", "", "visible"},
    {"keep", "", "false", "vtTrueFalse", "", "keep"},
    {"水平显示位置", "-180度到+180度", "0.0", "vtLensflare_atHV", "", "ath"},
    {"垂直显示位置", "-90度为顶 0为中间 +90度为底", "0.0", "vtLensflare_atHV", "", "atv"},
    {"size", "", "0.8", "vtNumber", "", "size"},
    {"blind", "", "0.6", "vtNumber", "", "blind"},
    {"blindcurve", "", "4.0", "vtNumber", "", "blindcurve"},
};

// Four rows place the text together: origin, edge, xoffset and yoffset, with the defaults cursor,
// bottom, 0 and -3. origin has ten choices, the nine of edge with cursor in front, so the two
// option texts are not interchangeable. fadetime and fadeintime are 0.0, so by default there is no
// fade. Colours have the kind vtColor here, while the polygon table keeps its colours as vtString.
// The default 12 of fontsize is also the last part of its options text.
constexpr TPropertyDef kTextStyleTable[] = {
    {"name", "", "", "vtString", "", "name"},
    {"font", "", "Times", "vtFont", "", "font"},
    {"fontsize", "", "12", "vtNumber", "1^20^12", "fontsize"},
    {"bold", "", "true", "vtTrueFalse", "", "bold"},
    {"italic", "", "false", "vtTrueFalse", "", "italic"},
    {"background", "", "0xFFFFFF", "vtColor", "", "background"},
    {"border", "", "true", "vtTrueFalse", "", "border"},
    {"bordercolor", "", "0x000000", "vtColor", "", "bordercolor"},
    {"textcolor", "", "0x000000", "vtColor", "", "textcolor"},
    {"alpha", "", "1.0", "vtNumber", "", "alpha"},
    {"blendmode", "", "normal", "vtAction", "", "blendmode"},
    {"effect", "", "", "vtString", "", "effect"},
    {"origin", "", "cursor", "vtPickString2", "cursor^lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "origin"},
    {"edge", "", "bottom", "vtPickString2", "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "edge"},
    {"textalign", "", "none", "vtPickString2", "none^left^center^right", "textalign"},
    {"xoffset", "", "0", "vtNumber", "", "xoffset"},
    {"yoffset", "", "-3", "vtNumber", "", "yoffset"},
    {"showtime", "", "0.1", "vtNumber", "", "showtime"},
    {"fadetime", "", "0.0", "vtNumber", "", "fadetime"},
    {"fadeintime", "", "0.0", "vtNumber", "", "fadeintime"},
    {"noclip", "", "true", "vtTrueFalse", "", "noclip"},
};

// Unlike the lens flare table this one has no name, visible or keep row, so nothing listed here
// tells one flare from another. The defaults of pixsize, pixupos and pixvpos are 128, 0 and 0.
constexpr TPropertyDef kFlareTable[] = {
    {"pixsize", "", "128", "vtNumber", "", "pixsize"},
    {"pixupos", "", "0", "vtNumber", "", "pixupos"},
    {"pixvpos", "", "0", "vtNumber", "", "pixvpos"},
    {"color", "", "0xFFFFFF", "vtColor", "", "color"},
    {"pos", "", "0.0", "vtNumber", "", "pos"},
    {"scale", "", "0.1", "vtNumber", "", "scale"},
};
// clang-format on

}  // namespace

// For hotspots of type Image. By their hints, rx, ry and rz act only while distorted is true and
// rotate only while it is not, so with the default false a change to rx shows nothing. scale
// shares its kind with those three, so the kind alone does not say which value is edited. The
// devices options hold ^ twice; cut there, as the blend modes are, they give three choices, the
// last being html5|iphone|ipad|android as one value with | inside.
TPropertyTable imageHotspotTable()
{
    return kImageHotspotTable;
}

// For hotspots of type Video. The rows are constants with static storage, so they stay in place
// for the whole run and the caller has nothing to free.
TPropertyTable videoHotspotTable()
{
    return kVideoHotspotTable;
}

// For hotspots of type Ploygonal. idePointCount has the same kind as scale and rx in the other
// hotspot tables, so tell these rows apart by their attribute.
TPropertyTable polygonHotspotTable()
{
    return kPolygonHotspotTable;
}

// The type default image is in lower case, while the hotspot types begin with a capital. The scene
// rows accept any letter case for both.
TPropertyTable pluginTable()
{
    return kPluginTable;
}

// Among the scene tree's groups, only those of a panorama scene include Lensflares.
TPropertyTable lensFlareTable()
{
    return kLensFlareTable;
}

// No group in scenetables.cpp holds text styles, so these rows do not belong to a top node of the
// scene tree.
TPropertyTable textStyleTable()
{
    return kTextStyleTable;
}

// Not interchangeable with lensFlareTable: the two tables have no attribute in common.
TPropertyTable flareTable()
{
    return kFlareTable;
}
