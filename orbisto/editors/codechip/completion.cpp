/*
 * Supplies the code editor's completion: a fixed vocabulary, the lists built from it, and the text
 * rules that decide what is being typed. The fixed rows are converted to strings once and then
 * shared; the names of a project are appended to a copy of them on request. For a keystroke, the
 * start of the current word is found by walking back from the cursor, and the text from there to
 * the cursor serves as the prefix that filters the entries. The filter and the character tests
 * keep no state, so a caller may hold one entry list and filter it again for each new prefix.
 */
#include "orbisto/editors/codechip/completion.h"

using namespace codechip;

namespace {

// A row holds plain pointers to string literals, so the table itself needs no string objects and
// no construction at start-up. The literals are UTF-8 and have to pass through fromUtf8 before
// use, since the categories contain Chinese text. Row order matters: it is the order in which
// completionTable, and after it completionMatches, returns the entries.
struct Row {
    // Matched from its first character, so "device.ios" is found by "dev" but not by "ios". A few
    // words carry brackets and commas, as in changeorigin(,). They are still found by typing,
    // because a prefix taken from completionWordStart ends before a bracket and "change" is
    // already a match.
    const char* word;
    // A display text only: no function here selects or sorts by it. Rows of one category stand
    // together because of the table's order alone, so a new row belongs beside its own kind.
    const char* category;
    // For the bracketed rows this spells out the call with its parameter names, which the word
    // reduces to bare commas: getcenter(,) is described by hotspot[name].getcenter(ath,atv).
    const char* description;
};

// clang-format off
const Row kRows[] = {
        {"spheon", "Xml元素", "Readme"},
        {"include", "Xml元素", "Readme"},
        {"preview", "Xml元素", "Readme"},
        {"image", "Xml元素", "Readme"},
        {"view", "Xml元素", "Readme"},
        {"area", "Xml元素", "Readme"},
        {"display", "Xml元素", "Readme"},
        {"control", "Xml元素", "Readme"},
        {"cursors", "Xml元素", "Readme"},
        {"autorotate", "Xml元素", "Readme"},
        {"plugin", "Xml元素", "Readme"},
        {"layer", "Xml元素", "Readme"},
        {"hotspot", "Xml元素", "Readme"},
        {"style", "Xml元素", "Readme"},
        {"events", "Xml元素", "Readme"},
        {"action", "Xml元素", "Readme"},
        {"contextmenu", "Xml元素", "Readme"},
        {"progress", "Xml元素", "Readme"},
        {"network", "Xml元素", "Readme"},
        {"memory", "Xml元素", "Readme"},
        {"security", "Xml元素", "Readme"},
        {"textstyle", "Xml元素", "Readme"},
        {"lensflareset", "Xml元素", "Readme"},
        {"lensflare", "Xml元素", "Readme"},
        {"data", "Xml元素", "Readme"},
        {"onenterfullscreen", "事件Event", "Readme"},
        {"onexitfullscreen", "事件Event", "Readme"},
        {"onxmlcomplete", "事件Event", "Readme"},
        {"onpreviewcomplete", "事件Event", "Readme"},
        {"onloadcomplete", "事件Event", "Readme"},
        {"onnewpano", "事件Event", "Readme"},
        {"onremovepano", "事件Event", "Readme"},
        {"onloaderror", "事件Event", "Readme"},
        {"onkeydown", "事件Event", "Readme"},
        {"onkeyup", "事件Event", "Readme"},
        {"onclick", "事件Event", "Readme"},
        {"onmousedown", "事件Event", "Readme"},
        {"onmouseup", "事件Event", "Readme"},
        {"onmousewheel", "事件Event", "Readme"},
        {"onidle", "事件Event", "Readme"},
        {"onviewchange", "事件Event", "Readme"},
        {"onviewchanged", "事件Event", "Readme"},
        {"onresize", "事件Event", "Readme"},
        {"onover", "事件Event", "Readme"},
        {"onhover", "事件Event", "Readme"},
        {"onout", "事件Event", "Readme"},
        {"ondown", "事件Event", "Readme"},
        {"onup", "事件Event", "Readme"},
        {"onloaded", "事件Event", "Readme"},
        {"ORB_OnTourStart", "ORB动作", "Readme"},
        {"ORB_LoadScene", "ORB动作", "Readme"},
        {"ORB_OnXmlComplete", "ORB动作", "Readme"},
        {"ORB_OnPreviewComplete", "ORB动作", "Readme"},
        {"ORB_OnLoadComplete", "ORB动作", "Readme"},
        {"ORB_LoadAutoScene", "ORB动作", "Readme"},
        {"ORB_PlayTourMusic", "ORB动作", "Readme"},
        {"ORB_PlaySceneMusic", "ORB动作", "Readme"},
        {"ORB_SetLocation", "ORB动作", "Readme"},
        {"ORB_SetThumbs", "ORB动作", "Readme"},
        {"version", "全局变量", "Readme"},
        {"xmlversion", "全局变量", "Readme"},
        {"build", "全局变量", "Readme"},
        {"fullscreen", "全局变量", "Readme"},
        {"stagewidth", "全局变量", "Readme"},
        {"stageheight", "全局变量", "Readme"},
        {"stagescale", "全局变量", "Readme"},
        {"bgcolor", "全局变量", "Readme"},
        {"browser", "browser", "Readme"},
        {"useragent", "browser", "Readme"},
        {"platform", "browser", "Readme"},
        {"device", "Device", "Readme"},
        {"device.flash", "Device", "Readme"},
        {"device.flashversion", "Device", "Readme"},
        {"device.html5", "Device", "Readme"},
        {"device.desktop", "Device", "Readme"},
        {"device.mobile", "Device", "Readme"},
        {"device.tablet", "Device", "Readme"},
        {"device.css3d", "Device", "Readme"},
        {"device.webgl", "Device", "Readme"},
        {"device.fullscreensupport", "Device", "Readme"},
        {"device.pixelratio", "Device", "Readme"},
        {"device.touchdevice", "Device", "Readme"},
        {"device.gesturedevice", "Device", "Readme"},
        {"device.ios", "Device", "Readme"},
        {"device.iosversion", "Device", "Readme"},
        {"device.iphone", "Device", "Readme"},
        {"device.ipod", "Device", "Readme"},
        {"device.ipad", "Device", "Readme"},
        {"device.retina", "Device", "Readme"},
        {"device.android", "Device", "Readme"},
        {"device.androidversion", "Device", "Readme"},
        {"device.androidstock", "Device", "Readme"},
        {"device.blackberry", "Device", "Readme"},
        {"device.chrome", "Device", "Readme"},
        {"device.chromeversion", "Device", "Readme"},
        {"device.firefox", "Device", "Readme"},
        {"device.firefoxversion", "Device", "Readme"},
        {"device.ie", "Device", "Readme"},
        {"device.ieversion", "Device", "Readme"},
        {"device.safari", "Device", "Readme"},
        {"device.safariversion", "Device", "Readme"},
        {"device.opera", "Device", "Readme"},
        {"device.operaversion", "Device", "Readme"},
        {"device.air", "Device", "Readme"},
        {"device.standalone", "Device", "Readme"},
        {"device.windows", "Device", "Readme"},
        {"device.mac", "Device", "Readme"},
        {"device.linux", "Device", "Readme"},
        {"mouse", "Mouse", "Readme"},
        {"mouse.x", "Mouse", "Readme"},
        {"mouse.y", "Mouse", "Readme"},
        {"mouse.stagex", "Mouse", "Readme"},
        {"mouse.stagey", "Mouse", "Readme"},
        {"keycode", "Mouse", "Readme"},
        {"wheeldelta", "Mouse", "Readme"},
        {"wheeldelta_raw", "Mouse", "Readme"},
        {"idletime", "Timing/Random", "Readme"},
        {"timertick", "Timing/Random", "Readme"},
        {"random", "Timing/Random", "Readme"},
        {"Math.PI", "Math", "Readme"},
        {"hlookat_moveforce", "Key/Button", "Readme"},
        {"vlookat_moveforce", "Key/Button", "Readme"},
        {"fov_moveforce", "Key/Button", "Readme"},
        {"multireslevel", "Multiresolution", "Readme"},
        {"lockmultireslevel", "Multiresolution", "Readme"},
        {"downloadlockedlevel", "Multiresolution", "Readme"},
        {"xml.url", "XML/Scene", "Readme"},
        {"xml.content", "XML/Scene", "Readme"},
        {"xml.scene", "XML/Scene", "Readme"},
        {"debugmode", "Debugging/Error", "Readme"},
        {"showerrors", "Debugging/Error", "Readme"},
        {"lasterror", "Debugging/Error", "Readme"},
        {"haveexternalinterface", "Debugging/Error", "Readme"},
        {"havenetworkaccess", "Debugging/Error", "Readme"},
        {"image.layer", "Layers(Flash) ", "Readme"},
        {"layer.enabled", "Layers(Flash) ", "Readme"},
        {"plugin.enabled", "Layers(Flash) ", "Readme"},
        {"layer.visible", "Layers(Flash) ", "Readme"},
        {"plugin.visible", "Layers(Flash) ", "Readme"},
        {"layer.alpha", "Layers(Flash) ", "Readme"},
        {"plugin.alpha", "Layers(Flash) ", "Readme"},
        {"layer.layer", "Layers(Flash) ", "Readme"},
        {"plugin.layer", "Layers(Flash) ", "Readme"},
        {"hotspot.enabled", "Layers(Flash) ", "Readme"},
        {"hotspot.visible", "Layers(Flash) ", "Readme"},
        {"hotspot.alpha", "Layers(Flash) ", "Readme"},
        {"hotspot.layer", "Layers(Flash) ", "Readme"},
        {"set", "logic/Flow", "Readme"},
        {"get", "logic/Flow", "Readme"},
        {"copy", "logic/Flow", "Readme"},
        {"delete", "logic/Flow", "Readme"},
        {"if", "logic/Flow", "Readme"},
        {"ifnot", "logic/Flow", "Readme"},
        {"delayedcall", "logic/Flow", "Readme"},
        {"stopdelayedcall", "logic/Flow", "Readme"},
        {"for", "logic/Flow", "Readme"},
        {"asyncfor", "logic/Flow", "Readme"},
        {"loop", "logic/Flow", "Readme"},
        {"asyncloop", "logic/Flow", "Readme"},
        {"switch", "logic/Flow", "Readme"},
        {"push", "logic/Flow", "Readme"},
        {"pop", "logic/Flow", "Readme"},
        {"stopall", "logic/Flow", "Readme"},
        {"breakall", "logic/Flow", "Readme"},
        {"dispatch", "logic/Flow", "Readme"},
        {"add", "Math operators", "Readme"},
        {"sub", "Math operators", "Readme"},
        {"mul", "Math operators", "Readme"},
        {"div", "Math operators", "Readme"},
        {"mod", "Math operators", "Readme"},
        {"pow", "Math operators", "Readme"},
        {"inc", "Math operators", "Readme"},
        {"dec", "Math operators", "Readme"},
        {"Math", "Math operators", "Readme"},
        {"Math.abs", "Math operators", "Readme"},
        {"Math.acos", "Math operators", "Readme"},
        {"Math.asin", "Math operators", "Readme"},
        {"Math.atan", "Math operators", "Readme"},
        {"Math.atan2", "Math operators", "Readme"},
        {"Math.ceil", "Math operators", "Readme"},
        {"Math.cos", "Math operators", "Readme"},
        {"Math.exp", "Math operators", "Readme"},
        {"Math.floor", "Math operators", "Readme"},
        {"Math.log", "Math operators", "Readme"},
        {"Math.max", "Math operators", "Readme"},
        {"Math.min", "Math operators", "Readme"},
        {"Math.round", "Math operators", "Readme"},
        {"Math.sin", "Math operators", "Readme"},
        {"Math.sqrt", "Math operators", "Readme"},
        {"Math.tan", "Math operators", "Readme"},
        {"roundval", "Number/String", "Readme"},
        {"txtadd", "Number/String", "Readme"},
        {"subtxt", "Number/String", "Readme"},
        {"indexoftxt", "Number/String", "Readme"},
        {"escape", "Number/String", "Readme"},
        {"unscape", "Number/String", "Readme"},
        {"tween", "Value changing ", "Readme"},
        {"stoptween", "Value changing ", "Readme"},
        {"loadpano", "Dynamic loading", "Readme"},
        {"loadscene", "Dynamic loading", "Readme"},
        {"loadxml", "Dynamic loading", "Readme"},
        {"openurl", "Dynamic loading", "Readme"},
        {"lookat", "Viewing control", "Readme"},
        {"lookto", "Viewing control", "Readme"},
        {"looktohotspot", "Viewing control", "Readme"},
        {"moveto", "Viewing control", "Readme"},
        {"zoomto", "Viewing control", "Readme"},
        {"adjusthlookat", "Viewing control", "Readme"},
        {"wait", "Viewing control", "Readme"},
        {"oninterrupt", "Viewing control", "Readme"},
        {"screentosphere", "坐标转换", "Readme"},
        {"spheretoscreen", "坐标转换", "Readme"},
        {"showtext", "显示文本", "Readme"},
        {"updateobject", "View/Pano 更新", "Readme"},
        {"updatescreen", "View/Pano 更新", "Readme"},
        {"invalidatescreen", "View/Pano 更新", "Readme"},
        {"addlayer", "动态增减元素", "Readme"},
        {"addplugin", "动态增减元素", "Readme"},
        {"removelayer", "动态增减元素", "Readme"},
        {"removeplugin", "动态增减元素", "Readme"},
        {"addhotspot", "动态增减元素", "Readme"},
        {"removehotspot", "动态增减元素", "Readme"},
        {"addlensflare", "动态增减元素", "Readme"},
        {"removelensflare", "动态增减元素", "Readme"},
        {"loadstyle()", "插件/热点动作", "plugin / hotspot[name].loadstyle(name)"},
        {"registercontentsize(,)", "插件/热点动作", "plugin / hotspot[name].registercontentsize(imagewidth,imageheight)"},
        {"resetsize()", "插件/热点动作", "plugin / hotspot[name].resetsize()"},
        {"updatepos()", "插件/热点动作", "plugin / hotspot[name].updatepos()"},
        {"changeorigin(,)", "插件/热点动作", "plugin / hotspot[name].changeorigin(align,edge)"},
        {"getfullpath()", "插件/热点动作", "plugin / hotspot[name].getfullpath()"},
        {"getcenter(,)", "插件/热点动作", "hotspot[name].getcenter(ath,atv)"},
        {"js", "JS接口", "Readme"},
        {"fscommand", "JS接口", "Readme"},
        {"showlog", "调试", "Readme"},
        {"trace", "调试", "Readme"},
        {"error", "调试", "Readme"},
};
// clang-format on

// Project names are described by their caption where they have one, else by their kind.
void addProjectName(QList<TCompletionEntry>* out, const QString& word, const char* category,
                    const QString& caption = {})
{
    const QString kind = QString::fromUtf8(category);
    // An action "start" without a caption becomes (start, 资源动作, 资源动作), while a scene "scene_1"
    // captioned "Lobby" becomes (scene_1, 场景名, Lobby). The word is the bare name, with no "();"
    // added. Nothing is checked for duplicates, so a name used by both a shared and a skin action
    // is listed twice, told apart by its category.
    out->append({word, kind, caption.isEmpty() ? kind : caption});
}

// The set of characters completionWordStart walks over. Letters are Unicode letters, so Chinese
// project names count as words too. The dot has to be included, or "device.fl" would be cut down
// to "fl" and match none of the device variables. A hyphen is not included: with the cursor after
// "my-scene" the word is just "scene".
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

}  // namespace

// Returns a reference to one list that lives until the program ends, so callers may keep the
// reference and need not copy. The list is const because every later call sees the same object; a
// caller that wants to add entries must work on its own copy, as completionEntries does.
const QList<TCompletionEntry>& completionTable()
{
    // Built on the first call. The language guarantees that a local static is initialised once
    // even when several threads arrive together, which is what lets this function stay reentrant
    // without a lock.
    static const QList<TCompletionEntry> table = [] {
        QList<TCompletionEntry> t;
        for (const Row& r : kRows)
            t.append({QString::fromUtf8(r.word), QString::fromUtf8(r.category), QString::fromUtf8(r.description)});
        return t;
    }();
    return table;
}

// Builds a new list on each call from the project data as passed in, and does not remember it.
// After the project's names change, the caller has to read the data again and call this again to
// see them. An empty project gives exactly the fixed table.
QList<TCompletionEntry> completionEntries(const TChipProjectData& project)
{
    // The copy shares its data with the static table until the first append, when QList detaches
    // it. The appends below therefore never reach the shared table.
    QList<TCompletionEntry> out = completionTable();
    for (const QString& a : project.sharedActions) addProjectName(&out, a, "资源动作");
    for (const QString& a : project.skinActions) addProjectName(&out, a, "皮肤脚本");
    for (const TChipProjectData::Group& g : project.groups)
        addProjectName(&out, g.group.name, "场景组名", g.group.caption);
    // A second pass over the groups, so that all group names come before the first scene name.
    // With groups A and B the order is A, B, scenes of A, scenes of B; a single loop would mix the
    // two kinds.
    for (const TChipProjectData::Group& g : project.groups) {
        for (const TChipProjectData::Named& s : g.scenes) addProjectName(&out, s.name, "场景名", s.caption);
    }
    for (const TChipProjectData::Named& l : project.skinLayers) addProjectName(&out, l.name, "皮肤图层名", l.caption);
    // Hotspots carry no caption, so their description repeats the category.
    for (const QString& h : project.hotspots) addProjectName(&out, h, "热点名");
    return out;
}

// Scans the whole list and keeps its order; there is no ranking, so fixed words come before
// project names whenever both match. Against the fixed table "ONK" gives onkeydown and then
// onkeyup. An empty prefix keeps the fixed words, and a prefix that fits nothing gives an empty
// list.
QList<TCompletionEntry> completionMatches(const QList<TCompletionEntry>& entries, const QString& prefix)
{
    QList<TCompletionEntry> out;
    for (const TCompletionEntry& e : entries) {
        if (e.word.startsWith(prefix, Qt::CaseInsensitive)) out.append(e);
    }
    return out;
}

// The dot is both an ending character here and a word character in isWordChar, and the two work
// together. Typing "." accepts the chosen entry, say "device", and the dot is then typed itself;
// the word before the cursor is now "device." and the next search narrows to the variables below
// it. A comma is not in the set, so it does not accept an entry.
bool endsCompletion(QChar c)
{
    return QStringLiteral("()[]. ").contains(c);
}

// Looks only to the left of pos, so the rest of a word standing to the right of the cursor is not
// considered. For "if(device.fl" with pos 12 the walk stops at the "(" in position 2 and returns
// 3, which makes the prefix "device.fl". When the character before pos is not a word character,
// the result is pos itself and the prefix is empty.
int completionWordStart(const QString& line, int pos)
{
    // Clamping keeps the index below valid for any pos: a negative one becomes 0, and one past the
    // end becomes the line's length.
    int start = qBound(0, pos, int(line.size()));
    while (start > 0 && isWordChar(line[start - 1])) --start;
    return start;
}
