// Path and byte-string helpers of the tiler. Paths are byte strings; both "/" and "\" separate
// folders on input, "/" is written. All functions are pure except program_dir. The names and
// extensions of files come from the engine's folders.h, included here.
#pragma once

#include "engine/folders.h"

#include <string>
#include <string_view>

// True when p begins with "/", contains ":\" anywhere, or has ":/" at its second byte.
bool is_absolute_path(std::string_view p);
// p up to and including its last "/" or "\"; empty when it has neither.
std::string directory_of(std::string_view p);
// Every "\" turned into "/".
std::string forward_slashes(std::string_view p);
// ASCII A-Z lowered; other bytes unchanged.
std::string lower_ascii(std::string_view s);
bool starts_with_nocase(std::string_view s, std::string_view prefix);
// Every occurrence of what replaced by with, left to right, case-sensitive.
std::string replace_all(std::string_view s, std::string_view what, std::string_view with);
// The folder of the running program, with a trailing "/".
std::string program_dir();
