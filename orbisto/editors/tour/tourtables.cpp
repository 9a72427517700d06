/*
 * Holds the fixed rows of the tour's property groups as constant tables and hands out a group by
 * number. kGroups binds an element name, a caption and a row table at each position, and those
 * positions must follow the TTourGroup enum, because tourGroup indexes by it. The array's length
 * is fixed by kTourGroupCount: an extra group fails to compile, but a forgotten one leaves a
 * zero-filled last entry with null names. The tables are defined ahead of kGroups since it refers
 * to them, and the include group has an empty table.
 */
#include "orbisto/editors/tour/tourtables.h"

#include <array>

// The tables are data: captions, hints, defaults, kinds, options and attributes exactly as the
// tour document and the viewer expect them, rows in tree order. Columns: Caption, Hint, Default,
// Kind, Options, Attribute. Option lists and defaults are kept as they are stored, odd ones too
// (area's align defaults to "true", colorcorrection offers "of").
namespace {

// clang-format off
// The document element itself.
constexpr TPropertyDef kRootTable[] = {
    {"在线地图", "选择网络地图服务商", "百度地图", "vtPickString", "百度地图", "xWebMap"},
    {"在线地图key", "网络地图密钥", "", "vtString", "", "WebMapKey"},
    {"默认分组", "", "", "vtNone", "", "DefaultGroup"},
    {"默认场景", "", "", "vtNone", "", "DefaultScene"},
    {"默认平面图", "", "", "vtPicMapUrl", "", "DefaultPicMap"},
    {"自动下一场景", "", "true", "vtTrueFalse", "", "AutoNext"},
    {"背景颜色", "", "", "vtColor", "", "bgcolor"},
    {"colorcorrection", "改变Flashplayer 10的色彩修正设置。", "default", "vtPickString2", "default^on^of", "colorcorrection"},
    {"onstart", "", "true", "vtAction", "", "onstart"},
    {"logkey", "", "true", "vtTrueFalse", "", "logkey"},
    {"showerrors", "", "true", "vtTrueFalse", "", "showerrors"},
    {"debugmode", "", "false", "vtTrueFalse", "", "debugmode"},
};

// The fixed rows of contextmenu, shown after the custom items.
constexpr TPropertyDef kContextMenuTable[] = {
    {"fullscreen", "显示[全屏]菜单项", "true", "vtTrueFalse", "", "fullscreen"},
    {"native", "是否使用本地菜单方式，为False时将启用HTML5兼容菜单模式。", "true", "vtTrueFalse", "", "native"},
    {"versioninfo", "是否在右键菜单中显示spheon Viewer及Flash Player版本信息", "true", "vtTrueFalse", "", "versioninfo"},
    {"enterfs", "进入全屏菜单文字", "Fullscreen", "vtString", "", "enterfs"},
    {"exitfs", "退出全屏菜单文字", "Exit Fullscreen", "vtString", "", "exitfs"},
};

// In the vtNumber rows here Options holds three parts, and the last repeats Default: fps has
// "30^100^60" with default "60". A changed default therefore has to be changed in both columns.
// The first two parts are the range, as sharpen's hint shows: it names 0 - 14 and its options are
// "0^14^12". In the vtPickString2 rows the same separator lists the choices instead, so tessmode
// offers "-1" as an ordinary choice, which is also its default.
constexpr TPropertyDef kDisplayTable[] = {
    {"fps", "播放帧频(Flash only)", "60", "vtNumber", "30^100^60", "fps"},
    {"details", "设置details(Flash only)", "24", "vtNumber", "8^32^24", "details"},
    {"tessmode", "设置tessmode(Flash only)", "-1", "vtPickString2", "-1^1^2^3^4^5", "tessmode"},
    {"movequality", "设置movequality(Flash only)", "LOW", "vtPickString2", "LOW^HIGH^BEST^HIGHSHARP", "movequality"},
    {"stillquality", "设置stillquality(Flash only)", "HIGHSHARP", "vtPickString2", "LOW^HIGH^BEST^HIGHSHARP", "stillquality"},
    {"flash10", "Flash支持(Flash only)", "on", "vtOnOff", "on^off", "flash10"},
    {"movequality10", "设置movequality10(Flash only)", "LOW", "vtPickString2", "LOW^HIGH^BEST^HIGHSHARP", "movequality10"},
    {"stillquality10", "设置stillquality10(Flash only)", "HIGHSHARP", "vtPickString2", "LOW^HIGH^BEST^HIGHSHARP", "stillquality10"},
    {"sharpen", " 值域 0 - 14(Flash only)", "12", "vtNumber", "0^14^12", "sharpen"},
    {"stilltime", "设置stilltime(Flash only)", "0.25", "vtNumber", "0.00^1.00^0.25", "stilltime"},
    {"showpolys", "设置showpolys(Flash only)", "false", "vtTrueFalse", "", "showpolys"},
    {"html5rendermode", "Set the spheon internal HTML5 cube rendering mode.(HTML5 only)", "1", "vtPickString2", "1^2", "html5rendermode"},
    {"hardwarelimit", "设置hardwarelimit(HTML5 only)", "", "vtString", "", "hardwarelimit"},
    {"usedesktopimages", "设置usedesktopimages(HTML5 only)", "", "vtTrueFalse", "", "usedesktopimages"},
    {"mipmapping", "设置mipmapping(HTML5 only)", "auto", "vtString", "", "mipmapping"},
};

// The attributes here are capitalised, unlike those of the display or control tables. XML names
// are case-sensitive, so "Url" and "url" would be two different attributes. The ID row is vtNone,
// the kind include rows also carry. Loops defaults to "0", which its hint explains as endless
// looping, not as silence. Volume has a range in Options, but Pan is a vtString without one.
constexpr TPropertyDef kTourMusicTable[] = {
    {"背景音乐标识", "", "SYSTEMTOURSOUND", "vtNone", "", "ID"},
    {"音乐使能", "", "on", "vtOnOff", "", "Enabled"},
    {"音乐文件", "", "", "vtMusic", "", "Url"},
    {"音乐音量", "(Flash only)", "1.0", "vtNumber", "0.0^1.0^1.0", "Volume"},
    {"音乐左右音量", "(Flash only)", "0.0", "vtString", "", "Pan"},
    {"音乐循环次数", "0表示无限循环", "0", "vtNumber", "", "Loops"},
    {"音乐播放完成", "", "", "vtAction", "", "OnComplete"},
};

// The eight rows from x to bottom are vtString with no range, although their default is "0"; they
// are not declared as numbers as the rows in the network table are. The align choices are nine
// names, one for each corner, edge and the centre, and they are written as single words such as
// "lefttop", horizontal part first.
constexpr TPropertyDef kAreaTable[] = {
    {"mode", "", "align", "vtPickString2", "align^border", "mode"},
    {"align", "", "true", "vtPickString2", "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom", "align"},
    {"x", "", "0", "vtString", "", "x"},
    {"y", "", "0", "vtString", "", "y"},
    {"width", "", "0", "vtString", "", "width"},
    {"height", "", "0", "vtString", "", "height"},
    {"left", "", "0", "vtString", "", "left"},
    {"top", "", "0", "vtString", "", "top"},
    {"right", "", "0", "vtString", "", "right"},
    {"bottom", "", "0", "vtString", "", "bottom"},
};

// Three mouse rows (acceleration, top speed, friction) carry a range in Options, again ending with
// the default; the other vtNumber rows leave Options empty and so state no range. The four
// direction keys are vtKeycode with one code each as default, while keycodesin and keycodesout are
// plain strings that start empty. touchtype offers a smaller set than mousetype, without drag3d,
// and has its own default, so the two lists are not interchangeable.
constexpr TPropertyDef kControlTable[] = {
    {"usercontrol", "", "all", "vtPickString2", "all^keyb^mouse^off", "usercontrol"},
    {"mousetype", "", "moveto", "vtPickString2", "moveto^drag2d^drag2dsmooth^drag3d", "mousetype"},
    {"touchtype", "", "drag2d", "vtPickString2", "drag2d^drag2dsmooth^moveto", "touchtype"},
    {"zoomtocursor", "", "false", "vtTrueFalse", "", "zoomtocursor"},
    {"zoomoutcursor", "", "true", "vtTrueFalse", "", "zoomoutcursor"},
    {"鼠标加速度", "The acceleration of the mouse controlled moving. ", "1.0", "vtNumber", "-10.0^10.0^1.0", "mouseaccelerate"},
    {"鼠标最大速度", "The maximum moving speed of the mouse controlled moving. ", "10.0", "vtNumber", "0.0^50.0^10.0", "mousespeed"},
    {"鼠标摩擦力", "The moving friction of the mouse controlled moves. ", "0.8", "vtNumber", "0.0^1.0^0.8", "mousefriction"},
    {"mouseyfriction", "", "1.0", "vtNumber", "", "mouseyfriction"},
    {"mousefovchange", "", "1.0", "vtNumber", "", "mousefovchange"},
    {"keybaccelerate", "", "0.5", "vtNumber", "", "keybaccelerate"},
    {"keybspeed", "", "10.0", "vtNumber", "", "keybspeed"},
    {"keybfriction", "", "0.9", "vtNumber", "", "keybfriction"},
    {"keybfovchange", "", "0.75", "vtNumber", "", "keybfovchange"},
    {"keybinvert", "", "false", "vtTrueFalse", "", "keybinvert"},
    {"fovspeed", "", "3.0", "vtNumber", "", "fovspeed"},
    {"fovfriction", "", "0.9", "vtNumber", "", "fovfriction"},
    {"movetocursor", "", "none", "vtPickString2", "none^vector^arrow", "movetocursor"},
    {"cursorsize", "", "10.0", "vtNumber", "", "cursorsize"},
    {"headswing", "", "0.0", "vtNumber", "", "headswing"},
    {"camrollreset", "", "true", "vtTrueFalse", "", "camrollreset"},
    {"keycodesleft", "", "37", "vtKeycode", "", "keycodesleft"},
    {"keycodesright", "", "39", "vtKeycode", "", "keycodesright"},
    {"keycodesup", "", "38", "vtKeycode", "", "keycodesup"},
    {"keycodesdown", "", "40", "vtKeycode", "", "keycodesdown"},
    {"keycodesin", "", "", "vtString", "", "keycodesin"},
    {"keycodesout", "", "", "vtString", "", "keycodesout"},
    {"touchfriction", "", "0.87", "vtNumber", "", "touchfriction"},
};

// The ten vtCursorsCrop rows depend on that kind beyond their display: writeTourRow tests for it
// and sends the value to writeCursorCrop, so giving one of them another kind would send its value
// through the general table write instead. The url and type rows take that general path already.
constexpr TPropertyDef kCursorsTable[] = {
    {"url", "", "", "vtPicture", "", "url"},
    {"type", "", "8way", "vtPickString2", "drag^4way^8way", "type"},
    {"move", "", "", "vtCursorsCrop", "", "move"},
    {"drag", "", "", "vtCursorsCrop", "", "drag"},
    {"向左", "", "", "vtCursorsCrop", "", "arrow_l"},
    {"向右", "", "", "vtCursorsCrop", "", "arrow_r"},
    {"向上", "", "", "vtCursorsCrop", "", "arrow_u"},
    {"向下", "", "", "vtCursorsCrop", "", "arrow_d"},
    {"左上", "", "", "vtCursorsCrop", "", "arrow_lu"},
    {"右上", "", "", "vtCursorsCrop", "", "arrow_ru"},
    {"左下", "", "", "vtCursorsCrop", "", "arrow_ld"},
    {"右下", "", "", "vtCursorsCrop", "", "arrow_rd"},
};

// tofov is a vtString because its default is the word "off", which a number row could not hold;
// the four rows before it are plain numbers without a range.
constexpr TPropertyDef kAutoRotateTable[] = {
    {"enabled", "", "false", "vtTrueFalse", "", "enabled"},
    {"waittime", "", "1.5", "vtNumber", "", "waittime"},
    {"accel", "", "1.0", "vtNumber", "", "accel"},
    {"speed", "", "10.0", "vtNumber", "", "speed"},
    {"horizon", "", "0.0", "vtNumber", "", "horizon"},
    {"tofov", "", "off", "vtString", "", "tofov"},
};

// Every row is a vtAction with an empty default. Some captions are translated and others repeat
// the attribute, so the last column is the one to compare when looking for an event. onviewchange
// and onviewchanged are two separate events that differ by one letter.
constexpr TPropertyDef kEventsTable[] = {
    {"onenterfullscreen", "", "", "vtAction", "", "onenterfullscreen"},
    {"onexitfullscreen", "", "", "vtAction", "", "onexitfullscreen"},
    {"配置文件加载完成时", "", "", "vtAction", "", "onxmlcomplete"},
    {"预览完成时", "", "", "vtAction", "", "onpreviewcomplete"},
    {"影像加载完成时", "", "", "vtAction", "", "onloadcomplete"},
    {"onnewpano", "", "", "vtAction", "", "onnewpano"},
    {"onremovepano", "", "", "vtAction", "", "onremovepano"},
    {"加载失败时", "", "", "vtAction", "", "onloaderror"},
    {"键盘按下", "", "", "vtAction", "", "onkeydown"},
    {"键盘抬起", "", "", "vtAction", "", "onkeyup"},
    {"鼠标点击事件", "", "", "vtAction", "", "onclick"},
    {"鼠标按下", "", "", "vtAction", "", "onmousedown"},
    {"鼠标抬起", "", "", "vtAction", "", "onmouseup"},
    {"onmousewheel", "", "", "vtAction", "", "onmousewheel"},
    {"onidle", "", "", "vtAction", "", "onidle"},
    {"onviewchange", "", "", "vtAction", "", "onviewchange"},
    {"onviewchanged", "", "", "vtAction", "", "onviewchanged"},
    {"onresize", "", "", "vtAction", "", "onresize"},
};

// showload and showwait are vtPickString, not the vtPickString2 of most other choice rows. Their
// last choices, "bar()" and "loopings()", include the parentheses as part of the value.
constexpr TPropertyDef kProgressTable[] = {
    {"showload", "(Flash only)", "none", "vtPickString", "none^auto^bar()", "showload"},
    {"showwait", "(Flash only)", "none", "vtPickString", "none^auto^loopings()", "showwait"},
    {"showreloads", "(Flash only)", "false", "vtTrueFalse", "", "showreloads"},
    {"parent", "(Flash only)", "", "vtString", "", "parent"},
};

// caching is a switch and cachesize a number; they are separate attributes, so changing one leaves
// the other as it is.
constexpr TPropertyDef kNetworkTable[] = {
    {"downloadqueues", "", "0", "vtNumber", "", "downloadqueues"},
    {"decodequeues", "", "0", "vtNumber", "", "decodequeues"},
    {"retrycount", "", "2", "vtNumber", "", "retrycount"},
    {"caching", "", "true", "vtTrueFalse", "", "caching"},
    {"cachesize", "", "7", "vtNumber", "", "cachesize"},
};

// A single row still forms an array, so kGroups can bind it the same way as the longer tables.
constexpr TPropertyDef kMemoryTable[] = {
    {"maxmem", "", "350", "vtNumber", "", "maxmem"},
};

// The fixed row of security, shown before the cross-domain and allowed-domain rows.
constexpr TPropertyDef kSecurityTable[] = {
    {"cors", "(HTML5 only)", "", "vtString", "", "cors"},
};
// clang-format on

constexpr std::array<TTourGroupDef, kTourGroupCount> kGroups = {{
    {"spheon", "常规", kRootTable},
    {"contextmenu", "右键菜单", kContextMenuTable},
    {"display", "显示", kDisplayTable},
    {"tourmusic", "背景音乐", kTourMusicTable},
    {"area", "区域/窗口", kAreaTable},
    {"control", "控制", kControlTable},
    {"cursors", "光标", kCursorsTable},
    {"autorotate", "自动旋转", kAutoRotateTable},
    {"events", "事件", kEventsTable},
    {"progress", "进度条", kProgressTable},
    {"network", "网络", kNetworkTable},
    {"memory", "内存", kMemoryTable},
    {"security", "安全/保护", kSecurityTable},
    {"include", "引用", {}},
}};

}  // namespace

// The reference points into static storage and stays valid for the whole run, so callers may keep
// it. group must be 0 to 13. A TTourRowPlace of kind None has group -1 and must not be passed on
// to this function.
const TTourGroupDef& tourGroup(int group)
{
    // The index is not checked: -1 would become the largest size_t and read far outside the array.
    return kGroups[size_t(group)];
}
