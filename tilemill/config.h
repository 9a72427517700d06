// The settings record of one tiler run and the reader of its configuration files.
// Texts are byte strings kept as given (no character-set conversion); one record per run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SizePair {
    int width = 0;
    int height = 0;
};

// One named extra cube image set ("customimage[NAME].PROP" keys).
struct CustomImageSpec {
    int size = 0;
    std::string name;  // lower case
    std::string path;
    std::string imagesettings;
    std::string xml;
};

constexpr int max_custom_images = 16;

struct TilingSettings {
    std::string panotype = "autodetect";
    double hfov = 360.0;
    double vfov = 0;
    double voffset = 0;
    bool frames = false;
    bool makescenes = false;
    SizePair intilesize;
    SizePair insize;
    int inindexbase = 1;
    std::string tilepath = "%INPUTPATH%/%BASENAME%.tiles/l%Al[_c]_%Av_%Ah.jpg";
    std::string tilepathxml = "[PATH]";
    std::string tilename;
    bool preview = true;
    bool cspreview = true;
    bool graypreview = false;
    int previewsmooth = 25;
    int previewspsize = 1024;
    int previewcssize = 256;
    std::string previewpath = "%INPUTPATH%/%BASENAME%.tiles/preview.jpg";
    std::string previewpathxml = "[PATH]";
    bool parsegps = true;
    bool makethumb = false;
    int thumbsize = 80;
    std::string thumbpath;
    std::string thumbpathxml = "[PATH]";
    bool converttocube = true;
    SizePair converttocubelimit{360, 120};
    std::string converttocubeformat = "trw";
    bool waitafterconvert = false;
    bool cubeshortsyntax = true;
    bool filterbasename = true;
    std::string tempcubename = "%INPUTPATH%/%BASENAME%_cube%UID%";
    bool buildmobileimages = false;
    bool buildtabletimages = false;
    int buildmobileres = 480;
    int buildtabletres = 1024;
    std::string mobileimagespath;
    std::string tabletimagespath;
    std::vector<CustomImageSpec> customimages;  // at most max_custom_images
    bool multires = true;
    int tilesize = 0;
    int levels = 0;
    double levelstep = 2.0;
    bool adjustlevelsizes = true;
    std::string progressiveloading = "auto";
    std::string leveldownload = "auto";
    std::string leveldecode = "auto";
    int minsize = 0;
    int maxsize = 0;
    int maxcubesize = 0;
    bool xml = true;
    std::string xmlpath = "%INPUTPATH%/%BASENAME%.xml";
    std::string xmlimageparameters;
    std::string xmltemplate;
    std::string xmltemplate_scene;
    std::string xmltemplate_view;
    std::string xmltemplate_hotspot;
    bool copyswf = true;
    bool html5 = true;  // also set by the key "copyiphonejs"
    std::string spheonswf = "spheon.swf";
    bool renamedswf = false;
    bool html = true;
    std::string htmlpath = "%INPUTPATH%/%BASENAME%.html";
    std::string htmltemplate;
    double embedorderlookat[2] = {0, 0};
    std::string htmltemplate_html5 = "auto";
    int indexbase = 1;
    std::string filter = "LANCZOS";
    std::string postprocess;
    int jpegquality = 0;
    int jpegsubsamp = 0;
    bool jpegoptimize = true;
    bool jpegprogressive = false;
    bool manualjpegcompression = false;
    bool askforxmloverwrite = true;
    bool quiet = false;
    bool waitkey = false;
    bool forceflat = false;
    std::string tempdir;
    std::vector<std::string> xmltemplate_additional_file;
    std::vector<std::string> htmltemplate_additional_file;
    std::vector<std::string> xmltemplate_var;
    std::vector<std::string> htmltemplate_var;
};

// Value parsers; each stores into its target and uses the given fallback for unreadable text.
bool parse_flag(std::string_view value, bool fallback);
int parse_int_clamped(std::string_view value, int fallback, int lo, int hi);
double parse_real(std::string_view value, double fallback);
SizePair parse_size_pair(std::string_view value);

// Applies one key/value pair. Returns false when the key is unknown (the key "config" is known
// and changes nothing).
bool apply_setting(TilingSettings& s, std::string_view key, std::string_view value);

// Reads one configuration file and the files it includes. Returns false when the file cannot be
// read or an include fails; include failures print their error line to standard output. Settings
// applied before a failure stay applied.
bool load_config(TilingSettings& s, const std::string& path, bool is_include);

// Joins tilename to tilepath once, after the command line has been applied.
void join_tile_name(TilingSettings& s);
