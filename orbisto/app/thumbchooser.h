// The thumbnail face chooser: a list beside the "缩略图" cell of the focused scene with the
// faces back, front, left and right of the scene, one picture 80 pixels high each. A click on
// one hides the list and names the face. UI thread only.
#pragma once

#include <QListWidget>

class ThumbFaceChooser : public QListWidget {
    Q_OBJECT
public:
    explicit ThumbFaceChooser(QWidget* parent);

    // Shows the faces of sceneFolder beside cell (in the parent's coordinates).
    void showFor(const QString& sceneFolder, const QRect& cell);

signals:
    // 'b', 'f', 'l' or 'r'.
    void faceChosen(QChar face);
};
