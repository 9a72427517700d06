// The marker dialog "平面布局图地点标注": a plane-map picture at its natural size (scrollable) with a
// cross centred on the scene's point; a click on the picture moves the point, the label shows
// "{x,y}". UI thread only.
#pragma once

#include "orbisto/app/prompts.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <optional>
#include <utility>

class MarkCanvas;
class QLabel;
class QScrollArea;

class TFrmMarkSpot : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMarkSpot(QWidget* parent = nullptr);

    // Shows the picture with the marker on (x, y); values that are not integers count as 0.
    // False with error when the picture cannot be read.
    bool load(const QString& pictureFile, const QString& x, const QString& y, QString* error);

    QString x() const { return x_; }
    QString y() const { return y_; }
    // The picture, in picture pixels from its top-left corner.
    QWidget* canvas() const;
    QWidget* marker() const { return marker_; }
    QLabel* label() const { return label_; }

    // Opens the dialog modally: the new x and y on "确定", nullopt on "取消" or when the picture
    // cannot be read (reported through prompts).
    static std::optional<std::pair<QString, QString>> Mark(QWidget* parent, const QString& pictureFile,
                                                           const QString& x, const QString& y, const Prompts& prompts);

private:
    friend class MarkCanvas;
    void setPoint(const QString& x, const QString& y);

    QString x_, y_;
    MarkCanvas* canvas_;
    QWidget* marker_;
    QLabel* label_;
    QScrollArea* scroll_;
};
