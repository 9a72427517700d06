// Draws the pictures of the shipped skins (their button sprites and the thumbnail bar's
// background) into appdata/Skins/<id>/. Run once after changing them:
//   QT_QPA_PLATFORM=offscreen build/appdata/make_skin_pictures appdata
// Every sprite is a grid of 40 x 40 cells: the first row as shown, the second row the same
// buttons under the pointer, which is what the skins' crop and onovercrop pick.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kCell = 40;
// The skins' folders: a minimal one with a full-screen button, and one with a scene thumbnail bar.
const char kMinimalSkin[] = "Skins/202503010905002746";
const char kThumbnailSkin[] = "Skins/202503010910004182";

using Glyph = std::function<void(QPainter&, const QPointF& centre)>;

QPen glyphPen(const QColor& colour)
{
    return QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void plus(QPainter& p, const QPointF& c)
{
    p.drawLine(c + QPointF(-8, 0), c + QPointF(8, 0));
    p.drawLine(c + QPointF(0, -8), c + QPointF(0, 8));
}

void minus(QPainter& p, const QPointF& c)
{
    p.drawLine(c + QPointF(-8, 0), c + QPointF(8, 0));
}

// Four corner marks pointing out of the square (enter full screen) or into it (leave it).
void corners(QPainter& p, const QPointF& c, bool outwards)
{
    const qreal far = 9, near = 3.5;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const QPointF corner = c + QPointF(sx * (outwards ? far : near), sy * (outwards ? far : near));
            const qreal arm = outwards ? -5 : 5;  // arms run back towards the centre, or away from it
            p.drawPolyline(QPolygonF({corner + QPointF(sx * arm, 0), corner, corner + QPointF(0, sy * arm)}));
        }
}

void chevron(QPainter& p, const QPointF& c, int direction)
{
    p.drawPolyline(
        QPolygonF({c + QPointF(direction * -3, -8), c + QPointF(direction * 5, 0), c + QPointF(direction * -3, 8)}));
}

// One column per glyph; row 0 a white glyph on a dark translucent disc, row 1 the same on the
// skins' amber, so that the button lights up under the pointer.
QImage sprite(const std::vector<Glyph>& glyphs)
{
    QImage img(int(glyphs.size()) * kCell, 2 * kCell, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(glyphs.size()); ++i)
        for (int row = 0; row < 2; ++row) {
            const QPointF c(i * kCell + kCell / 2.0, row * kCell + kCell / 2.0);
            p.setPen(QPen(QColor(255, 255, 255, row ? 230 : 150), 1.5));
            p.setBrush(row ? QColor(0xff, 0xb4, 0x2a, 235) : QColor(0x10, 0x14, 0x1c, 165));
            p.drawEllipse(c, 17.5, 17.5);
            p.setPen(glyphPen(row ? QColor(0x1a, 0x1a, 0x1a) : Qt::white));
            p.setBrush(Qt::NoBrush);
            glyphs[size_t(i)](p, c);
        }
    return img;
}

// The thumbnail bar's background: dark, fading out towards its top edge, with a thin light line.
QImage barBackground()
{
    QImage img(8, 96, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, QColor(0, 0, 0, 40));
    g.setColorAt(0.25, QColor(0, 0, 0, 150));
    g.setColorAt(1, QColor(0, 0, 0, 200));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 8, 1), QColor(255, 255, 255, 90));
    return img;
}

bool save(const QImage& img, const QString& path)
{
    if (QDir().mkpath(QFileInfo(path).path()) && img.save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skin_pictures APPDATA_FOLDER\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const Glyph enter = [](QPainter& p, const QPointF& c) { corners(p, c, true); };
    const Glyph leave = [](QPainter& p, const QPointF& c) { corners(p, c, false); };
    const Glyph back = [](QPainter& p, const QPointF& c) { chevron(p, c, -1); };
    const Glyph forth = [](QPainter& p, const QPointF& c) { chevron(p, c, 1); };
    const QString minimal = out + QLatin1String(kMinimalSkin) + QLatin1Char('/');
    const QString thumbs = out + QLatin1String(kThumbnailSkin) + QLatin1Char('/');
    // Cells, left to right: full screen on, off (the minimal skin); zoom in, zoom out, full
    // screen on, off, thumbnails back, forth (the thumbnail skin).
    const bool ok = save(sprite({enter, leave}), minimal + QStringLiteral("buttons.png")) &&
                    save(sprite({plus, minus, enter, leave, back, forth}), thumbs + QStringLiteral("buttons.png")) &&
                    save(barBackground(), thumbs + QStringLiteral("bar.png"));
    return ok ? 0 : 1;
}
