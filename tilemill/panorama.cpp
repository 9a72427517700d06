/*
 * Takes one panorama of the run from its input names to its finished outputs. process_panorama
 * derives the base names, settles the fields of view, converts a full sphere or cylinder to cube
 * faces if asked to, expands the output paths, reports, and hands over to make_panorama_outputs.
 * Later steps read what earlier ones stored in the job and in the panorama itself, so their order
 * matters. Some state outlives a call: the names of the first panorama, which all frames share,
 * and a multires setting switched on for a single panorama.
 */
#include "engine/cubeshift/cubeshift.h"
#include "engine/cutter/tilename.h"
#include "engine/imagefile/imagesize.h"
#include "engine/interrupt.h"
#include "engine/stdoutprint.h"
#include "tilemill/conversion.h"
#include "tilemill/levelcutter.h"
#include "tilemill/levels.h"
#include "tilemill/nametemplates.h"
#include "tilemill/paths.h"
#include "tilemill/run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double pi = 3.14159265358979323846;
// Equal to single_level_tile_size in levels.h, so the tile count in expand_paths agrees with the
// tile edge of the level plan.
constexpr int single_tile_size = 4000;  // tile edge of a panorama that is not multi-resolution

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Cuts the name at the last occurrence of `suffix`, unless a letter follows it (when required).
bool cut_at_last(std::string& name, const char* suffix, bool letter_blocks)
{
    // Only the last occurrence is tested; an earlier one is not tried when a letter blocks it.
    // Whatever follows the suffix goes too, so "room_l_2" becomes "room".
    size_t pos = name.rfind(suffix);
    if (pos == std::string::npos) return false;
    size_t after = pos + std::strlen(suffix);
    if (letter_blocks && after < name.size() && is_letter(name[after])) return false;
    name.resize(pos);
    return true;
}

// Works on bytes, not characters: a two-byte UTF-8 letter has both bytes above 127 and so ends up
// as two underscores.
bool is_filtered_byte(unsigned char c)
{
    return c <= 32 || c >= 127 || std::strchr("\"$%&'*,./:;<=>?[\\]`", c) != nullptr;
}

// The full base name and base name of the panorama.
void derive_names(TilerRun& run, const PanoramaInput& pano, PanoramaJob& job)
{
    const TilingSettings& s = run.settings;
    std::string name = strip_extension(pano.type == pano_cube ? pano.faces[0] : pano.file);
    if (pano.type == pano_cube) {
        // In "room_left" the letter after "_l" blocks the first cut and the second one gives
        // "room". The bare "left" is tried last, without the letter check, and turns "roomleft"
        // into "room".
        if (!cut_at_last(name, "_l", true) && !cut_at_last(name, "_left", true)) cut_at_last(name, "left", false);
    }
    if (s.intilesize.width > 0) name = expand_tile_name(name, 0, 0, true);
    // A face called just "left.jpg" leaves nothing after the cut. The first panorama is then named
    // "pano0001", behind its folder if there is one.
    if (name.empty() || name.back() == '/' || name.back() == '\\') {
        char buf[32];
        std::snprintf(buf, sizeof buf, "pano%04d", job.index + 1);
        name += buf;
    }
    job.full_base = name;
    job.base = file_name_part(name);
    job.raw_base = job.base;

    // All frames write under the names of the first one, so index 0 must be processed before the
    // others. It stores the names here, and again after filtering, because later frames return
    // before the filter.
    if (s.frames) {
        if (job.index == 0) {
            run.first_full_base = job.full_base;
            run.first_base = job.base;
            run.first_raw_base = job.raw_base;
        } else {
            job.full_base = run.first_full_base;
            job.base = run.first_base;
            job.raw_base = run.first_raw_base;
            return;  // already filtered with the first panorama
        }
    }
    if (s.filterbasename) {
        std::string filtered = job.base;
        for (char& c : filtered)
            if (is_filtered_byte((unsigned char)c)) c = '_';
        // Only the file name is filtered. The folder part in front of it is kept as it is, since
        // its separators would otherwise become underscores.
        job.full_base = job.full_base.substr(0, job.full_base.size() - job.base.size()) + filtered;
        job.base = filtered;
        if (s.frames) {
            run.first_full_base = job.full_base;
            run.first_base = job.base;
        }
    }
}

// The caller must make sure that width and hfov are above zero, as both are divisors here. For a
// cylinder, r is the radius in pixels: a width of 6283 over 360 degrees gives about 1000, and a
// height of 2000 then spans 90 degrees. The other types have the same number of degrees per pixel
// in both directions.
double derived_vfov(const PanoramaInput& p)
{
    if (p.type == pano_cylinder) {
        double r = p.width * 360.0 / p.hfov / (2 * pi);
        double v = 2 * std::atan((p.height / 2.0) / r) * 180.0 / pi;
        return v > 179 ? 179 : v;
    }
    double v = p.height * p.hfov / p.width;
    if (v > 180) v = 180;
    // Absorbs odd pixels in a full 2:1 sphere: 4002x2000 would give 179.91 degrees, but counts as
    // 180 and so can still reach a conversion limit of 180.
    if (p.hfov == 360 && p.width / 4 * 2 == (p.height & ~1)) v = 180;
    return v;
}

// Fields of view; returns true when the panorama is to be converted to a cube.
bool settle_fields_of_view(const TilingSettings& s, PanoramaInput& p)
{
    if (p.type == pano_cube) {
        p.hfov = 360;
        p.vfov = 180;
        return false;
    }
    if (p.type != pano_sphere && p.type != pano_partial_sphere && p.type != pano_cylinder) return false;
    // Without conversion the fields of view stay as given, even when they are zero; report fills
    // them in for display only.
    if (!s.converttocube) {
        if (p.voffset == 0) p.voffset = s.voffset;
        return false;
    }
    if (p.hfov == 0) p.hfov = s.hfov;
    // Written as a negated test so that a value that is not a number also becomes 360.
    // derived_vfov below relies on the result being above zero.
    if (!(p.hfov > 0) || p.hfov > 360) p.hfov = 360;
    if (p.vfov == 0 && p.width > 0) p.vfov = derived_vfov(p);
    if (p.voffset == 0) p.voffset = s.voffset;
    return p.hfov == 360 && p.vfov >= s.converttocubelimit.height;
}

// Reads job.tile_path, which must already hold the expanded input placeholders; process_panorama
// sets it before the conversion for this reason.
std::string tile_path_for_side(const TilerRun& run, const PanoramaJob& job, char side)
{
    TileTemplateArgs a;
    a.side = side;
    a.base_name = job.base;
    a.frame = job.frame;
    a.frames = job.frames;
    return expand_tile_template(job.tile_path, a, run.settings.indexbase);
}

// After unconverted the panorama goes on as the original image; after skip it gets no outputs, but
// the run continues.
enum class ConvertOutcome { converted, unconverted, skip };

// Conversion to cube faces through the conversion tool, in this process.
ConvertOutcome convert_to_cube(TilerRun& run, PanoramaInput& pano, PanoramaJob& job)
{
    TilingSettings& s = run.settings;
    bool cylinder = pano.type == pano_cylinder;
    if (!s.quiet) {
        const char* what = cylinder ? "cylinder" : "sphere";
        if (!s.frames)
            print_flushed("\nprocessing - %s\n - converting %s to cube format...\n", job.base.c_str(), what);
        else if (job.index == 0)
            print_flushed("\nprocessing multi-frame-input\n   converting %s to cube format...\n", what);
        else
            print_flushed(" - processing frame %s...\n", file_name_part(pano.file).c_str());
    }

    std::string temp_text;
    std::string output;
    if (s.multires) {
        // The sum is taken in 64 bits because two large random numbers could overflow an int. The
        // remainder lies in 0 to 65535 and is padded to six digits.
        long long r1 = std::rand(), r2 = std::rand();
        char uid[16];
        std::snprintf(uid, sizeof uid, "%06d", int((r1 * 100 + r2) % 65536));
        job.uid = uid;
        temp_text = temp_cube_name(s, pano, job);
        output = temp_text + "." + s.converttocubeformat;
    } else {
        output = tile_path_for_side(run, job, side_none);
    }

    // The temporary faces go when the panorama is done, or with the process if a signal ends it.
    if (s.multires)
        for (int side = 0; side < 6; ++side)
            register_temp_file(temp_text + "_" + cube_side_letters[side] + "." + s.converttocubeformat);
    std::vector<std::string> args = conversion_arguments(run.program_name, s, pano, output);
    // The pointers refer to the strings in args, so args must neither change nor go away before
    // cubeshift returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int code = cubeshift(int(args.size()), argv.data());
    std::string faces[6];
    int width = 0, height = 0;
    if (code == 0) {
        for (int side = 0; side < 6; ++side) {
            char letter = cube_side_letters[side];
            faces[side] = s.multires ? temp_text + "_" + letter + "." + s.converttocubeformat
                                     : tile_path_for_side(run, job, letter);
        }
        // The size of the first face stands for all six. A face that cannot be read counts as a
        // failed conversion, even if the tool reported success.
        if (!read_image_size(faces[0], width, height)) code = 1;
    }
    if (code != 0) {
        run.result = 1;
        print_flushed("\nERROR: converting to cube failed!\n");
        print_flushed("continue with the image as it is? (y/n)...\n");
        int answer = lower_answer(read_console_char());
        return answer == 'y' || answer == 'z' || answer == 'j' ? ConvertOutcome::unconverted : ConvertOutcome::skip;
    }

    // The panorama is changed only after success, so that the unconverted outcome still finds the
    // original type, file and size.
    pano.type = pano_cube;
    pano.converted = true;
    // Without multires the faces were written straight to their final tile paths. They must not be
    // marked temporary, or process_panorama would delete the output.
    pano.temporary = s.multires;
    for (int side = 0; side < 6; ++side) pano.faces[side] = faces[side];
    pano.width = width;
    pano.height = height;
    if (s.frames) {
        if (!s.quiet) {
            progress_clear(run.progress);
            if (job.index == 0) print_flushed("   done.\n");
        }
    } else if (s.waitafterconvert) {
        print_flushed("   converting to cube done.\n");
        print_flushed("   press enter to continue...\n");
        read_console_char();
    }
    return ConvertOutcome::converted;
}

// The expanded output paths, and the one-panorama multires override.
void expand_paths(TilerRun& run, const PanoramaInput& pano, PanoramaJob& job)
{
    TilingSettings& s = run.settings;
    auto expand = [&](const std::string& t) { return expand_input_placeholders(t, job.full_base, job.base); };
    job.tile_path = expand(s.tilepath);
    job.preview_path = expand(s.previewpath);
    job.xml_path = expand(s.xmlpath);
    job.html_path = expand(s.htmlpath);
    job.thumb_path = expand(s.thumbpath);
    job.mobile_path = expand(s.mobileimagespath);
    job.tablet_path = expand(s.tabletimagespath);

    // From here on, a single-level image too large for one tile is handled: 10000 pixels need 3
    // tiles of 4000, while 4000 pixels fit into one and need no change.
    if (s.multires || pano.type == pano_cube) return;
    int larger = pano.width > pano.height ? pano.width : pano.height;
    int tiles = (larger + single_tile_size - 1) / single_tile_size;
    if (tiles <= 1) return;
    TileTemplateArgs a;
    a.base_name = job.base;
    a.frame = job.frame;
    a.frames = job.frames;
    // The template is expanded once with its row and column placeholders left in place and once
    // with an index. If the results differ, the path already tells the tiles apart; if not, the
    // tiles would overwrite each other, so "a.jpg" becomes "a_%Av%Ah.jpg".
    std::string kept = expand_tile_template(job.tile_path, a, s.indexbase);
    a.index = tiles;
    if (expand_tile_template(job.tile_path, a, s.indexbase) != kept) return;
    size_t dot = job.tile_path.rfind('.');
    if (dot == std::string::npos) dot = job.tile_path.size();
    job.tile_path.insert(dot, "_%Av%Ah");
    // The setting belongs to the whole run. The flag makes the next process_panorama call switch
    // it off again, before anything else reads it.
    s.multires = true;
    run.restore_multires = true;
}

const char* type_word(PanoType type)
{
    switch (type) {
        case pano_flat: return "flat";
        case pano_partial_sphere: return "partial sphere";
        case pano_cylinder: return "cylinder";
        default: return "sphere";
    }
}

// What is about to be done.
void report(const TilerRun& run, const PanoramaInput& pano, const PanoramaJob& job, bool header_printed)
{
    const TilingSettings& s = run.settings;
    if (s.quiet) return;
    bool first = !s.frames || job.index == 0;
    if (pano.type == pano_cube) {
        if (!header_printed && first) print_flushed("\nprocessing - %s\n", job.base.c_str());
        if (!s.frames) {
            std::string shown = "*" + job.base + "*" + extension_of(pano.faces[0]);
            print_flushed(
                pano.converted ? " - input: %s (converted cube, size=%dx%d)\n" : " - input: %s (cube, size=%dx%d)\n",
                shown.c_str(), pano.width, pano.height);
            if (pano.has_gps)
                print_flushed(" - gps: lat=%.6f lng=%.6f heading=%0.1f\n", pano.latitude, pano.longitude, pano.heading);
        }
    } else if (!s.frames) {
        print_flushed("\nprocessing - %s\n", job.base.c_str());
        print_flushed(" - input: %s (%s, size=%dx%d, fov=", file_name_part(pano.file).c_str(), type_word(pano.type),
                      pano.width, pano.height);
        double h = pano.hfov > 0 ? pano.hfov : 360;
        double v = pano.vfov;
        if (!(v > 0)) {
            // Works on a copy, so that the assumed 360 degrees serve the printed line and do not
            // reach the later steps.
            PanoramaInput shown = pano;
            shown.hfov = h;
            v = pano.width > 0 ? derived_vfov(shown) : 0;
        }
        // Narrower views get more decimals: 360 by 180 prints as "360x180", 45.5 by 30 as
        // "45.5x30.0".
        const char* format = h > 100 ? "%.0fx%.0f" : h > 10 ? "%.1fx%.1f" : h > 1 ? "%.2fx%.2f" : "%.3fx%.3f";
        print_flushed(format, h, v);
        char offset[64] = "";
        if (pano.voffset != 0) std::snprintf(offset, sizeof offset, "/%+.1f", pano.voffset);
        print_flushed("%s)\n", offset);
    } else if (job.index == 0) {
        print_flushed("\nprocessing multi-frame-input\n");
    }
    if (!first) return;
    std::string outputs;
    if (s.makescenes) {
        outputs += "scene, ";
    } else {
        if (s.html && !run.templates.html.empty()) outputs += "html, ";
        if (s.xml && !run.templates.xml.empty()) outputs += "xml, ";
    }
    if (s.preview && !s.frames) outputs += "preview, ";
    if (s.makethumb) outputs += "thumb, ";
    outputs += "tiles ";
    print_flushed(" - output: %s\n", outputs.c_str());
    if (!s.makescenes && s.frames) print_flushed(" - frames: %d\n", job.frames);
}

}  // namespace

// Returns true when the run may go on, which includes a panorama skipped after a failed
// conversion, and false only when make_panorama_outputs asks for the end of the run.
bool process_panorama(TilerRun& run, int index)
{
    TilingSettings& s = run.settings;
    PanoramaInput& pano = run.panoramas[size_t(index)];
    // Must come before the first use of s.multires, since the naming of converted faces and the
    // path override both depend on it.
    if (run.restore_multires) {
        s.multires = false;
        run.restore_multires = false;
    }
    PanoramaJob job;
    job.index = index;
    job.frame = index + 1;
    job.frames = int(run.panoramas.size());
    derive_names(run, pano, job);

    bool header_printed = false;
    if (settle_fields_of_view(s, pano)) {
        // The conversion needs the final tile path when the faces are written in place.
        job.tile_path = expand_input_placeholders(s.tilepath, job.full_base, job.base);
        ConvertOutcome outcome = convert_to_cube(run, pano, job);
        if (outcome == ConvertOutcome::skip) return true;
        header_printed = !s.quiet;
        job.conversion_reported = header_printed;
    }
    expand_paths(run, pano, job);
    report(run, pano, job, header_printed);

    if (!make_panorama_outputs(run, pano, job)) return false;

    if (pano.temporary) {
        for (const std::string& face : pano.faces) {
            // Removed first and unregistered afterwards, so that a signal between the two calls
            // still finds the file registered.
            std::remove(face.c_str());
            unregister_temp_file(face);
        }
    }
    if (!s.quiet) {
        if (s.frames && index + 1 < job.frames)
            print_flushed("      \r");
        else
            print_flushed("   done.\n\n");
    }
    return true;
}
