#include "tilemill/levelcutter.h"

#include "engine/cutter/cutter.h"
#include "engine/cutter/rowpipeline.h"
#include "engine/imagefile/imagefile.h"
#include "engine/stdoutprint.h"
#include "tilemill/documents.h"
#include "tilemill/nametemplates.h"
#include "tilemill/paths.h"
#include "tilemill/progresshooks.h"
#include "tilemill/smallimages.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int ceil_div(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// The tile template of one level (and side): what the cutter fills with rows and columns.
std::string level_tile_template(const TilingSettings& s, const PanoramaJob& job, const LevelPlan& plan, int k,
                                char side)
{
    std::string t = level_template(s, job, plan, k, side, false);
    if (s.manualjpegcompression) {
        size_t name = t.find_last_of('/') + 1;
        size_t jpg = t.find(".jpg", name);
        if (jpg != std::string::npos) t.replace(jpg, 4, ".tif");
    }
    return t;
}

// What one face's pass said while it ran beside the others: kept to be printed in its turn.
struct FaceMessages {
    std::mutex lock;
    std::string text;
};

// One (level, side) of the pyramid: its cutter job and the label of its progress line.
struct LevelCut {
    FaceMessages* messages = nullptr;  // set: console lines are kept there instead of printed
    CutJob job;
    ProgressLine* line = nullptr;
    std::string label;
    bool in_place = false;  // the source already is this level's file: nothing to cut
    std::string tiles;
};

void start_level_report(void* user, int count, const int*)
{
    LevelCut& c = *static_cast<LevelCut*>(user);
    progress_clear(*c.line);
    progress_set_label(*c.line, c.label);
    progress_set_weights(*c.line, count, nullptr);
}

void prepare_level(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& pj, const LevelPlan& plan, int k,
                   const std::string& source, char side, LevelCut& c)
{
    const TilingSettings& s = run.settings;
    int w = plan.level_size[k].width, h = plan.level_size[k].height, t = plan.tilesize;
    c.tiles = level_tile_template(s, pj, plan, k, side);
    c.line = &run.progress;
    c.in_place = source == c.tiles;
    char label[2048];
    std::snprintf(label, sizeof label, "   level %d - %dx%d - %s %dx%d (%d) -", plan.levels - k, w, h,
                  file_name_part(c.tiles).c_str(), ceil_div(w, t), ceil_div(h, t), ceil_div(w, t) * ceil_div(h, t));
    c.label = label;
    CutJob& job = c.job;
    job.quiet = s.quiet;
    job.display_level = 1;
    job.input_path = source;
    job.output_pattern = c.tiles;
    job.tile_width = t;
    job.first_index = s.indexbase;
    if (w != pano.width || h != pano.height) {
        job.resize = true;
        job.output_width = w;
        job.output_height = h;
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
    job.jpeg_quality = s.jpegquality ? s.jpegquality : 85;
    job.jpeg_subsampling = s.jpegsubsamp ? s.jpegsubsamp : 420;
    job.jpeg_optimize = s.jpegoptimize;
    job.jpeg_progressive = s.jpegprogressive;
    cut_set_filter(job, s.filter.c_str());
    // The level's own start report (label, cleared line) in front of the tiler's usual hooks.
    job.progress = progress_hooks_for(*c.line);
    job.progress.user = &c;
    job.progress.set_weights = start_level_report;
    job.progress.next_step = [](void* u, int n) { progress_next_step(*static_cast<LevelCut*>(u)->line, n); };
    job.progress.progress = [](void* u, long long done, long long total) {
        progress_update(*static_cast<LevelCut*>(u)->line, done, total);
    };
}

// Cuts every level of one source in a single pass. The largest level reports live unless
// `defer_all`; the others report later through report_level, in the order a level-by-level cut
// would have printed. Observers see every source row on the way.
bool cut_source(TilerRun& run, std::vector<LevelCut*>& cuts, bool defer_all = false,
                const std::vector<CutObserver>& observers = {})
{
    std::vector<CutJob> jobs;
    std::vector<LevelCut*> cutting;
    for (LevelCut* c : cuts) {
        if (c->in_place) continue;
        c->job.deferred_report = defer_all || !jobs.empty();
        jobs.push_back(c->job);
        cutting.push_back(c);
    }
    if (!defer_all && !cuts.empty() && cuts[0]->in_place && !run.settings.quiet)
        print_flushed("   making image: %s\r", file_name_part(cuts[0]->tiles).c_str());
    if (jobs.empty()) return true;
    if (!cut_levels(jobs.data(), int(jobs.size()), observers.data(), int(observers.size()))) return false;
    for (size_t i = 0; i < jobs.size(); ++i) cutting[i]->job = jobs[i];
    return true;
}

void report_level(TilerRun& run, LevelCut& c)
{
    if (c.in_place) {
        if (!run.settings.quiet) print_flushed("   making image: %s\r", file_name_part(c.tiles).c_str());
        return;
    }
    cut_report(c.job);
}

CutObserver observer_of(ScaledLoader& loader)
{
    CutObserver o;
    o.user = &loader;
    o.begin = [](void* u, int w, int h, ColorFormat format) { static_cast<ScaledLoader*>(u)->begin(w, h, format); };
    o.row = [](void* u, const unsigned char* row, int y) { static_cast<ScaledLoader*>(u)->row(row, y); };
    return o;
}

// Whether the preview and thumbnail can take their rows from the level pass: a single input file
// in a colour format they read.
bool can_share_pass(const TilingSettings& s, const std::string& path)
{
    if (s.intilesize.width > 0) return false;
    ImageFile* f = open_image_file(path);
    if (!f) return false;
    ColorFormat format = f->color_format;
    close_image_file(f);
    return format == color_rgb8 || format == color_rgba8 || format == color_rgb16 || format == color_rgba16;
}

// A panorama that is not a cube: the preview, every level and the thumbnail in one pass over the
// source, reported in the order preview, largest level, thumbnail, other levels.
bool make_panorama_levels(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, std::vector<LevelCut>& cuts)
{
    const TilingSettings& s = run.settings;
    bool preview = s.preview && !s.frames;
    bool thumb = s.makethumb && !s.frames && !job.thumb_path.empty();
    std::vector<LevelCut*> all;
    for (LevelCut& c : cuts) all.push_back(&c);
    if (!(preview || thumb) || !can_share_pass(s, pano.file)) {
        if (preview && !make_panorama_preview(run, pano, job)) return false;
        if (!cut_source(run, all)) return false;
        return make_panorama_thumbnail(run, pano, job);
    }
    int w, h;
    panorama_preview_size(run, pano, w, h);
    ScaledLoader preview_loader(w, h);
    thumbnail_load_size(run, pano, w, h);
    ScaledLoader thumb_loader(w, h);
    std::vector<CutObserver> observers;
    if (preview) {
        start_preview_report(run);
        preview_loader.live = &run.progress;
        observers.push_back(observer_of(preview_loader));
    }
    if (thumb) observers.push_back(observer_of(thumb_loader));
    if (!cut_source(run, all, preview, observers)) return false;
    if (preview) {
        if (!finish_panorama_preview(run, pano, job, std::move(preview_loader.image))) return false;
        report_level(run, cuts[0]);
    }
    if (thumbnail_wanted(run, job)) {
        start_thumbnail_report(run, job);
        thumb_loader.replay_progress(run.progress);
        if (!finish_panorama_thumbnail(run, job, thumb_loader.image)) return false;
    }
    return true;
}

void keep_message(void* user, const char* text)
{
    FaceMessages& m = *static_cast<LevelCut*>(user)->messages;
    std::lock_guard<std::mutex> guard(m.lock);
    m.text += text;
}

// The six faces' level passes of a cube, the level-0 side images after each; the other levels
// report afterwards. With threads to spare the faces are cut side by side, every report held back,
// then the console says what a face-by-face run says, face by face.
bool make_cube_levels(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, int levels,
                      std::vector<LevelCut>& cuts, RgbaImage preview_faces[6])
{
    const TilingSettings& s = run.settings;
    // The face scaled for the preview comes from the face's level pass when it can, instead of
    // reading the face once more after it.
    int preview_size = s.cspreview ? s.previewcssize : s.previewspsize / 2;
    auto of_side = [&](int side) {
        std::vector<LevelCut*> list;
        for (int k = 0; k < levels; ++k) list.push_back(&cuts[size_t(k) * 6 + size_t(side)]);
        return list;
    };
    auto preview_observers = [&](int side, ScaledLoader& loader) {
        std::vector<CutObserver> observers;
        if (s.preview && !s.frames && can_share_pass(s, pano.faces[side])) observers.push_back(observer_of(loader));
        return observers;
    };
    const int threads = image_thread_count();
    const int at_once = std::min(6, threads / 2);
    if (at_once < 2) {
        for (int side = 0; side < 6; ++side) {
            std::vector<LevelCut*> of_source = of_side(side);
            ScaledLoader preview_loader(preview_size, preview_size);
            if (!cut_source(run, of_source, false, preview_observers(side, preview_loader))) return false;
            bool preview_ready = preview_loader.image.width > 0;
            if (preview_ready) preview_faces[side] = std::move(preview_loader.image);
            if (!make_face_images(run, pano, job, side, preview_faces, preview_ready)) return false;
        }
        return true;
    }
    std::vector<std::unique_ptr<ScaledLoader>> loaders;
    FaceMessages messages[6];
    bool ok[6] = {};
    for (int side = 0; side < 6; ++side) {
        loaders.push_back(std::make_unique<ScaledLoader>(preview_size, preview_size));
        for (LevelCut* c : of_side(side)) {
            c->job.threads = std::max(2, threads / at_once);
            c->job.progress.message = keep_message;
            c->messages = &messages[side];
        }
    }
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < at_once; ++w)
        workers.emplace_back([&] {
            for (int side; (side = next.fetch_add(1)) < 6;) {
                std::vector<LevelCut*> of_source = of_side(side);
                ok[side] = cut_source(run, of_source, true, preview_observers(side, *loaders[size_t(side)]));
            }
        });
    for (std::thread& t : workers) t.join();
    for (int side = 0; side < 6; ++side) {
        print_flushed("%s", messages[side].text.c_str());
        if (!ok[side]) return false;
        std::vector<LevelCut*> of_source = of_side(side);
        report_level(run, *of_source[0]);
        bool preview_ready = loaders[size_t(side)]->image.width > 0;
        if (preview_ready) preview_faces[side] = std::move(loaders[size_t(side)]->image);
        if (!make_face_images(run, pano, job, side, preview_faces, preview_ready)) return false;
    }
    return true;
}

// Every level, largest first; for cubes each side, with the level-0 side images along the way.
bool make_levels(TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, const LevelPlan& plan,
                 RgbaImage preview_faces[6])
{
    int sides = pano.type == pano_cube ? 6 : 1;
    std::vector<LevelCut> cuts(size_t(plan.levels) * size_t(sides));
    auto at = [&](int k, int side) -> LevelCut& { return cuts[size_t(k) * size_t(sides) + size_t(side)]; };
    for (int side = 0; side < sides; ++side) {
        const std::string& source = pano.type == pano_cube ? pano.faces[side] : pano.file;
        char letter = pano.type == pano_cube ? cube_side_letters[side] : side_none;
        for (int k = 0; k < plan.levels; ++k) prepare_level(run, pano, job, plan, k, source, letter, at(k, side));
    }
    if (pano.type != pano_cube) {
        if (!make_panorama_levels(run, pano, job, cuts)) return false;
    } else if (!make_cube_levels(run, pano, job, plan.levels, cuts, preview_faces)) {
        return false;
    }
    for (int k = 1; k < plan.levels; ++k)
        for (int side = 0; side < sides; ++side) report_level(run, at(k, side));
    return true;
}

void report_plan(const TilerRun& run, const PanoramaJob& job, const LevelPlan& plan)
{
    const TilingSettings& s = run.settings;
    if (s.quiet || (s.frames && job.index > 0)) return;
    std::string sizes;
    for (int k = 0; k < plan.levels; ++k)
        sizes += (k ? ", " : "") + std::to_string(plan.level_size[k].width) + "x" +
                 std::to_string(plan.level_size[k].height);
    print_flushed(" - tilesize: %d, levels: %d (%s)\n", plan.tilesize, plan.levels, sizes.c_str());
}

}  // namespace

bool make_panorama_outputs(TilerRun& run, PanoramaInput& pano, PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    LevelPlan plan;
    if (run.restore_multires) {
        // Multi-resolution only because its one level needs several tiles: the tile path has no
        // level number, so further levels would overwrite these tiles.
        TilingSettings single = s;
        single.multires = false;
        plan = plan_levels(pano.type, pano.width, pano.height, single);
    } else {
        plan = plan_levels(pano.type, pano.width, pano.height, s);
    }
    report_plan(run, job, plan);
    if (!s.quiet) {
        if (!s.frames)
            print_flushed(" - making images...\n");
        else if (!job.conversion_reported)
            print_flushed(" - processing frame %s...\n",
                          file_name_part(pano.type == pano_cube ? pano.faces[0] : pano.file).c_str());
    }

    bool with_preview = s.preview && !s.frames;

    PanoramaDocumentParts parts;
    parts.image = build_image_element(s, pano, job, plan, device_fragments(run, pano, job));
    parts.preview = preview_element(run, pano, job);
    RgbaImage preview_faces[6];
    if (!make_levels(run, pano, job, plan, preview_faces)) return false;
    if (with_preview && pano.type == pano_cube && !make_cube_preview(run, job, preview_faces)) return false;
    progress_clear(run.progress);

    parts.thumb = thumbnail_path(run, job);
    write_documents(s, run.config_path, run.templates, run.documents, run.progress, pano, job, parts);
    return true;
}
