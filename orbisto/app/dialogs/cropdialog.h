// The crop dialog "FormCrop": a rectangle drawn on a picture, or typed as its corners, gives the
// viewer's crop text "x|y|width|height"; "全选" gives the empty text (the whole picture). UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/dialogs/croptext.h"

#include <QDialog>
#include <QImage>
#include <optional>

class CropCanvas;
class QCheckBox;
class QComboBox;
class QScrollArea;
class QSpinBox;

class TFormCrop : public QDialog {
    Q_OBJECT
public:
    explicit TFormCrop(QWidget* parent = nullptr);

    // Shows the picture and the corners of crop (an empty crop: the whole picture, "全选" checked).
    // False with error when the crop text or the picture cannot be read.
    bool load(const QString& pictureFile, const QString& crop, QString* error);

    CropCorners corners() const { return corners_; }
    bool selectAll() const;
    // sCrop: the text the dialog returns on "确定".
    QString sCrop() const;
    // Picture pixels shown per screen pixel: 0.25 to 4; coordinates stay whole picture pixels.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    QWidget* canvas() const;

    // Opens the dialog modally; the new crop text when the user confirms, nullopt when cancelled or
    // when the picture or crop could not be loaded (then reported through prompts).
    static std::optional<QString> Crop(QWidget* parent, const QString& pictureFile, const QString& crop,
                                       const Prompts& prompts);

private:
    friend class CropCanvas;
    void setCorners(const CropCorners& corners);
    void fieldChanged();
    void selectAllToggled(bool checked);

    QImage picture_;
    CropCorners corners_;
    double zoom_ = 1.0;
    CropCanvas* canvas_;
    QScrollArea* scroll_;
    QSpinBox* x1_;
    QSpinBox* y1_;
    QSpinBox* x2_;
    QSpinBox* y2_;
    QCheckBox* selectAll_;
    QComboBox* zoomBox_;
};

// The crop dialog on an element's picture: url as the document holds it ("%FIRSTXML%/files/a.png",
// resolved inside projectDir), crop the row's value. What Crop returns.
std::optional<QString> cropElementPicture(QWidget* parent, const QString& projectDir, const QString& url,
                                          const QString& crop, const Prompts& prompts);
