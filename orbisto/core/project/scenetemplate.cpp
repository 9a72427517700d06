/*
 * Formats photo values as text and puts them into scene documents in place of placeholders. The
 * format functions return an empty string for a value that is not usable, so its placeholder is
 * replaced by nothing. Both document writers share filled, which escapes the values and
 * substitutes them; they differ in whether the text comes from the application's template or from
 * the document itself.
 */
#include "orbisto/core/project/scenetemplate.h"

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/textfile.h"

#include <cmath>

QString formatShutter(double exposureSeconds)
{
    // Written as a negation so that NaN is rejected along with zero and negative times.
    if (!(exposureSeconds > 0)) return {};
    // 0.008 s gives 125 and thus "1/125"; 4 s gives 0.25, which rounds to 0 and yields an empty
    // text.
    const double reciprocal = std::round(1.0 / exposureSeconds);
    return reciprocal > 0 ? QString::asprintf("1/%.0f", reciprocal) : QString();
}

QString formatAperture(double fNumber)
{
    return fNumber > 0 ? QString::asprintf("F%.0f", fNumber) : QString();
}

QString formatIso(int iso)
{
    return iso > 0 ? QString::asprintf("%d", iso) : QString();
}

QString formatGpsDegrees(double degrees, double minutes, double seconds, QChar hemisphere)
{
    // 48 degrees, 30 minutes and 36 seconds give 48 + 0.5 + 0.01 = 48.51, written as
    // "48.51000000", or "-48.51000000" for 'W'.
    double value = degrees + minutes / 60.0 + seconds / 3600.0;
    if (value == 0 || !std::isfinite(value)) return {};
    // A value that is already negative keeps its sign, so the hemisphere cannot turn it positive
    // again.
    if (value > 0 && (hemisphere == QLatin1Char('S') || hemisphere == QLatin1Char('W'))) value = -value;
    return QString::asprintf("%.8f", value);
}

QList<QPair<QString, QString>> scenePlaceholders(const SceneTemplateValues& v)
{
    // The values are returned unescaped; filled escapes its own copy.
    return {{QStringLiteral("#SCENENAME#"), v.sceneName},
            {QStringLiteral("#PANOTIME#"), v.panoTime},
            {QStringLiteral("#CAMERTIME#"), v.camerTime},
            {QStringLiteral("#SHUTTER#"), v.shutter},
            {QStringLiteral("#APERTURE#"), v.aperture},
            {QStringLiteral("#ISO#"), v.iso},
            {QStringLiteral("#LON#"), v.lon},
            {QStringLiteral("#LAT#"), v.lat}};
}

namespace {

// The values land in attribute values: escape what would break the markup (camera texts).
QString filled(const QString& text, const SceneTemplateValues& values)
{
    QList<QPair<QString, QString>> placeholders = scenePlaceholders(values);
    for (auto& p : placeholders) p.second = p.second.toHtmlEscaped();
    return substitutePlaceholders(text, placeholders);
}

}  // namespace

bool writeSceneDocument(const QString& appDir, const QString& documentPath, const SceneTemplateValues& values,
                        QString* error)
{
    QString text;
    if (!readTextFile(withTrailingSlash(appDir) + QLatin1String(layout::kSceneTemplate), &text, error)) return false;
    return writeUtf16LeText(documentPath, filled(text, values), error);
}

bool fillSceneDocument(const QString& documentPath, const SceneTemplateValues& values, QString* error)
{
    QString text;
    // The text is read completely before the same path is written, and a failed read leaves the
    // document untouched.
    return readTextFile(documentPath, &text, error) && writeUtf16LeText(documentPath, filled(text, values), error);
}
