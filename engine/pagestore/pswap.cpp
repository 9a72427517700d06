#include "engine/pagestore/pswap.h"
#include "engine/pagestore/pagestore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Blocks of their own mapping go past the file cache (O_DIRECT): a swapped block is read back by
// this process alone, and putting it through the cache makes the kernel hand out, clear and later
// write back a page of it for every page written. On the bench machine (a VM that clears every
// page it hands out and gives freed memory back to its host) that cut the system time of a
// 2.1-gigapixel cube from about 20 to 4 s, and right after another program had freed its memory a
// 0.5-gigapixel cube took 2.2 instead of 2.5 s. A slow disk pays for every read-back that the cache
// would serve from memory: PAGESTORE_DIRECT=0 keeps the cache. Small blocks (not page-aligned) and
// file systems without direct I/O always use the cache.
constexpr uintptr_t direct_alignment = 4096;

bool direct_wanted(const void* data, int32_t size)
{
    static const bool enabled = [] {
        const char* env = std::getenv("PAGESTORE_DIRECT");
        return !(env && std::strcmp(env, "0") == 0);
    }();
    return enabled && size > 0 && reinterpret_cast<uintptr_t>(data) % direct_alignment == 0 &&
           size_t(size) % direct_alignment == 0;
}

// Every byte of n through fd; false with errno set.
bool write_all(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Bytes read into p, up to n (fewer at the end of the file); -1 with errno set.
ssize_t read_all(int fd, char* p, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += size_t(r);
    }
    return ssize_t(got);
}

// Writes the block directly; false (nothing reported) when the file system refuses direct I/O,
// so that the caller writes through the cache instead.
bool save_direct(const std::string& path, const void* data, int32_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EINVAL) return false;
        const int e = errno;
        std::fprintf(stderr, "\ncreating file %s failed: %s (errno=%d)\n\n", path.c_str(), std::strerror(e), e);
        pagestore_fatal("pagestore_sys_saveswapdata() failed");
    }
    bool ok = write_all(fd, static_cast<const char*>(data), size_t(size));
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, e = errno;
    if (ok) return true;
    std::remove(path.c_str());
    if (e == EINVAL) return false;
    std::fprintf(stderr, "\nwriting data (%d MB) to file %s failed: %s (errno=%d)\n\n", size >> 20, path.c_str(),
                 std::strerror(e), e);
    pagestore_fatal("pagestore_sys_saveswapdata() failed");
    return false;
}

}  // namespace

void pagestore_sys_saveswapdata(const std::string& path, const void* data, int32_t size)
{
    if (direct_wanted(data, size) && save_direct(path, data, size)) return;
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
    ssize_t got = -1;
    if (direct_wanted(data, size)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
        if (fd >= 0) {
            got = read_all(fd, static_cast<char*>(data), size_t(size));
            ::close(fd);
        }
    }
    if (got < 0) {  // not direct, or refused: through the cache
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) pagestore_fatal("pagestore_sys_loadswapdata() failed");
        got = ssize_t(std::fread(data, 1, size_t(size), f));
        std::fclose(f);
    }
    if (!keep_file || got != ssize_t(size)) std::remove(path.c_str());
    if (got != ssize_t(size)) pagestore_fatal("pagestore_sys_loadswapdata() failed");
}
