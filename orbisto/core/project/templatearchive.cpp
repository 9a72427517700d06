/*
 * Unpacks an archive in two passes over the same file. surveyArchive reads the headers, checks
 * each entry and adds up the declared sizes; only then does unpackArchive open the archive again,
 * create folders and stream each file through writeEntry. One UnpackProgress runs through the
 * second pass and carries the byte count that both the progress reports and the size limit rely
 * on. The limit is tested again on the data itself, because declared sizes may differ from it.
 */
#include "orbisto/core/project/templatearchive.h"

#include "orbisto/core/project/projectpaths.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <memory>

namespace {

// archive_read_free also closes the archive, so each return path releases the file.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

ArchiveHandle openArchive(const QString& path, QString* error)
{
    ArchiveHandle a(archive_read_new());
    // Formats and filters must be enabled before the open call, which uses them to detect the
    // archive's type.
    archive_read_support_format_all(a.get());
    archive_read_support_filter_all(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        if (error)
            *error = QStringLiteral("Cannot open the archive \"%1\": %2")
                         .arg(path, QString::fromUtf8(archive_error_string(a.get())));
        return nullptr;
    }
    return a;
}

QString entryName(archive_entry* e)
{
    // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are then read
    // in the local encoding.
    if (const char* utf8 = archive_entry_pathname_utf8(e)) return QString::fromUtf8(utf8);
    return QString::fromLocal8Bit(archive_entry_pathname(e));
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

QString tooLarge(const QString& path, qint64 maxBytes)
{
    return QStringLiteral("The archive \"%1\" unpacks to more than %2").arg(path, sizeText(maxBytes));
}

bool safeEntry(archive_entry* e, const QString& name)
{
    const mode_t type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR) return false;
    if (archive_entry_hardlink(e)) return false;
    // Absolute names in both separator styles are refused, and a colon because it can mark a drive
    // or a stream on Windows.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    // Backslashes count as separators here, as they do when the target path is resolved, so
    // "a\..\b" is refused like "a/../b".
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// First pass: every entry is checked and the sizes summed, so nothing is written from a bad archive.
bool surveyArchive(const QString& path, qint64 maxBytes, qint64* total, QString* error)
{
    ArchiveHandle a = openArchive(path, error);
    if (!a) return false;
    archive_entry* e = nullptr;
    int r;
    *total = 0;
    // Moving to the next header skips the entry's data, so this pass writes nothing.
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        const QString name = entryName(e);
        if (!safeEntry(e, name)) {
            if (error) *error = QStringLiteral("The archive \"%1\" holds an unsafe entry \"%2\"").arg(path, name);
            return false;
        }
        *total += qMax<qint64>(0, archive_entry_size(e));
        // A maxBytes of zero or less means no limit.
        if (maxBytes > 0 && *total > maxBytes) {
            if (error) *error = tooLarge(path, maxBytes);
            return false;
        }
    }
    // The loop also ends on a warning or an error; only a regular end of the archive counts as
    // success.
    if (r != ARCHIVE_EOF) {
        if (error)
            *error = QStringLiteral("Cannot read the archive \"%1\": %2")
                         .arg(path, QString::fromUtf8(archive_error_string(a.get())));
        return false;
    }
    return true;
}

bool writeEntry(archive* a, archive_entry* e, const QString& target, UnpackProgress& p,
                const UnpackProgressFn& progress, qint64 maxBytes, QString* error)
{
    QFile out(target);
    // An existing file of that name is emptied and overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString());
        return false;
    }
    p.fileDone = 0;
    p.fileTotal = qMax<qint64>(0, archive_entry_size(e));
    const void* block;
    size_t size;
    la_int64_t offset;
    int r;
    // Kept fixed during the entry, since block offsets count from the start of the file while
    // archiveDone grows with each block.
    const qint64 before = p.archiveDone;
    while ((r = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
        // Data beyond what the entries declared, or a sparse entry's far offset, counts too.
        if (maxBytes > 0 && (before + offset + qint64(size) > maxBytes || p.archiveDone + qint64(size) > maxBytes)) {
            if (error)
                *error = QStringLiteral("Cannot unpack \"%1\": the archive unpacks to more than %2")
                             .arg(p.fileName, sizeText(maxBytes));
            return false;
        }
        // Blocks may leave gaps in a sparse file, so each one is written at its own offset. With a
        // limit of 100 and 60 bytes already done, a 10-byte block at offset 50 was refused above:
        // 60 + 50 + 10 is 120, though only 70 bytes would have been written.
        if (!out.seek(offset) || out.write(static_cast<const char*>(block), qint64(size)) != qint64(size)) {
            if (error) *error = QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString());
            return false;
        }
        p.fileDone += qint64(size);
        p.archiveDone += qint64(size);
        if (progress) progress(p);
    }
    if (r != ARCHIVE_EOF) {
        if (error)
            *error =
                QStringLiteral("Cannot unpack \"%1\": %2").arg(p.fileName, QString::fromUtf8(archive_error_string(a)));
        return false;
    }
    // An empty file delivers no block, so it is reported once here.
    if (progress && p.fileTotal == 0) progress(p);
    return true;
}

}  // namespace

bool unpackArchive(const QString& archivePath, const QString& targetDir, const UnpackProgressFn& progress,
                   QString* error, qint64 maxBytes)
{
    UnpackProgress p;
    if (!surveyArchive(archivePath, maxBytes, &p.archiveTotal, error)) return false;
    // The reader only moves forward, so the second pass needs a fresh handle.
    ArchiveHandle a = openArchive(archivePath, error);
    if (!a) return false;
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        p.fileName = entryName(e);
        // Existing entries are matched without regard to case, so an archive's "Files/a.jpg" lands
        // in a "files" folder already there.
        const QString target = resolveProjectPath(targetDir, p.fileName);
        const bool isDir = archive_entry_filetype(e) == AE_IFDIR;
        // An archive need not list a folder before its files, or at all, so a file's parent folder
        // is created here too.
        const QString folder = isDir ? target : QFileInfo(target).path();
        if (!QDir().mkpath(folder)) {
            if (error) *error = QStringLiteral("Cannot create the folder \"%1\"").arg(folder);
            return false;
        }
        // A failure ends the unpacking, and what was written up to then stays in targetDir.
        if (!isDir && !writeEntry(a.get(), e, target, p, progress, maxBytes, error)) return false;
    }
    if (r != ARCHIVE_EOF) {
        if (error)
            *error = QStringLiteral("Cannot read the archive \"%1\": %2")
                         .arg(archivePath, QString::fromUtf8(archive_error_string(a.get())));
        return false;
    }
    return true;
}
