// Preview, thumbnail, phone, tablet and custom images made beside the tile pyramid, and their XML
// fragments. Every image is a JPEG; every call reports its own errors on the console.
#pragma once

#include "tilemill/preview.h"

#include <string>

struct TilerRun;
struct PanoramaInput;
struct PanoramaJob;

// Loads an image file scaled to width x height RGBA (filter "hanning", horizontal wrap). False
// after printing the error line.
bool load_scaled(TilerRun& run, const std::string& path, int width, int height, RgbaImage& out);

// The "<preview ... />" element for the XML, empty when no preview is made.
std::string preview_element(const TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);

// Preview of a sphere, partial sphere, cylinder or flat image, from the input file. False ends the run.
bool make_panorama_preview(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);
// Preview of a cube from its six downsampled faces. False ends the run.
bool make_cube_preview(TilerRun& run, const PanoramaJob& job, const RgbaImage faces[6]);

// Per face of level 0 of a cube: the preview face, the thumbnail (front face), phone, tablet and
// custom images. False ends the run.
bool make_face_images(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, int side,
                      RgbaImage preview_faces[6]);
// Thumbnail of a panorama that is not a cube. False ends the run.
bool make_panorama_thumbnail(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);

// The thumbnail path when a thumbnail is made for this panorama, else empty.
std::string thumbnail_path(const TilerRun& run, const PanoramaJob& job);
// Phone, tablet and custom image fragments for the image element (cubes only).
std::string device_fragments(const TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);
