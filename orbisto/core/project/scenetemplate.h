// The scene document template Command/xml/tpl_scene.xml: its placeholders, the formats of the
// photo values that fill them, and writing a scene document from it. Reentrant.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct SceneTemplateValues {
    QString sceneName;  // #SCENENAME#: folder name <S>
    QString panoTime;   // #PANOTIME#: import time (systemDateTimeText)
    QString camerTime;  // #CAMERTIME#: EXIF DateTimeOriginal, trimmed
    QString shutter;    // #SHUTTER#: formatShutter
    QString aperture;   // #APERTURE#: formatAperture
    QString iso;        // #ISO#: formatIso
    QString lon, lat;   // #LON#, #LAT#: formatGpsDegrees
};

// "1/%.0f" of the exposure time's reciprocal rounded to an integer, when that is above 0; else "".
QString formatShutter(double exposureSeconds);
// "F%.0f" of the F-number when above 0; else "".
QString formatAperture(double fNumber);
// "%d" of the ISO speed when above 0; else "".
QString formatIso(int iso);
// degrees + minutes / 60 + seconds / 3600 as "%.8f", negative for the hemisphere 'S' or 'W' (a
// position south of the equator or west of Greenwich); "" for 0.
QString formatGpsDegrees(double degrees, double minutes, double seconds, QChar hemisphere = QChar());

QList<QPair<QString, QString>> scenePlaceholders(const SceneTemplateValues& values);

// Reads appDir's tpl_scene.xml, replaces every placeholder and writes documentPath as UTF-16 LE
// with a byte-order mark (atomically). False with error when the template or the write failed.
bool writeSceneDocument(const QString& appDir, const QString& documentPath, const SceneTemplateValues& values,
                        QString* error);

// Replaces the placeholders in the document the tiler wrote at documentPath and writes it back as
// UTF-16 LE with a byte-order mark. False with error when it cannot be read or written.
bool fillSceneDocument(const QString& documentPath, const SceneTemplateValues& values, QString* error);
