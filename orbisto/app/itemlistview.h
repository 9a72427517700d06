// The two lists of the "场景" page as views: the scene list (rows dragged within it reorder the
// scenes) and the content list. Both take files dropped from the desktop's file manager or from
// the workspace tree and hand them on; the scene list shows a hint picture while it is empty.
// UI thread only.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QTreeView>
#include <functional>

class ItemListView : public QTreeView {
    Q_OBJECT
public:
    explicit ItemListView(QWidget* parent = nullptr);

    // Whether dropped files are taken now (a project, and for the scene list a group, is open).
    void setFileDropCheck(std::function<bool()> check) { acceptsFiles_ = std::move(check); }

signals:
    // Local files dropped on the list, in the order the drag carried them.
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A drag that starts in this list; the scene list moves rows with it.
    virtual bool takesOwnRows() const { return false; }
    virtual void ownRowsDropped(const QPoint&) {}

private:
    bool carriesFiles(const QMimeData* mime) const;

    std::function<bool()> acceptsFiles_;
};

class SceneListView : public ItemListView {
    Q_OBJECT
public:
    explicit SceneListView(QWidget* parent = nullptr);

    // The hint pictures of the empty list: no group open, and a group without scenes.
    void setHintPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas);
    void setGroupOpen(bool open);

signals:
    // The row from was dropped on the row to (to = the row count: below the last row).
    void rowMoved(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool takesOwnRows() const override { return true; }
    void ownRowsDropped(const QPoint& pos) override;

private:
    QPixmap selectGroup_, dropPanoramas_;
    bool groupOpen_ = false;
};

// The local files of a drag: file URLs of the desktop's file manager or the workspace tree.
QStringList droppedFiles(const QMimeData* mime);
