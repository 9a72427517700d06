// The "场景" page: the scene list of the open group or the content list of 3D objects and giga
// images, and the scene property tree. Shows the rows it is given. UI thread only.
#pragma once

#include "orbisto/core/shell/projectopen.h"

#include <QWidget>

class QTreeWidget;
class SceneList;
class TPropertyTree;
class SmallPreviewPanel;

class ScenePage : public QWidget {
    Q_OBJECT
public:
    explicit ScenePage(QWidget* parent = nullptr);

    // The pictures of the empty scene list: no group open, and a group without scenes.
    void setEmptyPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas);
    void setContent(const NodeContent& content, bool groupOpen);
    void showSceneList(bool sceneList);
    bool sceneListShown() const;
    void clearSceneList(bool groupOpen);
    void clearContentList();
    QTreeWidget* sceneList() const;
    QTreeWidget* contentList() const { return contentList_; }
    TPropertyTree* scenePropertyTree() const { return propertyTree_; }
    // The small preview browser's panel under the lists.
    SmallPreviewPanel* smallPreview() const { return smallPreview_; }

private:
    SceneList* sceneList_;
    QTreeWidget* contentList_;
    TPropertyTree* propertyTree_;
    SmallPreviewPanel* smallPreview_;
};
