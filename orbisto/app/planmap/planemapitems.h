// The objects of the plane-map view: a scene's red spot (movable), its thumbnail box with the
// scene's small picture, and the link between them, which follows both. The picture itself is a
// plain pixmap item at (0, 0) that takes no part in selection. UI thread only.
#pragma once

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QPixmap>
#include <QString>

class TSpotLink;
class TThumbnailBox;

enum TPlaneMapItemType { pmSpot = QGraphicsItem::UserType + 28, pmBox, pmLink };

// A 10 x 10 red spot with its top-left corner at pos(). Group: "scene\<G>\"; Name: "scene\<G>\<S>\".
class TSpotNode : public QGraphicsEllipseItem {
public:
    TSpotNode(QGraphicsScene* canvas, QPointF topLeft);
    int type() const override { return pmSpot; }

    QString Group, Name;
    TSpotLink* link = nullptr;
    TThumbnailBox* box = nullptr;
    // Where the spot was when its position was last stored; a drag that ends elsewhere is a move.
    QPointF storedPos;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};

// 160 x 80 with the scene's small picture (nothing when it is missing), movable; nothing stored.
class TThumbnailBox : public QGraphicsRectItem {
public:
    TThumbnailBox(QPointF topLeft, const QPixmap& picture);
    int type() const override { return pmBox; }
    TSpotNode* spot = nullptr;

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QPixmap picture_;
};

class TSpotLink : public QGraphicsLineItem {
public:
    TSpotLink(TSpotNode* spot, TThumbnailBox* box);
    int type() const override { return pmLink; }
    void follow();
    TSpotNode* spot;
    TThumbnailBox* box;
};

// The spot an object of the view belongs to (a spot, its box or its link); null for anything else.
TSpotNode* spotOf(QGraphicsItem* item);
