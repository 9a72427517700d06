/*
 * Turns an image element into a list of picture levels and each level into the file URLs it stands
 * for. imageLevels reads sizes and URL patterns, sorts and numbers the levels; levelFiles then
 * runs through the sides, rows and columns and lets expandTileUrl fill in each pattern. The number
 * given to a level goes into its URLs, so levels have to come from imageLevels before their files
 * are listed.
 */
#include "orbisto/core/check/imagefiles.h"

#include "orbisto/core/xml/xmlnodes.h"

#include <algorithm>

namespace {

// Element name of each cube face, with the letter that replaces %s in its URL.
constexpr const char* kSides[][2] = {{"left", "l"}, {"front", "f"}, {"right", "r"},
                                     {"back", "b"}, {"up", "u"},    {"down", "d"}};

// Read as a double and cut to a whole number, so "512.0" gives 512; text that is not a number
// gives the fallback.
int intAttr(pugi::xml_node node, std::string_view name, int fallback)
{
    bool ok = false;
    const int v = static_cast<int>(xmlAttr(node, name).trimmed().toDouble(&ok));
    return ok ? v : fallback;
}

// The URL patterns below one level element (or a plain image element).
QList<QPair<QString, QString>> patternsOf(pugi::xml_node parent)
{
    QList<QPair<QString, QString>> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const QString url = xmlAttr(c, "url").trimmed();
        if (url.isEmpty()) continue;
        if (xmlNameIs(c, "cube")) {
            // One cube URL serves six faces, so it is entered once per side letter.
            for (const auto& s : kSides) out.append({QLatin1String(s[1]), url});
        } else if (xmlNameIs(c, "sphere") || xmlNameIs(c, "cylinder") || xmlNameIs(c, "flat")) {
            out.append({QString(), url});
        } else {
            for (const auto& s : kSides)
                if (xmlNameIs(c, s[0])) out.append({QLatin1String(s[1]), url});
        }
    }
    return out;
}

}  // namespace

// One level with both a width and a tile size is enough.
bool isTiledImage(pugi::xml_node image)
{
    for (const ImageLevel& l : imageLevels(image))
        if (l.tiled()) return true;
    return false;
}

QList<ImageLevel> imageLevels(pugi::xml_node image)
{
    QList<ImageLevel> levels;
    if (!image) return levels;
    const int tileSize = intAttr(image, "tilesize", 0);
    const std::vector<pugi::xml_node> levelNodes = xmlChildren(image, "level");
    // Without level elements the image itself is the one level, and its sizes count only if width
    // and tile size are both given; otherwise they are all set to 0 and it is a plain picture.
    if (levelNodes.empty()) {
        ImageLevel l;
        l.width = intAttr(image, "tiledimagewidth", 0);
        l.height = intAttr(image, "tiledimageheight", l.width);
        l.tileSize = l.width > 0 ? tileSize : 0;
        if (!l.tiled()) l.width = l.height = l.tileSize = 0;
        l.patterns = patternsOf(image);
        if (!l.patterns.isEmpty()) levels.append(l);
    }
    for (pugi::xml_node node : levelNodes) {
        ImageLevel l;
        l.width = intAttr(node, "tiledimagewidth", 0);
        l.height = intAttr(node, "tiledimageheight", l.width);
        l.tileSize = intAttr(node, "tilesize", tileSize);
        // A level with a width but no tile size becomes a single tile: 1024 x 512 gets tile size
        // 1024, hence one column and one row.
        if (l.width > 0 && l.tileSize <= 0) l.tileSize = std::max(l.width, l.height);
        if (l.width <= 0) l.width = l.height = l.tileSize = 0;
        l.patterns = patternsOf(node);
        if (!l.patterns.isEmpty()) levels.append(l);
    }
    // Stable, so levels of equal width keep their document order.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const ImageLevel& a, const ImageLevel& b) { return a.width > b.width; });
    // Numbered after sorting and after levels without a picture are dropped: three remaining
    // levels get 3, 2, 1 from the largest down.
    for (qsizetype i = 0; i < levels.size(); ++i) levels[i].number = static_cast<int>(levels.size() - i);
    return levels;
}

// With baseIndex 1 and row 4, "%0v" becomes "05": the value is 5 and one zero asks for two digits.
// Longer numbers are not cut.
QString expandTileUrl(const QString& pattern, const QString& side, int level, int frame, int col, int row,
                      int baseIndex)
{
    QString out;
    out.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern[i];
        if (ch != QLatin1Char('%')) {
            out.append(ch);
            continue;
        }
        qsizetype j = i + 1;
        int zeros = 0;
        while (j < pattern.size() && pattern[j] == QLatin1Char('0')) ++zeros, ++j;
        const char letter = j < pattern.size() ? pattern[j].toLatin1() : 0;
        int value = -1;
        switch (letter) {
            case 's':
            case 'S':
                // A side letter cannot be padded, so "%0s" falls through with value -1 and stays
                // as written.
                if (zeros != 0) break;
                out.append(side);
                i = j;
                continue;
            case 'l':
            case 'L': value = level; break;
            case 'f':
            case 'F': value = frame; break;
            case 'v':
            case 'V':
            case 'y':
            case 'r': value = baseIndex + row; break;
            case 'h':
            case 'H':
            case 'x':
            case 'u':
            case 'c': value = baseIndex + col; break;
            default: break;
        }
        // Just the "%" is copied here; the characters after it are taken as plain text by the next
        // rounds.
        if (value < 0) {
            out.append(ch);
            continue;
        }
        out.append(QString::number(value).rightJustified(zeros + 1, QLatin1Char('0')));
        i = j;
    }
    return out;
}

// Expands for frames 1 and 2 and compares, so it accepts the same frame placeholders as
// expandTileUrl, padded ones included.
bool levelHasFrames(const ImageLevel& level)
{
    for (const auto& p : level.patterns)
        if (expandTileUrl(p.second, p.first, level.number, 1, 0, 0, 1) !=
            expandTileUrl(p.second, p.first, level.number, 2, 0, 0, 1))
            return true;
    return false;
}

QStringList levelFiles(const ImageLevel& level, int baseIndex, int frame)
{
    QStringList out;
    // Rounded up so that a partly filled last tile counts: width 2500 with tiles of 512 gives 5
    // columns.
    const int cols = level.tiled() ? (level.width + level.tileSize - 1) / level.tileSize : 1;
    const int rows = level.tiled() ? (level.height + level.tileSize - 1) / level.tileSize : 1;
    for (const auto& [side, pattern] : level.patterns)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                out.append(expandTileUrl(pattern, side, level.number, frame, c, r, baseIndex));
    // A pattern that lacks a side, row or column placeholder yields the same URL several times;
    // the first one is kept.
    out.removeDuplicates();
    return out;
}
