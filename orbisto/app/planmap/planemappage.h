// The "平面图" tab: the plane-map view (the picture at (0, 0) in picture pixels, zoom with
// Ctrl+wheel, cross-hair cursor) with the spots and thumbnail boxes of the scenes marked on it,
// and on its right the picture list "平面图资源列表". Adds a scene through the scene selection
// dialog, moves a spot by dragging, removes selected objects; every change is written at once.
// UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/map/locations.h"

#include <QGraphicsView>
#include <QWidget>
#include <functional>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QMenu;
class QTreeWidget;
class TSpotNode;

// The view: records the add point on every button release and reports the end of a drag.
class TPlaneMapView : public QGraphicsView {
    Q_OBJECT
public:
    explicit TPlaneMapView(QGraphicsScene* scene, QWidget* parent = nullptr);
    QPoint addPoint() const { return addPoint_; }
    void setAddPoint(QPoint p) { addPoint_ = p; }
    // Scene pixels per screen pixel stay whole picture pixels: 0.25 to 4.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

signals:
    void released();
    void doubleClicked();
    // The Delete key: the selected objects are to go, as with "删除".
    void deletePressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPoint addPoint_;
    double zoom_ = 1.0;
};

// Opens the scene selection dialog (scenes only): the group and item paths when one was chosen.
using TSceneChooser = std::function<bool(QWidget* parent, QString* groupPath, QString* itemPath)>;

class TPlaneMapPage : public QWidget {
    Q_OBJECT
public:
    explicit TPlaneMapPage(Prompts prompts, QWidget* parent = nullptr);

    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
    void setSceneChooser(TSceneChooser chooser) { chooseScene_ = std::move(chooser); }
    // A project was opened (empty: none): the view is cleared and the list rebuilt.
    void openProject(const QString& projectDir);
    // "刷新": the list again from files/picmap/.
    void refresh();
    // Shows the picture of the list's row; false (reported) when it cannot be read.
    bool showPicture(int row);
    int shownRow() const;

    // One spot with its box and link; w and h: the box's least left and top offset.
    TSpotNode* AddSpot2Map(int w, int h, QPoint aPoint, const QString& aGroup, const QString& aName);
    // "新增": a scene chosen in the dialog, at the add point.
    void addScene();
    // "删除": the scenes of every selected object leave the picture.
    void deleteSelected();

    TPlaneMapView* view() const { return view_; }
    QGraphicsScene* canvas() const { return canvas_; }
    QTreeWidget* pictureList() const { return list_; }
    QList<TSpotNode*> spots() const;
    QGraphicsPixmapItem* mapNode() const { return map_; }
    QMenu* listMenu() const { return listMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    QMenu* objectMenu() const { return objectMenu_; }

private:
    void clearView();
    void dragEnded();
    void viewContextMenu(const QPoint& pos);
    // The focused row's picture path relative to the project; empty when none.
    QString focusedPicture() const;
    void report(const QString& error);

    Prompts prompts_;
    TSceneChooser chooseScene_;
    QString projectDir_;
    QString shownPicture_;  // the picture the view shows, relative to the project
    QGraphicsScene* canvas_;
    TPlaneMapView* view_;
    QTreeWidget* list_;
    QGraphicsPixmapItem* map_ = nullptr;
    QMenu* listMenu_;
    QMenu* viewMenu_;
    QMenu* objectMenu_;
};
