// The viewer's crop text "x|y|width|height" and the two corners of the crop dialog, all in
// picture pixels. Pure functions.
#pragma once

#include <QSize>
#include <QString>

// X1, Y1: where the drag started; X2, Y2: the opposite corner (in any direction from the first).
struct CropCorners {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    friend bool operator==(const CropCorners&, const CropCorners&) = default;
};

// "left|top|width|height" of the rectangle the corners span.
QString cropText(const CropCorners& corners);

// A non-empty crop text as corners: (x, y) and (x + width, y + height). False with error when the
// text is not four integers separated by "|".
bool parseCropText(const QString& text, CropCorners* corners, QString* error);

// The corners of the whole picture: (0, 0) and (width, height).
CropCorners wholePicture(const QSize& picture);
