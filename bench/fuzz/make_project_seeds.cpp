// Writes the seed corpus of the project-file, archive and configuration fuzz targets from real
// files: the documents of a project made from the application folder's template (each in UTF-8
// with and without a byte-order mark and UTF-16 LE and BE with and without one), the application's
// sample documents, a scene with every kind of element the editors add, archives of the template's
// documents (plain ones and ones to be refused) and the tiler's configurations.
// Usage: make_project_seeds <folder>
#include "project_commands.h"

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <vector>

namespace {

// Fills a folder with starting inputs, one subfolder per kind of fuzzed input. main has
// makeFuzzProject build a project in a temporary sandbox, then takes documents from p.files and
// passes them through writeEncodings, which turns each one that parses into seven files, or
// through write as they are. fullScene first adds elements to a scene, and writeArchive packs
// documents and hostile entries with libarchive. All output goes below seeds, which main must set,
// with its trailing slash, before any writer is called.
QString seeds;

// Makes the subfolder on demand and replaces a file of the same name, so a second run refreshes
// the seeds. A failure is printed and the run goes on with the next seed.
void write(const QString& sub, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(seeds + sub);
    QFile f(seeds + sub + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::printf("cannot write %s\n", qPrintable(name));
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The document in the encodings a project file may come in.
void writeEncodings(const QString& sub, const QString& name, const QByteArray& bytes)
{
    XmlDocument doc;
    // A document that does not parse gets no files at all, not even the .orig one.
    if (!doc.loadBytes(bytes, name, nullptr)) return;
    write(sub, name + QStringLiteral(".orig"), bytes);
    // This UTF-8 form is the source of all six re-encoded files, so they hold the same text and
    // differ only in their bytes.
    doc.setEncoding(XmlEncoding::Utf8);
    const QByteArray utf8 = doc.toBytes();
    write(sub, name + QStringLiteral(".utf8"), utf8);
    write(sub, name + QStringLiteral(".utf8bom"), QByteArray("\xEF\xBB\xBF") + utf8);
    for (const auto& [suffix, encoding, flags] :
         {std::tuple{".utf16le", QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom},
          std::tuple{".utf16le-nobom", QStringConverter::Utf16LE, QStringConverter::Flag::Default},
          std::tuple{".utf16be", QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom},
          std::tuple{".utf16be-nobom", QStringConverter::Utf16BE, QStringConverter::Flag::Default}}) {
        // An encoder keeps its state between calls and puts the mark only before its first output,
        // so each file gets its own.
        QStringEncoder encode(encoding, flags);
        write(sub, name + QLatin1String(suffix), encode(QString::fromUtf8(utf8)));
    }
}

// A scene as the scene editor leaves it: image, polygon and video hotspots, a plugin, lens flares.
QByteArray fullScene(const QByteArray& scene)
{
    XmlDocument doc;
    doc.loadBytes(scene, QStringLiteral("scene.xml"), nullptr);
    // The new elements go after what the scene already holds, so its own markup stays in the seed
    // too.
    pugi::xml_node root = doc.root();
    pugi::xml_node h = root.append_child("hotspot");
    // Only the first pair names its type; the braced ones after it take theirs from it.
    for (auto [k, v] : {std::pair{"name", "spot1"},
                        {"url", "%FIRSTXML%/files/hotspot/arrow.png"},
                        {"ath", "30"},
                        {"atv", "-10"},
                        {"onclick", "ORB_LoadScene(G1,S2);"}})
        h.append_attribute(k) = v;
    // This hotspot has no url: its shape is given by point children, here the triangle (10, 5),
    // (20, 5), (20, 15).
    pugi::xml_node poly = root.append_child("hotspot");
    poly.append_attribute("name") = "door";
    poly.append_attribute("fillcolor") = "0xFF0000";
    for (auto [a, v] : {std::pair{"10", "5"}, {"20", "5"}, {"20", "15"}}) {
        pugi::xml_node pt = poly.append_child("point");
        pt.append_attribute("ath") = a;
        pt.append_attribute("atv") = v;
    }
    pugi::xml_node video = root.append_child("hotspot");
    video.append_attribute("name") = "tv";
    video.append_attribute("url") = "%FIRSTXML%/files/video/clip.mp4";
    pugi::xml_node plugin = root.append_child("plugin");
    plugin.append_attribute("name") = "logo";
    plugin.append_attribute("url") = "%FIRSTXML%/files/logo.png";
    plugin.append_attribute("align") = "lefttop";
    // Flares sit one level deeper, inside a container element, unlike the hotspots and the plugin.
    pugi::xml_node flares = root.append_child("lensflares");
    pugi::xml_node flare = flares.append_child("lensflare");
    flare.append_attribute("name") = "sun";
    flare.append_attribute("set") = "DEFAULT";
    flare.append_attribute("ath") = "45";
    flare.append_attribute("atv") = "-30";
    return doc.toBytes();
}

// Which fields count depends on type and link: an entry with a link carries no bytes, and a
// directory has neither.
struct ArchiveEntry {
    // Not owned: the text must stay valid until the archive is written, as string literals do.
    const char* name;
    QByteArray bytes;
    mode_t type;
    QByteArray link;  // the target of a symbolic link, or of a hard link for a regular entry
};

// Entries are written in the given order, which matters where a later one relies on an earlier
// one, such as a file below a link.
void writeArchive(const char* name, int format, int filter, const std::vector<ArchiveEntry>& entries)
{
    archive* a = archive_write_new();
    // Format and filter have to be chosen before the archive is opened; libarchive does not accept
    // them later.
    archive_write_set_format(a, format);
    archive_write_add_filter(a, filter);
    QDir().mkpath(seeds + QStringLiteral("archive"));
    archive_write_open_filename(
        a, QFile::encodeName(seeds + QStringLiteral("archive/") + QLatin1String(name)).constData());
    for (const ArchiveEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name);
        archive_entry_set_filetype(entry, e.type);
        // Directories need the execute bits so that they can be entered.
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        // A symbolic link is told by its type, a hard link by a target on an entry of another
        // type. The rest must state their size before the header is written, as tar stores it
        // there ahead of the data; a directory states 0.
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.link.constData());
        else if (!e.link.isEmpty())
            archive_entry_set_hardlink(entry, e.link.constData());
        else
            archive_entry_set_size(entry, e.bytes.size());
        archive_write_header(a, entry);
        if (!e.bytes.isEmpty()) archive_write_data(a, e.bytes.constData(), size_t(e.bytes.size()));
        archive_entry_free(entry);
    }
    // Closing writes what a format keeps for the end, such as the zip directory, so the file is
    // not complete before this.
    archive_write_close(a);
    archive_write_free(a);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    seeds = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString app = QStringLiteral(FUZZ_APP_DIR) + QLatin1Char('/');
    const QString sandbox = seeds + QStringLiteral("project-sandbox/");
    // Clears what an interrupted run left, so the project is built in an empty place.
    QDir(sandbox).removeRecursively();
    FuzzProject p;
    QString error;
    if (!makeFuzzProject(app, sandbox, &p, &error)) {
        std::printf("cannot make the project: %s\n", qPrintable(error));
        return 1;
    }
    const QString scene = QStringLiteral("scene/%1/%2/scene.xml").arg(p.group, p.scenes[0]);
    // Pairs a corpus folder with a path inside the project, which is also the key in p.files. The
    // order matches the project target's FUZZ_DOC numbers 1 to 6.
    const struct {
        const char* sub;
        QString rel;
    } documents[] = {
        {"tour", QStringLiteral("tour.xml")},
        {"tourgroups", QStringLiteral("scene/TourGroups.xml")},
        {"groupscenes", QStringLiteral("scene/%1/GroupScenes.xml").arg(p.group)},
        {"scene", scene},
        {"skin", QStringLiteral("skin/skin.xml")},
        {"publicresource", QStringLiteral("include/PublicResource.xml")},
    };
    for (const auto& d : documents) writeEncodings(QLatin1String(d.sub), QStringLiteral("project"), p.files.at(d.rel));
    writeEncodings(QStringLiteral("scene"), QStringLiteral("full"), fullScene(p.files.at(scene)));
    writeEncodings(QStringLiteral("scene"), QStringLiteral("preview"), p.files.at(QStringLiteral("pano.xml")));
    // Each sample goes to both folders, so the tour and the scene target both start with its
    // markup: 14 files for a sample that parses.
    for (const char* sample : {"sample_tour.xml", "sample_pano.xml", "tpl_multires.xml", "tpl_object.xml"}) {
        const QByteArray bytes = readFile(app + QStringLiteral("Command/xml/") + QLatin1String(sample));
        writeEncodings(QStringLiteral("tour"), QLatin1String(sample), bytes);
        writeEncodings(QStringLiteral("scene"), QLatin1String(sample), bytes);
    }
    // These two are written as they are, without the other encodings.
    write(QStringLiteral("skin"), QStringLiteral("SkinPano.xml"), p.files.at(QStringLiteral("skin/SkinPano.xml")));
    write(QStringLiteral("tour"), QStringLiteral("SkinView.xml"), p.files.at(QStringLiteral("SkinView.xml")));

    // The archive target: the template's documents zipped as the build zips the template, and
    // the same in other formats and with entries an unpacker must refuse or bound.
    std::vector<ArchiveEntry> entries;
    // The path serves both as the entry's name and as the key in p.files.
    for (const char* rel : {"tour.xml", "project.xml", "skin/skin.xml", "include/PublicResource.xml"})
        entries.push_back({rel, p.files.at(QLatin1String(rel)), AE_IFREG, {}});
    entries.push_back({"scene/", {}, AE_IFDIR, {}});
    writeArchive("template.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, entries);
    writeArchive("template.tar.gz", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_GZIP, entries);
    writeArchive("template.7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE, entries);
    // 4 << 20 is 4 MiB of zeros, a quarter of the 16 MiB bound that the archive target passes, so
    // this seed stays below it.
    writeArchive("zeros.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
                 {{"zeros.bin", QByteArray(4 << 20, '\0'), AE_IFREG, {}}});
    // a/.. cancels out and the second .. climbs, so the name resolves to x.txt one level above the
    // unpack folder. The archive target looks for such extra names beside its out folder.
    writeArchive("climbing.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, {{"a/../../x.txt", "x", AE_IFREG, {}}});
    writeArchive("absolute.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, {{"/tmp/x.txt", "x", AE_IFREG, {}}});
    // The link has to come first: unpacked as given, up points two levels above the folder, and
    // x.txt would then be written there through it.
    writeArchive("link.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
                 {{"up", {}, AE_IFLNK, "../.."}, {"up/x.txt", "x", AE_IFREG, {}}});
    // The hard link names an entry that comes before it, so its target can already exist when the
    // link is unpacked.
    writeArchive(
        "link.tar", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE,
        {{"tour.xml", p.files.at(QStringLiteral("tour.xml")), AE_IFREG, {}}, {"hard", {}, AE_IFREG, "tour.xml"}});

    // The configuration target: the application's configurations.
    for (const QString& name : QDir(app + QStringLiteral("Command")).entryList({QStringLiteral("*.config")}))
        write(QStringLiteral("config"), name, readFile(app + QStringLiteral("Command/") + name));
    // The sandbox lies inside the seeds folder, so without this a whole project would stay among
    // the seeds.
    QDir(sandbox).removeRecursively();
    std::printf("project seeds written to %s\n", qPrintable(seeds));
    return 0;
}
