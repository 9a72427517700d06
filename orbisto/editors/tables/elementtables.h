// The row tables of the repeated viewer elements: hotspots of image, video and polygon type,
// plugins (also the skin's layers), lens flares, text styles and the flares of a lens-flare set.
// Static data; see propertydef.h for the row layout.
#pragma once

#include "orbisto/editors/framework/propertydef.h"

// Rows of a hotspot whose type is "Image" (54 rows).
TPropertyTable imageHotspotTable();
// Rows of a hotspot whose type is "Video" (55 rows): the image table with the player url read-only,
// a videourl row after it, distorted a free pick and the crops plain text.
TPropertyTable videoHotspotTable();
// Rows of a hotspot whose type is "Ploygonal" (34 rows); idePointCount is the editor's own count of
// the hotspot's point children, not a viewer attribute.
TPropertyTable polygonHotspotTable();
// Rows of a scene plugin and of a skin layer (51 rows). Note alturl here against alurl in hotspots.
TPropertyTable pluginTable();
// Rows of a scene's lensflare element (9 rows).
TPropertyTable lensFlareTable();
// Attributes of a shared textstyle element (21 rows); its blendmode row is of kind vtAction.
TPropertyTable textStyleTable();
// Attributes of each flare child of a lensflareset (6 rows); caption and attribute are equal.
TPropertyTable flareTable();
