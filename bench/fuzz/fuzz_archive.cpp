// libFuzzer target for unpacking archives (the project template, and archives other people send,
// such as skins): the input is unpacked into an empty folder with a bound on the unpacked bytes.
// Afterwards nothing may exist outside that folder, nothing inside it may be a link, and it may
// not hold more than the bound. To fuzz another reader of archives, change unpackUnderTest.
#include "orbisto/core/project/templatearchive.h"

#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kMaxBytes = 16 << 20;
QString sandbox;

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\n*** %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

bool unpackUnderTest(const QString& archive, const QString& folder)
{
    QString error;
    qint64 reported = 0;
    const bool ok = unpackArchive(
        archive, folder,
        [&](const UnpackProgress& p) {
            if (p.archiveDone < reported || p.fileDone > p.archiveDone) fail("progress went backwards", p.fileName);
            reported = p.archiveDone;
        },
        &error, kMaxBytes);
    if (!ok && error.isEmpty()) fail("a failed unpack gave no reason", archive);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    sandbox = QStringLiteral("%1/orbisto-fuzz-archive-%2/").arg(QLatin1String(shm)).arg(getpid());
    QDir(sandbox).removeRecursively();
    QDir().mkpath(sandbox);
    std::atexit([] { QDir(sandbox).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString archive = sandbox + QStringLiteral("input.archive");
    const QString out = sandbox + QStringLiteral("out/");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    f.close();

    unpackUnderTest(archive, out);

    const QStringList around =
        QDir(sandbox).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (around != QStringList{QStringLiteral("input.archive"), QStringLiteral("out")})
        fail("something was written outside the folder", around.join(QLatin1Char(' ')));
    qint64 total = 0;
    QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) fail("a link was unpacked", info.filePath());
        if (!info.isDir() && !info.isFile()) fail("a special file was unpacked", info.filePath());
        total += info.isFile() ? info.size() : 0;
    }
    if (total > kMaxBytes) fail("more was unpacked than the bound", QString::number(total));
    return 0;
}
