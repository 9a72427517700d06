/*
 * Packs a folder into a zip with libarchive, whose output callback writes into a QSaveFile.
 * zipFolder lists the files first, then adds one entry per file, reading each whole into memory.
 * The archive gets its final name only in the closing commit, so an earlier return leaves whatever
 * stood there before.
 */
#include "orbisto/core/project/folderarchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace {

struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryCloser {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive expects the number of bytes written; the -1 that QSaveFile returns on an error makes
// the archive call fail.
la_ssize_t writeToSaveFile(archive*, void* client, const void* buffer, size_t length)
{
    auto* file = static_cast<QSaveFile*>(client);
    return la_ssize_t(file->write(static_cast<const char*>(buffer), qint64(length)));
}

}  // namespace

bool zipFolder(const QString& folder, const QString& archivePath, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot write the archive \"%1\": %2").arg(archivePath, why);
        return false;
    };
    if (!QFileInfo(folder).isDir()) return fail(QStringLiteral("\"%1\" is not a folder").arg(folder));
    // Declared before a and so destroyed after it: archive_write_free closes an unfinished archive
    // and may still call writeToSaveFile.
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());

    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    archive_write_set_format_zip(a.get());
    // Keeps the last block at its real length instead of padding it to the full block size.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open2(a.get(), &out, nullptr, writeToSaveFile, nullptr, nullptr) != ARCHIVE_OK)
        return fail(QString::fromUtf8(archive_error_string(a.get())));

    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) files.append(it.next());
    // Directory order differs between file systems; sorting makes the entry order depend on the
    // paths alone.
    files.sort();
    for (const QString& path : files) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
        const QByteArray data = in.readAll();
        std::unique_ptr<archive_entry, EntryCloser> e(archive_entry_new());
        archive_entry_set_pathname_utf8(e.get(), base.relativeFilePath(path).toUtf8().constData());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), la_int64_t(data.size()));
        archive_entry_set_mtime(e.get(), QFileInfo(path).lastModified().toSecsSinceEpoch(), 0);
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK ||
            archive_write_data(a.get(), data.constData(), size_t(data.size())) != la_ssize_t(data.size()))
            return fail(QString::fromUtf8(archive_error_string(a.get())));
    }
    // Closing writes the zip's central directory, so it has to succeed before the commit.
    if (archive_write_close(a.get()) != ARCHIVE_OK) return fail(QString::fromUtf8(archive_error_string(a.get())));
    if (!out.commit()) return fail(out.errorString());
    return true;
}
