/*
 * Turns the focused tree node into an element index and a look-at point, then decides whether the
 * preview must load again. smallPreviewTarget looks the node's flag up in kRules; beforeNavigation
 * compares such a target with the one shown last and has the document written before it lets the
 * browser go on.
 */
#include "orbisto/editors/scene/smallpreview.h"

#include "orbisto/core/xml/xmlnodes.h"

namespace {

enum class LookAtElement { None, Hotspot, FirstPoint, Lensflare };

struct KindRule {
    TVstNodeFlag flag;
    bool ownPosition;  // else the parent's
    LookAtElement lookAt;
};

// The name flags take the index from the node itself, the url and property flags from its parent.
// A flag that is not listed gives index 0 and no look-at.
constexpr KindRule kRules[] = {
    {flag_Hotspot_Name_Image, true, LookAtElement::Hotspot},
    {flag_Hotspot_Name_Ploygonal, true, LookAtElement::FirstPoint},
    {flag_Lensflare_Name, true, LookAtElement::Lensflare},
    {flag_HotSpot_ImageUrl, false, LookAtElement::Hotspot},
    {flag_HotSpot_VideoUrl, false, LookAtElement::Hotspot},
    {flag_HotSpot_Property_Image, false, LookAtElement::Hotspot},
    {flag_HotSpot_Property_Video, false, LookAtElement::Hotspot},
    {flag_HotSpot_Property_Ploygonal, false, LookAtElement::FirstPoint},
    {flag_Lensflare_Property, false, LookAtElement::Lensflare},
};

pugi::xml_node nth(pugi::xml_node scene, const char* name, int index)
{
    const std::vector<pugi::xml_node> list = xmlFindAll(scene, name);
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : pugi::xml_node();
}

// Keeps a missing attribute apart from an empty one: the look-at then stays unset instead of
// becoming blank text.
std::optional<QString> attr(pugi::xml_node node, const char* name)
{
    if (!xmlHasAttr(node, name)) return std::nullopt;
    return xmlAttr(node, name);
}

}  // namespace

SmallPreviewTarget smallPreviewTarget(const SceneNodeFocus& focus, pugi::xml_node scene)
{
    SmallPreviewTarget target;
    target.kind = focus.flag;
    for (const KindRule& rule : kRules) {
        if (rule.flag != focus.flag) continue;
        target.index = rule.ownPosition ? focus.position : focus.parentPosition;
        pugi::xml_node at;
        switch (rule.lookAt) {
            case LookAtElement::Hotspot: at = nth(scene, "hotspot", target.index); break;
            case LookAtElement::FirstPoint: at = xmlChild(nth(scene, "hotspot", target.index), "point"); break;
            case LookAtElement::Lensflare: at = nth(scene, "lensflare", target.index); break;
            case LookAtElement::None: break;
        }
        if (at) {
            target.look.hlookat = attr(at, "ath");
            target.look.vlookat = attr(at, "atv");
        }
        return target;
    }
    return target;
}

SmallPreviewRule::Decision SmallPreviewRule::beforeNavigation(const SmallPreviewTarget& target,
                                                              const PreviewDocumentWriter& write, QString* error)
{
    // Only kind and index are compared, so the same hotspot with a changed ath is still cancelled
    // until forget() is called or another element is shown.
    if (shown_ && shown_->sameElement(target)) return Decision::Cancel;
    if (write && !write(target.look, error)) return Decision::Failed;
    // Set only after the write succeeded, so a target that failed is tried again next time.
    shown_ = target;
    return Decision::Show;
}
