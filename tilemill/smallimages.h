// Preview, thumbnail, phone, tablet and custom images made beside the tile pyramid, and their XML
// fragments. Every image is a JPEG; every call reports its own errors on the console.
#pragma once

#include "engine/resize/resizer.h"
#include "tilemill/console.h"
#include "tilemill/preview.h"

#include <string>
#include <vector>

struct TilerRun;
struct PanoramaInput;
struct PanoramaJob;

// Scales image rows as they come to width x height RGBA (filter "hanning", horizontal wrap): 16-bit
// samples keep their high byte, RGB gets alpha 0. Rows may come from a file or from a cut's pass.
class ScaledLoader {
public:
    ScaledLoader(int width, int height) : width_(width), height_(height) {}
    // False for a colour format other than 8/16-bit RGB or RGBA.
    bool begin(int src_width, int src_height, ColorFormat format);
    void row(const unsigned char* raw, int y);
    // The progress a live load would have shown, row by row.
    void replay_progress(ProgressLine& line) const;

    RgbaImage image;
    ProgressLine* live = nullptr;  // reports each row as it comes when set

private:
    void take_output();

    int width_, height_, src_width_ = 0, src_height_ = 0, produced_ = 0, channels_ = 4;
    ColorFormat format_ = color_unsupported;
    ResizerPtr resizer_;
    std::vector<unsigned char> narrow_, out_row_;
};

// Loads an image file scaled to width x height RGBA. False after printing the error line.
bool load_scaled(TilerRun& run, const std::string& path, int width, int height, RgbaImage& out);

// The "<preview ... />" element for the XML, empty when no preview is made.
std::string preview_element(const TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);

// Preview of a sphere, partial sphere, cylinder or flat image, from the input file. False ends the run.
bool make_panorama_preview(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);
// The same in steps, for a preview whose rows come from the level pass: the size to load at, the
// label, and the rest once the loaded image is complete.
void panorama_preview_size(const TilerRun& run, const PanoramaInput& pano, int& width, int& height);
void start_preview_report(TilerRun& run);
bool finish_panorama_preview(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, RgbaImage image);
// Preview of a cube from its six downsampled faces. False ends the run.
bool make_cube_preview(TilerRun& run, const PanoramaJob& job, const RgbaImage faces[6]);

// Per face of level 0 of a cube: the preview face (unless already scaled from the level pass:
// preview_ready), the thumbnail (front face), phone, tablet and custom images. False ends the run.
bool make_face_images(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, int side,
                      RgbaImage preview_faces[6], bool preview_ready);
// Thumbnail of a panorama that is not a cube. False ends the run.
bool make_panorama_thumbnail(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);
// The same in steps: whether one is made (reports a path problem), the load size, the label, the rest.
bool thumbnail_wanted(TilerRun& run, const PanoramaJob& job);
void thumbnail_load_size(const TilerRun& run, const PanoramaInput& pano, int& width, int& height);
void start_thumbnail_report(TilerRun& run, const PanoramaJob& job);
bool finish_panorama_thumbnail(TilerRun& run, const PanoramaJob& job, const RgbaImage& scaled);

// The thumbnail path when a thumbnail is made for this panorama, else empty.
std::string thumbnail_path(const TilerRun& run, const PanoramaJob& job);
// Phone, tablet and custom image fragments for the image element (cubes only).
std::string device_fragments(const TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job);
