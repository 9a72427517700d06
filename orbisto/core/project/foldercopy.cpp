/*
 * Copies folder trees and single files with plain system calls. copyFolderTree makes the target
 * folder, lets TreeLister walk the source into a flat list of entries, then works through that
 * list in order, creating folders, links and files. Files go through copyNewFile, which never
 * overwrites, while copyFileReplacing swaps a finished temporary file into place; both move the
 * bytes with copyData. Paths are handled as encoded bytes internally and turned back into QString
 * for messages, progress and name comparison.
 */
#include "orbisto/core/project/foldercopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

QString fromBytes(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Trailing slashes are cut because callers join with "/" themselves: "/a/b//" becomes "/a/b",
// while "/" alone stays.
std::string toBytes(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return QFile::encodeName(p).toStdString();
}

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

QString reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Owns a descriptor and closes it when the scope ends, so the early returns below leak nothing. It
// cannot be copied, since two owners would close the same number twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes now; a write error the kernel reports only at close is an error of the copy.
    int release()
    {
        const int r = ::close(fd);
        // Cleared even when close reports an error, so the destructor does not close the number
        // again; by then it could belong to another file.
        fd = -1;
        return r;
    }
};

// Moves every byte of in to out; errno holds the reason when false. copy_file_range keeps the
// data in the kernel (and clones it where the file system can); the read/write loop covers file
// systems and kernels that refuse it.
bool copyData(int in, int out, off_t size)
{
    off_t left = size;
    bool kernelCopy = true;
    while (left > 0 && kernelCopy) {
        // Null offsets make the call use and advance the positions of both descriptors, so each
        // round continues where the last one ended. With a limit of 1 GiB per call, a 2.5 GiB file
        // takes at least three rounds.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<off_t>(left, 1 << 30)), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0) return true;  // the file got shorter while we copied it
        if (errno == EINTR) continue;
        // The fallback is taken only while nothing has been moved, so the read/write loop starts
        // at the beginning of both files. An error after a partial copy is final.
        if (left != size || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
                             errno != EPERM && errno != EBADF))
            return false;
        kernelCopy = false;
    }
    // Also reached for an empty file, where the loop above never runs.
    if (kernelCopy) return true;
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (;;) {
        ssize_t n = ::read(in, buffer.get(), 1 << 20);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // write may take fewer bytes than it was given; the rest is offered again from done
        // onwards.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.get() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
    }
}

enum class FileCopy { Copied, Existed, Failed };

// Copies the regular file from to a new file to (mode of from); an existing to is left alone.
FileCopy copyNewFile(const std::string& from, const std::string& to, QString* error)
{
    const auto failed = [&](int err) {
        fail(error,
             QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(fromBytes(from), fromBytes(to), reason(err)));
        return FileCopy::Failed;
    };
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) return failed(errno);
    // O_EXCL makes the existence test and the creation one step, so a file that appears in between
    // is reported as Existed and not overwritten. The mode is still narrowed by the process umask.
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
    if (out.fd < 0) {
        if (errno == EEXIST) return FileCopy::Existed;
        return failed(errno);
    }
    if (!copyData(in.fd, out.fd, st.st_size) || out.release() != 0) {
        // errno is saved first because unlink may change it. The file removed is the partial one
        // created above.
        const int err = errno;
        ::unlink(to.c_str());
        return failed(err);
    }
    return FileCopy::Copied;
}

// Device and inode together identify a folder whichever path or link leads to it, which comparing
// path texts would not.
struct DirId {
    dev_t dev;
    ino_t ino;
    bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
};

// For a followed link, from is the resolved path while rel keeps the link's own name, so the
// content lands where the link stood.
struct Entry {
    enum Kind { Folder, File, Link } kind;
    std::string from;  // where the bytes (or the link text) come from
    std::string rel;   // path below the target
};

// Lists the tree once, before anything is written, so that the gauge knows its end and a target
// inside the source is not copied into itself.
class TreeLister {
public:
    // linkRoot_ stays empty when links are kept or the root cannot be resolved; in the second case
    // addLink skips every link. options is held by reference and must outlive the lister.
    TreeLister(const FolderCopyOptions& options, DirId target, QStringList* skipped)
        : options_(options), target_(target), skipped_(skipped)
    {
        if (options.links == LinkPolicy::FollowInside) {
            char* real = ::realpath(toBytes(options.linkRoot).c_str(), nullptr);
            if (real) linkRoot_ = real;
            std::free(real);
        }
    }

    bool list(const std::string& folder, const std::string& rel, QString* error)
    {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0)
            return fail(error,
                        QStringLiteral("Cannot list the folder \"%1\": %2").arg(fromBytes(folder), reason(errno)));
        // The folder stays on the stack while its content is listed, recursively through
        // listEntries and addFolder. addLink searches the stack to recognise a link back to a
        // folder that is still being listed.
        stack_.push_back({st.st_dev, st.st_ino});
        const bool ok = listEntries(folder, rel, error);
        stack_.pop_back();
        return ok;
    }

    std::vector<Entry> entries;
    int files = 0;

private:
    bool listEntries(const std::string& folder, const std::string& rel, QString* error)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return fail(error,
                        QStringLiteral("Cannot list the folder \"%1\": %2").arg(fromBytes(folder), reason(errno)));
        // Names are collected and the directory closed before going deeper, so a deep tree does
        // not hold one open directory per level.
        std::vector<std::string> names;
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // has to be zero beforehand.
        errno = 0;
        while (const dirent* d = ::readdir(dir)) {
            const std::string name = d->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        const int readError = errno;
        ::closedir(dir);
        if (readError != 0)
            return fail(error,
                        QStringLiteral("Cannot list the folder \"%1\": %2").arg(fromBytes(folder), reason(readError)));
        std::sort(names.begin(), names.end());

        for (const std::string& name : names) {
            if (rel.empty() && skipAtTop(name)) continue;
            const std::string path = folder + "/" + name;
            const std::string childRel = rel.empty() ? name : rel + "/" + name;
            struct stat st {};
            // lstat describes a link itself and not what it points to, so links reach addLink and
            // its policy.
            if (::lstat(path.c_str(), &st) != 0)
                return fail(error, QStringLiteral("Cannot read \"%1\": %2").arg(fromBytes(path), reason(errno)));
            if (S_ISDIR(st.st_mode)) {
                // Copying /p to /p/backup passes over backup here, without a skipped message.
                if (DirId{st.st_dev, st.st_ino} == target_) continue;
                if (!addFolder(path, childRel, error)) return false;
            } else if (S_ISREG(st.st_mode)) {
                addFile(path, childRel);
            } else if (S_ISLNK(st.st_mode)) {
                if (!addLink(path, childRel, error)) return false;
            } else {
                skip(path, QStringLiteral("it is not a file or folder"));
            }
        }
        return true;
    }

    bool skipAtTop(const std::string& name) const
    {
        return options_.skipTopLevel.contains(fromBytes(name), Qt::CaseInsensitive);
    }

    bool addFolder(const std::string& from, const std::string& rel, QString* error)
    {
        // The folder is listed ahead of its content, so the copy loop has created it before
        // anything goes into it.
        entries.push_back({Entry::Folder, from, rel});
        return list(from, rel, error);
    }

    void addFile(const std::string& from, const std::string& rel)
    {
        entries.push_back({Entry::File, from, rel});
        ++files;
    }

    bool addLink(const std::string& path, const std::string& rel, QString* error)
    {
        if (options_.links == LinkPolicy::KeepLinks) {
            entries.push_back({Entry::Link, path, rel});
            // Kept links count as files because the copy loop raises filesDone for them too.
            ++files;
            return true;
        }
        char* real = ::realpath(path.c_str(), nullptr);
        const std::string resolved = real ? real : "";
        std::free(real);
        if (resolved.empty()) {
            skip(path, QStringLiteral("the link points to nothing"));
            return true;
        }
        // The added "/" keeps the test to whole path components: with root /p/tour, /p/tour/a
        // passes and /p/tour2/a does not.
        if (linkRoot_.empty() || (resolved != linkRoot_ && resolved.rfind(linkRoot_ + "/", 0) != 0)) {
            skip(path, QStringLiteral("the link points outside the project"));
            return true;
        }
        struct stat st {};
        if (::stat(resolved.c_str(), &st) != 0) {
            skip(path, QStringLiteral("the link points to nothing"));
            return true;
        }
        if (S_ISREG(st.st_mode)) {
            addFile(resolved, rel);
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            skip(path, QStringLiteral("it is not a file or folder"));
            return true;
        }
        const DirId id{st.st_dev, st.st_ino};
        // Following a link such as a/b/up that leads back to a would never end. A link to a folder
        // that is not on the stack is followed, and its content is copied under the link's name.
        if (id == target_ || std::find(stack_.begin(), stack_.end(), id) != stack_.end()) {
            skip(path, QStringLiteral("the link points to a folder that holds it"));
            return true;
        }
        return addFolder(resolved, rel, error);
    }

    void skip(const std::string& path, const QString& why)
    {
        if (skipped_) skipped_->append(QStringLiteral("Skipped \"%1\": %2").arg(fromBytes(path), why));
    }

    const FolderCopyOptions& options_;
    DirId target_;
    QStringList* skipped_;
    std::string linkRoot_;
    std::vector<DirId> stack_;  // the folders being listed, outermost first
};

}  // namespace

bool copyFolderTree(const QString& source, const QString& target, const FolderCopyOptions& options,
                    const CopyProgressFn& progress, QStringList* skipped, QString* error)
{
    const std::string src = toBytes(source), dst = toBytes(target);
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0)
        return fail(error, QStringLiteral("Cannot list the folder \"%1\": %2").arg(source, reason(errno)));
    if (!S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("Cannot list the folder \"%1\": %2").arg(source, reason(ENOTDIR)));
    // The target must exist before the listing, since the lister recognises it by its device and
    // inode.
    if (!QFileInfo(fromBytes(dst)).isDir() && !QDir().mkpath(fromBytes(dst)))
        return fail(error, QStringLiteral("Cannot create the folder \"%1\"").arg(fromBytes(dst)));
    if (::stat(dst.c_str(), &st) != 0)
        return fail(error, QStringLiteral("Cannot create the folder \"%1\": %2").arg(fromBytes(dst), reason(errno)));

    TreeLister lister(options, DirId{st.st_dev, st.st_ino}, skipped);
    if (!lister.list(src, std::string(), error)) return false;

    CopyProgress p;
    p.filesTotal = lister.files;
    for (const Entry& e : lister.entries) {
        const std::string to = dst + "/" + e.rel;
        if (e.kind == Entry::Folder) {
            // A folder that already exists is accepted and filled, so copying into an existing
            // tree merges with it. errno is checked before stat can change it.
            if (::mkdir(to.c_str(), 0777) != 0 &&
                !(errno == EEXIST && ::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
                return fail(error,
                            QStringLiteral("Cannot create the folder \"%1\": %2").arg(fromBytes(to), reason(errno)));
            continue;
        }
        p.target = fromBytes(to);
        // Reported before each item, with filesDone counting those finished: three files give 0,
        // 1, 2, and the call after the loop gives 3. Files that already existed count as done.
        if (progress) progress(p);
        if (e.kind == Entry::Link) {
            std::string text(PATH_MAX, '\0');
            const ssize_t n = ::readlink(e.from.c_str(), text.data(), text.size());
            // readlink does not terminate the text, so it is cut to the n bytes returned. An
            // existing entry at the target is left alone, as with files.
            if (n < 0 || (::symlink(text.substr(0, size_t(n)).c_str(), to.c_str()) != 0 && errno != EEXIST))
                return fail(error, QStringLiteral("Cannot copy the link \"%1\" to \"%2\": %3")
                                       .arg(fromBytes(e.from), p.target, reason(errno)));
        } else if (copyNewFile(e.from, to, error) == FileCopy::Failed) {
            return false;
        }
        ++p.filesDone;
    }
    if (progress) progress(p);
    return true;
}

// Writes the copy under a temporary name and renames it over target at the end, so a reader finds
// either the old content or the complete new one. A failure before the rename leaves target
// untouched.
bool copyFileReplacing(const QString& source, const QString& target, QString* error)
{
    const std::string from = toBytes(source), to = toBytes(target);
    const auto failed = [&](int err) {
        return fail(error, QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, target, reason(err)));
    };
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) return failed(errno);
    if (!S_ISREG(st.st_mode)) return failed(EINVAL);
    const size_t slash = to.rfind('/');
    // The temporary file goes into the target's own folder because rename cannot cross file
    // systems: for /a/b.xml the pattern is /a/.copy-XXXXXX.
    std::string temp = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".copy-XXXXXX";
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.fd < 0) return failed(errno);
    // mkostemp creates the file for its owner only, so the source's permissions are set
    // explicitly. Closing comes before the rename, so a write error reported at close still
    // prevents the replacement.
    if (::fchmod(out.fd, st.st_mode & 0777) != 0 || !copyData(in.fd, out.fd, st.st_size) || out.release() != 0 ||
        ::rename(temp.c_str(), to.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failed(err);
    }
    return true;
}
