#include "orbisto/core/xml/atomicfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

namespace {

std::function<bool(const QString&)>& interruption()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(strerror(errno)));
}

// Mode for the new file: that of the file it replaces, else the usual default under the umask.
mode_t modeFor(const QByteArray& target)
{
    struct stat st;
    if (stat(target.constData(), &st) == 0) return st.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        // A signal before any byte was written is retried; a short write just advances p and
        // continues with the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

// A temporary file younger than this may belong to a save that has created it and not yet locked it.
constexpr time_t staleAfterSeconds = 10;

// The name mkstemp gives a temporary file of this target: "." + name + "." + six letters or digits.
bool isTemporaryName(const char* entry, const QByteArray& prefix)
{
    if (strncmp(entry, prefix.constData(), size_t(prefix.size())) != 0) return false;
    const char* rest = entry + prefix.size();
    if (strlen(rest) != 6) return false;
    for (; *rest; ++rest)
        if (!((*rest >= 'a' && *rest <= 'z') || (*rest >= 'A' && *rest <= 'Z') || (*rest >= '0' && *rest <= '9')))
            return false;
    return true;
}

// Removes the temporary files of earlier saves of this target that were cut off (a crash, a kill,
// a power cut). A save in progress holds a lock on its temporary file until the rename, so only an
// unlocked file that is not brand new can be a leftover.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& fileName)
{
    DIR* dir = opendir(folder.constData());
    if (!dir) return;
    const QByteArray prefix = "." + fileName + ".";
    while (const dirent* e = readdir(dir)) {
        if (!isTemporaryName(e->d_name, prefix)) continue;
        const QByteArray path = folder + "/" + e->d_name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened, named;
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_mtime + staleAfterSeconds < time(nullptr) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.constData(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    closedir(dir);
}

void syncFolder(const QByteArray& folder)
{
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

void setAtomicWriteInterruption(std::function<bool(const QString& path)> beforeRename)
{
    interruption() = std::move(beforeRename);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // A dot name keeps a temporary file left by a crash out of the resource lists.
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        if (error) *error = systemError(QStringLiteral("Cannot write"), path);
        return false;
    }
    // Held through the rename (by the duplicate, as fd is closed before it): tells the clean-up of
    // other saves of this file that this temporary file is in use.
    flock(fd, LOCK_EX);
    const int held = dup(fd);
    bool ok = fchmod(fd, modeFor(target)) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    if (!ok && error) *error = systemError(QStringLiteral("Cannot write"), path);
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error) *error = systemError(QStringLiteral("Cannot write"), path);
    }
    if (ok && interruption() && !interruption()(path)) {
        ok = false;
        if (error) *error = QStringLiteral("Cannot write \"%1\": the save was interrupted").arg(path);
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        if (error) *error = systemError(QStringLiteral("Cannot replace"), path);
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (held >= 0) ::close(held);
        return false;
    }
    if (held >= 0) ::close(held);
    syncFolder(folder);
    removeStaleTemporaries(folder, QFile::encodeName(info.fileName()));
    return true;
}

bool readWholeFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        if (error) *error = QStringLiteral("Cannot read \"%1\": the file does not exist").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    return true;
}
