/*
 * Turns a list of file paths into typed panorama records. The paths are sorted naturally, then
 * each one is probed for size, GPS, a cube side in its name and a described projection. Square
 * images with a side in their name are gathered into cube records; the others are classified from
 * shape, description or settings, and the console is asked when these decide nothing. Grouping
 * looks only at the face before, so it depends on the sort. Rejected records are marked pano_none
 * and left out when the result is copied.
 */
#include "tilemill/inputs.h"

#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/imagesize.h"
#include "engine/stdoutprint.h"
#include "tilemill/console.h"
#include "tilemill/exif.h"
#include "tilemill/paths.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

const char* const cube_side_names[6] = {"left", "front", "right", "back", "up", "down"};

namespace {

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Byte order over the shared length, then the shorter string first: "pano" comes before "pano1".
// The result is 0 only for identical strings.
int compare_bytes(const std::string& a, const std::string& b)
{
    int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Compares two runs of decimal digits by value, however long.
int compare_numbers(std::string_view a, std::string_view b)
{
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    // With leading zeros gone, more digits means a larger number, and equal lengths compare as
    // text. "007" against "12" becomes "7" against "12", so -1; nothing is converted to an integer
    // that could overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

struct StemParts {
    std::string_view leading, middle, trailing;
};

// "12pano03" gives "12", "pano" and "03". A stem of digits alone goes wholly into leading, with
// the other two empty. The views point into the caller's string, which must outlive them.
StemParts split_stem(std::string_view stem)
{
    size_t lead = 0;
    while (lead < stem.size() && is_digit(stem[lead])) ++lead;
    size_t trail = stem.size();
    while (trail > lead && trail > 1 && is_digit(stem[trail - 1])) --trail;
    return {stem.substr(0, lead), stem.substr(lead, trail - lead), stem.substr(trail)};
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Projection from a stitcher's description; returns the type or pano_none.
PanoType projection_from_description(const std::string& text, PanoramaInput& rec)
{
    if (text.compare(0, 15, "Kolor stitching") != 0) return pano_none;
    size_t fov = text.find("FOV:");
    size_t projection = text.find("Projection:");
    if (fov == std::string::npos || projection == std::string::npos) return pano_none;
    float h = 0, v = 0, offset = 0;
    // The separators between the numbers may be any single character. "FOV: 200 x 90" yields h 200
    // and v 90; the third number is optional and leaves offset at 0.
    if (std::sscanf(text.c_str() + fov + 4, "%f %*c %f %*c %f", &h, &v, &offset) < 2) return pano_none;
    const char* p = text.c_str() + projection + 11;
    while (*p == ' ') ++p;
    // Written as a negation so that a NaN is refused along with zero and negative angles.
    if (!(h > 0) || !(v > 0)) return pano_none;
    PanoType type = pano_none;
    if (std::strncmp(p, "Spherical", 9) == 0)
        type = h >= 359.99 && v >= 179.99 && offset == 0 ? pano_sphere : pano_partial_sphere;
    else if (std::strncmp(p, "Cylindrical", 11) == 0)
        type = pano_cylinder;
    // The angles go into rec only for a recognized projection, so a failed parse leaves the record
    // as it was. The vertical offset changes sign on the way.
    if (type != pano_none) {
        rec.hfov = h;
        rec.vfov = v;
        rec.voffset = -offset;
    }
    return type;
}

// Integer halving plus one pixel of tolerance: a width of 4000 or 4001 accepts heights from 1999
// to 2001.
bool is_two_to_one(int width, int height)
{
    return std::abs(width / 2 - height) <= 1;
}

// The console question for an image that cannot be classified. Returns the type, or pano_none to
// skip it. End of input counts as skipping, so a closed console never loops.
PanoType ask_projection(const std::string& name, int width, int height, double& hfov)
{
    print_flushed("\nWARNING: %s is not a 360x180 panorama image!\n         Imagesize=%dx%dpx\n", name.c_str(), width,
                  height);
    PanoType type = pano_none;
    for (;;) {
        print_flushed("\nType of the panorama image? (0=None/Skip, 1=Flat, 2=Spherical, 3=Cylindrical)\nInput: ");
        int c = lower_answer(read_console_char());
        if (c < 0 || c == '0' || c == 'n') break;
        if (c == '1' || c == 'f')
            type = pano_flat;
        else if (c == '2' || c == 's')
            type = pano_partial_sphere;
        else if (c == '3' || c == 'c')
            type = pano_cylinder;
        else
            continue;
        break;
    }
    // Only these two types need an angle; for a flat image hfov keeps the value the caller put
    // there.
    while (type == pano_partial_sphere || type == pano_cylinder) {
        print_flushed("Horizontal Field of View? (0-360): ");
        float value = 0;
        int n = std::scanf("%f", &value);
        if (n == EOF) {
            type = pano_none;
            break;
        }
        // Text that is no number stays in the input after scanf, so the rest of the line is thrown
        // away; otherwise the same characters would fail again on every turn.
        if (n != 1) {
            int c;
            while ((c = std::getchar()) != '\n' && c != EOF) {
            }
            continue;
        }
        // Zero is refused and 360 accepted; a value out of range asks again.
        if (value > 0 && value <= 360) {
            hfov = value;
            break;
        }
    }
    print_flushed("\n");
    return type;
}

}  // namespace

int compare_names(const std::string& a_path, const std::string& b_path)
{
    std::string a = lower_ascii(file_name_part(a_path));
    std::string b = lower_ascii(file_name_part(b_path));
    size_t a_dot = a.rfind('.'), b_dot = b.rfind('.');
    // Names without an extension, or whose only dot comes first, are compared as plain bytes.
    if (a_dot == std::string::npos || b_dot == std::string::npos || a_dot == 0 || b_dot == 0)
        return compare_bytes(a, b);
    StemParts pa = split_stem(std::string_view(a).substr(0, a_dot));
    StemParts pb = split_stem(std::string_view(b).substr(0, b_dot));
    // Numbers count only when the text between them is equal: "pano2.jpg" and "pano10.jpg" share
    // "pano", and 2 sorts before 10, where bytes would put 10 first. Trailing numbers are tried
    // only if the names do not both start with digits.
    if (pa.middle == pb.middle) {
        if (!pa.leading.empty() && !pb.leading.empty()) {
            int c = compare_numbers(pa.leading, pb.leading);
            if (c != 0) return c;
        } else if (!pa.trailing.empty() && !pb.trailing.empty()) {
            int c = compare_numbers(pa.trailing, pb.trailing);
            if (c != 0) return c;
        }
    }
    // Also settles numbers of equal value, such as "a1" and "a01", so 0 means that the lower-cased
    // names are identical.
    return compare_bytes(a, b);
}

int cube_side_of(const std::string& file, std::string* name)
{
    std::string text = lower_ascii(file_name_part(file));
    static const struct {
        const char* suffix;
        int side;
    } suffixes[] = {{"_l", 0}, {"_f", 1}, {"_r", 2}, {"_b", 3}, {"_u", 4}, {"_t", 4}, {"_d", 5}};
    int side = -1;
    size_t cut = std::string::npos;
    for (const auto& s : suffixes) {
        // Searches backwards for the last place where the marker is not the start of a longer
        // word: in "pano_left" the "_l" is followed by a letter and is passed over.
        for (size_t pos = text.rfind(s.suffix); pos != std::string::npos;
             pos = pos ? text.rfind(s.suffix, pos - 1) : std::string::npos) {
            if (pos + 2 < text.size() && is_letter(text[pos + 2])) continue;
            // The rightmost marker wins whatever its place in the table: "my_f_l.jpg" is side 0 of
            // the cube "my_f".
            if (cut == std::string::npos || pos > cut) {
                cut = pos;
                side = s.side;
            }
            break;
        }
    }
    // Whole words are tried only when no short marker was found, and the first match in table
    // order decides. "pano_left.jpg" gives side 0 and, after trimming, the name "pano".
    if (side < 0) {
        static const struct {
            const char* word;
            int side;
        } words[] = {{"left", 0}, {"front", 1}, {"right", 2},  {"back", 3},
                     {"up", 4},   {"top", 4},   {"bottom", 5}, {"down", 5}};
        for (const auto& w : words) {
            size_t first = text.find(w.word);
            if (first == std::string::npos) continue;
            size_t end = first + std::strlen(w.word);
            if ((first > 0 && is_letter(text[first - 1])) || (end < text.size() && is_letter(text[end]))) continue;
            side = w.side;
            cut = text.rfind(w.word);
            break;
        }
    }
    // Everything from the side onwards is dropped, extension included, so the faces of a cube may
    // differ there. A file called just "front.jpg" gives an empty cube name.
    if (name) {
        std::string rest = side < 0 ? text : text.substr(0, cut);
        while (!rest.empty() && std::strchr("-./\\_", rest.back())) rest.pop_back();
        *name = rest;
    }
    return side;
}

// forceflat overrides panotype. An empty or unknown word gives pano_none, which the callers take
// as automatic recognition.
PanoType preset_projection(const TilingSettings& s)
{
    if (s.forceflat) return pano_flat;
    std::string word = lower_ascii(s.panotype);
    if (word == "sphere") return pano_sphere;
    if (word == "cylinder" || word == "partialcylinder") return pano_cylinder;
    if (word == "flat") return pano_flat;
    if (word == "partialsphere") return pano_partial_sphere;
    return pano_none;
}

bool classify_image(PanoramaInput& rec, PanoType described, PanoType preset, const TilingSettings& s,
                    const PanoramaInput* first)
{
    const bool automatic = preset == pano_none;
    // Under automatic recognition the 2:1 shape comes before the description, and sets the full
    // angles itself.
    if (automatic && is_two_to_one(rec.width, rec.height)) {
        rec.type = pano_sphere;
        rec.hfov = 360;
        rec.vfov = 180;
        return true;
    }
    // The angles are already in rec, put there by projection_from_description.
    if (described != pano_none) {
        rec.type = described;
        return true;
    }
    // Stays in place for a flat preset and for the return that sends the caller to the console
    // question.
    rec.hfov = 1.0;
    if (automatic) {
        if (!s.frames || !first) return false;
        rec.type = first->type;
        rec.hfov = first->hfov;
    } else if (preset == pano_sphere) {
        rec.hfov = s.hfov;
        // A sphere preset means a full sphere only with hfov 360 and a 2:1 image; a 4000x1500
        // image becomes a partial sphere.
        rec.type = s.hfov == 360 && is_two_to_one(rec.width, rec.height) ? pano_sphere : pano_partial_sphere;
    } else if (preset == pano_cylinder || preset == pano_partial_sphere) {
        rec.type = preset;
        rec.hfov = s.hfov;
    } else {
        rec.type = pano_flat;
    }
    return true;
}

void add_cube_face(std::vector<PanoramaInput>& records, CubeGrouping& g, const PanoramaInput& face, int side,
                   const std::string& cube_name)
{
    // The test of g.current comes first because it guards the index, and because an empty cube
    // name would equal the initial previous_name.
    bool same_cube = g.current >= 0 && compare_names(cube_name, g.previous_name) == 0 &&
                     records[size_t(g.current)].width == face.width;
    // Size and GPS data come from the face that opens the cube; later faces add only their path.
    if (!same_cube) {
        PanoramaInput cube;
        cube.type = pano_cube;
        cube.width = cube.height = face.width;
        cube.has_gps = face.has_gps;
        cube.latitude = face.latitude;
        cube.longitude = face.longitude;
        cube.heading = face.heading;
        records.push_back(cube);
        g.current = int(records.size()) - 1;
    }
    records[size_t(g.current)].faces[side] = face.file;
    g.previous_name = cube_name;
}

namespace {

// What is learnt of one input file before it is classified: size, GPS, a cube side in its name,
// and a projection its description gives (read only when the images decide for themselves).
struct InputProbe {
    PanoramaInput rec;
    int side = -1;
    std::string cube_name;
    PanoType described = pano_none;
};

InputProbe probe_input(const std::string& file, const TilingSettings& s, bool automatic)
{
    InputProbe p;
    PanoramaInput& rec = p.rec;
    // With tiled input the size comes from the settings and the file is not measured. A failed
    // read gives 0x0, which recognize_inputs reports as unsupported.
    if (s.intilesize.width > 0) {
        rec.width = s.insize.width;
        rec.height = s.insize.height;
    } else if (!read_image_size(file, rec.width, rec.height)) {
        rec.width = rec.height = 0;
    }
    if (s.parsegps) {
        GpsInfo gps = read_gps(file);
        rec.has_gps = gps.has_gps;
        rec.latitude = gps.latitude;
        rec.longitude = gps.longitude;
        rec.heading = gps.heading;
    }
    rec.file = file;
    p.side = cube_side_of(file, &p.cube_name);
    p.described = automatic ? projection_from_description(read_description(file), rec) : pano_none;
    return p;
}

// Cubes missing a side are reported with what was found and dropped; without automatic
// recognition no cube is kept.
void drop_incomplete_cubes(std::vector<PanoramaInput>& records, bool automatic)
{
    // Dropping means setting the type to pano_none; recognize_inputs filters these records out
    // afterwards.
    for (PanoramaInput& r : records) {
        if (r.type != pano_cube) continue;
        if (!automatic) {
            r.type = pano_none;
            continue;
        }
        bool complete = true;
        for (const std::string& face : r.faces) complete = complete && !face.empty();
        if (complete) continue;
        print_flushed("INPUTERROR: not all cube sides found:\n");
        for (int side = 0; side < 6; ++side) {
            if (r.faces[side].empty())
                print_flushed(" -%s=ERROR - not found\n", cube_side_names[side]);
            else
                print_flushed(" -%s=%s (ok)\n", cube_side_names[side], file_name_part(r.faces[side]).c_str());
        }
        r.type = pano_none;
    }
}

// The pointer leads into the vector and is good only until the next record is added.
const PanoramaInput* first_single_image(const std::vector<PanoramaInput>& records)
{
    for (const PanoramaInput& r : records)
        if (r.type != pano_cube) return &r;
    return nullptr;
}

}  // namespace

bool recognize_inputs(const std::vector<std::string>& files_in, const TilingSettings& s,
                      std::vector<PanoramaInput>& out)
{
    std::vector<std::string> files = files_in;
    // Brings the faces of a cube together for add_cube_face. Being stable, it keeps the given
    // order for equal names from different folders.
    std::stable_sort(files.begin(), files.end(),
                     [](const std::string& a, const std::string& b) { return compare_names(a, b) < 0; });
    const PanoType preset = preset_projection(s);
    const bool automatic = preset == pano_none;

    std::vector<PanoramaInput> records;
    // Holds an index, not a pointer, so it survives growth of the vector. A single image between
    // two faces does not close the cube.
    CubeGrouping cubes;
    for (const std::string& file : files) {
        if (is_folder(file)) continue;
        std::string name = file_name_part(file);
        if (!is_input_image_path(name)) {
            print_flushed("INPUTERROR: unknown file type: %s\n", name.c_str());
            continue;
        }
        InputProbe p = probe_input(file, s, automatic);
        PanoramaInput& rec = p.rec;
        // An image with a side in its name that is not square is treated as an ordinary one. The
        // width test keeps an unreadable 0x0 file from passing as square.
        if (p.side >= 0 && rec.width == rec.height && rec.width > 0) {
            add_cube_face(records, cubes, rec, p.side, p.cube_name);
            continue;
        }
        if (rec.width <= 0 || rec.height <= 0) {
            print_flushed("\nINPUTERROR: unsupported image: %s\n", name.c_str());
            continue;
        }
        if (!classify_image(rec, p.described, preset, s, first_single_image(records)))
            rec.type = ask_projection(name, rec.width, rec.height, rec.hfov);
        if (rec.type != pano_none) records.push_back(rec);
    }
    drop_incomplete_cubes(records, automatic);

    out.clear();
    for (const PanoramaInput& r : records)
        if (r.type != pano_none) out.push_back(r);
    // Comparing neighbours is enough for all sizes to be equal; for cubes it is the face size.
    // This is the one case that returns false: an empty result still returns true.
    if (s.frames) {
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i].width != out[i - 1].width || out[i].height != out[i - 1].height) {
                print_flushed("ERROR: all images must have the same size\n");
                out.clear();
                return false;
            }
        }
    }
    return true;
}
