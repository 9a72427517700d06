// The picture of a resource, scaled down to fit and centred, with its size in pixels below it.
// Large pictures are decoded at display size only. UI thread only.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

class QLabel;

class TPicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePanel(QWidget* parent = nullptr);

    // Shows the picture at path; a file that cannot be read says so instead.
    void showPicture(const QString& path);
    void clear();
    const QString& path() const { return path_; }
    // The picture's size in pixels; invalid when none is shown.
    QSize pictureSize() const { return size_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rescale();

    QLabel* picture_;
    QLabel* info_;
    QString path_;
    QSize size_;
    QPixmap pixmap_;
};
