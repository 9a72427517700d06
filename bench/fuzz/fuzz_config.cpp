// libFuzzer target for the tiler's configuration reader: the input is a configuration file beside
// the application's templates (which it may name and include) and a copy of itself under another
// name (so that it can include itself). The settings it leaves then go through what reads them
// first: the tile name, the level plans of a sphere and of a cube, the expansion of the output path
// templates and the loading of the document templates.
#include "tilemill/config.h"
#include "tilemill/documents.h"
#include "tilemill/inputs.h"
#include "tilemill/levels.h"
#include "tilemill/nametemplates.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string sandbox;

void writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void expandAll(const TilingSettings& s, const LevelPlan& plan, char side)
{
    for (const std::string& tmpl : {s.tilepath, s.previewpath, s.thumbpath, s.xmlpath, s.htmlpath, s.tempcubename,
                                    s.mobileimagespath, s.tabletimagespath}) {
        const std::string input = expand_input_placeholders(tmpl, sandbox + "in/pano 01", "pano_01");
        for (int k = 0; k < plan.levels; ++k) {
            TileTemplateArgs args;
            args.side = side;
            args.level = plan.levels - k;
            args.levels = plan.levels;
            args.max_index = plan.max_tiles;
            args.base_name = "pano_01";
            expand_tile_template(input, args, s.indexbase);
            args.index = 3;
            expand_tile_template(input, args, s.indexbase);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    sandbox = std::string(shm) + "/tilemill-fuzz-" + std::to_string(getpid()) + "/";
    fs::remove_all(sandbox);
    fs::create_directories(sandbox);
    // The templates the application's configurations name, relative to the configuration.
    for (const fs::directory_entry& e : fs::directory_iterator(std::string(FUZZ_APP_DIR) + "/Command")) {
        const std::string ext = e.path().extension().string();
        if (e.is_directory() || ext == ".html") fs::create_symlink(e.path(), sandbox + e.path().filename().string());
    }
    std::atexit([] { fs::remove_all(sandbox); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = sandbox + "fuzz.config";
    writeInput(path, data, size);
    writeInput(sandbox + "self.config", data, size);

    TilingSettings s;
    load_config(s, path, false);
    join_tile_name(s);
    const LevelPlan sphere = plan_levels(pano_sphere, 8000, 4000, s);
    expandAll(s, sphere, side_none);
    const LevelPlan cube = plan_levels(pano_cube, 1500, 1500, s);
    expandAll(s, cube, 'f');
    expandAll(s, cube, side_any);
    Templates t;
    load_templates(s, path, t);
    return 0;
}
