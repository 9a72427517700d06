#include "orbisto/core/preview/servedfolder.h"

#include "orbisto/core/project/projectpaths.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a FIFO must not block a thread

// openat2 with RESOLVE_BENEATH refuses "..", absolute paths and symbolic links that leave dirFd;
// -1 with errno ENOSYS on kernels without it.
int openat2Beneath(int dirFd, const char* rel)
{
    open_how how{};
    how.flags = kOpenFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return int(syscall(SYS_openat2, dirFd, rel, &how, sizeof how));
}

// Tiles, documents and pictures; videos and sounds are streamed from the file.
constexpr size_t kCachedFileMax = 1 << 20;
constexpr size_t kCacheMax = 64 << 20;

bool readWhole(int fd, size_t size, std::string* bytes)
{
    bytes->resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, bytes->data() + done, size - done, off_t(done));
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

}  // namespace

bool isServablePath(std::string_view p)
{
    if (p.empty() || p[0] != '/' || (p.size() > 1 && p[1] == '/')) return false;
    if (p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos) return false;
    size_t start = 1;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

ServedFolder::ServedFolder(const QString& folder) : path_(withTrailingSlash(folder))
{
    const QByteArray native = QFile::encodeName(path_);
    fd_ = ::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    char real[PATH_MAX];
    if (fd_ >= 0 && realpath(native.constData(), real)) realPath_ = std::string(real) + "/";
}

ServedFolder::~ServedFolder()
{
    if (fd_ >= 0) ::close(fd_);
}

int ServedFolder::openBeneath(const std::string& rel) const
{
    const int fd = openat2Beneath(fd_, rel.c_str());
    if (fd >= 0 || (errno != ENOSYS && errno != EXDEV)) return fd;
    // Kernels before openat2, and absolute symbolic links (which openat2 refuses even when they
    // point inside): the resolved path must lie inside the folder.
    char real[PATH_MAX];
    if (realPath_.empty() || !realpath((realPath_ + rel).c_str(), real)) return -1;
    if (std::string_view(real).substr(0, realPath_.size()) != realPath_) return -1;
    return ::open(real, kOpenFlags);
}

bool sameFileState(const struct stat& a, const struct stat& b)
{
    // Not the change time: a file renamed over (as editors save) changes that of the old one,
    // whose content an open descriptor still reads whole.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int ServedFolder::open(std::string_view documentPath, struct stat* st) const
{
    if (fd_ < 0 || !isServablePath(documentPath)) return -1;
    std::string rel(documentPath.substr(1));
    if (rel.empty()) return -1;
    int fd = openBeneath(rel);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        // The same file under another spelling of its name.
        const QString resolved = resolveProjectPath(path_, QString::fromUtf8(rel.data(), qsizetype(rel.size())));
        if (resolved.startsWith(path_)) {
            const std::string other = QFile::encodeName(resolved.mid(path_.size())).toStdString();
            if (!other.empty() && other != rel) fd = openBeneath(other);
        }
    }
    if (fd >= 0 && (fstat(fd, st) != 0 || !S_ISREG(st->st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ServedFolder::content(std::string_view documentPath, ServedContent* out) const
{
    if (fd_ < 0 || !isServablePath(documentPath)) return false;
    const std::string rel(documentPath.substr(1));
    if ((out->bytes = cached(rel))) return true;
    const int fd = open(documentPath, &out->opened);
    if (fd < 0) return false;
    if (size_t(out->opened.st_size) > kCachedFileMax) {
        out->fd = fd;
        return true;
    }
    auto bytes = std::make_shared<std::string>();
    struct stat after {};
    const bool whole = readWhole(fd, size_t(out->opened.st_size), bytes.get()) && fstat(fd, &after) == 0 &&
                       sameFileState(out->opened, after);
    if (!whole) {
        // Rewritten while being read: streamed instead, which cuts the answer off.
        out->fd = fd;
        return true;
    }
    ::close(fd);
    remember(rel, out->opened, bytes);
    out->bytes = std::move(bytes);
    return true;
}

std::shared_ptr<const std::string> ServedFolder::cached(const std::string& rel) const
{
    Cached entry;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        const auto it = cache_.find(rel);
        if (it == cache_.end()) return nullptr;
        entry = it->second;
    }
    // Still the file that was opened inside the folder, unchanged: the path reaches the same
    // inode, so wherever it leads now it is that file.
    struct stat now {};
    if (fstatat(fd_, rel.c_str(), &now, 0) != 0 || !sameFileState(entry.st, now)) return nullptr;
    return entry.bytes;
}

void ServedFolder::remember(const std::string& rel, const struct stat& st,
                            std::shared_ptr<const std::string> bytes) const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    const auto old = cache_.find(rel);
    if (old != cache_.end()) {
        cachedBytes_ -= old->second.bytes->size();
        cache_.erase(old);
    }
    while (cachedBytes_ + bytes->size() > kCacheMax && !cache_.empty()) {
        cachedBytes_ -= cache_.begin()->second.bytes->size();
        cache_.erase(cache_.begin());
    }
    cachedBytes_ += bytes->size();
    cache_.emplace(rel, Cached{st, std::move(bytes)});
}
