// The "场景" page: the scene list of the open group or the content list of 3D objects and giga
// images, the thumbnail face chooser, and the scene property tree. The lists show the models they
// are given. UI thread only.
#pragma once

#include <QWidget>

class ContentListModel;
class ItemListView;
class SceneListModel;
class SceneListView;
class TPropertyTree;
class SmallPreviewPanel;
class ThumbFaceChooser;

class ScenePage : public QWidget {
    Q_OBJECT
public:
    ScenePage(SceneListModel* scenes, ContentListModel* contents, QWidget* parent = nullptr);

    // The pictures of the empty scene list: no group open, and a group without scenes.
    void setEmptyPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas);
    void showSceneList(bool sceneList);
    bool sceneListShown() const;
    // Whether a group is open (the empty list's hint picture follows it).
    void setGroupOpen(bool open);
    SceneListView* sceneList() const { return sceneList_; }
    ItemListView* contentList() const { return contentList_; }
    ThumbFaceChooser* thumbChooser() const { return thumbChooser_; }
    TPropertyTree* scenePropertyTree() const { return propertyTree_; }
    // The small preview browser's panel under the lists.
    SmallPreviewPanel* smallPreview() const { return smallPreview_; }
    // Shows the chooser beside the "缩略图" cell of row for the scene folder.
    void showThumbChooser(int row, const QString& sceneFolder);

private:
    SceneListView* sceneList_;
    ItemListView* contentList_;
    TPropertyTree* propertyTree_;
    SmallPreviewPanel* smallPreview_;
    ThumbFaceChooser* thumbChooser_;
};
