/*
 * Turns loaded templates into the XML and HTML documents of a run and copies the swf, script and
 * extra files that go with them. load_templates fills a Templates record first; write_documents is
 * then called once per panorama and passes the text through panorama_text, which replaces the
 * bracketed placeholders. DocumentState carries scene text, counts and GPS presence from one call
 * to the next, so the panorama with the highest index has to come last. Links are made relative to
 * the document holding them by relative_path and xml_url. Write and copy failures are printed and
 * the run goes on; only load_templates reports failure to its caller.
 */
#include "tilemill/documents.h"

#include "engine/folders.h"
#include "engine/stdoutprint.h"
#include "tilemill/console.h"
#include "tilemill/files.h"
#include "tilemill/inputs.h"
#include "tilemill/nametemplates.h"
#include "tilemill/paths.h"
#include "tilemill/run.h"

#include <unistd.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Relative names count from the configuration file's folder, not from the working directory. The
// two parts are joined without adding a separator.
std::string resolve_template(const std::string& name, const std::string& config_path)
{
    std::string path = is_absolute_path(name) ? name : directory_of(config_path) + name;
    return forward_slashes(path);
}

std::string format(const char* fmt, double v)
{
    // "%f" of the largest double takes a little over 300 characters, so 512 bytes hold any value
    // with the formats used here.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Makes a path absolute and drops "." and ".." components, so common prefixes compare cleanly.
std::string absolute_normal(const std::string& path)
{
    std::string p = forward_slashes(path);
    if (!is_absolute_path(p)) {
        char cwd[PATH_MAX];
        p = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + p;
    }
    // The root is kept apart so that ".." can't remove it: length 1 for "/a", 3 for "C:/a".
    size_t root = p[0] == '/' ? 1 : p.find('/') + 1;
    std::vector<std::string> parts;
    size_t start = root;
    // The loop runs with start equal to the size too, so a trailing slash yields one last empty
    // part. That part is kept and "/a/b/" stays a folder path, while empty parts in the middle are
    // dropped.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != "." && !(part.empty() && end != p.size())) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = p.substr(0, root);
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

// A flat image shares the word CYLINDER, in line with append_level_urls, which writes a cylinder
// element for both types. Full and partial spheres are both SPHERE.
std::string image_type_word(PanoType type)
{
    if (type == pano_cube) return "CUBE";
    if (type == pano_flat || type == pano_cylinder) return "CYLINDER";
    return "SPHERE";
}

// Brings the name to exactly five characters, so the url attributes of the six side elements line
// up.
std::string padded_side(int side)
{
    std::string name = cube_side_names[side];
    name.resize(5, ' ');
    return name;
}

// Writes the url elements of level k: one for spheres, cylinders and flat images, and for cubes
// either one with the side left open (cubeshortsyntax) or six, one per side.
void append_level_urls(std::string& out, const TilingSettings& s, const PanoramaInput& pano, const PanoramaJob& job,
                       const LevelPlan& plan, int k, const std::string& indent)
{
    auto url = [&](char side) {
        return xml_url(s.tilepathxml, job.xml_path, level_xml_pattern(s, job, plan, k, side));
    };
    if (pano.type == pano_sphere || pano.type == pano_partial_sphere) {
        out += indent + "<sphere url=\"" + url(side_none) + "\" />\n";
    } else if (pano.type == pano_flat || pano.type == pano_cylinder) {
        out += indent + "<cylinder url=\"" + url(side_none) + "\" />\n";
    } else if (s.cubeshortsyntax) {
        out += indent + "<cube url=\"" + url(side_any) + "\" />\n";
    } else {
        for (int side = 0; side < 6; ++side)
            out += indent + "<" + padded_side(side) + " url=\"" + url(cube_side_letters[side]) + "\" />\n";
    }
}

// Each entry is "name:value", split at the first colon, so "ab:1:2" replaces [ab] by "1:2".
// Entries without a colon or with a name shorter than two characters are skipped. Entries run in
// order, so a value may contain the placeholder of a later one.
void apply_variables(std::string& text, const std::vector<std::string>& vars)
{
    for (const std::string& v : vars) {
        size_t colon = v.find(':');
        if (colon == std::string::npos || colon < 2) continue;
        text = replace_all(text, "[" + v.substr(0, colon) + "]", v.substr(colon + 1));
    }
}

// Stands in when scenes are wanted but no scene template was loaded. Its placeholders are filled
// by panorama_text like those of a loaded one.
const char* const builtin_scene =
    "\n\t<scene name=\"scene_[BASENAME]\" title=\"[NAME]\" onstart=\"\"[THUMB][DEVICE]>\n\n\t\t[VIEW]\n\n\t\t"
    "[PREVIEW]\n\n\t\t[IMAGE]\n\n\t\t[HOTSPOTS]\n\n\t</scene>\n\n";

std::string panorama_text(const TilingSettings& s, const Templates& t, const PanoramaInput& pano,
                          const PanoramaJob& job, const PanoramaDocumentParts& parts)
{
    std::string text = s.makescenes ? (t.scene.empty() ? builtin_scene : t.scene) : t.xml;
    // The small tolerance lets a vertical view of 179.5 degrees or more count as a full panorama.
    bool full = pano.hfov >= 360 && pano.vfov >= 179.5;
    std::string thumb = parts.thumb.empty() ? "" : xml_url(s.thumbpathxml, job.xml_path, parts.thumb);
    std::string limits;
    if (full || pano.type != pano_cube)
        limits = "limitview=\"auto\" ";
    else {
        // Only a cube that is not full gets a fixed range, centred on the horizon: a vfov of 120
        // gives -60.000 to 60.000.
        char buf[128];
        std::snprintf(buf, sizeof buf, "limitview=\"range\" vlookatmin=\"%.3f\" vlookatmax=\"%.3f\" ", -pano.vfov / 2,
                      pano.vfov / 2);
        limits = buf;
    }
    // Row order matters, since the rows are applied one after another to the growing text. [VIEW],
    // [HOTSPOTS] and [IMAGE] insert text whose own placeholders are filled only by later rows;
    // [GPS] must precede [LAT], [LNG] and [HEADING], and [IMAGE] must precede [TABS], which
    // build_image_element leaves in its output.
    const std::pair<const char*, std::string> table[] = {
        {"[NAME]", xml_escape(job.raw_base)},
        {"[BASENAME]", xml_escape(job.base)},
        {"[PREVIEW]", parts.preview},
        {"[VIEW]", t.view},
        {"[HOTSPOTS]", t.hotspot},
        {"[HAVEGPS]", pano.has_gps ? "true" : "false"},
        {"[GPS]", " lat=\"[LAT]\" lng=\"[LNG]\" heading=\"[HEADING]\""},
        {"[LAT]", pano.has_gps ? format("%.8f", pano.latitude) : ""},
        {"[LNG]", pano.has_gps ? format("%.8f", pano.longitude) : ""},
        {"[HEADING]", pano.has_gps ? format("%.1f", pano.heading) : ""},
        {"[THUMB]", thumb.empty() ? "" : " thumburl=\"" + thumb + "\""},
        {"[DEVICE]", pano.type == pano_cube ? "" : " devices=\"flash\""},
        {"[IMAGE]", parts.image},
        {"[TABS]", s.makescenes ? "\t\t" : "\t"},
        {"[HLOOKAT]", format("%f", s.embedorderlookat[0])},
        {"[VLOOKAT]", format("%f", s.embedorderlookat[1])},
        {"[PARTIALPANO]", full ? "" : " ispartialpano=\"true\""},
        {"[VIEWLIMITS]", limits},
    };
    for (const auto& [placeholder, value] : table) text = replace_all(text, placeholder, value);
    return text;
}

// The overwrite question; end of input keeps the old file.
bool may_overwrite(ProgressLine& progress, const std::string& path)
{
    progress_clear(progress);
    print_flushed("\nWARNING: overwrite xml file \"%s\"? (y/n): ", path.c_str());
    for (;;) {
        int c = read_console_char();
        // Skips line ends left in the input by an earlier answer. Any other character that is
        // neither yes nor no makes the outer loop read on without repeating the question.
        for (int skipped = 0; (c == '\n' || c == '\r') && skipped < 5; ++skipped) c = read_console_char();
        c = lower_answer(c);
        if (c < 0 || c == 'n') {
            print_flushed("\n");
            return false;
        }
        if (c == 'y' || c == 'j' || c == 'z') {
            print_flushed("\n");
            return true;
        }
    }
}

// Asks only when the file already exists and askforxmloverwrite is set. A refusal returns
// silently, and the caller still copies the additional files.
void write_xml(const TilingSettings& s, ProgressLine& progress, const std::string& path, const std::string& text)
{
    make_parent_folders(path);
    if (s.askforxmloverwrite && can_open_for_reading(path) && !may_overwrite(progress, path)) return;
    if (!write_text_file(path, text)) print_flushed("ERROR: can't create file \"%s\"!\n", path.c_str());
}

void copy_reporting(const std::string& from, const std::string& to)
{
    if (!copy_file(from, to)) print_flushed("ERROR: unable to copy file \"%s\" to \"%s\"!\n", from.c_str(), to.c_str());
}

// Copies each file beside a document at the position it has relative to the document's template.
void copy_additional_files(const std::vector<std::string>& files, const std::string& config_path,
                           const std::string& template_path, const std::string& document_path)
{
    for (const std::string& entry : files) {
        std::string source = resolve_template(entry, config_path);
        // With template /t/a.xml, entry /t/img/b.png and document /out/p.xml, the relative part is
        // "img/b.png" and the copy goes to /out/img/b.png.
        copy_reporting(source, directory_of(document_path) + relative_path(template_path, source));
    }
}

// A "prefer" setting is adjusted to the panoramas counted so far: with 3 seen, 3 non-cubes give
// "never" and 1 gives "auto". With cubes alone the setting passes through unchanged, as any other
// value does.
std::string html5_mode(const TilingSettings& s, const DocumentState& state)
{
    if (!s.html5) return "never";
    if (s.htmltemplate_html5.find("prefer") != std::string::npos && state.non_cubes > 0)
        return state.non_cubes == state.panoramas_seen ? "never" : "auto";
    return s.htmltemplate_html5;
}

}  // namespace

// An empty required template counts as a failure, just like an unreadable one. Templates are
// loaded only for the outputs that are switched on.
bool load_templates(const TilingSettings& s, const std::string& config_path, Templates& out)
{
    if (s.html) {
        std::string path = resolve_template(s.htmltemplate, config_path);
        if (!read_text_file(path, out.html) || out.html.empty()) {
            print_flushed("ERROR: unable to load html template: %s\n\n", path.c_str());
            return false;
        }
    }
    if (s.xml) {
        if (s.xmltemplate.empty()) {
            print_flushed("ERROR: no xml template file defined! (xmltemplate setting)\n\n");
            return false;
        }
        std::string path = resolve_template(s.xmltemplate, config_path);
        if (!read_text_file(path, out.xml) || out.xml.empty()) {
            print_flushed("ERROR: unable to load xml template: %s\n\n", path.c_str());
            return false;
        }
        // The read result is ignored on purpose of being optional: a view, hotspot or scene
        // template that can't be read does not stop the run.
        auto optional = [&](const std::string& name, std::string& text) {
            if (!name.empty()) read_text_file(resolve_template(name, config_path), text);
        };
        optional(s.xmltemplate_view, out.view);
        optional(s.xmltemplate_hotspot, out.hotspot);
        optional(s.xmltemplate_scene, out.scene);
    }
    return true;
}

std::string xml_escape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            // Brackets are encoded so that a name containing, say, "[VIEW]" is not taken for a
            // placeholder by the replacements that follow.
            case '[': out += "%5B"; break;
            case ']': out += "%5D"; break;
            default: out += c;
        }
    }
    return out;
}

// For /out/site/a.xml and /out/tiles/b.jpg the common part is "/out/"; one slash remains in the
// reference, so the result is "../tiles/b.jpg".
std::string relative_path(const std::string& reference_file, const std::string& target_file)
{
    std::string ref = absolute_normal(reference_file);
    std::string target = absolute_normal(target_file);
    // Different first characters mean different drives, between which no relative path exists, so
    // the absolute target is returned.
    if (ref.empty() || target.empty() || ref[0] != target[0]) return target;
    size_t common = 0;
    // The common length moves only at a slash, so /out/ab and /out/ac share "/out/" and not
    // "/out/a".
    for (size_t i = 0; i < ref.size() && i < target.size() && ref[i] == target[i]; ++i)
        if (ref[i] == '/') common = i + 1;
    std::string out;
    for (size_t i = common; i < ref.size(); ++i)
        if (ref[i] == '/') out += "../";
    return out + target.substr(common);
}

// A template without [PATH] comes back as a fixed text, whatever the target is.
std::string xml_url(const std::string& url_template, const std::string& xml_path, const std::string& target)
{
    return forward_slashes(replace_all(url_template, "[PATH]", relative_path(xml_path, target)));
}

std::string level_template(const TilingSettings& s, const PanoramaJob& job, const LevelPlan& plan, int k, char side,
                           bool keep_frame)
{
    TileTemplateArgs a;
    a.side = side;
    // Level numbers run against the plan's index: with 4 levels, k = 0 is level 4 and k = 3 is
    // level 1.
    a.level = plan.levels - k;
    a.levels = plan.levels;
    a.max_index = plan.max_tiles;
    a.base_name = job.base;
    a.frame = job.frame;
    a.frames = job.frames;
    a.keep_frame = keep_frame;
    return expand_tile_template(job.tile_path, a, s.indexbase);
}

std::string level_xml_pattern(const TilingSettings& s, const PanoramaJob& job, const LevelPlan& plan, int k, char side)
{
    return level_template(s, job, plan, k, side, true);
}

std::string build_image_element(const TilingSettings& s, const PanoramaInput& pano, const PanoramaJob& job,
                                const LevelPlan& plan, const std::string& device_fragments)
{
    std::string out = s.multires ? "<image type=\"" + image_type_word(pano.type) + "\"" : "<image";
    bool partial_kind = pano.type == pano_flat || pano.type == pano_partial_sphere || pano.type == pano_cylinder;
    if (partial_kind && pano.hfov < 360) {
        out += " hfov=\"" + format("%.2f", pano.hfov) + "\"";
        double vfov = pano.vfov;
        bool write_vfov = vfov > 0;
        // A vfov of 0 means not given, so it is derived from the pixel size.
        if (vfov == 0 && pano.width > 0) {
            if (pano.type == pano_cylinder) {
                // The width is scaled up to the full circle, and dividing by 2 pi gives the
                // cylinder's radius in pixels. For 2000x1000 at hfov 180 the circle is 4000, the
                // radius about 637 and the vfov about 76.3 degrees.
                vfov = 2 * std::atan((pano.height / 2.0) / (pano.width * 360.0 / pano.hfov / (2 * pi))) * 180 / pi;
                write_vfov = vfov <= 179;
            } else {
                // Degrees per pixel are taken as equal in both directions: 2000x1000 at hfov 180
                // gives 90. A result above 180 is not written, but its capped value still lets
                // voffset be written below.
                vfov = pano.height * pano.hfov / pano.width;
                write_vfov = vfov <= 180;
                if (vfov > 180) vfov = 180;
            }
        }
        if (write_vfov && vfov > 0) out += " vfov=\"" + format("%.6f", vfov) + "\"";
        if (vfov > 0 || pano.voffset != 0) out += " voffset=\"" + format("%.2f", pano.voffset) + "\"";
    }
    if (s.multires) {
        out += " multires=\"true\" tilesize=\"" + std::to_string(plan.tilesize) + "\"";
        if (s.indexbase != 1) out += " baseindex=\"" + std::to_string(s.indexbase) + "\"";
        // "auto" switches progressive loading on for everything but cubes; unreadable text counts
        // as off.
        bool progressive =
            s.progressiveloading == "auto" ? pano.type != pano_cube : parse_flag(s.progressiveloading, false);
        out += progressive ? " progressive=\"true\"" : " progressive=\"false\"";
        if (!s.xmlimageparameters.empty()) out += " " + s.xmlimageparameters;
        if (s.frames) out += " frames=\"" + std::to_string(job.frames) + "\" frame=\"1\"";
    }
    out += ">\n";
    // [TABS] is left as a mark because the depth depends on whether the image sits inside a scene;
    // panorama_text replaces it.
    std::string indent = s.multires ? "[TABS]\t\t" : "[TABS]\t";
    for (int k = 0; k < plan.levels; ++k) {
        if (s.multires) {
            out += "[TABS]\t<level tiledimagewidth=\"" + std::to_string(plan.level_size[k].width) +
                   "\" tiledimageheight=\"" + std::to_string(plan.level_size[k].height) + "\"";
            if (s.frames && k == plan.levels - 1) out += " aspreview=\"true\"";
            if (!s.leveldownload.empty() && s.leveldownload != "auto") out += " download=\"" + s.leveldownload + "\"";
            if (!s.leveldecode.empty() && s.leveldecode != "auto") out += " decode=\"" + s.leveldecode + "\"";
            out += ">\n";
        }
        append_level_urls(out, s, pano, job, plan, k, indent);
        if (s.multires) out += "[TABS]\t</level>\n";
    }
    // The fragments are inserted as they are, with no line break added before the closing tag.
    return out + device_fragments + "[TABS]</image>";
}

void write_documents(const TilingSettings& s, const std::string& config_path, const Templates& t, DocumentState& state,
                     ProgressLine& progress, const PanoramaInput& pano, const PanoramaJob& job,
                     const PanoramaDocumentParts& parts)
{
    // The counts must include this panorama before html5_mode reads them further down.
    ++state.panoramas_seen;
    if (pano.type != pano_cube) ++state.non_cubes;
    if (pano.has_gps) state.any_gps = true;
    bool last = job.index + 1 == job.frames;
    // Scenes and frames share one document, written with the last panorama; otherwise each
    // panorama gets its own.
    bool document_due = s.makescenes || s.frames ? last : true;

    if (s.xml && !t.xml.empty() && (!s.frames || last || s.makescenes)) {
        std::string text = panorama_text(s, t, pano, job, parts);
        std::string document;
        if (s.makescenes) {
            state.scenes += text;
            // In the outer document [HAVEGPS] tells whether any panorama had a position, while
            // inside a scene it speaks for that panorama alone.
            if (last)
                document = replace_all(replace_all(t.xml, "[HAVEGPS]", state.any_gps ? "true" : "false"), "[SCENES]",
                                       state.scenes);
        } else {
            document = text;
        }
        if (document_due) {
            // Variables come last, so they also reach text inserted from scenes and fragments, but
            // built-in placeholders inside their values are no longer replaced.
            apply_variables(document, s.xmltemplate_var);
            write_xml(s, progress, job.xml_path, document);
            copy_additional_files(s.xmltemplate_additional_file, config_path,
                                  resolve_template(s.xmltemplate, config_path), job.xml_path);
        }
    }
    if (!document_due) return;

    std::string swf_copy;
    // The target path is settled before the page is built because [SWF] links to it; the copy
    // itself follows at the end.
    if (s.copyswf)
        swf_copy = s.renamedswf ? strip_extension(job.xml_path) + ".swf"
                                : directory_of(job.html_path) + file_name_part(forward_slashes(s.spheonswf));
    if (s.html && !t.html.empty()) {
        std::string page = t.html;
        page = replace_all(page, "[NAME]", xml_escape(job.raw_base));
        page = replace_all(page, "[BASENAME]", xml_escape(job.base));
        page = replace_all(page, "[XML]", relative_path(job.html_path, job.xml_path));
        page = replace_all(page, "[SWF]", swf_copy.empty() ? "" : relative_path(job.html_path, swf_copy));
        page = replace_all(page, "[HTML5]", html5_mode(s, state));
        std::vector<std::string> extra = s.htmltemplate_additional_file;
        std::string html_template = resolve_template(s.htmltemplate, config_path);
        // This test has to come before [JS] is replaced below. Once a page has used the mark, the
        // script is copied for that page and for each later one.
        if (page.find("[JS]") != std::string::npos && !state.js_added) state.js_added = true;
        // Taken from the html template's own folder, so its relative path is the bare file name
        // and it lands beside the page, where the [JS] text expects it.
        if (state.js_added) extra.push_back(directory_of(html_template) + "swfspheon.js");
        page = replace_all(page, "[JS]", "swfspheon.js");
        apply_variables(page, s.htmltemplate_var);
        if (!write_text_file(job.html_path, page))
            print_flushed("ERROR: can't create file \"%s\"!\n", job.html_path.c_str());
        copy_additional_files(extra, config_path, html_template, job.html_path);
    }
    // These copies do not depend on the html setting, so they are made even when no page is
    // written.
    if (s.copyswf) copy_reporting(resolve_template(s.spheonswf, config_path), swf_copy);
    if (s.html5)
        copy_reporting(resolve_template("spheoniphone.js", config_path),
                       directory_of(job.html_path) + "spheoniphone.js");
}
