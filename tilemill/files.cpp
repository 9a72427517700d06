/*
 * Opens files in binary mode through a handle that closes itself on early returns, and reports
 * failure as a plain bool. A text write goes to a name made unique by process id and reaches its
 * target by rename, while a copy writes straight into the target.
 */
#include "tilemill/files.h"

#include "engine/folders.h"
#include "engine/interrupt.h"

#include <unistd.h>
#include <cstdio>
#include <memory>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File open_file(const std::string& path, const char* mode)
{
    return File(std::fopen(path.c_str(), mode), std::fclose);
}

}  // namespace

bool read_text_file(const std::string& path, std::string& out)
{
    out.clear();
    File f = open_file(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    return !std::ferror(f.get());
}

bool write_text_file(const std::string& path, const std::string& text)
{
    if (!make_parent_folders(path)) return false;
    std::string temp = path + ".tmp" + std::to_string(getpid());
    register_temp_file(temp);  // a signal meanwhile takes it away
    File f = open_file(temp, "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
    // ok stands last here and in the close below, so both still run after a short write and one
    // failure sticks.
    ok = f && std::fflush(f.get()) == 0 && ok;
    // release() hands the stream over so that it is closed once; errors in buffered data can
    // surface only here, before the rename.
    ok = f && std::fclose(f.release()) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    unregister_temp_file(temp);
    return ok;
}

bool copy_file(const std::string& from, const std::string& to)
{
    File in = open_file(from, "rb");
    if (!in || !make_parent_folders(to)) return false;
    File out = open_file(to, "wb");
    if (!out) return false;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0)
        if (std::fwrite(buf, 1, n, out.get()) != n) return false;
    if (std::ferror(in.get())) return false;
    return std::fclose(out.release()) == 0;
}

bool can_open_for_reading(const std::string& path)
{
    return bool(open_file(path, "rb"));
}
