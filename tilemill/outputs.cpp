/*
 * Carries one panorama from its level plan to its written documents. make_panorama_outputs plans
 * and reports, then make_levels runs cut_level for each level and side, and the small images are
 * made along the way while level 0 is handled. Each level is cut from the source image, not from
 * the level above it. A step that returns false ends the work at once, before write_documents is
 * reached.
 */
#include "engine/cutter/cutter.h"
#include "tilemill/documents.h"
#include "tilemill/paths.h"
#include "tilemill/progresshooks.h"
#include "tilemill/run.h"
#include "tilemill/smallimages.h"

#include <cstdio>

namespace {

// Tiles needed to cover a length: 4000 by 512 gives 8. A zero tile size gives 0 instead of a
// division by zero.
int ceil_div(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// The tile template of one level (and side): what the cutter fills with rows and columns.
std::string level_tile_template(const TilingSettings& s, const PanoramaJob& job, const LevelPlan& plan, int k,
                                char side)
{
    TileTemplateArgs a;
    a.side = side;
    // Level numbers run against the index: with 4 levels, k = 0 is level 4 and k = 3 is level 1.
    // a.index keeps its default of -1, so rows and columns stay as placeholders.
    a.level = plan.levels - k;
    a.levels = plan.levels;
    a.max_index = plan.max_tiles;
    a.base_name = job.base;
    a.frame = job.frame;
    a.frames = job.frames;
    std::string t = expand_tile_template(job.tile_path, a, s.indexbase);
    if (s.manualjpegcompression) {
        // The search starts after the last slash, so a folder name containing ".jpg" is left
        // alone. Without a slash npos + 1 wraps to 0 and the whole string is searched.
        size_t name = t.find_last_of('/') + 1;
        size_t jpg = t.find(".jpg", name);
        if (jpg != std::string::npos) t.replace(jpg, 4, ".tif");
    }
    return t;
}

bool cut_level(TilerRun& run, const PanoramaInput& pano, const LevelPlan& plan, int k, const std::string& source,
               const std::string& tiles, int source_w, int source_h)
{
    const TilingSettings& s = run.settings;
    int w = plan.level_size[k].width, h = plan.level_size[k].height, t = plan.tilesize;
    // Equal paths mean that the conversion has already written this face to its final place
    // (convert_to_cube without multires). Cutting it would read and write the same file.
    if (source == tiles) {
        if (!s.quiet) say("   making image: %s\r", file_name_part(tiles).c_str());
        return true;
    }
    progress_clear(run.progress);
    char label[2048];
    std::snprintf(label, sizeof label, "   level %d - %dx%d - %s %dx%d (%d) -", plan.levels - k, w, h,
                  file_name_part(tiles).c_str(), ceil_div(w, t), ceil_div(h, t), ceil_div(w, t) * ceil_div(h, t));
    progress_set_label(run.progress, label);
    CutJob job;
    job.quiet = s.quiet;
    job.display_level = 1;
    job.input_path = source;
    job.output_pattern = tiles;
    job.tile_width = t;
    job.first_index = s.indexbase;
    // A level that has the size of the source is cut without resampling. Snapping or a size limit
    // can make even level 0 differ from the source.
    if (w != source_w || h != source_h) {
        job.resize = true;
        job.output_width = w;
        job.output_height = h;
        // Only a full 360 degree image that is not a cube has left and right edges that meet.
        job.wrap = pano.type != pano_cube && pano.hfov >= 360;
    }
    if (s.intilesize.width > 0) {
        job.tiled_input = true;
        job.input_tile_width = s.intilesize.width;
        job.input_tile_height = s.intilesize.height;
        job.input_width = s.insize.width;
        job.input_height = s.insize.height;
        job.first_input_index = s.inindexbase;
    }
    // Zero in the settings means "not set" for quality and subsampling.
    job.jpeg_quality = s.jpegquality ? s.jpegquality : 85;
    job.jpeg_subsampling = s.jpegsubsamp ? s.jpegsubsamp : 420;
    job.jpeg_optimize = s.jpegoptimize;
    job.jpeg_progressive = s.jpegprogressive;
    cut_set_filter(job, s.filter.c_str());
    attach_cut_hooks(job, run.progress);
    return cut_image(job);
}

// Every level, largest first; for cubes each side, with the level-0 side images along the way.
bool make_levels(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, const LevelPlan& plan,
                 RgbaImage preview_faces[6])
{
    const TilingSettings& s = run.settings;
    for (int k = 0; k < plan.levels; ++k) {
        if (pano.type != pano_cube) {
            if (!cut_level(run, pano, plan, k, pano.file, level_tile_template(s, job, plan, k, side_none), pano.width,
                           pano.height))
                return false;
            // The thumbnail is made once, straight after the largest level. Later levels must not
            // repeat it.
            if (k == 0 && !make_panorama_thumbnail(run, pano, job)) return false;
            continue;
        }
        for (int side = 0; side < 6; ++side) {
            std::string tiles = level_tile_template(s, job, plan, k, cube_side_letters[side]);
            if (!cut_level(run, pano, plan, k, pano.faces[side], tiles, pano.width, pano.height)) return false;
            // preview_faces is handed over for each side in turn during level 0; make_cube_preview
            // needs the array after the loop.
            if (k == 0 && !make_face_images(run, pano, job, side, preview_faces)) return false;
        }
    }
    return true;
}

void report_plan(const TilerRun& run, const PanoramaJob& job, const LevelPlan& plan)
{
    const TilingSettings& s = run.settings;
    // With frames the plan is printed for the first one only.
    if (s.quiet || (s.frames && job.index > 0)) return;
    std::string sizes;
    for (int k = 0; k < plan.levels; ++k)
        sizes += (k ? ", " : "") + std::to_string(plan.level_size[k].width) + "x" +
                 std::to_string(plan.level_size[k].height);
    say(" - tilesize: %d, levels: %d (%s)\n", plan.tilesize, plan.levels, sizes.c_str());
}

}  // namespace

bool make_panorama_outputs(TilerRun& run, PanoramaInput& pano, PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    LevelPlan plan = plan_levels(pano.type, pano.width, pano.height, s);
    report_plan(run, job, plan);
    if (!s.quiet) {
        if (!s.frames)
            say(" - making images...\n");
        else if (!job.conversion_reported)
            say(" - processing frame %s...\n",
                file_name_part(pano.type == pano_cube ? pano.faces[0] : pano.file).c_str());
    }

    bool with_preview = s.preview && !s.frames;
    // A flat source can give its preview before the cutting starts. The cube preview has to wait
    // until make_levels has been through all six sides.
    if (with_preview && pano.type != pano_cube && !make_panorama_preview(run, pano, job)) return false;

    PanoramaDocumentParts parts;
    parts.image = build_image_element(s, pano, job, plan, device_fragments(run, pano, job));
    // Both elements are built from the plan and the job before the long cutting work; only the
    // thumbnail path is asked for afterwards.
    parts.preview = preview_element(run, pano, job);
    RgbaImage preview_faces[6];
    if (!make_levels(run, pano, job, plan, preview_faces)) return false;
    if (with_preview && pano.type == pano_cube && !make_cube_preview(run, job, preview_faces)) return false;
    progress_clear(run.progress);

    parts.thumb = thumbnail_path(run, job);
    write_documents(s, run.config_path, run.templates, run.documents, run.progress, pano, job, parts);
    return true;
}
