/*
 * Decides whether a scene's tiles still match the faces and configuration they were cut from.
 * hashMultiresInputs takes a stamp (size and time) of each input and one SHA-256 over them all;
 * writeMultiresInputs keeps both in a text file in the scene folder. multiresUpToDate reads that
 * record, checks that the tiles exist, compares the stamps and reads the inputs in full only when
 * a stamp differs. Inputs are matched by position, so the order of multiresInputPaths is part of
 * the record.
 */
#include "orbisto/core/import/multiresinputs.h"

#include "orbisto/core/check/exactfiles.h"
#include "orbisto/core/check/imagefiles.h"
#include "orbisto/core/check/viewerrefs.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <sys/stat.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kMultiresXml[] = "multires.xml";

MultiresInputs::Stamp stampOf(const QString& path, const QString& name)
{
    MultiresInputs::Stamp s;
    s.name = name;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.size = st.st_size;
    // Seconds are widened to 64 bits before the product: 5 s and 250 ns give 5000000250.
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

// The first six paths are the faces, the last is the configuration. Names leave out the scene's
// own folder, so a moved scene can still match its record: "/a/s1/cube/cube_l.jpg" at index 0
// becomes "cube/cube_l.jpg".
QString inputName(const QString& path, int index)
{
    return index < 6 ? QStringLiteral("cube/") + QFileInfo(path).fileName() : QFileInfo(path).fileName();
}

bool readRecord(const QString& sceneFolder, MultiresInputs* inputs)
{
    QFile f(sceneFolder + QLatin1String(kMultiresInputsFile));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        if (line.startsWith("sha256 ")) {
            inputs->hash = line.mid(7).trimmed();
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3) return false;
        MultiresInputs::Stamp s;
        bool okSize = false, okTime = false;
        s.size = parts[0].toLongLong(&okSize);
        s.mtimeNs = parts[1].toLongLong(&okTime);
        // The name is cut from the line, not taken from parts, so spaces in it survive. In "1200
        // 5000000250 cube/cube_l.jpg" it starts at 4 + 10 + 2 = 16.
        s.name = QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2));
        if (!okSize || !okTime) return false;
        inputs->stamps.append(s);
    }
    // Stamps without a hash do not make a usable record.
    return !inputs->hash.isEmpty();
}

// multires.xml and every tile of its image are there.
bool tilesComplete(const QString& sceneFolder)
{
    XmlDocument multires;
    if (!multires.load(sceneFolder + QLatin1String(kMultiresXml), nullptr)) return false;
    const pugi::xml_node image = xmlFind(multires.root(), "image");
    if (!image) return false;
    // Numbering starts at 1 when the attribute is absent or empty.
    const int baseIndex = xmlAttr(image, "baseindex").isEmpty() ? 1 : xmlAttr(image, "baseindex").toInt();
    ExactFiles files(sceneFolder);
    for (const ImageLevel& level : imageLevels(image))
        for (const QString& url : levelFiles(level, baseIndex))
            if (files.find(viewerUrlPath(url, QString())).match == ExactFiles::Match::Missing) return false;
    return true;
}

}  // namespace

QStringList multiresInputPaths(const QString& appDir, const QString& sceneFolder)
{
    // Both folders are joined as they stand, so they must end with "/".
    QStringList paths;
    for (const char* c : {"l", "f", "r", "b", "u", "d"})
        paths.append(sceneFolder + QStringLiteral("cube/cube_") + QLatin1String(c) + QStringLiteral(".jpg"));
    paths.append(appDir + QStringLiteral("Command/tpl_multires.config"));
    return paths;
}

bool hashMultiresInputs(const QStringList& paths, MultiresInputs* inputs, QString* error)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    inputs->stamps.clear();
    for (int i = 0; i < paths.size(); ++i) {
        const QString name = inputName(paths[i], i);
        // The stamp before the bytes: a change while they are read shows at the next run.
        inputs->stamps.append(stampOf(paths[i], name));
        QFile f(paths[i]);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("Cannot read \"%1\": %2").arg(paths[i], f.errorString());
            return false;
        }
        // Name and size go in before the bytes and mark where each file begins; otherwise bytes
        // moved from the end of one file to the start of the next would give the same hash.
        hash.addData(name.toUtf8());
        hash.addData(QByteArray::number(f.size()) + '\n');
        if (!hash.addData(&f)) {
            if (error) *error = QStringLiteral("Cannot read \"%1\": %2").arg(paths[i], f.errorString());
            return false;
        }
    }
    inputs->hash = hash.result().toHex();
    return true;
}

bool multiresUpToDate(const QString& appDir, const QString& sceneFolder)
{
    MultiresInputs recorded;
    if (!readRecord(sceneFolder, &recorded) || !tilesComplete(sceneFolder)) return false;
    const QStringList paths = multiresInputPaths(appDir, sceneFolder);
    bool sameStamps = recorded.stamps.size() == paths.size();
    for (int i = 0; sameStamps && i < paths.size(); ++i) {
        const MultiresInputs::Stamp now = stampOf(paths[i], inputName(paths[i], i));
        const MultiresInputs::Stamp& was = recorded.stamps[i];
        sameStamps = now.size >= 0 && now.name == was.name && now.size == was.size && now.mtimeNs == was.mtimeNs;
    }
    if (sameStamps) return true;
    // Touched but maybe not changed (a copy, a restored backup): the content decides, and the new
    // stamps spare the next run the reading.
    MultiresInputs current;
    // An input that cannot be read counts as changed. A face restored with the same bytes but a
    // new time differs in its stamp and not in the hash, so the scene passes and gets a fresh
    // record.
    if (!hashMultiresInputs(paths, &current, nullptr) || current.hash != recorded.hash) return false;
    writeMultiresInputs(sceneFolder, current, nullptr);
    return true;
}

bool writeMultiresInputs(const QString& sceneFolder, const MultiresInputs& inputs, QString* error)
{
    QByteArray text = "# What multires.xml and its tiles were cut from; orbisto cuts them again when this changes.\n";
    text += "sha256 " + inputs.hash + '\n';
    for (const MultiresInputs::Stamp& s : inputs.stamps)
        text += QByteArray::number(s.size) + ' ' + QByteArray::number(s.mtimeNs) + ' ' + s.name.toUtf8() + '\n';
    QString e;
    const bool ok = writeFileAtomically(sceneFolder + QLatin1String(kMultiresInputsFile), text, &e);
    if (!ok && error) *error = e;
    return ok;
}

bool removeMultiresInputs(const QString& sceneFolder)
{
    const QString path = sceneFolder + QLatin1String(kMultiresInputsFile);
    // True when no record is left, whether or not there was one.
    return !QFileInfo::exists(path) || QFile::remove(path);
}
