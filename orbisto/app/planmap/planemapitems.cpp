/*
 * Draws the marked spots of a plan and keeps a line attached between each spot and its thumbnail
 * box. Moving either end reaches its itemChange, which has the shared link recompute the line. The
 * three hold plain pointers to each other, set by the code that creates them, so deleting one
 * means dealing with the other two.
 */
#include "orbisto/app/planmap/planemapitems.h"

#include "orbisto/editors/map/locations.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

namespace {

constexpr QGraphicsItem::GraphicsItemFlags kMovable =
    QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges;

}  // namespace

TSpotNode::TSpotNode(QGraphicsScene* canvas, QPointF topLeft)
    : QGraphicsEllipseItem(0, 0, kSpotSize, kSpotSize), storedPos(topLeft)
{
    setBrush(Qt::red);
    setPen(QPen(Qt::darkRed, 1));
    setFlags(kMovable);
    setPos(topLeft);
    setZValue(3);
    setCursor(Qt::SizeAllCursor);
    canvas->addItem(this);
}

QVariant TSpotNode::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // link is still null when the constructor calls setPos, and until the creator assigns it.
    if (change == ItemPositionHasChanged && link) link->follow();
    return QGraphicsEllipseItem::itemChange(change, value);
}

TThumbnailBox::TThumbnailBox(QPointF topLeft, const QPixmap& picture)
    : QGraphicsRectItem(0, 0, kThumbnailBoxSize.width(), kThumbnailBoxSize.height()), picture_(picture)
{
    setPen(QPen(Qt::darkGray, 1));
    setBrush(Qt::white);
    setFlags(kMovable);
    setPos(topLeft);
    setZValue(2);
}

void TThumbnailBox::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QStyleOptionGraphicsItem plain(*option);
    // Without this the base class would add its own selection outline to the dashed frame drawn
    // below.
    plain.state &= ~QStyle::State_Selected;
    QGraphicsRectItem::paint(painter, &plain, widget);
    if (!picture_.isNull()) painter->drawPixmap(rect().toRect(), picture_);
    if (isSelected()) {
        painter->setPen(QPen(Qt::blue, 2, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

QVariant TThumbnailBox::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && spot && spot->link) spot->link->follow();
    return QGraphicsRectItem::itemChange(change, value);
}

TSpotLink::TSpotLink(TSpotNode* s, TThumbnailBox* b) : spot(s), box(b)
{
    setPen(QPen(QColor(200, 0, 0), 1.5));
    setFlag(ItemIsSelectable);
    setZValue(1);
    follow();
}

void TSpotLink::follow()
{
    // pos() is the top-left corner, so half the size leads to the centre. With that centre at x =
    // 150 and a box from about 200 to 360, 150 is left of the middle, 280, and the line ends at
    // the left edge; from 300 it ends at the right one.
    const QPointF from = spot->pos() + QPointF(kSpotSize / 2.0, kSpotSize / 2.0);
    const QRectF target = box->sceneBoundingRect();
    // To the nearer of the box's left and right edges, at its middle height.
    const QPointF to(from.x() < target.center().x() ? target.left() : target.right(), target.center().y());
    setLine(QLineF(from, to));
}

TSpotNode* spotOf(QGraphicsItem* item)
{
    if (!item) return nullptr;
    // The casts rely on each class returning its own type() value; a new kind of object needs its
    // own number and a case here.
    switch (item->type()) {
        case pmSpot: return static_cast<TSpotNode*>(item);
        case pmBox: return static_cast<TThumbnailBox*>(item)->spot;
        case pmLink: return static_cast<TSpotLink*>(item)->spot;
        default: return nullptr;
    }
}
