// cubeunwrap: six cube faces (any order, the side told by each file name) to one equirectangular JPEG.
//   cubeunwrap <face> <face> <face> <face> <face> <face> -o=<output file>
// Says what is wrong (exit code 1), or ends with one line naming the written file and its size.
#include "engine/cubeshift/unwrap.h"
#include "engine/imagefile/imagesize.h"
#include "engine/interrupt.h"
#include "engine/stdoutprint.h"
#include "tilemill/inputs.h"

#include <cstring>
#include <string>

namespace {

int fail(const std::string& message)
{
    print_flushed("cubeunwrap: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    install_interrupt_cleanup();
    const char* usage = "usage: cubeunwrap <six cube faces> -o=<output file>";
    std::string output, faces[6];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-o=", 3) == 0) {
            output = argv[i] + 3;
            continue;
        }
        if (argv[i][0] == '-') return fail(std::string("unknown option ") + argv[i] + "\n" + usage);
        ++count;
        int side = cube_side_of(argv[i]);
        if (side < 0) return fail(std::string("cannot tell the cube side of ") + argv[i]);
        if (!faces[side].empty())
            return fail(std::string("two faces for the ") + cube_side_names[side] + " side: " + faces[side] + " and " +
                        argv[i]);
        faces[side] = argv[i];
    }
    if (count == 0) return fail(usage);
    std::string missing;
    int missing_count = 0;
    for (int side = 0; side < 6; ++side)
        if (faces[side].empty()) missing += std::string(missing_count++ ? ", " : "") + cube_side_names[side];
    if (missing_count)
        return fail(
            (missing_count == 1 ? "no face for the " + missing + " side" : "no faces for the " + missing + " sides") +
            "\n" + usage);
    if (output.empty()) return fail(std::string("no output file given\n") + usage);
    std::string error;
    if (!unwrap_cube(faces, output, error)) return fail(error);
    int width = 0, height = 0;
    read_image_size(output, width, height);
    print_flushed("cubeunwrap: wrote %s (%dx%d)\n", output.c_str(), width, height);
    return 0;
}
