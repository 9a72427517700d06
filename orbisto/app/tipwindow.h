// A tip: a borderless, always-on-top, modal window showing a PNG picture with its alpha channel at
// a screen position. It closes on a click or after the given seconds and deletes itself.
#pragma once

#include <QPixmap>
#include <QWidget>

class TFormTip : public QWidget {
    Q_OBJECT
public:
    // Shows picture at topLeft (screen coordinates) for seconds.
    static TFormTip* showTip(const QPixmap& picture, const QPoint& topLeft, int seconds, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TFormTip(const QPixmap& picture, QWidget* parent);
    QPixmap picture_;
};
