/*
 * Splits, compares and rewrites paths as plain bytes, and finds the program's own folder through
 * the Linux proc filesystem.
 */
#include "tilemill/paths.h"

#include <unistd.h>
#include <climits>

static size_t last_separator(std::string_view p)
{
    return p.find_last_of("/\\");
}

bool is_absolute_path(std::string_view p)
{
    if (p.empty()) return false;
    if (p[0] == '/') return true;
    if (p.find(":\\") != std::string_view::npos) return true;
    // Needs the slash as well: "C:/" is absolute, "C:" is not.
    return p.size() >= 3 && p.substr(1, 2) == ":/";
}

std::string directory_of(std::string_view p)
{
    size_t pos = last_separator(p);
    return pos == std::string_view::npos ? std::string() : std::string(p.substr(0, pos + 1));
}

std::string forward_slashes(std::string_view p)
{
    std::string out(p);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string lower_ascii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && lower_ascii(s.substr(0, prefix.size())) == lower_ascii(prefix);
}

std::string replace_all(std::string_view s, std::string_view what, std::string_view with)
{
    // An empty search text would match at the same place forever and never advance.
    if (what.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    // The search runs over the source, so inserted text is not searched again and replacing "a" by
    // "aa" ends.
    for (size_t pos; (pos = s.find(what, start)) != std::string_view::npos; start = pos + what.size()) {
        out.append(s.substr(start, pos - start));
        out.append(with);
    }
    out.append(s.substr(start));
    return out;
}

std::string program_dir()
{
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the returned length marks the end of the path.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    return directory_of(std::string_view(buf, size_t(n)));
}
