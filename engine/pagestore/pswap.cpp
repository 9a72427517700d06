#include "engine/pagestore/pswap.h"
#include "engine/pagestore/pagestore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void pagestore_sys_saveswapdata(const std::string& path, const void* data, int32_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        int e = errno;
        std::fprintf(stderr, "\ncreating file %s failed: %s (errno=%d)\n\n", path.c_str(), std::strerror(e), e);
        pagestore_fatal("pagestore_sys_saveswapdata() failed");
    }
    size_t written = std::fwrite(data, 1, size_t(size), f);
    int e = written != size_t(size) ? errno : 0;
    if (std::fclose(f) != 0 && e == 0) e = errno;  // a full disk may only show at the final flush
    if (written != size_t(size) || e != 0) {
        std::fprintf(stderr, "\nwriting data (%d MB) to file %s failed: %s (errno=%d)\n\n", size >> 20, path.c_str(),
                     std::strerror(e), e);
        std::remove(path.c_str());
        pagestore_fatal("pagestore_sys_saveswapdata() failed");
    }
}

void pagestore_sys_loadswapdata(const std::string& path, void* data, int32_t size, bool keep_file)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) pagestore_fatal("pagestore_sys_loadswapdata() failed");
    size_t got = std::fread(data, 1, size_t(size), f);
    std::fclose(f);
    if (!keep_file || got != size_t(size)) std::remove(path.c_str());
    if (got != size_t(size)) pagestore_fatal("pagestore_sys_loadswapdata() failed");
}
