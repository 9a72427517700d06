/*
 * Encodes text into a grid of modules and draws that grid as a picture or as terminal text. Both
 * drawings get the grid from qrModules and give an empty result when its size comes back 0.
 */
#include "orbisto/core/preview/qrcode.h"

#include <qrencode.h>
#include <QPainter>

namespace {

constexpr int kQuietZone = 4;

}  // namespace

std::vector<bool> qrModules(const QString& text, int* size)
{
    *size = 0;
    const QByteArray utf8 = text.toUtf8();
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    const int n = code->width;
    std::vector<bool> modules(size_t(n) * size_t(n));
    // Only the lowest bit tells dark from light; the other bits describe the module's role.
    for (int i = 0; i < n * n; ++i) modules[size_t(i)] = code->data[i] & 1;
    QRcode_free(code);
    *size = n;
    return modules;
}

QImage qrCodeImage(const QString& text, int scale)
{
    int n = 0;
    const std::vector<bool> modules = qrModules(text, &n);
    if (n == 0 || scale < 1) return {};
    // For 21 modules at scale 4 the side is (21 + 8) * 4 = 116 pixels.
    const int side = (n + 2 * kQuietZone) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (modules[size_t(y * n + x)])
                p.fillRect((x + kQuietZone) * scale, (y + kQuietZone) * scale, scale, scale, Qt::black);
    return image;
}

QString qrCodeText(const QString& text)
{
    int n = 0;
    const std::vector<bool> modules = qrModules(text, &n);
    if (n == 0) return {};
    const int first = -kQuietZone, last = n + kQuietZone;  // with the quiet zone
    auto dark = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && modules[size_t(y * n + x)]; };
    QString out;
    // 21 modules give 29 rows from -4 to 24, so 15 lines; the last line's lower half falls outside
    // the grid, where dark returns false.
    for (int y = first; y < last; y += 2) {
        out += QStringLiteral("\x1b[30;47m");
        for (int x = first; x < last; ++x) {
            const bool top = dark(x, y), bottom = dark(x, y + 1);
            out += top && bottom ? QChar(0x2588) : top ? QChar(0x2580) : bottom ? QChar(0x2584) : QChar(' ');
        }
        out += QStringLiteral("\x1b[0m\n");
    }
    return out;
}
