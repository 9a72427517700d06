// Recognition of the input images: sorting, sizes, projections, cube grouping, console questions.
#pragma once

#include "tilemill/config.h"

#include <string>
#include <vector>

enum PanoType {
    pano_none = 0,
    pano_sphere = 1,
    pano_cube = 2,
    pano_flat = 3,
    pano_partial_sphere = 4,
    pano_cylinder = 5,
};

// Cube sides in face order; letters and names as written in messages, names and XML.
constexpr const char* cube_side_letters = "lfrbud";
extern const char* const cube_side_names[6];

struct PanoramaInput {
    PanoType type = pano_none;
    int width = 0;  // of one face for a cube
    int height = 0;
    double hfov = 0;  // 0: not known yet
    double vfov = 0;
    double voffset = 0;
    std::string file;      // not used for cubes
    std::string faces[6];  // left, front, right, back, up, down; empty when missing
    bool converted = false;
    bool temporary = false;
    bool has_gps = false;
    double latitude = 0;
    double longitude = 0;
    double heading = 0;
};

// Natural order of two file names (by their file-name parts, lower-cased): negative, 0, positive.
int compare_names(const std::string& a, const std::string& b);

// Cube side 0..5 (left, front, right, back, up, down) from a file name, or -1; `name` receives
// the cube's name (the lower-cased file-name part without the side).
int cube_side_of(const std::string& file, std::string* name = nullptr);

// The projection the settings impose (panotype, forceflat); pano_none lets each image decide.
PanoType preset_projection(const TilingSettings& s);

// The projection of one image (not a cube face) from its size, the projection its description
// gave (`described`, or pano_none) and the preset: sets rec.type, hfov and vfov. `first` is the
// first image before it that is not a cube (frames copy its projection). False when nothing
// decides and the user must be asked (rec.hfov is 1 then).
bool classify_image(PanoramaInput& rec, PanoType described, PanoType preset, const TilingSettings& s,
                    const PanoramaInput* first);

// Groups cube faces in file order: a face joins the cube of the face before it when their cube
// names match and the sizes agree; otherwise it starts a new cube record.
struct CubeGrouping {
    int current = -1;  // index of the open cube in the records
    std::string previous_name;
};
void add_cube_face(std::vector<PanoramaInput>& records, CubeGrouping& grouping, const PanoramaInput& face, int side,
                   const std::string& cube_name);

// Classifies the input files. Returns false when the run must end (the messages are printed).
bool recognize_inputs(const std::vector<std::string>& files, const TilingSettings& settings,
                      std::vector<PanoramaInput>& panoramas);
