#include "tilemill/config.h"

#include "engine/folders.h"
#include "tilemill/paths.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Bounds for keys that take practically the whole int range. The lowest int lies just outside, so
// -2147483648 is stored as -2147483647.
constexpr int any_lo = -2147483647;
constexpr int any_hi = 2147483647;
// Configuration files are small; anything larger is not one.
constexpr long max_config_bytes = 16L << 20;

// Counts the control characters from 1 up as blank along with the space; a zero byte is not blank.
bool is_blank(unsigned char c)
{
    return c >= 1 && c <= 32;
}

// The white space of "%d" in the C locale, tab to carriage return and space. This is a smaller set
// than is_blank accepts.
bool is_scan_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a decimal integer the way "%d" does: leading white space, optional sign, digits.
// Returns false when no digit follows. Values beyond the int range saturate.
bool scan_int(const char*& p, int& out)
{
    // Works on a copy, so that p and out stay untouched when no number is found.
    const char* q = p;
    while (is_scan_space(*q)) ++q;
    bool negative = false;
    // Takes one sign at most; "+-5" fails at the digit test below.
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    long long v = 0;
    while (*q >= '0' && *q <= '9') {
        // Stops adding digits once v has passed INT_MAX but keeps skipping them, so v cannot
        // overflow and p still ends behind the whole number. For "99999999999" v stops at
        // 9999999999 and the result becomes 2147483647.
        if (v <= INT_MAX) v = v * 10 + (*q - '0');
        ++q;
    }
    if (negative) v = -v;
    out = int(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    p = q;
    return true;
}

// Reads a single-precision real the way "%f" does.
bool scan_float(const char*& p, double& out)
{
    char* end = nullptr;
    // The value is rounded to single precision before it is widened, so "0.1" is stored as about
    // 0.1000000015. The decimal point follows the current C locale.
    float f = std::strtof(p, &end);
    if (end == p) return false;
    out = double(f);
    p = end;
    return true;
}

bool has_x(std::string_view v)
{
    return v.find_first_of("xX") != std::string_view::npos;
}

// Reads "a%*cb" with the given scanner, or one value for both when the text has no "x".
template <typename T, typename Scan>
void parse_pair(std::string_view value, T& a, T& b, Scan scan, T unread)
{
    // The scanners need text that ends in a zero byte, which a string_view does not promise.
    std::string text(value);
    const char* p = text.c_str();
    if (has_x(value)) {
        // Both values are set first, because each return below may leave one or both unread:
        // "640x" gives 640 and the unread value, "x480" gives the unread value twice.
        a = b = unread;
        if (!scan(p, a)) return;
        // The first scan can use up the whole text although it holds an "x": scan_float reads
        // "0x10" as the hexadecimal number 16. Without this test the step below would move past
        // the end.
        if (*p == '\0') return;
        // Skips one character, whatever it is, so the "x" has to follow the first number directly.
        // In "640x 480" the second scan skips the space and reads 480; in "640 x 480" it meets the
        // "x" and b stays unread.
        ++p;
        scan(p, b);
        return;
    }
    a = unread;
    scan(p, a);
    b = a;
}

using Setter = void (*)(TilingSettings&, std::string_view);
// One row of the key table. Keys must be written in lower case, because apply_setting compares
// them with a lower-cased key. The setters are lambdas without captures, so they convert to plain
// function pointers. A fallback in a setter serves unreadable text and can differ from the
// record's initial value: "jpegquality=abc" stores 85, while a run that never names the key keeps
// 0. Two keys may share a field, as tempcubename and tempcubepath do.
struct KeyEntry {
    const char* key;
    Setter set;
};

// The keys in the order they are tested. Numbers: fallback, then range where clamped.
const KeyEntry key_table[] = {
    {"panotype", [](TilingSettings& s, std::string_view v) { s.panotype = v; }},
    {"hfov", [](TilingSettings& s, std::string_view v) { s.hfov = parse_real(v, 360.0); }},
    {"vfov", [](TilingSettings& s, std::string_view v) { s.vfov = parse_real(v, 0); }},
    {"voffset", [](TilingSettings& s, std::string_view v) { s.voffset = parse_real(v, 0); }},
    {"frames", [](TilingSettings& s, std::string_view v) { s.frames = parse_flag(v, false); }},
    {"makescenes", [](TilingSettings& s, std::string_view v) { s.makescenes = parse_flag(v, false); }},
    {"intilesize", [](TilingSettings& s, std::string_view v) { s.intilesize = parse_size_pair(v); }},
    {"insize", [](TilingSettings& s, std::string_view v) { s.insize = parse_size_pair(v); }},
    {"inindexbase",
     [](TilingSettings& s, std::string_view v) { s.inindexbase = parse_int_clamped(v, 1, any_lo, any_hi); }},
    {"tilepath", [](TilingSettings& s, std::string_view v) { s.tilepath = v; }},
    {"tilepathxml", [](TilingSettings& s, std::string_view v) { s.tilepathxml = v; }},
    {"tilename", [](TilingSettings& s, std::string_view v) { s.tilename = v; }},
    {"preview", [](TilingSettings& s, std::string_view v) { s.preview = parse_flag(v, true); }},
    {"cspreview", [](TilingSettings& s, std::string_view v) { s.cspreview = parse_flag(v, true); }},
    {"graypreview", [](TilingSettings& s, std::string_view v) { s.graypreview = parse_flag(v, false); }},
    {"previewsmooth",
     [](TilingSettings& s, std::string_view v) { s.previewsmooth = parse_int_clamped(v, 77, 0, 100); }},
    {"previewspsize",
     [](TilingSettings& s, std::string_view v) { s.previewspsize = parse_int_clamped(v, 1024, 256, 4096); }},
    {"previewcssize",
     [](TilingSettings& s, std::string_view v) { s.previewcssize = parse_int_clamped(v, 256, 64, 2048); }},
    {"previewpath", [](TilingSettings& s, std::string_view v) { s.previewpath = v; }},
    {"previewpathxml", [](TilingSettings& s, std::string_view v) { s.previewpathxml = v; }},
    {"parsegps", [](TilingSettings& s, std::string_view v) { s.parsegps = parse_flag(v, true); }},
    {"makethumb", [](TilingSettings& s, std::string_view v) { s.makethumb = parse_flag(v, false); }},
    {"thumbsize", [](TilingSettings& s, std::string_view v) { s.thumbsize = parse_int_clamped(v, 80, 16, 512); }},
    {"thumbpath", [](TilingSettings& s, std::string_view v) { s.thumbpath = v; }},
    {"thumbpathxml", [](TilingSettings& s, std::string_view v) { s.thumbpathxml = v; }},
    {"converttocube", [](TilingSettings& s, std::string_view v) { s.converttocube = parse_flag(v, true); }},
    {"converttocubelimit", [](TilingSettings& s, std::string_view v) { s.converttocubelimit = parse_size_pair(v); }},
    {"converttocubeformat", [](TilingSettings& s, std::string_view v) { s.converttocubeformat = v; }},
    {"waitafterconvert", [](TilingSettings& s, std::string_view v) { s.waitafterconvert = parse_flag(v, true); }},
    {"cubeshortsyntax", [](TilingSettings& s, std::string_view v) { s.cubeshortsyntax = parse_flag(v, true); }},
    {"filterbasename", [](TilingSettings& s, std::string_view v) { s.filterbasename = parse_flag(v, true); }},
    {"tempcubename", [](TilingSettings& s, std::string_view v) { s.tempcubename = v; }},
    {"tempcubepath", [](TilingSettings& s, std::string_view v) { s.tempcubename = v; }},
    {"buildmobileimages",
     [](TilingSettings& s, std::string_view v) { s.buildmobileimages = parse_flag(v, s.buildmobileimages); }},
    {"buildtabletimages",
     [](TilingSettings& s, std::string_view v) { s.buildtabletimages = parse_flag(v, s.buildtabletimages); }},
    {"buildmobileres",
     [](TilingSettings& s, std::string_view v) { s.buildmobileres = parse_int_clamped(v, 480, any_lo, any_hi); }},
    {"buildtabletres",
     [](TilingSettings& s, std::string_view v) { s.buildtabletres = parse_int_clamped(v, 1024, any_lo, any_hi); }},
    {"mobileimagespath", [](TilingSettings& s, std::string_view v) { s.mobileimagespath = v; }},
    {"tabletimagespath", [](TilingSettings& s, std::string_view v) { s.tabletimagespath = v; }},
    {"multires", [](TilingSettings& s, std::string_view v) { s.multires = parse_flag(v, true); }},
    {"tilesize", [](TilingSettings& s, std::string_view v) { s.tilesize = parse_int_clamped(v, 0, any_lo, any_hi); }},
    {"levels", [](TilingSettings& s, std::string_view v) { s.levels = parse_int_clamped(v, 0, any_lo, any_hi); }},
    {"levelstep", [](TilingSettings& s, std::string_view v) { s.levelstep = parse_real(v, 2.0); }},
    {"adjustlevelsizes", [](TilingSettings& s, std::string_view v) { s.adjustlevelsizes = parse_flag(v, true); }},
    {"progressiveloading", [](TilingSettings& s, std::string_view v) { s.progressiveloading = v; }},
    {"leveldownload", [](TilingSettings& s, std::string_view v) { s.leveldownload = v; }},
    {"leveldecode", [](TilingSettings& s, std::string_view v) { s.leveldecode = v; }},
    {"minsize", [](TilingSettings& s, std::string_view v) { s.minsize = parse_int_clamped(v, 0, any_lo, any_hi); }},
    {"maxsize", [](TilingSettings& s, std::string_view v) { s.maxsize = parse_int_clamped(v, 0, any_lo, any_hi); }},
    {"maxcubesize",
     [](TilingSettings& s, std::string_view v) { s.maxcubesize = parse_int_clamped(v, 0, any_lo, any_hi); }},
    {"xml", [](TilingSettings& s, std::string_view v) { s.xml = parse_flag(v, true); }},
    {"xmlpath", [](TilingSettings& s, std::string_view v) { s.xmlpath = v; }},
    {"xmlimageparameters", [](TilingSettings& s, std::string_view v) { s.xmlimageparameters = v; }},
    {"xmltemplate", [](TilingSettings& s, std::string_view v) { s.xmltemplate = v; }},
    {"xmltemplate_scene", [](TilingSettings& s, std::string_view v) { s.xmltemplate_scene = v; }},
    {"xmltemplate_view", [](TilingSettings& s, std::string_view v) { s.xmltemplate_view = v; }},
    {"xmltemplate_hotspot", [](TilingSettings& s, std::string_view v) { s.xmltemplate_hotspot = v; }},
    {"copyswf", [](TilingSettings& s, std::string_view v) { s.copyswf = parse_flag(v, true); }},
    {"copyiphonejs", [](TilingSettings& s, std::string_view v) { s.html5 = parse_flag(v, s.html5); }},
    {"html5", [](TilingSettings& s, std::string_view v) { s.html5 = parse_flag(v, s.html5); }},
    {"spheonswf", [](TilingSettings& s, std::string_view v) { s.spheonswf = v; }},
    {"renamedswf", [](TilingSettings& s, std::string_view v) { s.renamedswf = parse_flag(v, false); }},
    {"html", [](TilingSettings& s, std::string_view v) { s.html = parse_flag(v, true); }},
    {"htmlpath", [](TilingSettings& s, std::string_view v) { s.htmlpath = v; }},
    {"htmltemplate", [](TilingSettings& s, std::string_view v) { s.htmltemplate = v; }},
    {"embedorderlookat",
     [](TilingSettings& s,
        std::string_view v) { parse_pair<double>(v, s.embedorderlookat[0], s.embedorderlookat[1], scan_float, 0.0); }},
    {"htmltemplate_html5", [](TilingSettings& s, std::string_view v) { s.htmltemplate_html5 = v; }},
    {"indexbase", [](TilingSettings& s, std::string_view v) { s.indexbase = parse_int_clamped(v, 1, any_lo, any_hi); }},
    {"filter", [](TilingSettings& s, std::string_view v) { s.filter = v; }},
    {"postprocess", [](TilingSettings& s, std::string_view v) { s.postprocess = v; }},
    {"jpegquality", [](TilingSettings& s, std::string_view v) { s.jpegquality = parse_int_clamped(v, 85, 0, 100); }},
    {"jpegsubsamp",
     [](TilingSettings& s, std::string_view v) { s.jpegsubsamp = parse_int_clamped(v, 0, any_lo, any_hi); }},
    {"jpegoptimize", [](TilingSettings& s, std::string_view v) { s.jpegoptimize = parse_flag(v, true); }},
    {"jpegprogressive", [](TilingSettings& s, std::string_view v) { s.jpegprogressive = parse_flag(v, false); }},
    {"manualjpegcompression",
     [](TilingSettings& s, std::string_view v) { s.manualjpegcompression = parse_flag(v, false); }},
    {"askforxmloverwrite", [](TilingSettings& s, std::string_view v) { s.askforxmloverwrite = parse_flag(v, true); }},
    {"quiet", [](TilingSettings& s, std::string_view v) { s.quiet = parse_flag(v, false); }},
    {"waitkey", [](TilingSettings& s, std::string_view v) { s.waitkey = parse_flag(v, false); }},
    {"forceflat", [](TilingSettings& s, std::string_view v) { s.forceflat = parse_flag(v, false); }},
    {"tempdir", [](TilingSettings& s, std::string_view v) { s.tempdir = v; }},
    {"xmltemplate_additional_file",
     [](TilingSettings& s, std::string_view v) { s.xmltemplate_additional_file.emplace_back(v); }},
    {"htmltemplate_additional_file",
     [](TilingSettings& s, std::string_view v) { s.htmltemplate_additional_file.emplace_back(v); }},
    {"xmltemplate_var", [](TilingSettings& s, std::string_view v) { s.xmltemplate_var.emplace_back(v); }},
    {"htmltemplate_var", [](TilingSettings& s, std::string_view v) { s.htmltemplate_var.emplace_back(v); }},
    {"config", [](TilingSettings&, std::string_view) {}},
};

// Only narrows the view; the result points into the caller's text and must not outlive it.
std::string_view trim_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// "customimage[NAME].PROP" on an already lower-cased key.
bool apply_custom_image(TilingSettings& s, std::string_view key, std::string_view value)
{
    // For "customimage[tv].size" the bracket positions are 11 and 14 and the dot is at 15, which
    // gives the name "tv" and the property "size". False makes the caller treat the key as
    // unknown.
    if (key.substr(0, 11) != "customimage") return false;
    size_t open = key.find('[');
    if (open == std::string_view::npos) return false;
    size_t close = key.find(']', open + 1);
    if (close == std::string_view::npos) return false;
    size_t dot = key.find('.');
    // The search finds the first dot in the key, so a name containing one, as in
    // "customimage[a.b].size", is refused.
    if (dot == std::string_view::npos || dot < close) return false;
    std::string_view name = trim_blanks(key.substr(open + 1, close - open - 1));
    std::string_view prop = key.substr(dot + 1);
    while (!prop.empty() && is_blank(prop.front())) prop.remove_prefix(1);
    if (name.empty() || prop.empty()) return false;

    CustomImageSpec* entry = nullptr;
    for (CustomImageSpec& c : s.customimages)
        if (c.name == name) entry = &c;
    if (!entry) {
        // The limit stops new names only; entries that exist can still be changed when the list is
        // full.
        if (s.customimages.size() >= max_custom_images) return false;
        s.customimages.push_back(CustomImageSpec{});
        // Taken after push_back, which may move the elements and would leave an earlier pointer
        // dangling.
        entry = &s.customimages.back();
        entry->name = name;
    }
    if (prop == "size")
        entry->size = parse_int_clamped(value, 0, any_lo, any_hi);
    else if (prop == "path")
        entry->path = value;
    else if (prop == "imagesettings")
        entry->imagesettings = value;
    else if (prop == "xml")
        entry->xml = value;
    else
        return false;
    return true;
}

bool read_whole_file(const std::string& path, std::string& out)
{
    // Closes the file on every return below; the deleter is not called when fopen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        out.append(buf, n);
        // Checked after each block, so an oversized file is given up at most one buffer past the
        // limit instead of being read to its end. A file of exactly the limit is accepted.
        if (long(out.size()) > max_config_bytes) return false;
    }
    // fread returns 0 both at the end and on an error, and this tells them apart. On Linux a
    // folder can be opened for reading but fails here.
    return !std::ferror(f.get());
}

// Replaces the last "/" and what follows it; fallback when the path has no "/".
std::string sibling_path(const std::string& path, const char* file, const char* fallback)
{
    // The new file part has to bring its own "/", since the cut removes the old one:
    // "a/tiles/x.jpg" with "/thumb.jpg" becomes "a/tiles/thumb.jpg". A null fallback gives an
    // empty string.
    size_t pos = path.rfind('/');
    if (pos == std::string::npos) return fallback ? fallback : std::string();
    return path.substr(0, pos) + file;
}

// Files being read by the enclosing load_config calls, so that an include cycle ends.
std::vector<std::string>& include_stack()
{
    // One stack for the whole process, so configurations must not be loaded on two threads at
    // once.
    static std::vector<std::string> stack;
    return stack;
}

std::string identity_of(const std::string& path)
{
    // Resolves links and relative parts, so that two spellings of one file compare equal. The
    // buffer comes from malloc and must be released with free; if the path cannot be resolved, it
    // is compared as written.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
}

bool apply_include_line(TilingSettings& s, const std::string& path, std::string_view rest)
{
    // Quotes and angle brackets are optional and need not pair up: "base.config" may stand in
    // either kind or bare.
    auto skip_front = [](unsigned char c) { return is_blank(c) || c == '"' || c == '\'' || c == '<'; };
    auto skip_back = [](unsigned char c) { return is_blank(c) || c == '"' || c == '\'' || c == '>'; };
    while (!rest.empty() && skip_front(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && skip_back(rest.back())) rest.remove_suffix(1);
    // Names shorter than 2 or longer than 255 bytes are ignored, and loading goes on as if the
    // line were absent.
    if (rest.size() < 2 || rest.size() > 255) return true;
    std::string name(rest);
    // A relative name is looked up beside the file that contains the include line, not in the
    // current folder.
    std::string target = is_absolute_path(name) ? name : directory_of(path) + name;
    target = forward_slashes(target);
    // A failure deep in a chain of includes is passed upwards, and each enclosing level prints a
    // line for the file it tried to include.
    if (!load_config(s, target, true)) {
        std::printf("ERROR: including config file \"%s\" failed\n\n", name.c_str());
        return false;
    }
    return true;
}

bool apply_config_line(TilingSettings& s, const std::string& path, std::string_view line)
{
    // Needs a line that is not empty, which load_config ensures. The "#" is tested before blanks
    // are removed, so it marks a comment in the first column only.
    if (line.front() == '#') return true;
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    // The key ends at the first blank or "=", so "hfov = 120" yields the key "hfov".
    size_t key_end = 0;
    while (key_end < line.size() && !is_blank(line[key_end]) && line[key_end] != '=') ++key_end;
    size_t eq = line.find('=');
    if (eq != std::string_view::npos) {
        // Blanks are cut from the end only. One that follows the "=" stays in the value; the
        // number scanners skip it, but texts keep it and parse_flag compares it.
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
        // The result is dropped on purpose of the file format: an unknown key in a file is passed
        // over, whereas on the command line it is an error.
        apply_setting(s, line.substr(0, key_end), value);
        return true;
    }
    // The length test must come first, since line[7] is read. The word counts in lower case only
    // and needs a blank behind it.
    if (line.size() > 7 && line.substr(0, 7) == "include" && is_blank(line[7]))
        return apply_include_line(s, path, line.substr(8));
    return true;
}

}  // namespace

// Compares the whole value, ignoring ASCII letter case, with English and German words. Text that
// matches neither list, an empty value included, gives the fallback.
bool parse_flag(std::string_view value, bool fallback)
{
    std::string v = lower_ascii(value);
    if (v == "true" || v == "yes" || v == "ja" || v == "1" || v == "on") return true;
    if (v == "false" || v == "no" || v == "nein" || v == "none" || v == "off" || v == "0" || v == "n") return false;
    return fallback;
}

// Text behind the number is ignored, so "80px" reads as 80. Clamping applies to a number that was
// read, not to the fallback: with the range 256 to 4096, "100" becomes 256.
int parse_int_clamped(std::string_view value, int fallback, int lo, int hi)
{
    std::string text(value);
    const char* p = text.c_str();
    int v;
    if (!scan_int(p, v)) return fallback;
    return v < lo ? lo : v > hi ? hi : v;
}

double parse_real(std::string_view value, double fallback)
{
    std::string text(value);
    const char* p = text.c_str();
    double v;
    return scan_float(p, v) ? v : fallback;
}

SizePair parse_size_pair(std::string_view value)
{
    SizePair out;
    // "360x120" gives width 360 and height 120, while a single "512" gives a square of 512.
    // Unreadable text ends up as 0 in both fields.
    if (has_x(value)) {
        parse_pair<int>(value, out.width, out.height, scan_int, 0);
    } else {
        std::string text(value);
        out.width = std::atoi(text.c_str());
        out.height = out.width;
    }
    return out;
}

// True means that the key is known, not that its value could be read; an unreadable value has
// already been replaced by the setter's fallback.
bool apply_setting(TilingSettings& s, std::string_view key, std::string_view value)
{
    std::string k = lower_ascii(key);
    for (const KeyEntry& e : key_table) {
        if (k == e.key) {
            e.set(s, value);
            return true;
        }
    }
    // Passes the lower-cased key, which is why custom image names do not depend on letter case.
    // Values keep theirs.
    return apply_custom_image(s, k, value);
}

bool load_config(TilingSettings& s, const std::string& path, bool is_include)
{
    std::string text;
    if (!read_whole_file(path, text)) return false;

    std::vector<std::string>& stack = include_stack();
    std::string identity = identity_of(path);
    // Refuses a file that is still being read further up the chain. Including the same file twice
    // in a row is allowed, because the first reading has left the stack by then.
    for (const std::string& open : stack)
        if (open == identity) return false;
    stack.push_back(identity);
    // Removes the entry on every way out, including the early return after a failed line; a
    // leftover would make a later load of the same file fail.
    struct Pop {
        std::vector<std::string>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{stack};

    // The main file starts these two lists afresh, while an included file adds to what its parent
    // has collected.
    if (!is_include) {
        s.xmltemplate_additional_file.clear();
        s.htmltemplate_additional_file.clear();
    }
    std::string_view rest(text);
    while (!rest.empty()) {
        // Ends a line at LF, CR or CRLF. The two removals below take a CRLF pair in one go; when
        // no line end is left, end is npos and the line is all that remains.
        size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        if (!rest.empty() && rest.front() == '\r') rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
        // Also keeps apply_config_line from calling front() on an empty view.
        if (line.empty()) continue;
        if (!apply_config_line(s, path, line)) return false;
    }

    // Runs after the lines so that it sees the previewpath they set, and fills in only what is
    // still empty. The initial previewpath gives "%INPUTPATH%/%BASENAME%.tiles/thumb.jpg".
    // Included files pass through here as well, and a path filled there is kept by the enclosing
    // file unless a line sets it again.
    if (s.thumbpath.empty()) s.thumbpath = sibling_path(s.previewpath, "/thumb.jpg", nullptr);
    // Uses tilepath before tilename is joined to it: "out/l%Al.jpg" gives "out/mobile_%s.jpg". The
    // "%s" is stored as plain text, and a tilepath without "/" gets the fixed default.
    if (s.mobileimagespath.empty())
        s.mobileimagespath = sibling_path(s.tilepath, "/mobile_%s.jpg", "%INPUTPATH%/%BASENAME%.tiles/mobile_%s.jpg");
    if (s.tabletimagespath.empty())
        s.tabletimagespath = sibling_path(s.tilepath, "/tablet_%s.jpg", "%INPUTPATH%/%BASENAME%.tiles/tablet_%s.jpg");
    return true;
}

void join_tile_name(TilingSettings& s)
{
    if (s.tilename.empty()) return;
    s.tilepath = with_trailing_slash(s.tilepath) + s.tilename;
    s.tilename.clear();
}
