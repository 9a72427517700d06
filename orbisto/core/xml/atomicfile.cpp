/*
 * Reads whole files and replaces files in one step. New bytes go to a temporary beside the target,
 * are given a mode, flushed and closed, and only then take the target's name by rename. Once the
 * temporary exists, a failure at any step, rename included, ends in one exit that unlinks it. A
 * process-wide hook, empty by default, can stop a write just before the rename.
 */
#include "orbisto/core/xml/atomicfile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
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
    // mkstemp fills in the X's inside temp itself, so the rename and unlink below use the real
    // name. Sharing the target's folder keeps the rename on one file system.
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        if (error) *error = systemError(QStringLiteral("Cannot write"), path);
        return false;
    }
    // mkstemp creates the file with mode 0600, hence the fchmod. The fsync comes before the rename
    // so that the target's name does not reach the disk ahead of its content.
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
        return false;
    }
    // Makes the rename itself durable. Its result is not reported, because the target has already
    // been replaced.
    syncFolder(folder);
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
