// Pictures for tests, made on the fly: JPEGs of smooth gradients, with an EXIF block of photo
// values when asked.
#pragma once

#include <QSize>
#include <optional>
#include <string>

// The photo values written into a test JPEG's EXIF block.
struct TestExif {
    const char* dateTime = nullptr;    // DateTimeOriginal
    double exposure = 0, fNumber = 0;  // 0: left out
    int iso = 0;
    // GPS degrees, minutes, seconds and the reference letter ('N', 'S', 'E', 'W'); 0: left out.
    double lat[3] = {0, 0, 0}, lon[3] = {0, 0, 0};
    char latRef = 0, lonRef = 0;
};

// A width x height JPEG of smooth gradients (with an EXIF block when exif is given).
void makeJpeg(const std::string& path, int width, int height, const std::optional<TestExif>& exif = std::nullopt);
QSize pictureSize(const std::string& path);
