// The small preview under the scene list: which element of the scene the focused node of the
// scene property tree stands for, where the preview looks, and whether a new preview is needed.
// Not thread-safe; UI thread.
#pragma once

#include "orbisto/core/assembly/previewdocument.h"
#include "orbisto/editors/framework/noderecords.h"

#include <QString>
#include <functional>
#include <optional>
#include <pugixml.hpp>

// The scene property tree's focused node, as far as the small preview needs it.
struct SceneNodeFocus {
    TVstNodeFlag flag = flag_None;
    int position = 0;        // the node's position among its siblings
    int parentPosition = 0;  // its parent's position among the parent's siblings
};

// The element to show (node kind and element index) and the look-at point, when known.
struct SmallPreviewTarget {
    TVstNodeFlag kind = flag_None;
    int index = 0;
    LookAt look;  // the element's ath and atv, as written

    bool sameElement(const SmallPreviewTarget& o) const { return kind == o.kind && index == o.index; }
};

// The target for focus in the scene document whose document element is scene (its hotspot and
// lensflare elements in document order, as the preview document copies them): hotspot nodes
// and rows look at that hotspot, polygon ones at its first point, lens-flare ones at that lens
// flare; other kinds show element 0 without a look-at point.
SmallPreviewTarget smallPreviewTarget(const SceneNodeFocus& focus, pugi::xml_node scene);

// Writes the preview document pano.xml looking at the target's point. False with error when it
// could not be written.
using PreviewDocumentWriter = std::function<bool(const LookAt& look, QString* error)>;

// Decides each navigation of the small preview browser away from about:blank.
class SmallPreviewRule {
public:
    enum class Decision { Show, Cancel, Failed };
    // Cancel when target is the element shown last; otherwise write the preview document and
    // remember the element (Show), or report the writer's error (Failed, nothing remembered).
    Decision beforeNavigation(const SmallPreviewTarget& target, const PreviewDocumentWriter& write, QString* error);
    // Hiding the small preview forgets the element shown last.
    void forget() { shown_.reset(); }
    bool hasShown() const { return shown_.has_value(); }

private:
    std::optional<SmallPreviewTarget> shown_;
};
