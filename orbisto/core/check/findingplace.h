// Where in the project a finding belongs, so that the window can go there: the scene, 3D object
// or giga image whose files it names, the tour document, or the skin. Plain values.
#pragma once

#include "orbisto/core/project/layout.h"

#include <QString>

enum class FindingArea { None, Tour, Skin, Group, Item };

struct FindingPlace {
    FindingArea area = FindingArea::None;
    TContentFlag kind = cfScene;  // for Item
    QString group;                // for Group, and for Item of a scene
    QString item;                 // for Item: the item's folder name
    bool operator==(const FindingPlace&) const = default;
};

// The place of a finding's file, relative to the checked folder and "/"-separated
// ("scene/<G>/<S>/scene.xml", "object/<O>/scene.xml", "include/a.xml", "skin/skin.xml", ...).
// Pages and the lists at the tour's root belong to no place.
FindingPlace findingPlace(const QString& file);
