// The folder the preview server serves, and opening a request's document path inside it: a path
// that would leave the folder (".." components, backslashes, absolute paths, symbolic links
// pointing outside) is refused without touching the file it names. Letter case of the path is
// ignored like everywhere in a project. Small files are kept in memory while they stay
// unchanged. Safe to share between threads.
#pragma once

#include <sys/stat.h>
#include <QString>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// What a request gets: the whole content of a small file, or an open descriptor of a larger
// one (closed by whoever takes it) with the file's state when it was opened.
struct ServedContent {
    std::shared_ptr<const std::string> bytes;
    int fd = -1;
    struct stat opened {};
    size_t size() const { return bytes ? bytes->size() : size_t(opened.st_size); }
};

class ServedFolder {
public:
    // Opens folder for serving; a folder that cannot be opened serves nothing.
    explicit ServedFolder(const QString& folder);
    ~ServedFolder();
    ServedFolder(const ServedFolder&) = delete;
    ServedFolder& operator=(const ServedFolder&) = delete;

    const QString& path() const { return path_; }

    // The regular file at documentPath (the decoded request path, starting with "/"). False when
    // the path is refused or names no regular file.
    bool content(std::string_view documentPath, ServedContent* out) const;

    // A read-only descriptor of that file and its state, which the caller closes; -1 when refused.
    int open(std::string_view documentPath, struct stat* st) const;

private:
    struct Cached {
        struct stat st;
        std::shared_ptr<const std::string> bytes;
    };

    int openBeneath(const std::string& relPath) const;
    std::shared_ptr<const std::string> cached(const std::string& rel) const;
    void remember(const std::string& rel, const struct stat& st, std::shared_ptr<const std::string> bytes) const;

    QString path_;  // with a trailing "/"
    std::string realPath_;
    int fd_ = -1;

    mutable std::mutex cacheMutex_;
    mutable std::unordered_map<std::string, Cached> cache_;
    mutable size_t cachedBytes_ = 0;
};

// True when documentPath may name a file inside the served folder: it starts with a single "/"
// and has no "..", backslash or NUL anywhere.
bool isServablePath(std::string_view documentPath);

// The same file with the same content as far as the system tells: identity, size, modification time.
bool sameFileState(const struct stat& a, const struct stat& b);
