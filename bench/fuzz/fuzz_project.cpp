// libFuzzer targets for the documents of a project, one per FUZZ_DOC:
//   1 tour.xml, 2 scene/TourGroups.xml, 3 GroupScenes.xml, 4 a scene's scene.xml,
//   5 skin/skin.xml, 6 include/PublicResource.xml.
// The input replaces that file of a real project; then every command that reads the project runs
// and what must hold afterwards is checked. An input that is not UTF-16 already runs a second time
// re-encoded as UTF-16 (LE or BE, with or without a byte-order mark, chosen by its length), so that
// every mutation of the markup reaches the UTF-16 paths too.
#include "project_commands.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <cstdlib>

namespace {

FuzzProject* project = nullptr;

QString fuzzedPath(const FuzzProject& p)
{
    switch (FUZZ_DOC) {
        case 1: return p.project + QStringLiteral("tour.xml");
        case 2: return p.project + QStringLiteral("scene/TourGroups.xml");
        case 3: return p.project + QStringLiteral("scene/%1/GroupScenes.xml").arg(p.group);
        case 4: return p.project + QStringLiteral("scene/%1/%2/scene.xml").arg(p.group, p.scenes[0]);
        case 5: return p.project + QStringLiteral("skin/skin.xml");
        default: return p.project + QStringLiteral("include/PublicResource.xml");
    }
}

bool looksUtf16(const QByteArray& b)
{
    return b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF") || (b.size() > 1 && (b[0] == 0 || b[1] == 0));
}

QByteArray asUtf16(const QByteArray& utf8, size_t variant)
{
    const bool be = variant & 1, bom = variant & 2;
    QStringEncoder encode(be ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                          bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(QString::fromUtf8(utf8));
}

void runOnce(const QByteArray& bytes)
{
    restoreFuzzProject(*project);
    QFile f(fuzzedPath(*project));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    f.close();
    const QStringList loadable = loadableDocuments(*project);
    runProjectCommands(*project);
    checkProjectAfterCommands(*project, loadable);
    checkSaveRoundTrip(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const QString sandbox = QStringLiteral("%1/orbisto-fuzz-%2/").arg(QLatin1String(shm)).arg(getpid());
    QDir(sandbox).removeRecursively();
    static FuzzProject p;
    QString error;
    if (!makeFuzzProject(QStringLiteral(FUZZ_APP_DIR), sandbox, &p, &error)) {
        std::fprintf(stderr, "cannot make the project: %s\n", error.toUtf8().constData());
        std::exit(1);
    }
    project = &p;
    std::atexit([] { QDir(project->sandbox).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    runOnce(bytes);
    if (!looksUtf16(bytes)) runOnce(asUtf16(bytes, size % 4));
    return 0;
}
