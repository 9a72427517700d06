// Six cube faces turned back into one equirectangular JPEG of 4 x 2 face sizes by bilinear sampling
// (the import's cube-to-sphere step). The faces are loaded into the page store; single-threaded.
#pragma once

#include <string>

// faces: left, front, right, back, up, down. False with a one-line reason in `error` when a face cannot
// be read, the faces are not squares of one size, or the output cannot be written.
bool unwrap_cube(const std::string faces[6], const std::string& output, std::string& error);
