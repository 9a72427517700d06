/*
 * Makes the small JPEGs that go with a panorama and the XML text that refers to them. Previews and
 * the thumbnails of panoramas that are not cubes are scaled row by row in memory by ScaledLoader,
 * finished there and written by write_jpeg, while cube thumbnails and device or custom faces go to
 * the engine's cutter through cut_face. The stepwise functions need an order: get the load size,
 * set the progress label, load, then finish, because loading and writing both move the run's one
 * progress line. The fragment builders repeat the path checks of make_face_images, so both skip
 * the same image sets.
 */
#include "tilemill/smallimages.h"

#include "engine/cutter/cutter.h"
#include "engine/folders.h"
#include "engine/imagefile/imagefile.h"
#include "engine/resize/filters.h"
#include "engine/resize/resizer.h"
#include "engine/stdoutprint.h"
#include "tilemill/documents.h"
#include "tilemill/nametemplates.h"
#include "tilemill/paths.h"
#include "tilemill/progresshooks.h"
#include "tilemill/run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Copies three of the four bytes of each pixel, so alpha does not reach the file. A file that
// cannot be created, written or closed gives one error line and false.
bool write_jpeg(TilerRun& run, const std::string& path, const RgbaImage& img)
{
    ImageFileOptions o;
    o.jpeg_quality = 85;
    o.jpeg_sampling_h = 2;
    o.jpeg_sampling_v = 1;
    o.jpeg_optimize = true;
    o.xdpi = o.ydpi = 72;
    make_parent_folders(path);
    ImageFile* f = create_image_file(path, kind_jpeg, img.width, img.height, color_rgb8, &o);
    if (!f) {
        print_flushed("ERROR: unable to create file %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> row(size_t(img.width) * 3);
    bool ok = true;
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* p = img.row(y);
        for (int x = 0; x < img.width; ++x) std::memcpy(&row[size_t(x) * 3], p + size_t(x) * 4, 3);
        // The write stands before "&& ok", so later rows are still written after one fails, and
        // their success cannot hide the failure.
        ok = write_image_line(f, row.data()) && ok;
        progress_update(run.progress, y + 1, img.height);
    }
    // The close also comes first, so the file is closed even after a failed row, and a failed
    // close counts as a failed write.
    ok = close_image_file(f) && ok;
    progress_update(run.progress, 1, 1);
    if (!ok) print_flushed("ERROR: unable to create file %s\n", path.c_str());
    return ok;
}

// Smoothing, grey and the cube strip, then the file: the shared end of every preview.
bool finish_preview(TilerRun& run, const PanoramaJob& job, RgbaImage image, bool flat, bool wrap, bool strip)
{
    const TilingSettings& s = run.settings;
    // Smoothing has to come before the cube strip: it treats the picture as one connected image,
    // while in the strip separate faces lie on top of each other and would blur into their
    // neighbours.
    smooth_preview(image, s.previewsmooth, flat, wrap);
    if (s.graypreview) make_gray(image);
    if (strip) image = cube_strip(image, s.previewcssize);
    return write_jpeg(run, job.preview_path, image);
}

// A device image path of one side: "%s" becomes the side letter, tile placeholders are expanded.
std::string side_path(const TilerRun& run, const PanoramaJob& job, const std::string& expanded, char side)
{
    TileTemplateArgs a;
    a.side = side;
    a.base_name = job.base;
    a.frame = job.frame;
    a.frames = job.frames;
    // For side_any the "%s" is hidden behind the byte 1 while the template is expanded and put
    // back afterwards, so it survives into the URL. With side 'l', "m_%s.jpg" becomes "m_l.jpg"
    // before the expansion.
    std::string marked = replace_all(expanded, "%s", side == side_any ? "\x01" : std::string(1, side));
    return replace_all(expand_tile_template(marked, a, run.settings.indexbase), "\x01", "%s");
}

// One square JPEG to be cut from a cube face. Zero in quality or subsampling means unset; cut_face
// then uses 85 and 420.
struct FaceJob {
    int size = 0;
    std::string path;
    std::string label_word;
    int quality = 0, subsampling = 0;
    bool optimize = true, progressive = false;
    std::string filter;
};

// Has the cutter scale a whole cube face into one file. The path must already carry its side
// letter, since it is passed on unchanged as the output pattern.
bool cut_face(TilerRun& run, const PanoramaInput& pano, int side, const FaceJob& f)
{
    const TilingSettings& s = run.settings;
    CutJob job;
    job.quiet = s.quiet;
    job.display_level = 1;
    job.input_path = pano.faces[side];
    job.output_pattern = f.path;
    // Tile width and output width are the same number, so the scaled face is not split across: a
    // size of 1024 gives one tile 1024 wide.
    job.tile_width = f.size;
    job.resize = true;
    job.output_width = job.output_height = f.size;
    job.jpeg_quality = f.quality ? f.quality : 85;
    job.jpeg_subsampling = f.subsampling ? f.subsampling : 420;
    job.jpeg_optimize = f.optimize;
    job.jpeg_progressive = f.progressive;
    cut_set_filter(job, f.filter.c_str());
    job.progress = progress_hooks_for(run.progress);
    progress_clear(run.progress);
    char label[1024];
    std::snprintf(label, sizeof label, "   %s image %dx%d - %s -", f.label_word.c_str(), f.size, f.size,
                  file_name_part(f.path).c_str());
    progress_set_label(run.progress, label);
    return cut_image(job);
}

// Leaves size, path and label_word unset; the caller has to fill them in before cut_face.
FaceJob settings_face_job(const TilingSettings& s)
{
    FaceJob f;
    f.quality = s.jpegquality;
    f.subsampling = s.jpegsubsamp;
    f.optimize = s.jpegoptimize;
    f.progressive = s.jpegprogressive;
    f.filter = s.filter;
    return f;
}

// "filter=", "jpegquality=", ... in a custom image set's settings override the run's.
void apply_image_settings(const std::string& text, FaceJob& f)
{
    // The key is searched in a lowercased copy but the value is cut from the original text at the
    // same offsets, which keeps its case. In "Filter=Hanning;jpegquality=90" the key is found at
    // 0, and the value runs from 7 up to the semicolon at 14, giving "Hanning". The first match
    // counts; without one, out is left alone.
    auto value_of = [&](const char* key, std::string& out) {
        size_t pos = lower_ascii(text).find(key);
        if (pos == std::string::npos) return false;
        size_t start = pos + std::strlen(key), end = start;
        while (end < text.size() && !std::strchr(" \t,;", text[end])) ++end;
        out = text.substr(start, end - start);
        return true;
    };
    std::string v;
    if (value_of("filter=", v)) f.filter = v;
    // 0 lies in the accepted range, but cut_face reads it as unset and uses 85.
    if (value_of("jpegquality=", v)) f.quality = parse_int_clamped(v, f.quality, 0, 100);
    if (value_of("jpegsubsamp=", v)) {
        int sub = parse_int_clamped(v, f.subsampling, -2147483647, 2147483647);
        // An unknown subsampling value leaves the former one in force.
        if (jpeg_sampling_known(sub)) f.subsampling = sub;
    }
    if (value_of("jpegoptimize=", v)) f.optimize = parse_flag(v, f.optimize);
    if (value_of("jpegprogressive=", v)) f.progressive = parse_flag(v, f.progressive);
}

// Has to run before a caller looks for "%s", because only the expanded path shows whether a side
// placeholder is there.
std::string expanded(const PanoramaJob& job, const std::string& tmpl)
{
    return expand_input_placeholders(tmpl, job.full_base, job.base);
}

// The short syntax gives one cube element whose URL keeps "%s"; the long one gives six elements,
// each with its side letter filled in.
std::string cube_set_fragment(const TilerRun& run, const PanoramaJob& job, const std::string& path, const char* element)
{
    std::string out = std::string("[TABS]\t<") + element + ">\n";
    if (run.settings.cubeshortsyntax) {
        out +=
            "[TABS]\t\t<cube url=\"" + xml_url("[PATH]", job.xml_path, side_path(run, job, path, side_any)) + "\" />\n";
    } else {
        for (int side = 0; side < 6; ++side) {
            std::string name = cube_side_names[side];
            // Padding to five characters lines up the url attributes: "up" takes as much room as
            // "front".
            name.resize(5, ' ');
            out += "[TABS]\t\t<" + name + " url=\"" +
                   xml_url("[PATH]", job.xml_path, side_path(run, job, path, cube_side_letters[side])) + "\" />\n";
        }
    }
    return out + "[TABS]\t</" + element + ">\n";
}

}  // namespace

// Has to succeed before rows are fed. On a fresh loader that was refused, resizer_ is still null
// and row does nothing.
bool ScaledLoader::begin(int src_width, int src_height, ColorFormat format)
{
    format_ = format;
    src_width_ = src_width;
    src_height_ = src_height;
    if (format != color_rgb8 && format != color_rgba8 && format != color_rgb16 && format != color_rgba16) return false;
    // Channels are filtered independently, so RGB rows scaled as RGB and given alpha 0 afterwards
    // are the same bytes as RGB rows widened to RGBA first: the cheaper way round.
    channels_ = format == color_rgb8 || format == color_rgb16 ? 3 : 4;
    // The resizer is given an 8-bit format even for 16-bit sources, because row narrows the
    // samples before feeding them.
    resizer_.reset(resizer_create(width_, height_, src_width, src_height, channels_ == 3 ? color_rgb8 : color_rgba8,
                                  filter_hanning, true));
    if (!resizer_) return false;
    image = RgbaImage(width_, height_);
    narrow_.resize(size_t(src_width) * channels_);
    out_row_.resize(size_t(width_) * channels_);
    produced_ = 0;
    return true;
}

// Callers must have checked that produced_ is below height_, because the next image row is written
// without a further test.
void ScaledLoader::take_output()
{
    uint8_t* dst = image.row(produced_++);
    if (channels_ == 4) {
        std::memcpy(dst, out_row_.data(), out_row_.size());
        return;
    }
    for (int x = 0; x < width_; ++x) {
        std::memcpy(dst + size_t(x) * 4, &out_row_[size_t(x) * 3], 3);
        dst[size_t(x) * 4 + 3] = 0;
    }
}

// Rows must come once each from top to bottom, as the resizer builds its output from the sequence
// of calls; y only feeds the progress count.
void ScaledLoader::row(const uint8_t* raw, int y)
{
    if (!resizer_) return;
    const uint8_t* row = raw;
    if (format_ == color_rgb16 || format_ == color_rgba16) {
        const uint16_t* wide = reinterpret_cast<const uint16_t*>(raw);
        // 65535 becomes 255 and 255 becomes 0. Samples are read in the machine's own byte order.
        for (size_t i = 0; i < narrow_.size(); ++i) narrow_[i] = uint8_t(wide[i] >> 8);
        row = narrow_.data();
    }
    // Reported before the early return below, so the count still reaches src_height_ when the last
    // output row is done before the last source row.
    if (live) progress_update(*live, y + 1, src_height_);
    // A source row may complete no output row, and then there is nothing to store. When enlarging
    // it can complete several; feeding null afterwards draws out the rest.
    if (produced_ >= height_ || !resizer_feed(resizer_.get(), row, out_row_.data())) return;
    take_output();
    while (produced_ < height_ && resizer_feed(resizer_.get(), nullptr, out_row_.data())) take_output();
}

// Needs the source height stored by begin; before that it is 0 and nothing is shown.
void ScaledLoader::replay_progress(ProgressLine& line) const
{
    for (int y = 0; y < src_height_; ++y) progress_update(line, y + 1, src_height_);
}

// The result is assigned only at the end, so out keeps its former content on failure.
bool load_scaled(TilerRun& run, const std::string& path, int width, int height, RgbaImage& out)
{
    ImageFile* f = open_image_file(path);
    if (!f) {
        print_flushed("ERROR: unable to open inputimage %s\n", path.c_str());
        return false;
    }
    ScaledLoader loader(width, height);
    loader.live = &run.progress;
    if (!loader.begin(f->width, f->height, f->color_format)) {
        close_image_file(f);
        print_flushed("ERROR: unsupported color format! (only 8bit RGB or RGBA)\n");
        return false;
    }
    std::vector<uint8_t> raw(f->row_bytes);
    for (int y = 0; y < f->height; ++y) {
        // An unreadable line goes in as zeros instead of being skipped, so the resizer still gets
        // the full number of rows and the ones below stay in place.
        if (!read_image_line(f, raw.data())) std::fill(raw.begin(), raw.end(), 0);
        loader.row(raw.data(), y);
    }
    close_image_file(f);
    out = std::move(loader.image);
    return true;
}

std::string preview_element(const TilerRun& run, const PanoramaInput&, const PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    if (!s.preview || s.frames) return "";
    return "<preview url=\"" + xml_url(s.previewpathxml, job.xml_path, job.preview_path) + "\" />";
}

// A sphere gets 2:1 whatever the shape of its source. Others keep their proportions: 6000x2000
// with previewspsize 1024 gives 1024x341.
void panorama_preview_size(const TilerRun& run, const PanoramaInput& pano, int& w, int& h)
{
    const TilingSettings& s = run.settings;
    if (pano.type == pano_sphere) {
        w = s.previewspsize;
        h = s.previewspsize / 2;
        return;
    }
    int longer = s.previewspsize;
    if (pano.width >= pano.height) {
        w = longer;
        h = int(1LL * pano.height * longer / pano.width);
        // The shorter side is held at 16 or more by enlarging both, so the longer one can exceed
        // the setting: 10000x100 at 1024 would be 10 high and becomes 1600x16.
        if (h < 16) h = 16, w = int(1LL * pano.width * 16 / pano.height);
    } else {
        h = longer;
        w = int(1LL * pano.width * longer / pano.height);
        if (w < 16) w = 16, h = int(1LL * pano.height * 16 / pano.width);
    }
}

void start_preview_report(TilerRun& run)
{
    if (run.settings.quiet) return;
    progress_clear(run.progress);
    progress_set_label(run.progress, "   making preview image -");
}

// Anything but a sphere is smoothed as flat, and wraps only when a full turn makes its left and
// right edges meet. Only a sphere can become a strip, since cube_strip samples an equirectangular
// image.
bool finish_panorama_preview(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, RgbaImage image)
{
    if (pano.type == pano_sphere)
        return finish_preview(run, job, std::move(image), false, true, run.settings.cspreview);
    return finish_preview(run, job, std::move(image), true, pano.hfov >= 360, false);
}

bool make_panorama_preview(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job)
{
    start_preview_report(run);
    int w, h;
    panorama_preview_size(run, pano, w, h);
    RgbaImage image;
    if (!load_scaled(run, pano.file, w, h, image)) return false;
    return finish_panorama_preview(run, pano, job, std::move(image));
}

// All six faces must be loaded, in the order left, front, right, back, up, down. Going through a
// sphere lets cubes share the smoothing of sphere previews; with cspreview the strip is then
// sampled back from the smoothed sphere.
bool make_cube_preview(TilerRun& run, const PanoramaJob& job, const RgbaImage faces[6])
{
    const TilingSettings& s = run.settings;
    if (!s.quiet) {
        progress_clear(run.progress);
        progress_set_label(run.progress, "   making preview image -");
    }
    RgbaImage sphere = equirect_from_faces(faces, s.previewspsize, s.previewspsize / 2);
    return finish_preview(run, job, std::move(sphere), false, true, s.cspreview);
}

std::string thumbnail_path(const TilerRun& run, const PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    if (!s.makethumb || s.frames) return "";
    return job.thumb_path;
}

// False covers both a thumbnail that is not asked for and one without a path.
// make_panorama_thumbnail returns true for either, so the run goes on.
bool thumbnail_wanted(TilerRun& run, const PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    if (!s.makethumb || s.frames) return false;
    if (job.thumb_path.empty()) {
        print_flushed("ERROR: thumb image path problem...\n");
        return false;
    }
    return true;
}

// Scaled to the thumbnail's height (or width), of which the middle square is kept: the view ahead.
void thumbnail_load_size(const TilerRun& run, const PanoramaInput& pano, int& w, int& h)
{
    // The shorter side becomes thumbsize and the longer one follows: 6000x2000 at 240 loads as
    // 720x240.
    int size = run.settings.thumbsize;
    bool wide = pano.width >= pano.height;
    w = wide ? std::max(size, int(1LL * pano.width * size / pano.height)) : size;
    h = wide ? size : std::max(size, int(1LL * pano.height * size / pano.width));
}

void start_thumbnail_report(TilerRun& run, const PanoramaJob& job)
{
    int size = run.settings.thumbsize;
    progress_clear(run.progress);
    char label[1024];
    std::snprintf(label, sizeof label, "   thumb image %dx%d - %s -", size, size,
                  file_name_part(job.thumb_path).c_str());
    progress_set_label(run.progress, label);
}

// Needs an image of at least thumbsize both ways, as thumbnail_load_size gives. From 720x240 at
// 240, x0 is 240 and y0 is 0, so columns 240 to 479 are kept.
bool finish_panorama_thumbnail(TilerRun& run, const PanoramaJob& job, const RgbaImage& scaled)
{
    int size = run.settings.thumbsize;
    RgbaImage square(size, size);
    int x0 = (scaled.width - size) / 2, y0 = (scaled.height - size) / 2;
    for (int y = 0; y < size; ++y) std::memcpy(square.row(y), scaled.row(y0 + y) + size_t(x0) * 4, size_t(size) * 4);
    return write_jpeg(run, job.thumb_path, square);
}

bool make_panorama_thumbnail(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job)
{
    if (!thumbnail_wanted(run, job)) return true;
    start_thumbnail_report(run, job);
    int w, h;
    thumbnail_load_size(run, pano, w, h);
    RgbaImage scaled;
    if (!load_scaled(run, pano.file, w, h, scaled)) return false;
    return finish_panorama_thumbnail(run, job, scaled);
}

// A failed load or cut returns false at once, while an unusable path only prints a message and
// skips that image.
bool make_face_images(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, int side,
                      RgbaImage preview_faces[6], bool preview_ready)
{
    TilingSettings& s = run.settings;
    if (s.preview && !s.frames) {
        if (!s.quiet) print_flushed("   downsampling for preview... \r");
        if (!preview_ready) {
            // Strip previews load faces at the strip's own face size; otherwise a previewspsize of
            // 1024 loads faces of 512x512.
            int size = s.cspreview ? s.previewcssize : s.previewspsize / 2;
            bool quiet = s.quiet;
            // The setting is put back before the result is tested, so a failed load does not leave
            // the run quiet.
            s.quiet = true;
            bool ok = load_scaled(run, pano.faces[side], size, size, preview_faces[side]);
            s.quiet = quiet;
            if (!ok) return false;
        }
    }
    if (side == 1 && s.makethumb && !s.frames) {
        if (job.thumb_path.empty()) {
            print_flushed("ERROR: thumb image path problem...\n");
        } else {
            FaceJob f = settings_face_job(s);
            f.size = s.thumbsize;
            f.path = job.thumb_path;
            f.label_word = "thumb";
            if (!cut_face(run, pano, side, f)) return false;
        }
    }
    struct Device {
        bool wanted;
        const std::string& path;
        int size;
        const char* word;
    } devices[] = {{s.buildmobileimages, job.mobile_path, s.buildmobileres, "mobile"},
                   {s.buildtabletimages, job.tablet_path, s.buildtabletres, "tablet"}};
    for (const Device& d : devices) {
        if (!d.wanted) continue;
        // Without a side placeholder the six faces would all go to the same file, so the set is
        // skipped. The message is printed for side 0 only, once per cube instead of six times.
        if (d.path.find("%s") == std::string::npos) {
            if (side == 0) print_flushed("\nERROR: %s image path problem - no cube side placeholder!\n\n", d.word);
            continue;
        }
        FaceJob f = settings_face_job(s);
        f.size = d.size;
        f.path = side_path(run, job, d.path, cube_side_letters[side]);
        f.label_word = d.word;
        if (!cut_face(run, pano, side, f)) return false;
    }
    for (const CustomImageSpec& c : s.customimages) {
        if (c.size <= 0 || c.path.empty()) continue;
        std::string path = expanded(job, c.path);
        if (path.find("%s") == std::string::npos) {
            if (side == 0)
                print_flushed("\nERROR: customimage[%s] path problem - no cube side placeholder!\n\n", c.name.c_str());
            continue;
        }
        // The run's values go in first and the set's own on top, so keys missing from
        // imagesettings keep the run's values.
        FaceJob f = settings_face_job(s);
        apply_image_settings(c.imagesettings, f);
        f.size = c.size;
        f.path = side_path(run, job, path, cube_side_letters[side]);
        f.label_word = c.name;
        if (!cut_face(run, pano, side, f)) return false;
    }
    return true;
}

std::string device_fragments(const TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    if (pano.type != pano_cube) return "";
    std::string out;
    if (s.buildmobileimages && job.mobile_path.find("%s") != std::string::npos)
        out += cube_set_fragment(run, job, job.mobile_path, "mobile");
    if (s.buildtabletimages && job.tablet_path.find("%s") != std::string::npos)
        out += cube_set_fragment(run, job, job.tablet_path, "tablet");
    for (const CustomImageSpec& c : s.customimages) {
        if (c.size <= 0 || c.path.empty()) continue;
        std::string path = expanded(job, c.path);
        if (path.find("%s") == std::string::npos) continue;
        // Custom sets keep "%s" in their URL even when cubeshortsyntax is off.
        std::string url = xml_url("[PATH]", job.xml_path, side_path(run, job, path, side_any));
        std::string xml = replace_all(c.xml, "[PATH]", url);
        // Continued lines get the same indent as the first: "<a/>[NL]<b/>" ends up as two lines
        // that both start with [TABS] and a tab.
        xml = replace_all(xml, "[NL]", "\n[TABS]\t");
        xml = replace_all(xml, "[TAB]", "\t");
        if (!xml.empty()) out += "[TABS]\t" + xml + "\n";
    }
    return out;
}
