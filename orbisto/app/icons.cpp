/*
 * Draws the application's icons in code, at whatever size is asked for, and maps tree node types
 * to them. appIcon wraps an id in a DrawnIconEngine; when Qt needs a picture, the engine looks in
 * QPixmapCache and otherwise scales a painter to the grid and calls drawCommand, which passes ids
 * it has no case for to drawNode. The small shape functions are shared by both. They leave their
 * pen and brush set on the painter, so code that draws after them has to set its own, and later
 * shapes cover earlier ones.
 */
#include "orbisto/app/icons.h"

#include "orbisto/core/workspace/dirdata.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <cmath>

namespace {

// Every icon is drawn on a 24 x 24 grid.
const QColor kBlue(0x2f, 0x74, 0xd0), kTeal(0x12, 0x9c, 0x8a), kGreen(0x3b, 0xa5, 0x5c), kPurple(0x7b, 0x5c, 0xd6),
    kOrange(0xf0, 0x8a, 0x24), kRed(0xe0, 0x53, 0x3d), kAmber(0xf2, 0xb6, 0x32), kAmberDark(0xdc, 0x9a, 0x16),
    kGrey(0x5f, 0x6b, 0x7a), kLight(0xee, 0xf3, 0xfa);

// Widths are in grid units and scale with the icon: 1.6 becomes 3.2 pixels at 48 x 48. The round
// caps reach half the width past the end points, which matters for lines near the edge.
QPen pen(const QColor& c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The back, with its raised tab on the left, is drawn first and the front over it. A closed front
// starts at y 8.5, which leaves a strip of the back visible above it; an open front is a slanted
// sheet that reaches x 23, one unit past the back.
void folder(QPainter& p, const QColor& back, const QColor& front, bool open = false)
{
    QPainterPath tab;
    tab.moveTo(2, 6);
    tab.lineTo(2, 5);
    tab.quadTo(2, 4, 3, 4);
    tab.lineTo(9, 4);
    tab.lineTo(11, 6);
    tab.lineTo(21, 6);
    tab.quadTo(22, 6, 22, 7);
    tab.lineTo(22, 19);
    tab.quadTo(22, 20, 21, 20);
    tab.lineTo(3, 20);
    tab.quadTo(2, 20, 2, 19);
    tab.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawPath(tab);
    p.setBrush(front);
    if (open) {
        QPainterPath f;
        f.moveTo(5, 10);
        f.lineTo(23, 10);
        f.lineTo(20.5, 20);
        f.lineTo(2.5, 20);
        f.closeSubpath();
        p.drawPath(f);
    } else {
        p.drawRoundedRect(QRectF(2, 8.5, 20, 11.5), 1.5, 1.5);
    }
}

// Meant to be drawn last, over a finished icon. The circle reaches 18 + 5.2 = 23.2 and its outline
// adds 0.75, so it ends at 23.95, just inside the grid; a larger radius or wider pen would be
// clipped.
void plusBadge(QPainter& p)
{
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(18, 18), 5.2, 5.2);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(18, 15.2), QPointF(18, 20.8));
    p.drawLine(QPointF(15.2, 18), QPointF(20.8, 18));
}

// The outline, a narrower ellipse as meridian and a line as equator. The meridian takes 0.22 of
// the width on either side of the centre: for a rectangle from 6 to 18 it runs from 9.36 to 14.64.
void globe(QPainter& p, const QRectF& r, const QColor& line, qreal w = 1.4)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(line, w));
    p.drawEllipse(r);
    p.drawEllipse(QRectF(r.center().x() - r.width() * 0.22, r.top(), r.width() * 0.44, r.height()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

// Two peaks placed as fractions of r, the left one higher. For the rectangle (3.5, 8, 17, 9) the
// left peak lies at (9.45, 10.7). The pen is off afterwards, which photo relies on for a sun
// without an outline.
void mountains(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath m;
    m.moveTo(r.left(), r.bottom());
    m.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.3);
    m.lineTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.6);
    m.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.42);
    m.lineTo(r.right(), r.bottom());
    m.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(m);
}

// The mountains get the lower 70 percent of the frame, inset by 1.5 at the sides and the bottom so
// that they stay clear of the border. In a frame 12 high from y 8 their area begins at 11.6, the
// height at which the sun is centred.
void photo(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(pen(c, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 1.5, 1.5);
    mountains(p, r.adjusted(1.5, r.height() * 0.3, -1.5, -1.5), c);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), 1.3, 1.3);
}

// A sheet whose upper right corner is cut from (14.5, 2.5) to (19.5, 7.5); the triangle drawn
// afterwards fills the fold below that cut. Callers put their symbol on top.
void document(QPainter& p, const QColor& border)
{
    QPainterPath d;
    d.moveTo(5, 2.5);
    d.lineTo(14.5, 2.5);
    d.lineTo(19.5, 7.5);
    d.lineTo(19.5, 21.5);
    d.lineTo(5, 21.5);
    d.closeSubpath();
    p.setPen(pen(border, 1.3));
    p.setBrush(Qt::white);
    p.drawPath(d);
    p.setBrush(kLight);
    p.drawPolygon(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7.5), QPointF(19.5, 7.5)}));
}

// c lies near the triangle's centre of gravity rather than in the middle of its bounds, which
// makes it look centred: with c at (12.5, 12) and s 4.5 it spans x 9.8 to 17 and y 7.5 to 16.5.
void playTriangle(QPainter& p, const QPointF& c, qreal s, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF({c + QPointF(-s * 0.6, -s), c + QPointF(s, 0), c + QPointF(-s * 0.6, s)}));
}

// A filled tile; the light rim keeps it apart from a selection of the same colour.
void tile(QPainter& p, const QColor& c)
{
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.2));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(2, 2, 20, 20), 5, 5);
}

// An isometric cube: its outline is a hexagon of radius s, with 0.87 and 0.5 standing for the
// cosine and sine of 30 degrees. c is both the centre and the near corner where the three visible
// faces meet. The top is lightened and the right face darkened to give depth. With s 9.5 around
// (12, 12) it runs from y 2.5 to 21.5.
void cube(QPainter& p, const QPointF& c, qreal s)
{
    const QPointF top(c.x(), c.y() - s), left(c.x() - s * 0.87, c.y() - s * 0.5),
        right(c.x() + s * 0.87, c.y() - s * 0.5);
    const QPointF bl(c.x() - s * 0.87, c.y() + s * 0.5), br(c.x() + s * 0.87, c.y() + s * 0.5),
        bottom(c.x(), c.y() + s);
    p.setPen(pen(Qt::white, 0.8));
    p.setBrush(kPurple.lighter(135));
    p.drawPolygon(QPolygonF({top, right, c, left}));
    p.setBrush(kPurple);
    p.drawPolygon(QPolygonF({left, c, bottom, bl}));
    p.setBrush(kPurple.darker(125));
    p.drawPolygon(QPolygonF({c, right, br, bottom}));
}

void monitor(QPainter& p, const QColor& screen)
{
    p.setPen(pen(kGrey, 1.4));
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 13), 1.5, 1.5);
    p.drawLine(QPointF(12, 16.5), QPointF(12, 20));
    p.drawLine(QPointF(7.5, 20.5), QPointF(16.5, 20.5));
}

// Eight teeth 45 degrees apart, then the disc, then the hub. The teeth span radius 5.5 to 10.5 and
// the disc covers them up to 7.2, so 3.3 units stand out. The hub is painted white, not cut out,
// and shows white on a coloured background too.
void gear(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 8; ++i) {
        // Saved and restored around each tooth so that the rotations do not add up: the third
        // tooth is turned by 90 degrees from the upright position, not from the one before.
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        p.drawRoundedRect(QRectF(-2, -10.5, 4, 5), 1, 1);
        p.restore();
    }
    p.drawEllipse(QPointF(12, 12), 7.2, 7.2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
}

// The head is two strokes of 4.2 running back from the tip at 0.6 radians to either side of the
// shaft. For an upward arrow ending at (19, 2.5) they end near (21.4, 6) and (16.6, 6).
void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& c)
{
    p.setPen(pen(c, 2));
    p.drawLine(from, to);
    const qreal a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal h = 4.2;
    p.drawLine(to, to - QPointF(h * std::cos(a - 0.6), h * std::sin(a - 0.6)));
    p.drawLine(to, to - QPointF(h * std::cos(a + 0.6), h * std::sin(a + 0.6)));
}

// Ten corners, 36 degrees apart, alternate between the radius r and 0.45 r. The first is at -90
// degrees, which points up because y grows downwards: around (12, 12.5) with r 10 it lies at (12,
// 2.5), and the inner corners are 4.5 from the centre.
void star(QPainter& p, const QPointF& c, qreal r, const QColor& color)
{
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        const qreal rad = (i % 2 == 0) ? r : r * 0.45;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        s << c + QPointF(rad * std::cos(a), rad * std::sin(a));
    }
    p.setPen(pen(color.darker(115), 1));
    p.setBrush(color);
    p.drawPolygon(s);
}

// The outline starts at the tip (12, 22), rises to (5, 9), passes over the top and comes back down
// on the other side.
void pin(QPainter& p, const QColor& c)
{
    QPainterPath d;
    d.moveTo(12, 22);
    d.cubicTo(6, 15, 5, 12, 5, 9);
    // Starts at 180 degrees, the point (5, 9) just reached, so no joining line appears. The
    // negative sweep runs clockwise over the top to (19, 9), where the next curve begins.
    d.arcTo(QRectF(5, 2, 14, 14), 180, -180);
    d.cubicTo(19, 12, 18, 15, 12, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(d);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 9), 2.8, 2.8);
}

// The knobs are circles centred close to the body's top and right edges, so about half of each
// sticks out. The whole piece reaches up to y 3.7 and right to x 20.3, which PluginContainer has
// to fit into its frame.
void puzzle(QPainter& p, const QColor& c)
{
    QPainterPath d;
    d.addRoundedRect(QRectF(4, 7, 13, 13), 2, 2);
    d.addEllipse(QPointF(10.5, 6.5), 2.8, 2.8);
    d.addEllipse(QPointF(17.5, 13.5), 2.8, 2.8);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(d.simplified());
}

// Draws the icons of tree nodes and files. An id without a case leaves the picture transparent;
// drawCommand ends here for ids it does not know, so an id missing from both gives an empty icon.
void drawNode(QPainter& p, IconId id)
{
    switch (id) {
        case IconId::Project:
            tile(p, kBlue);
            globe(p, QRectF(6, 6, 12, 12), Qt::white);
            break;
        case IconId::Group:
            p.setPen(Qt::NoPen);
            p.setBrush(kTeal.lighter(150));
            p.drawRoundedRect(QRectF(7, 3, 15, 12), 1.5, 1.5);
            photo(p, QRectF(2.5, 8, 15, 12), kTeal);
            break;
        case IconId::Scenes:
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawRoundedRect(QRectF(1.5, 5, 21, 14), 2.5, 2.5);
            mountains(p, QRectF(3.5, 8, 17, 9), Qt::white);
            p.setBrush(kAmber);
            p.drawEllipse(QPointF(17, 9.2), 1.6, 1.6);
            break;
        case IconId::Objects: cube(p, QPointF(12, 12), 9.5); break;
        case IconId::GigaImages:
            p.setPen(Qt::NoPen);
            // Tiles of 5.6 at steps of 6.5 leave gaps of 0.9, and the last one ends at 21.1. An
            // even sum of row and column takes the lighter orange, so the corners and the centre
            // match.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    p.setBrush((r + c) % 2 ? kOrange : kOrange.lighter(125));
                    p.drawRoundedRect(QRectF(2.5 + c * 6.5, 2.5 + r * 6.5, 5.6, 5.6), 1.2, 1.2);
                }
            break;
        case IconId::PanoVideos:
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRoundedRect(QRectF(2, 4, 20, 16), 3, 3);
            playTriangle(p, QPointF(12.5, 12), 4.5, Qt::white);
            break;
        case IconId::Root:
            p.setPen(pen(Qt::white, 1));
            // Counts down so that the top sheet is drawn last and overlaps those below. The
            // centres lie at y 15, 10.5 and 6, and the lower sheets are lighter: 160 percent at
            // the bottom, 145 in the middle.
            for (int i = 2; i >= 0; --i) {
                const qreal y = 6 + i * 4.5;
                p.setBrush(i == 0 ? kBlue : kBlue.lighter(130 + i * 15));
                p.drawPolygon(QPolygonF({QPointF(12, y - 4.5), QPointF(22, y), QPointF(12, y + 4.5), QPointF(2, y)}));
            }
            break;
        case IconId::MyPanoramas:
            folder(p, kAmberDark, kAmber);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(16.5, 15.5), 6, 6);
            globe(p, QRectF(12.3, 11.3, 8.4, 8.4), Qt::white, 1.1);
            break;
        case IconId::Computer: monitor(p, kLight); break;
        case IconId::Desktop:
            monitor(p, kTeal);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(5, 6, 3, 3), 0.6, 0.6);
            p.drawRoundedRect(QRectF(5, 10.5, 3, 3), 0.6, 0.6);
            break;
        case IconId::Folder: folder(p, kAmberDark, kAmber); break;
        case IconId::FolderOpen: folder(p, kAmberDark, kAmber, true); break;
        case IconId::Drive:
            p.setPen(pen(kGrey, 1.4));
            p.setBrush(kLight);
            p.drawRoundedRect(QRectF(2.5, 7.5, 19, 10), 2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(17.5, 12.5), 1.6, 1.6);
            break;
        case IconId::ImageFile:
            document(p, kGrey);
            mountains(p, QRectF(7, 11, 10.5, 8), kGreen);
            break;
        case IconId::VideoFile:
            document(p, kGrey);
            playTriangle(p, QPointF(12.5, 14.5), 3.6, kRed);
            break;
        case IconId::AudioFile:
            document(p, kGrey);
            p.setPen(pen(kPurple, 1.6));
            p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
            p.drawLine(QPointF(13.5, 10), QPointF(16.5, 11));
            p.setPen(Qt::NoPen);
            p.setBrush(kPurple);
            p.drawEllipse(QPointF(11.8, 17.3), 2.1, 1.7);
            break;
        default: break;
    }
}

// Draws the icons of commands. The commands that create something reuse the node's picture and put
// plusBadge over it, so a changed node icon changes them as well.
void drawCommand(QPainter& p, IconId id)
{
    switch (id) {
        case IconId::NewFolder:
            drawNode(p, IconId::Folder);
            plusBadge(p);
            break;
        case IconId::NewProject:
            drawNode(p, IconId::Project);
            plusBadge(p);
            break;
        case IconId::NewGroup:
            drawNode(p, IconId::Group);
            plusBadge(p);
            break;
        case IconId::Rename:
            p.setPen(Qt::NoPen);
            p.setBrush(kGrey.lighter(160));
            p.drawRoundedRect(QRectF(2, 19, 20, 2.5), 1, 1);
            // The pencil is drawn upright around the origin, then turned by 45 degrees and moved
            // to (12, 11). Its tip (0, 8.5) ends up near (6, 17), just above the line at y 19.
            p.save();
            p.translate(12, 11);
            p.rotate(45);
            p.setBrush(kOrange);
            p.drawRoundedRect(QRectF(-2.6, -9, 5.2, 13), 1, 1);
            p.setBrush(kGrey);
            p.drawPolygon(QPolygonF({QPointF(-2.6, 4), QPointF(2.6, 4), QPointF(0, 8.5)}));
            p.restore();
            break;
        case IconId::Delete:
        case IconId::SceneDelete:
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRoundedRect(QRectF(4, 5, 16, 2.6), 1, 1);
            p.drawRoundedRect(QRectF(9, 2.5, 6, 3), 1, 1);
            p.drawRoundedRect(QRectF(5.5, 8.5, 13, 13), 2, 2);
            p.setPen(pen(Qt::white, 1.3));
            for (qreal x : {9.5, 12.0, 14.5}) p.drawLine(QPointF(x, 11.5), QPointF(x, 18.5));
            break;
        case IconId::Copy:
            p.setPen(pen(kBlue, 1.4));
            p.setBrush(kLight);
            p.drawRoundedRect(QRectF(8, 2.5, 12, 15), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(4, 6.5, 12, 15), 1.5, 1.5);
            p.drawLine(QPointF(7, 11), QPointF(13, 11));
            p.drawLine(QPointF(7, 14.5), QPointF(13, 14.5));
            break;
        case IconId::Paste:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xa8, 0x7b, 0x4f));
            p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(6.5, 7.5, 11, 12.5), 1, 1);
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(8.5, 2.5, 7, 4), 1.2, 1.2);
            p.setPen(pen(kBlue, 1.3));
            p.drawLine(QPointF(9, 12), QPointF(15, 12));
            p.drawLine(QPointF(9, 15.5), QPointF(15, 15.5));
            break;
        case IconId::Refresh:
        case IconId::Update: {
            const QColor c = id == IconId::Refresh ? kBlue : kGreen;
            p.setPen(pen(c, 2.2));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right. The
            // arc runs from 60 to 350 degrees and leaves a gap of 70 at the upper right; the arrow
            // head covers the arc's start near (16, 5.1).
            p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QPolygonF({QPointF(13, 1.5), QPointF(19.5, 5), QPointF(13.5, 9.5)}));
            break;
        }
        case IconId::Settings: gear(p, kGrey); break;
        case IconId::About:
        case IconId::Info:
        case IconId::Help: {
            p.setPen(Qt::NoPen);
            p.setBrush(id == IconId::Help ? kTeal : kBlue);
            p.drawEllipse(QRectF(2, 2, 20, 20));
            QFont f;
            // In grid units like the shapes, since the painter's scale applies to text too: 15
            // becomes 30 pixels in a 48 x 48 icon.
            f.setPixelSize(15);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter,
                       id == IconId::Help ? QStringLiteral("?") : QStringLiteral("i"));
            break;
        }
        case IconId::TourDefault: star(p, QPointF(12, 12.5), 10, kAmber); break;
        case IconId::GroupDefault:
            p.setPen(pen(kGrey, 1.8));
            p.drawLine(QPointF(5, 3), QPointF(5, 22));
            p.setPen(Qt::NoPen);
            p.setBrush(kTeal);
            p.drawPolygon(
                QPolygonF({QPointF(6, 3.5), QPointF(20, 3.5), QPointF(16.5, 8), QPointF(20, 12.5), QPointF(6, 12.5)}));
            break;
        case IconId::Preview:
            p.setPen(pen(kBlue, 1.6));
            p.setBrush(kLight);
            p.drawEllipse(QRectF(2, 6.5, 20, 11));
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
            break;
        case IconId::CubeUp:
        case IconId::CubeDown:
            cube(p, QPointF(10, 13), 8);
            // The same cube serves both directions; the ends of the arrow are swapped, so the head
            // is at the top for up and at the bottom for down.
            arrow(p, id == IconId::CubeUp ? QPointF(19, 12) : QPointF(19, 3),
                  id == IconId::CubeUp ? QPointF(19, 2.5) : QPointF(19, 12.5), kOrange);
            break;
        case IconId::HotspotImage: pin(p, kGreen); break;
        case IconId::HotspotVideo: pin(p, kRed); break;
        case IconId::HotspotPolygon:
            p.setPen(pen(kPurple, 1.6));
            p.setBrush(QColor(0x7b, 0x5c, 0xd6, 70));
            p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 3), QPointF(21, 9), QPointF(17, 20), QPointF(6, 19)}));
            break;
        case IconId::Plugin: puzzle(p, kBlue); break;
        case IconId::PluginContainer:
            p.setPen(pen(kBlue, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(2, 2, 20, 20), 3, 3);
            // The translation after the scaling counts in the reduced units, so x becomes 0.75 *
            // (x + 4): the puzzle piece from 4 to 20.3 lands at 6 to about 18.2, inside the frame.
            // The transform is not undone, so anything drawn later in this case would be shrunk as
            // well.
            p.scale(0.75, 0.75);
            p.translate(4, 3);
            puzzle(p, kBlue);
            break;
        case IconId::LensFlare:
            p.setPen(pen(kAmber, 1.6));
            // The rays run from radius 6 to 10 and the disc ends at 4.5, which keeps a gap between
            // them.
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                           QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(kAmber);
            p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
            break;
        case IconId::SelectAll:
            p.setPen(pen(kBlue, 1.6));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
            p.setPen(pen(kBlue, 2.4));
            p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8)}));
            break;
        case IconId::Tiles:
            p.setPen(Qt::NoPen);
            for (int level = 0; level < 3; ++level) {
                // A pyramid of three bars centred on x 12: widths 6, 13 and 20 at y 3, 9.5 and 16,
                // the lightest at the top.
                const qreal w = 6 + level * 7, x = 12 - w / 2, y = 3 + level * 6.5;
                p.setBrush(kOrange.lighter(100 + (2 - level) * 18));
                p.drawRoundedRect(QRectF(x, y, w, 5.2), 1, 1);
            }
            break;
        case IconId::TourCheck:  // a lens over a tick
            p.setPen(pen(kBlue, 2.0));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(10, 10), 7, 7);
            p.setPen(pen(kBlue, 3.2));
            p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
            p.setPen(pen(kGreen, 2.2));
            p.drawPolyline(QPolygonF({QPointF(6.5, 10), QPointF(9, 12.8), QPointF(13.5, 7.2)}));
            break;
        case IconId::Export:
            p.setPen(pen(kTeal, 1.6));
            p.setBrush(Qt::NoBrush);
            // Left open at the upper right corner, where the arrow leaves the box.
            p.drawPolyline(
                QPolygonF({QPointF(10, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14)}));
            arrow(p, QPointF(10, 14), QPointF(20, 4), kTeal);
            break;
        case IconId::CodeChip: {
            tile(p, kPurple);
            p.setPen(pen(Qt::white, 1.8));
            p.drawPolyline(QPolygonF({QPointF(9, 8), QPointF(5.5, 12), QPointF(9, 16)}));
            p.drawPolyline(QPolygonF({QPointF(15, 8), QPointF(18.5, 12), QPointF(15, 16)}));
            p.drawLine(QPointF(13, 7), QPointF(11, 17));
            break;
        }
        case IconId::AppLogo: {
            QLinearGradient g(0, 0, 24, 24);
            g.setColorAt(0, QColor(0x3d, 0x8b, 0xf2));
            g.setColorAt(1, QColor(0x1f, 0x4f, 0xb0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(1, 1, 22, 22), 5.5, 5.5);
            globe(p, QRectF(6, 6, 12, 12), Qt::white, 1.3);
            p.setPen(pen(kAmber, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 9.5, 18, 5));
            break;
        }
        default: drawNode(p, id); break;
    }
}

// Renders one icon on demand. It holds nothing but the id; the finished pixmaps live in
// QPixmapCache and are shared by engines with the same id.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(IconId id) : id_(id) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for a pixmap in device pixels so that the icon stays sharp on scaled screens: a
        // rectangle of 24 x 24 at a ratio of 1.5 is drawn from 36 x 36.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Whatever changes the picture has to be in the key, or a wrong pixmap would be returned.
        // The state is left out because on and off look the same. The cache may drop entries, in
        // which case the icon is drawn again.
        const QString key = QStringLiteral("orbisto-icon-%1-%2x%3-%4")
                                .arg(int(id_))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm)) return pm;
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read and changed directly below.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // The smaller side sets the scale and the grid is centred in the other: 32 x 24 gives
            // a scale of 1 and a shift of 4 to the right, without distortion.
            const qreal s = std::min(size.width(), size.height()) / 24.0;
            p.translate((size.width() - 24 * s) / 2, (size.height() - 24 * s) / 2);
            p.scale(s, s);
            drawCommand(p, id_);
        }
        if (mode == QIcon::Disabled) {
            // Faded grey: the picture stays recognisable but clearly inactive.
            for (int y = 0; y < img.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const int a = qAlpha(line[x]);
                    const int g = qGray(line[x]);
                    // The pixels are premultiplied, so no colour may exceed its alpha. The mean of
                    // grey and alpha keeps to that and lifts dark parts: opaque black becomes grey
                    // 57 and opaque white 114, both with alpha 114, while transparent pixels stay
                    // transparent.
                    const int v = std::min(255, g / 2 + a / 2);
                    line[x] = qRgba(v * 45 / 100, v * 45 / 100, v * 45 / 100, a * 45 / 100);
                }
            }
        }
        pm = QPixmap::fromImage(img);
        QPixmapCache::insert(key, pm);
        return pm;
    }
    QIconEngine* clone() const override { return new DrawnIconEngine(id_); }

private:
    IconId id_;
};

}  // namespace

// Makes the icon on first request and hands out shared copies afterwards; nothing is drawn until
// the icon is shown. QIcon takes ownership of the engine. The map has no lock, so calls belong on
// the GUI thread.
QIcon appIcon(IconId id)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(int(id));
    if (it == cache.end()) it = cache.insert(int(id), QIcon(new DrawnIconEngine(id)));
    return *it;
}

// A node type without a case gets a null icon, so callers can pass any value.
QIcon nodeKindIcon(int nodeType)
{
    switch (nodeType) {
        case ntProject: return appIcon(IconId::Project);
        case ntGroup: return appIcon(IconId::Group);
        case ntScenes: return appIcon(IconId::Scenes);
        case ntObjects: return appIcon(IconId::Objects);
        case ntGigaImages: return appIcon(IconId::GigaImages);
        case ntPanoVideos: return appIcon(IconId::PanoVideos);
        case ntRoot: return appIcon(IconId::Root);
        case ntMyPanoramas: return appIcon(IconId::MyPanoramas);
        case ntComputer: return appIcon(IconId::Computer);
        case ntDesktop: return appIcon(IconId::Desktop);
        default: return QIcon();
    }
}
