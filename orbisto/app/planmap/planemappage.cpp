/*
 * Shows one plan of the open project with its marked scenes and writes each edit to the project as
 * it is made. Selecting a row in the list runs showPicture, which rebuilds the graphics scene from
 * the stored spots. The view only turns mouse and keyboard input into signals; the page answers
 * them by adding, moving or deleting spots. shownPicture_ and map_ describe what is on display and
 * are reset together by clearView. The spot items themselves hold the scene names and the last
 * stored positions, so there is no separate model to keep in step.
 */
#include "orbisto/app/planmap/planemappage.h"

#include "orbisto/app/planmap/planemapitems.h"
#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/resourcelists.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kListWidth = 160;
constexpr int kUrlRole = Qt::UserRole + 1;

// The row's picture centred, the row as high as the picture plus 4 pixels.
class PictureRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.icon = QIcon();
        QStyledItemDelegate::paint(painter, plain, index);
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (picture.isNull()) {
            // A picture that could not be read leaves the row without a decoration, so the file
            // name kept as its tooltip is drawn instead.
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextWordWrap, index.data(Qt::ToolTipRole).toString());
            return;
        }
        const QSize s = picture.size();
        painter->drawPixmap(QPoint(option.rect.x() + (option.rect.width() - s.width()) / 2,
                                   option.rect.y() + (option.rect.height() - s.height()) / 2),
                            picture);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (picture.isNull())
            return QSize(kListWidth, std::max(QStyledItemDelegate::sizeHint(option, index).height(), 40));
        return QSize(kListWidth, picture.height() + 4);
    }
};

// The picture 160 wide, height in proportion, nearest-neighbour; null when it cannot be read.
QPixmap smallImageOf(const QString& file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // A 4000 x 3000 plan is decoded at 640 x 480 and then reduced to 160 x 120. When the format
    // does not tell its size, size() is invalid with width -1, the test fails and the picture is
    // decoded whole. The lower bound of 1 keeps a very flat picture from getting height 0.
    const QSize size = reader.size();
    if (size.width() > kListWidth * 4) {
        // Large plans are decoded small first; the last step is the nearest-neighbour one.
        reader.setScaledSize(
            QSize(kListWidth * 4, std::max(1, int(qint64(size.height()) * kListWidth * 4 / size.width()))));
    }
    const QImage image = reader.read();
    if (image.isNull()) return {};
    const int height = std::max(1, int(qint64(image.height()) * kListWidth / image.width()));
    return QPixmap::fromImage(image.scaled(kListWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

TPlaneMapView::TPlaneMapView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent)
{
    setObjectName(QStringLiteral("sgPlaneMap"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDragMode(QGraphicsView::RubberBandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    viewport()->setCursor(Qt::CrossCursor);
    setBackgroundBrush(QColor(0xf4, 0xf4, 0xf4));
}

void TPlaneMapView::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    // The transform is set afresh from the clamped zoom_ rather than multiplied onto the old one,
    // so the limits hold and rounding errors do not build up.
    setTransform(QTransform::fromScale(zoom_, zoom_));
}

void TPlaneMapView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes the item drag first, so the spots have their final positions when
    // released reaches dragEnded.
    QGraphicsView::mouseReleaseEvent(event);
    const QPointF at = mapToScene(event->position().toPoint());
    // floor names the picture pixel under the cursor at every zoom: 10.75 gives 10, and -0.5 gives
    // -1, where a plain cast would give 0.
    addPoint_ = QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    emit released();
}

void TPlaneMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On an object the double-click is the object's; on the plan it adds a scene.
    if (event->button() == Qt::LeftButton && !spotOf(itemAt(event->position().toPoint()))) {
        // The add point is already set here: the first click of the pair ended in a release, which
        // recorded it.
        emit doubleClicked();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void TPlaneMapView::keyPressEvent(QKeyEvent* event)
{
    // The second test also takes Delete pressed with a modifier, which the platform's standard
    // shortcut need not match.
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete) {
        emit deletePressed();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void TPlaneMapView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units, so a delta of 240 gives 2 steps and a factor of 1.5625. From
        // zoom 3 that would be 4.6875, which setZoom limits to 4.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0) setZoom(zoom_ * std::pow(1.25, steps));
        return;
    }
    QGraphicsView::wheelEvent(event);
}

TPlaneMapPage::TPlaneMapPage(Prompts prompts, QWidget* parent)
    : QWidget(parent), prompts_(std::move(prompts)), canvas_(new QGraphicsScene(this))
{
    setObjectName(QStringLiteral("tsPlaneMap"));
    view_ = new TPlaneMapView(canvas_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("lvPicMap"));
    list_->setColumnCount(1);
    list_->setHeaderLabels({QStringLiteral("平面图资源列表")});
    list_->header()->setDefaultAlignment(Qt::AlignCenter);
    list_->setRootIsDecorated(false);
    list_->setItemDelegate(new PictureRowDelegate(list_));
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar is always shown, so its width and the frame are added to leave the full 160
    // pixels for the pictures.
    list_->setFixedWidth(kListWidth + list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth());
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(view_, 1);
    layout->addWidget(list_);

    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("pmPicMapList"));
    listMenu_->addAction(QStringLiteral("刷新"), this, &TPlaneMapPage::refresh);
    viewMenu_ = new QMenu(this);
    viewMenu_->setObjectName(QStringLiteral("pmPlaneMap"));
    viewMenu_->addAction(QStringLiteral("新增"), this, &TPlaneMapPage::addScene);
    objectMenu_ = new QMenu(this);
    objectMenu_->setObjectName(QStringLiteral("pmPlaneMapObject"));
    objectMenu_->addAction(QStringLiteral("删除"), this, &TPlaneMapPage::deleteSelected);

    // Until setSceneChooser supplies a dialog this acts as a cancel, so addScene can call it
    // without a test.
    chooseScene_ = [](QWidget*, QString*, QString*) { return false; };
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { listMenu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current) showPicture(list_->indexOfTopLevelItem(current));
    });
    connect(view_, &QWidget::customContextMenuRequested, this, &TPlaneMapPage::viewContextMenu);
    connect(view_, &TPlaneMapView::released, this, &TPlaneMapPage::dragEnded);
    connect(view_, &TPlaneMapView::doubleClicked, this, &TPlaneMapPage::addScene);
    connect(view_, &TPlaneMapView::deletePressed, this, &TPlaneMapPage::deleteSelected);
}

void TPlaneMapPage::openProject(const QString& projectDir)
{
    projectDir_ = projectDir;
    // Must come before refresh: shownPicture_ is relative to the project, so a picture of the same
    // path in the new project would otherwise pass for the one on display.
    clearView();
    refresh();
}

void TPlaneMapPage::refresh()
{
    // Clearing and refilling the list changes its current item. With the signals blocked, neither
    // that nor the setCurrentItem below runs showPicture, so the plan on display is not loaded
    // again and its thumbnail boxes stay where the user put them.
    const QSignalBlocker block(list_);
    list_->clear();
    if (projectDir_.isEmpty()) return;
    for (const QString& picture : listResourceFiles(projectDir_, ResourceList::PlaneMaps)) {
        auto* row = new QTreeWidgetItem(list_);
        row->setData(0, kUrlRole, picture);
        row->setToolTip(0, picture.mid(picture.lastIndexOf(QLatin1Char('/')) + 1));
        const QPixmap small = smallImageOf(resolveProjectPath(projectDir_, picture));
        if (!small.isNull()) row->setData(0, Qt::DecorationRole, small);
    }
    // The picture shown stays selected; a picture that is gone leaves the view.
    const int row = shownRow();
    if (row >= 0)
        list_->setCurrentItem(list_->topLevelItem(row));
    else
        clearView();
}

int TPlaneMapPage::shownRow() const
{
    if (shownPicture_.isEmpty()) return -1;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->data(0, kUrlRole).toString() == shownPicture_) return i;
    return -1;
}

void TPlaneMapPage::clearView()
{
    // clear() deletes the items, the plan included, so map_ has to be reset with it; addScene
    // takes a null map_ to mean that no plan is shown.
    canvas_->clear();
    map_ = nullptr;
    shownPicture_.clear();
    canvas_->setSceneRect(QRectF());
}

// The old contents go before anything is read, so after an unreadable picture the view is empty.
// If only the spots fail to read, the plan stays on display, with whatever spots were delivered,
// and the result is still false.
bool TPlaneMapPage::showPicture(int row)
{
    clearView();
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item || projectDir_.isEmpty()) return false;
    const QString picture = item->data(0, kUrlRole).toString();
    const QString file = resolveProjectPath(projectDir_, picture);
    QImageReader reader(file);
    // Applies the orientation stored in the file. MarkCanvas's dialog reads pictures with the same
    // setting, so a point means the same pixel in both places.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        report(QStringLiteral("Cannot read the picture \"%1\": %2").arg(file, reader.errorString()));
        return false;
    }
    map_ = canvas_->addPixmap(QPixmap::fromImage(image));
    map_->setPos(0, 0);
    map_->setZValue(0);
    // Presses on the plan pass through to the view, which can then start its rubber band.
    map_->setAcceptedMouseButtons(Qt::NoButton);
    shownPicture_ = picture;
    QList<TMapSpot> spots;
    QString error;
    const bool read = mapSpotsOf(projectDir_, picture, &spots, &error);
    for (const TMapSpot& s : spots) AddSpot2Map(100, 100, s.point, s.Group, s.Name);
    if (!read) report(error);
    return read;
}

// Builds the three items and ties them together. The spot stands at its stored point, while the
// box gets a random place within the visible part of the plan that is not saved, so it differs
// each time the picture is shown.
TSpotNode* TPlaneMapPage::AddSpot2Map(int w, int h, QPoint aPoint, const QString& aGroup, const QString& aName)
{
    // The box goes where the user looks now, in picture pixels.
    const QRectF visible = view_->mapToScene(view_->viewport()->rect()).boundingRect();
    const QPoint offset = thumbnailBoxPosition(w, h, visible.size().toSize(),
                                               [](int n) { return int(QRandomGenerator::global()->bounded(n)); });
    const QPixmap small(resolveProjectPath(projectDir_, aName + QLatin1String(kSmallPanoFile)));
    auto* box = new TThumbnailBox(visible.topLeft().toPoint() + offset, small);
    canvas_->addItem(box);
    // The spot adds itself to the scene in its constructor; the box and the link have to be added
    // here. Its starting position also becomes storedPos, so dragEnded does not take a new spot
    // for a moved one.
    auto* spot = new TSpotNode(canvas_, spotRect(aPoint).topLeft());
    spot->Group = aGroup;
    spot->Name = aName;
    spot->box = box;
    box->spot = spot;
    // The link comes last because its constructor already reads the positions of both ends.
    spot->link = new TSpotLink(spot, box);
    canvas_->addItem(spot->link);
    return spot;
}

// Returns a separate list of pointers, so a caller may delete spots while looping over it.
QList<TSpotNode*> TPlaneMapPage::spots() const
{
    QList<TSpotNode*> found;
    for (QGraphicsItem* item : canvas_->items(Qt::AscendingOrder))
        if (item->type() == pmSpot) found.append(static_cast<TSpotNode*>(item));
    return found;
}

QString TPlaneMapPage::focusedPicture() const
{
    const QTreeWidgetItem* current = list_->currentItem();
    return current ? current->data(0, kUrlRole).toString() : QString();
}

void TPlaneMapPage::addScene()
{
    const QString picture = focusedPicture();
    // map_ is null when the current row's picture could not be read; there is then no plan to
    // place a scene on.
    if (picture.isEmpty() || projectDir_.isEmpty() || !map_) return;
    QString groupPath, itemPath;
    // "确定" without a chosen scene is taken as a cancel.
    if (!chooseScene_(window(), &groupPath, &itemPath) || itemPath.isEmpty()) return;
    const TMapSpot spot = spotOfSelection(groupPath, itemPath, view_->addPoint());
    QString error;
    // The project is written before the view changes, so a failure leaves the display as it was.
    if (!addMapLocation(projectDir_, spot, picture, &error)) {
        report(error);
        return;
    }
    // The scene's location was replaced: an older spot of it on this picture is gone too.
    for (TSpotNode* old : spots()) {
        // Names are compared without regard to case, so a spot spelled differently still counts as
        // the same scene.
        if (old->Name.compare(spot.Name, Qt::CaseInsensitive) != 0) continue;
        // The link and box are reached through the spot, so the spot is deleted last.
        delete old->link;
        delete old->box;
        delete old;
    }
    AddSpot2Map(100, 100, spot.point, spot.Group, spot.Name);
}

void TPlaneMapPage::deleteSelected()
{
    // The spots are gathered before anything is deleted. A spot, its box and its link may all be
    // selected, and each leads to the same spot; without the contains test it would be deleted
    // twice.
    QList<TSpotNode*> chosen;
    for (QGraphicsItem* item : canvas_->selectedItems())
        if (TSpotNode* spot = spotOf(item); spot && !chosen.contains(spot)) chosen.append(spot);
    QSet<QString> cleared;
    QStringList errors;
    for (TSpotNode* spot : chosen) {
        // Copied out because the names are still needed after the spot is gone.
        const TMapSpot place{spot->Group, spot->Name, QPoint()};
        delete spot->link;
        delete spot->box;
        delete spot;
        // Two spots of one scene differ at most in case here; the location is removed once and not
        // asked for again.
        if (cleared.contains(place.Name.toLower())) continue;
        cleared.insert(place.Name.toLower());
        QString error;
        if (!removeMapLocation(projectDir_, place, &error)) errors.append(error);
    }
    if (!errors.isEmpty()) report(errors.join(QLatin1Char('\n')));
}

void TPlaneMapPage::dragEnded()
{
    QStringList errors;
    for (TSpotNode* spot : spots()) {
        // This runs after every button release, so a plain click must write nothing. All spots are
        // checked because a drag moves the whole selection.
        if (spot->pos() == spot->storedPos) continue;
        // Spots rest on whole picture pixels whatever the zoom.
        spot->setPos(QPointF(std::round(spot->pos().x()), std::round(spot->pos().y())));
        const QPoint centre = spotCentre(spot->mapRectToScene(spot->rect()).toRect());
        QString error;
        if (moveMapLocation(projectDir_, {spot->Group, spot->Name, centre}, &error)) {
            spot->storedPos = spot->pos();
        } else {
            // The spot goes back to its last stored place, so the view keeps agreeing with the
            // project; itemChange brings the link along.
            spot->setPos(spot->storedPos);
            errors.append(error);
        }
    }
    if (!errors.isEmpty()) report(errors.join(QLatin1Char('\n')));
}

void TPlaneMapPage::viewContextMenu(const QPoint& pos)
{
    QGraphicsItem* item = view_->itemAt(pos);
    if (TSpotNode* spot = spotOf(item)) {
        // A right-click on an object already selected keeps the whole selection, so "删除" applies
        // to all of it; on an unselected one only that object is taken.
        if (!item->isSelected()) {
            canvas_->clearSelection();
            item->setSelected(true);
        }
        Q_UNUSED(spot);
        objectMenu_->popup(view_->viewport()->mapToGlobal(pos));
        return;
    }
    viewMenu_->popup(view_->viewport()->mapToGlobal(pos));
}

void TPlaneMapPage::report(const QString& error)
{
    // Without an error handler the message is dropped; callers rely on their own return paths, not
    // on this call.
    if (prompts_.errorReport) prompts_.errorReport(this, error);
}
