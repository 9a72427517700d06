// Draws the application folder's pictures (the four tips, the tour cover and the empty scene list
// hints) into appdata/. Run once after changing them:
//   QT_QPA_PLATFORM=offscreen build/appdata/make_app_pictures appdata
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>

namespace {

// Paints seven small images with QPainter and writes them as PNG or BMP, reporting failure through
// the exit code. main builds them in turn: tip makes the translucent speech bubbles, while cover
// and listHint share the landscape painted by panorama and pass through paletted before save. The
// painters hand on state: bulb and panorama leave the pen off and their last brush set, so what
// follows must set its own pen before drawing text or lines. The enum picks the bubble edge that
// carries the arrow, None giving a plain bubble.
enum class Pointer { None, Up, Left, Right };

// Sizes are in pixels rather than points, so the text keeps fitting the fixed rectangles whatever
// resolution the platform reports. Where the family is not installed, Qt substitutes another font
// and glyph widths can change.
QFont cjkFont(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The base is drawn last and starts at c.y() + 8, one pixel inside the disc of radius 9, so no gap
// shows between them.
void bulb(QPainter& p, const QPointF& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc9, 0x3c));
    p.drawEllipse(c, 9, 9);
    p.setBrush(QColor(0xff, 0xe6, 0x99));
    p.drawEllipse(c + QPointF(-3, -3), 3, 3);
    p.setBrush(QColor(0xdd, 0xe4, 0xee));
    p.drawRoundedRect(QRectF(c.x() - 4.5, c.y() + 8, 9, 6), 1.5, 1.5);
}

// A dark rounded bubble with a soft shadow, a pointer towards what the tip is about, a bulb, a
// title line, a second line and a small "点击关闭" hint.
QImage tip(const QString& title, const QString& line, Pointer pointer, int width)
{
    // The margin, with the 8 rows taken off the body above and below, holds what sticks out:
    // arrows reach 10 pixels beyond an edge. A width of 300 gives an image of 324 x 128 with a
    // body of 300 x 88.
    const int height = 104, pad = 12;
    const QSize size(width + 2 * pad, height + 2 * pad);
    QImage img(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared first; the area around the bubble
    // stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QRectF body(pad, pad + 8, width, height - 16);
    QPainterPath bubble;
    bubble.addRoundedRect(body, 10, 10);
    QPainterPath arrow;
    // Each arrow's base lies one pixel inside the body so that the two shapes overlap and can
    // merge. For Up the base runs from x = 40 to 64 at y = 21, with the point at (52, 10).
    if (pointer == Pointer::Up)
        arrow.addPolygon(
            QPolygonF({QPointF(body.left() + 28, body.top() + 1), QPointF(body.left() + 40, body.top() - 10),
                       QPointF(body.left() + 52, body.top() + 1)}));
    if (pointer == Pointer::Left)
        arrow.addPolygon(
            QPolygonF({QPointF(body.left() + 1, body.top() + 24), QPointF(body.left() - 10, body.top() + 34),
                       QPointF(body.left() + 1, body.top() + 44)}));
    if (pointer == Pointer::Right)
        arrow.addPolygon(
            QPolygonF({QPointF(body.right() - 1, body.top() + 24), QPointF(body.right() + 10, body.top() + 34),
                       QPointF(body.right() - 1, body.top() + 44)}));
    // Merging gives one outline, so neither border nor shadow shows a line where the arrow meets
    // the body. For None the arrow path is empty and the bubble stays as it is.
    bubble = bubble.united(arrow);

    for (int i = 5; i >= 1; --i) {  // soft shadow: wider, fainter rings under the bubble
        // Pen widths fall from 11 to 2.2 and half of each lies outside the shape, so the shadow
        // reaches 5.5 pixels out. Only the widest pass touches that rim; the faint passes add up
        // towards the bubble.
        p.setPen(QPen(QColor(0, 0, 0, 9), i * 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0, 0, 0, 9));
        p.drawPath(bubble.translated(0, 3));
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(0x26, 0x4a, 0x7e, 245));
    fill.setColorAt(1, QColor(0x1b, 0x35, 0x5c, 245));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(fill);
    p.drawPath(bubble);

    bulb(p, QPointF(body.left() + 26, body.top() + 28));
    // bulb leaves the pen off and text is drawn with the pen, so it has to be set again here.
    p.setPen(Qt::white);
    p.setFont(cjkFont(15, true));
    // For a width of 300 the text gets 244 pixels, ending 10 short of the body's edge. Word wrap
    // is not requested, so a longer string does not move to a second line.
    p.drawText(QRectF(body.left() + 46, body.top() + 14, body.width() - 56, 26), Qt::AlignLeft | Qt::AlignVCenter,
               title);
    p.setPen(QColor(0xdd, 0xe7, 0xf5));
    p.setFont(cjkFont(13));
    p.drawText(QRectF(body.left() + 46, body.top() + 40, body.width() - 56, 22), Qt::AlignLeft | Qt::AlignVCenter,
               line);
    p.setPen(QColor(0xa9, 0xbd, 0xda));
    p.setFont(cjkFont(11));
    p.drawText(QRectF(body.left(), body.bottom() - 22, body.width() - 12, 18), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("点击关闭"));
    return img;
}

// Every measure is a fraction of r, so one landscape serves both the 320 x 160 cover and the 136 x
// 56 picture in a list hint. The sky covers all of r, which is why cover needs no fill of its own.
void panorama(QPainter& p, const QRectF& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x7c, 0xb6, 0xf0));
    sky.setColorAt(1, QColor(0xd9, 0xec, 0xfb));
    p.fillRect(r, sky);
    // The ridge starts at 62% of the height, passes the middle at 50% and ends at 55%. Filling
    // closes the path along the bottom edge.
    QPainterPath hills;
    hills.moveTo(r.left(), r.bottom());
    hills.lineTo(r.left(), r.top() + r.height() * 0.62);
    hills.cubicTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.35, r.left() + r.width() * 0.35,
                  r.top() + r.height() * 0.6, r.left() + r.width() * 0.5, r.top() + r.height() * 0.5);
    hills.cubicTo(r.left() + r.width() * 0.65, r.top() + r.height() * 0.38, r.left() + r.width() * 0.85,
                  r.top() + r.height() * 0.62, r.right(), r.top() + r.height() * 0.55);
    hills.lineTo(r.right(), r.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4f, 0x9a, 0x6a));
    p.drawPath(hills);
    p.setBrush(QColor(0x3b, 0x7d, 0x55));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.8, r.width(), r.height() * 0.2));
    p.setBrush(QColor(0xff, 0xd5, 0x5c));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.8, r.top() + r.height() * 0.25), r.height() * 0.08,
                  r.height() * 0.08);
}

// The tour cover shown while the start scene has no small picture.
QImage cover()
{
    QImage img(320, 160, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panorama(p, QRectF(0, 0, 320, 160));
    // panorama left the pen off, so the caption band gets no outline. Alpha 90 of 255 darkens the
    // lowest 42 rows by about a third behind the white text.
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRect(QRectF(0, 118, 320, 42));
    p.setPen(Qt::white);
    p.setFont(cjkFont(15, true));
    p.drawText(QRectF(0, 118, 320, 42), Qt::AlignCenter, QStringLiteral("漫游封面：设置默认场景后显示"));
    return img;
}

// A hint drawn in the middle of the empty scene list.
QImage listHint(const QString& title, const QString& line, bool drop)
{
    QImage img(360, 170, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred in the width, 90 + 180 + 90 = 360, and ending at y = 98, above the title at 106.
    const QRectF frame(90, 14, 180, 84);
    p.setPen(QPen(QColor(0x9f, 0xb4, 0xd1), 2, drop ? Qt::DashLine : Qt::SolidLine));
    p.setBrush(QColor(0xf3, 0xf7, 0xfc));
    p.drawRoundedRect(frame, 10, 10);
    panorama(p, frame.adjusted(22, 14, -22, -14));
    if (drop) {
        // Drawn after panorama, which would otherwise paint over it. The arrow runs down the
        // middle at x = 180.
        p.setPen(QPen(QColor(0x2f, 0x74, 0xd0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(180, 30), QPointF(180, 70));
        p.drawPolyline(QPolygonF({QPointF(166, 57), QPointF(180, 72), QPointF(194, 57)}));
    }
    p.setPen(QColor(0x1f, 0x3b, 0x66));
    p.setFont(cjkFont(16, true));
    p.drawText(QRectF(0, 106, 360, 26), Qt::AlignCenter, title);
    p.setPen(QColor(0x5f, 0x6b, 0x7a));
    p.setFont(cjkFont(13));
    p.drawText(QRectF(0, 134, 360, 22), Qt::AlignCenter, line);
    return img;
}

// The path's suffix picks the format, so it must be one Qt can write. The path is printed here
// because the caller only learns that something failed.
bool save(const QImage& img, const QString& path)
{
    if (img.save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// BMP pictures are written with a palette to keep them small: the 256 most frequent colours
// (at 5 bits a channel), each pixel taking the nearest; flat areas stay flat, without dither noise.
QImage paletted(const QImage& img)
{
    // The mask drops the low three bits of each channel, so near shades count as one: 0x21 and
    // 0x26 both become 0x20.
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y) & 0xfff8f8f8];
    QList<QPair<int, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) byCount.append({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QRgb> table;
    // An 8-bit index reaches 256 entries at most; an image with fewer colours gets a shorter
    // table.
    for (int i = 0; i < byCount.size() && table.size() < 256; ++i) {
        const QRgb c = byCount[i].second;
        // Copies the top three bits into the cleared low ones so that the range still ends at
        // full: 0xf8 becomes 0xff and 0 stays 0. Without this, white would turn light grey.
        table.append(qRgb(qRed(c) | (qRed(c) >> 5), qGreen(c) | (qGreen(c) >> 5), qBlue(c) | (qBlue(c) >> 5)));
    }
    // One byte a pixel: the 320 x 160 cover needs 51,200 bytes of pixels, against 153,600 at 24
    // bits.
    return img.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object. Its constructor also takes Qt's own options, such
    // as -platform, out of argc and argv, so the count is checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_app_pictures APPDATA_FOLDER\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    // Creates the output folder as well when it is missing; saving an image does not make folders.
    QDir().mkpath(out + QStringLiteral("tips"));
    // The && chain stops at the first picture that cannot be written, leaving the later ones as
    // they were. The tips are saved directly to keep their alpha channel; the opaque cover and
    // hints go through paletted.
    const bool ok = save(tip(QStringLiteral("右键单击左侧的目录树"), QStringLiteral("可以新建漫游项目、场景分组和目录"),
                             Pointer::Up, 300),
                         out + QStringLiteral("tips/tip_ContextMenu.png")) &&
                    save(tip(QStringLiteral("点击工具栏上的“代理编辑器”"),
                             QStringLiteral("用现成的代码片段编写漫游脚本"), Pointer::Up, 300),
                         out + QStringLiteral("tips/tip_Synedit.png")) &&
                    save(tip(QStringLiteral("单击属性行即可修改漫游属性"),
                             QStringLiteral("修改会立即保存，并在预览中生效"), Pointer::Right, 290),
                         out + QStringLiteral("tips/tip_TourProperty_01.png")) &&
                    save(tip(QStringLiteral("Ctrl+J 或输入“.”：打开语法提示"),
                             QStringLiteral("Tab 或 Enter：选用提示的内容"), Pointer::None, 300),
                         out + QStringLiteral("tips/tip_Synedit_HotKey.png")) &&
                    save(paletted(cover()), out + QStringLiteral("cover.bmp")) &&
                    save(paletted(listHint(QStringLiteral("请先在左侧选择一个场景分组"),
                                           QStringLiteral("选中分组后，这里列出它的场景"), false)),
                         out + QStringLiteral("SceneNullHint_SelectSceneGroup.bmp")) &&
                    save(paletted(listHint(QStringLiteral("将全景图片拖放到这里"),
                                           QStringLiteral("松开鼠标即可导入为新场景"), true)),
                         out + QStringLiteral("SceneNullHint_DragPanoPicture.bmp"));
    return ok ? 0 : 1;
}
