// Small image fixtures made by the tests: deterministic pixel patterns and files that the
// engine's own writers cannot make (CMYK JPEG, tiled TIFF, layered and PackBits PSD).
#pragma once

#include "engine/imagefile/imagefile.h"
#include "engine/vector.h"

#include <cstdint>
#include <string>
#include <vector>

// Row y of a deterministic pattern in the given layout (16-bit words in host order).
std::vector<uint8_t> pattern_row(ColorFormat format, int width, int y);
// Writes the pattern through create_image_file; false if any step fails.
bool write_pattern(const std::string& path, int width, int height, ColorFormat format,
                   const ImageFileOptions* options = nullptr, ImageFileKind kind = kind_by_extension);
// Size and colour format of a file; zeros and color_unsupported when it cannot be opened.
struct ImageInfo {
    int width = 0, height = 0;
    ColorFormat format = color_unsupported;
};
ImageInfo image_info(const std::string& path);
// Reads every row of a file; empty when it cannot be opened or a row fails.
std::vector<std::vector<uint8_t>> read_all_rows(const std::string& path, ImageFileOptions* options = nullptr);

// An Adobe CMYK JPEG (as written by print software): every pixel C, M, Y, K = the given bytes.
void write_cmyk_jpeg(const std::string& path, int width, int height, const uint8_t cmyk[4]);
// The pattern as a 4:2:0 RGB JPEG with a restart marker every `interval` MCUs.
void write_restart_jpeg(const std::string& path, int width, int height, unsigned interval);
// A tiled TIFF of the pattern (8-bit RGB or RGBA, 16-bit RGB), no compression.
void write_tiled_tiff(const std::string& path, int width, int height, int tile, ColorFormat format);
// A TIFF with an arbitrary sample layout (for refusals): photometric, bits, samples, planar config.
void write_odd_tiff(const std::string& path, int photometric, int bits, int samples, int planar);

// A layered-image document. planes holds channels planes of height * plane-row bytes (raw data);
// compression 1 packs each row with PackBits. layers > 0 adds a layer section with that count.
std::string psd_document(int version, int channels, int depth, int mode, int width, int height,
                         const std::vector<uint8_t>& planes, int compression, int layers = 0);
// PackBits encoding of one row (literal runs only, or one repeat run for constant rows).
std::vector<uint8_t> packbits(const std::vector<uint8_t>& row);

// The settings of the vector switch that bit-for-bit tests run under, as the targets switched off:
// none, the AVX-512 extensions (VBMI, VNNI), all of AVX-512, everything (the plain paths). Where
// the processor lacks a target, two settings run the same paths.
constexpr unsigned vector_settings[] = {0, vector_avx512_vbmi | vector_avx512_vnni,
                                        vector_avx512 | vector_avx512_vbmi | vector_avx512_vnni, vector_all};
// Names a setting of vector_settings for test messages.
const char* vector_setting_name(unsigned off);

// Switches the targets off for its lifetime, then puts the switch back as it was.
class VectorTargetsOff {
public:
    explicit VectorTargetsOff(unsigned off) : saved_(vector_disabled_targets()) { vector_disable_targets(off); }
    ~VectorTargetsOff() { vector_disable_targets(saved_); }
    VectorTargetsOff(const VectorTargetsOff&) = delete;
    VectorTargetsOff& operator=(const VectorTargetsOff&) = delete;

private:
    unsigned saved_;
};

// Runs `undo` when the scope ends, also when a failed assertion leaves the test early: puts back a
// process-wide test setting (a limit, a budget, a perturbation) for the tests after it.
class AtScopeEnd {
public:
    explicit AtScopeEnd(void (*undo)()) : undo_(undo) {}
    ~AtScopeEnd() { undo_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    void (*undo_)();
};
