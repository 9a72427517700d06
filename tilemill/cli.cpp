#include "engine/buildinfo.h"
#include "engine/cutter/tilename.h"
#include "engine/imagefile/imagefile.h"
#include "engine/stdoutprint.h"
#include "tilemill/paths.h"
#include "tilemill/run.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cstdlib>
#include <ctime>

namespace {

const char* const feature_text =
    "    - automatically generate ready-to-use spheon panoramas\n"
    "    - multi-resolution and normal panos\n"
    "    - automatic sphere/cylinder to cube conversion\n"
    "    - template based html and xml file generation\n";

const char* const syntax_text =
    "syntax: tilemill -config=### [inputfiles] [options]\n\n"
    " -config=###\n"
    "    - path to a tilemill .config file (required)\n\n"
    " inputfiles\n"
    "    - spherical panorama images (aspect ratio 2:1)\n"
    "    - the six cube side images (aspect ratio 1:1)\n"
    "      the filenames of the cube images should have suffixes like:\n"
    "      _l,_f,_r,_b,_u,_d  or left,front,right,back,up,down\n"
    "      to allow an automatic detection of the cube side\n"
    "    - partial/flat/cylinder panorama images (free aspect ratio)\n"
    "    - tiled input images are possible \n"
    "    - wildcards allowed (e.g. *.tif or *.*)\n\n"
    " options\n"
    "    - set or overwrite the settings from the config file\n"
    "    - all options from the .config file can also be set also manually\n"
    "      e.g. '-panotype=cylinder -hfov=120'\n"
    " special options for tiled input images:\n"
    "    - intilesize=WIDTHxHEIGHT - tilesize of input tiles\n"
    "    - insize=WIDTHxHEIGHT - full size of input image\n"
    "    - inindexbase=1 - input tile index base\n\n"
    "supported input and output image formats:\n";

void print_help()
{
    print_flushed("%s\n", feature_text);
    print_flushed("%s%s\n", syntax_text, image_formats_help);
}

void print_banner()
{
    print_flushed("\n%s %s%s (build %s)\n", "tilemill", TOOLS_VERSION, "", TOOLS_BUILD_DATE);
}

// Accepts "-config=PATH" in any letter case, or a bare argument whose extension is ".config". The
// path is written only when the answer is true, so a caller's earlier value survives a miss.
bool is_config_argument(const std::string& arg, std::string& path)
{
    if (starts_with_nocase(arg, "-config=")) {
        path = arg.substr(8);
        return true;
    }
    if (lower_ascii(extension_of(arg)) == ".config") {
        path = arg;
        return true;
    }
    return false;
}

// "*" and "?" only; everything else matches itself.
bool wildcard_match(const char* pattern, const char* name)
{
    // Place of the latest "*" in the pattern, and the place in name where the text after that star
    // is next tried. Going back to the latest star is enough, so no recursion is needed. With
    // "*.tif" and "a.b.tif", the try at the first dot fails on "b", and the one at the second dot
    // succeeds.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        // A "*" in the pattern is kept out of the literal comparison, because a name may itself
        // contain that character.
        if (*pattern == '?' || (*pattern == *name && *pattern != '*')) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            // Mismatch after a star: let the star take one more character and try the rest of the
            // pattern again.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up, so what is left of the pattern may consist of stars only: "a*" matches
    // "a", "a?" does not.
    return *pattern == '\0';
}

// Adds the folder entries matching a file pattern, in the order the folder lists them.
void add_pattern_matches(const std::string& pattern, std::vector<std::string>& inputs)
{
    std::string folder = directory_of(pattern);
    std::string name = file_name_part(pattern);
    // Wildcards count in the last path component only; in the folder part they are taken
    // literally.
    if (name.find_first_of("*?") == std::string::npos) {
        struct stat st;
        if (!name.empty() && stat(pattern.c_str(), &st) == 0)
            inputs.push_back(pattern);
        else if (!name.empty())  // a file asked for by name: not a pattern that matched nothing
            print_flushed("INPUTERROR: file not found: %s\n", pattern.c_str());
        return;
    }
    // An empty folder is opened as ".", but the entries are still added with the empty prefix, so
    // "*.tif" gives "a.tif" and not "./a.tif".
    DIR* dir = opendir(folder.empty() ? "." : forward_slashes(folder).c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string entry_name = entry->d_name;
        // A pattern such as "*" would match these two entries as well.
        if (entry_name == "." || entry_name == "..") continue;
        if (wildcard_match(name.c_str(), entry_name.c_str())) inputs.push_back(folder + entry_name);
    }
    closedir(dir);
}

// Applies the options and collects the inputs, left to right. Returns false after reporting
// the first argument that is neither.
bool apply_arguments(TilerRun& run, int argc, char** argv, int config_index)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string ignored;
        // Config arguments are passed over wherever they stand, so a second one is neither loaded
        // nor taken for an input.
        if (i == config_index || is_config_argument(arg, ignored)) continue;
        if (!arg.empty() && arg[0] == '-') {
            size_t eq = arg.find('=');
            std::string lowered = lower_ascii(arg);
            if (eq != std::string::npos) {
                // Splits at the first "=", so a value may contain more of them. For "-hfov=120" eq
                // is 5, which gives the key "hfov" and the value "120". An unknown key falls
                // through to the error below.
                if (apply_setting(run.settings, arg.substr(1, eq - 1), arg.substr(eq + 1))) continue;
            } else if (lowered == "-quiet" || lowered == "-q") {
                run.settings.quiet = true;
                continue;
            }
            print_flushed("ERROR: invalid or bad argument: %s\n\n", arg.c_str());
            return false;
        }
        // Read anew for each input, so an inindexbase option affects the inputs to its right and
        // not those before it.
        int base = run.settings.inindexbase;
        // A name that changes when tile numbers are filled in stands for a tiled image and is kept
        // as written; other names are looked up on disk.
        if (expand_tile_name(arg, base, base, false) != arg)
            run.inputs.push_back(arg);
        else
            add_pattern_matches(arg, run.inputs);
    }
    return true;
}

}  // namespace

void wait_for_key(const TilingSettings& s)
{
    if (!s.waitkey) return;
    print_flushed("press enter to continue...\n");
    read_console_char();
}

int tilemill_main(int argc, char** argv)
{
    TilerRun run;
    run.program_name = argc > 0 ? argv[0] : "tilemill";
    run.progress.quiet = &run.settings.quiet;
    TilingSettings& s = run.settings;

    // A request for help wins over everything else on the line.
    for (int i = 1; i < argc; ++i) {
        std::string arg = lower_ascii(argv[i]);
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            print_banner();
            print_help();
            return 0;
        }
    }

    int config_index = -1;
    std::string config_path;
    for (int i = 1; i < argc && config_index < 0; ++i)
        if (is_config_argument(argv[i], config_path)) config_index = i;

    if (config_index < 0) {
        print_banner();
        if (argc > 1) {
            print_flushed("\nERROR: no config file set!\n\n");
        } else {
            print_help();
        }
        wait_for_key(s);
        return 1;
    }

    if (!load_config(s, config_path, false)) {
        std::string retry = program_dir() + config_path;
        if (is_absolute_path(config_path) || !load_config(s, retry, false)) {
            print_flushed("ERROR: loading config \"%s\" failed!\n\n", config_path.c_str());
            wait_for_key(s);
            return 1;
        }
        config_path = retry;
    }
    run.config_path = config_path;
    if (!s.quiet) {
        print_banner();
        print_flushed("- using config: %s\n", file_name_part(config_path).c_str());
    }

    if (!apply_arguments(run, argc, argv, config_index)) {
        wait_for_key(s);
        return 1;
    }
    join_tile_name(s);
    if (run.inputs.empty()) {
        print_flushed("ERROR: no input images\n\n");
        wait_for_key(s);
        return 1;
    }
    if (!s.quiet) print_flushed("\nOutput: Flash=yes HTML5=%s\n\n", s.html5 ? "yes" : "no");

    if (!recognize_inputs(run.inputs, s, run.panoramas)) {
        wait_for_key(s);
        return 1;
    }
    // Every input was skipped or rejected: nothing was made, which must not end as a success.
    if (run.panoramas.empty()) {
        print_flushed("ERROR: no input images\n\n");
        wait_for_key(s);
        return 1;
    }
    if (!load_templates(s, run.config_path, run.templates)) {
        wait_for_key(s);
        return 1;
    }
    std::srand(unsigned(std::time(nullptr)));
    for (int i = 0; i < int(run.panoramas.size()); ++i)
        if (!process_panorama(run, i)) return 1;
    wait_for_key(s);
    return run.result;
}
