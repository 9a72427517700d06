/*
 * Renders one cube face of a sphere panorama by inverse mapping: it starts from the output pixel
 * and looks up the panorama. faceDirection turns a pixel's place on the face into a direction,
 * renderSphereFace turns that into longitude and latitude and blends the four nearest source
 * pixels. Positions are worked out in full-size pixels and then scaled to the copy in memory, so a
 * reduced copy gives the same view. Unusable input gives a null image.
 */
#include "orbisto/core/import/spherefaces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The direction through (a, b), both -1..1 from the face's top left corner: x right, y up, z front.
void faceDirection(SphereFace face, double a, double b, double& x, double& y, double& z)
{
    x = a;
    if (face == SphereFace::Up) {
        y = 1, z = b;
    } else if (face == SphereFace::Down) {
        y = -1, z = -b;
    } else {
        y = -b, z = 1;
    }
}

}  // namespace

QImage renderSphereFace(const QImage& panorama, QSize fullSize, SphereFace face, int size)
{
    const QImage src = panorama.convertToFormat(QImage::Format_RGB32);
    if (src.isNull() || fullSize.isEmpty() || size <= 0) return {};
    const int w = src.width(), h = src.height();
    // The sphere the panorama's rows sit on, in pixels of the full-size panorama.
    const bool fullSphere = fullSize.height() / 2 == fullSize.width() / 4;
    // For 2000 x 700 the sphere is 1000 rows high and 150 of them lie above the picture; for 2000
    // x 1000 no row is missing.
    const double sphereHeight = fullSphere ? fullSize.height() : fullSize.width() / 2;
    const double rowsAbove = fullSphere ? 0 : (fullSize.width() / 2 - fullSize.height()) / 2;
    const double kx = double(w) / fullSize.width(), ky = double(h) / fullSize.height();
    const double pi = std::numbers::pi;

    QImage out(size, size, QImage::Format_RGB32);
    for (int r = 0; r < size; ++r) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(r));
        // Samples pixel centres: with size 80 the rows run from -0.9875 to 0.9875.
        const double b = 2 * (r + 0.5) / size - 1;
        for (int c = 0; c < size; ++c) {
            double x, y, z;
            faceDirection(face, 2 * (c + 0.5) / size - 1, b, x, y, z);
            const double s = 0.5 + std::atan2(x, z) / (2 * pi);
            const double t = 0.5 - std::atan2(y, std::hypot(x, z)) / pi;
            const double px = s * fullSize.width() * kx - 0.5;
            const double py = (t * sphereHeight - rowsAbove) * ky - 0.5;
            const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
            const double fx = px - x0, fy = py - y0;
            double sum[3] = {0, 0, 0};
            for (int j = 0; j < 2; ++j) {
                int yy = y0 + j;
                if (fullSphere) yy = std::clamp(yy, 0, h - 1);
                if (yy < 0 || yy >= h) continue;  // black beyond a partial panorama
                const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
                const double wy = j ? fy : 1 - fy;
                for (int i = 0; i < 2; ++i) {
                    // Columns wrap round, so the seam at the back blends both edges. The second %
                    // is needed because -1 % w is -1 in C++.
                    const QRgb p = row[((x0 + i) % w + w) % w];
                    const double wxy = wy * (i ? fx : 1 - fx);
                    sum[0] += wxy * qRed(p), sum[1] += wxy * qGreen(p), sum[2] += wxy * qBlue(p);
                }
            }
            line[c] = qRgb(int(sum[0] + 0.5), int(sum[1] + 0.5), int(sum[2] + 0.5));
        }
    }
    return out;
}
