// The photo values an imported item records, read from a picture's EXIF data with libexif:
// capture time, shutter, aperture, ISO and GPS position, already in the texts the scene
// documents and index files hold. Reentrant; reads only the head of the file.
#pragma once

#include <QString>

struct PhotoExif {
    QString camerTime;  // DateTimeOriginal, trimmed
    QString shutter;    // "1/125"
    QString aperture;   // "F8"
    QString iso;        // "200"
    QString lon, lat;   // "%.8f" degrees; south and west negative
};

// The values of the picture at path; a value the file does not hold (or a file without EXIF data,
// or no readable file at all) stays empty.
PhotoExif readPhotoExif(const QString& path);
