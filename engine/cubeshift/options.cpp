/*
 * Turns the command line, and a configuration section it may name, into one CubeshiftOptions.
 * parse_cubeshift_arguments settles help and diagnostic words first, then takes a leading mode
 * word with its positional paths and angles, and passes what remains, left to right, to
 * take_argument. A config= argument fills a fresh ConvertSettings through parse_convert_section
 * and copies it over the options, so its place among the arguments matters. A bad value on the
 * command line ends the parse with a message, while a bad value in the section is passed over.
 */
#include "engine/cubeshift/options.h"

#include "engine/imagefile/imagefile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Changes only ASCII A to Z, whatever the locale, so the bytes of UTF-8 text stay as they are.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A carriage return is cut at the end only, which lets lines from CRLF files compare equal to
// plain ones. Text that is all blanks gives an empty string.
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// The whole text must be an integer.
bool parse_int(const std::string& text, int& out)
{
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as the x of "12x" leaves end short of the terminator. The range test
    // matters where long is wider than int; out stays untouched on failure.
    if (*end != '\0' || errno != 0 || v < -2147483647L || v > 2147483647L) return false;
    out = int(v);
    return true;
}

// The whole text must be a finite decimal number.
bool parse_double(const char* text, double& out)
{
    // strtod reads empty text as 0 with end on the terminator, which would pass the test below.
    if (!*text) return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // The finite test refuses "nan" and "inf", and also "1e999", which overflows to infinity.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Callers test the result as a condition, so tiff_compression_unknown has to be zero and the four
// values for known words nonzero.
TiffCompression tiff_compression_of(const std::string& word)
{
    std::string w = lower(word);
    if (w == "none") return tiff_compression_none;
    if (w == "lzw") return tiff_compression_lzw;
    if (w == "zip") return tiff_compression_deflate;
    if (w == "jpeg") return tiff_compression_jpeg;
    return tiff_compression_unknown;
}

// 1 true, 0 false, -1 neither (the setting keeps its value).
int boolean_of(const std::string& word)
{
    static const char* const yes[] = {"true", "yes", "ja", "1", "on"};
    static const char* const no[] = {"false", "no", "nein", "none", "off", "0", "n"};
    std::string w = lower(word);
    for (const char* y : yes)
        if (w == y) return 1;
    for (const char* n : no)
        if (w == n) return 0;
    return -1;
}

// Expects key already trimmed and in lower case. The value keeps its case, since the word lookups
// lower it themselves; a value that is refused leaves the field as it was.
void take_setting(const std::string& key, const std::string& value, ConvertSettings& s)
{
    int n = 0;
    if (key == "cubesize") {
        if (parse_int(value, n)) s.cubesize = n;
    } else if (key == "outputformat") {
        // Leading dots go because output_name puts in its own: ".tif" is stored as "tif". A value
        // that is empty or only dots is ignored.
        size_t dot = value.find_first_not_of('.');
        if (dot != std::string::npos) s.outputformat = value.substr(dot);
    } else if (key == "cubeformat") {
        // The word is stored, not the mode. Checking it here means the later lookup in
        // apply_convert_settings finds a mode.
        if (cube_mode_of(value) != cube_mode_none) s.cubeformat = value;
    } else if (key == "tiffcompress") {
        if (TiffCompression c = tiff_compression_of(value)) s.tiffcompress = c;
    } else if (key == "jpegquality") {
        if (parse_int(value, n) && n >= 0 && n <= 100) s.jpegquality = n;
    } else if (key == "jpegsubsamp") {
        if (parse_int(value, n) && jpeg_sampling_known(n)) s.jpegsubsamp = n;
    } else if (key == "jpegoptimize" || key == "jpegprogressive" || key == "fast") {
        int b = boolean_of(value);
        if (b < 0) return;
        bool& field = key == "fast" ? s.fast : key == "jpegoptimize" ? s.jpegoptimize : s.jpegprogressive;
        field = b == 1;
    }
}

bool read_whole_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    // An empty file sets the fail state on the string stream, not on the input, so it reads as
    // empty text and is then refused for having no section.
    all << in.rdbuf();
    if (in.bad()) return false;
    text = all.str();
    return true;
}

std::string invalid_argument(const char* arg)
{
    return std::string("invalid or bad argument: ") + arg + "\n";
}

// One option or plain argument. False when it is not acceptable (message set).
bool take_argument(const char* arg, CubeshiftOptions& o, std::string& message)
{
    // One leading dash is optional: "-fast" and "fast" are the same switch. "--fast" keeps a dash,
    // matches no name and is refused. Anything with "=" is taken as name and value, so a path
    // containing "=" can't be given as a plain argument.
    std::string body = arg[0] == '-' ? arg + 1 : arg;
    size_t eq = body.find('=');
    if (eq != std::string::npos) {
        std::string name = lower(body.substr(0, eq)), value = body.substr(eq + 1);
        int n = 0;
        if (name == "jpegquality") {
            // The comma expression sets the message first and then returns false.
            if (!parse_int(value, n) || n < 0 || n > 100) return message = invalid_argument(arg), false;
            o.jpeg_quality = n;
        } else if (name == "jpegsubsamp") {
            if (!parse_int(value, n) || !jpeg_sampling_known(n)) return message = invalid_argument(arg), false;
            o.jpeg_subsamp = n;
        } else if (name == "tiffcompress") {
            TiffCompression c = tiff_compression_of(value);
            if (!c) return message = invalid_argument(arg), false;
            o.tiff_compression = c;
        } else if (name == "tempdir") {
            o.tempdir = value;
        } else if (name == "outsize") {
            int w = 0, h = 0;
            // One character of any kind may separate the numbers, and it is not counted in got.
            // "800x600" gives got 2, a cube size of 800 and a view of 800 by 600; "800" gives got
            // 1 and a view of 800 by 800.
            int got = std::sscanf(value.c_str(), "%d%*c%d", &w, &h);
            if (got < 1 || w < 1 || (got == 2 && h < 1)) return message = invalid_argument(arg), false;
            o.cube_size = w;
            o.view_width = w;
            o.view_height = got == 2 ? h : w;
        } else if (name == "config") {
            std::string text;
            // Starts from the record's defaults, not from the options so far. With jpegquality=70
            // before a file that lacks that key, the quality becomes 92; given after the file, 70
            // stays.
            ConvertSettings s;
            if (!read_whole_file(value, text) || !parse_convert_section(text, s)) {
                message = "ERROR: loading config - \"" + value + "\" - failed!\n";
                return false;
            }
            apply_convert_settings(s, o);
        } else {
            return message = invalid_argument(arg), false;
        }
        return true;
    }
    // Switch names are matched in lower case, while the paths below are stored from arg as typed.
    std::string name = lower(body);
    if (name == "jpegoptimize") {
        o.jpeg_optimize = true;
    } else if (name == "jpegprogressive") {
        o.jpeg_progressive = true;
    } else if (name == "cylinder") {
        o.cylinder = true;
    } else if (name == "fast") {
        o.fast = true;
    } else if (name == "q" || name == "quiet") {
        o.quiet = true;
    } else if (name == "makemultirescall") {
        o.tiler = true;
    } else if (name == "makemultirescallframes") {
        o.tiler = true;
        o.tiler_frames = true;
    } else if (name == "asyncvmem") {
        o.asyncvmem = true;
    } else if (name == "verbose") {
        o.verbose = true;
    } else if (arg[0] == '-') {
        // Not a switch we know: a mistyped option must not become a file name.
        return message = invalid_argument(arg), false;
    } else if (o.input.empty()) {
        // Plain arguments fill the input first and then the output; once both are set, another one
        // is an error.
        o.input = arg;
    } else if (o.output.empty()) {
        o.output = arg;
    } else {
        return message = invalid_argument(arg), false;
    }
    return true;
}

}  // namespace

CubeMode cube_mode_of(const std::string& word)
{
    std::string w = lower(word);
    if (w == "cube" || w == "cube6") return cube_mode_six;
    if (w == "hcube") return cube_mode_hstrip;
    if (w == "vcube") return cube_mode_vstrip;
    if (w == "cube32" || w == "cube3x2") return cube_mode_3x2;
    if (w == "cube23" || w == "cube2x3") return cube_mode_2x3;
    if (w == "view") return cube_mode_view;
    return cube_mode_none;
}

bool parse_convert_section(const std::string& text, ConvertSettings& s)
{
    static const char header[] = "[Convert SPHERE to CUBE]";
    // Matched with exact case, anywhere in the text.
    size_t pos = text.find(header);
    if (pos == std::string::npos) return false;
    pos = text.find('\n', pos);
    while (pos != std::string::npos && pos < text.size()) {
        // At the top of each pass pos is the newline before the line to read. After a final
        // newline start equals the text's size, which substr accepts, giving an empty line that
        // ends the loop.
        size_t start = pos + 1;
        pos = text.find('\n', start);
        std::string line = trim(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (!line.empty() && line[0] == '[') break;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The split is at the first "=", so a value may contain more of them. A repeated key takes
        // effect again, the last acceptable value winning.
        take_setting(lower(trim(line.substr(0, eq))), trim(line.substr(eq + 1)), s);
    }
    return true;
}

void apply_convert_settings(const ConvertSettings& s, CubeshiftOptions& o)
{
    o.output_ext = s.outputformat;
    o.jpeg_subsamp = s.jpegsubsamp;
    o.tiff_compression = s.tiffcompress;
    o.jpeg_optimize = s.jpegoptimize;
    o.jpeg_quality = s.jpegquality;
    o.jpeg_progressive = s.jpegprogressive;
    o.fast = s.fast;
    // The default of -1, or a 0 from the file, keeps the size given so far.
    if (s.cubesize > 0) o.cube_size = s.cubesize;
    o.mode = cube_mode_of(s.cubeformat);
}

ParseOutcome parse_cubeshift_arguments(int argc, char** argv, CubeshiftOptions& o, std::string& message)
{
    if (argc <= 1) return ParseOutcome::help;
    // Runs before all other parsing, so a help word wins even when other arguments are wrong.
    for (int i = 1; i < argc; ++i) {
        std::string arg = lower(argv[i]);
        if (arg == "-h" || arg == "-help" || arg == "--help") return ParseOutcome::asked_help;
    }
    // A lone argument is a diagnostic word or a call for help. Past this block argc is at least 3,
    // which the read of argv[2] below relies on.
    if (argc == 2) {
        std::string only = lower(argv[1]);
        if (only == "-meminfo") return ParseOutcome::meminfo;
        if (only == "-memtest") return ParseOutcome::memtest;
        return ParseOutcome::help;
    }
    CubeMode mode = cube_mode_of(argv[1]);
    int first_option = 1;
    if (mode == cube_mode_view) {
        // Eight entries are the program name, the mode word, two paths and the four angles in
        // argv[4] to argv[7].
        if (argc < 8) {
            message = "arguments error\n";
            return ParseOutcome::failed;
        }
        double* angles[4] = {&o.rx, &o.ry, &o.rz, &o.fov};
        for (int i = 0; i < 4; ++i) {
            if (!parse_double(argv[4 + i], *angles[i])) {
                message = "arguments error\n";
                return ParseOutcome::failed;
            }
        }
        // A view needs a real opening angle; 0 or 180 degrees and beyond have no perspective image.
        if (!(o.fov > 0 && o.fov < 180)) {
            message = "arguments error\n";
            return ParseOutcome::failed;
        }
        o.input = argv[2];
        o.output = argv[3];
        first_option = 8;
    } else if (mode != cube_mode_none) {
        o.input = argv[2];
        // The output is found by position, so options after a cube mode word start at argv[4].
        // With argc 3 the option loop has nothing to do.
        if (argc > 3) o.output = argv[3];
        first_option = 4;
    }
    // Without a mode word argv[1] is itself an option or path, so the loop starts there and the
    // mode stays at its default unless a config= argument sets it.
    if (mode != cube_mode_none) o.mode = mode;
    for (int i = first_option; i < argc; ++i) {
        if (!take_argument(argv[i], o, message)) return ParseOutcome::failed;
    }
    return ParseOutcome::run;
}
