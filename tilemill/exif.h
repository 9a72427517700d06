// GPS position and user comment from the EXIF block of a JPEG file. Only the file's header
// segments are read, never its pixels.
#pragma once

#include <string>

struct GpsInfo {
    bool has_gps = false;
    double latitude = 0;   // decimal degrees, south negative
    double longitude = 0;  // decimal degrees, west negative
    double heading = 0;    // image direction in degrees
};

GpsInfo read_gps(const std::string& path);
// The UserComment text when it is 1 to 65534 bytes long, else empty.
std::string read_description(const std::string& path);
