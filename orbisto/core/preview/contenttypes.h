// Content-Type of a served file, by its extension (letter case ignored). Reentrant.
#pragma once

#include <string_view>

// "text/html; charset=utf-8", "image/jpeg", ...; "application/octet-stream" for any other name.
std::string_view contentTypeFor(std::string_view path);
