/*
 * Turns a tour document into property rows and leads a row back to the element it came from. Top
 * nodes are appended in tourGroup order, so a top node's row number is its group number, and
 * tourRowPlace relies on that. Writes find their target through tourRowPlace, while deletes take a
 * place worked out beforehand. Places come from row positions and the document's current list
 * sizes, so the order in appendTourGroupRows and the arithmetic in tourRowPlace must change
 * together.
 */
#include "orbisto/editors/tour/tourrows.h"

#include "orbisto/core/xml/xmlnodes.h"

#include <QDir>

namespace {

TTourPropertyData listRow(const QString& name, const QString& value, TORBValueType kind)
{
    TTourPropertyData r;
    r.Caption = r.Name = name;
    r.Value = value;
    r.ValueType = kind;
    return r;
}

// The include's file as the user's system writes it: the project folder joined with the url,
// unless the url is absolute (a file outside the project).
QString includeFullPath(const QString& projectDir, const QString& url)
{
    // "/a/b.xml" and "C:/a/b.xml" count as absolute; the size test keeps at(1) off a url of one
    // character. A relative url is appended as it is, so projectDir has to end with a separator.
    const bool absolute = url.startsWith(QLatin1Char('/')) || (url.size() > 1 && url.at(1) == QLatin1Char(':'));
    return QDir::toNativeSeparators(absolute ? url : projectDir + url);
}

}  // namespace

std::unique_ptr<TPropertyNodes> buildTourTree(const TTourDocument& doc)
{
    auto nodes = std::make_unique<TPropertyNodes>();
    for (int g = 0; g < kTourGroupCount; ++g) {
        TTourPropertyData top;
        top.Caption = tourGroup(g).caption();
        // The root's name comes from the document itself when it has one; the table's name is the
        // fallback.
        top.Name = g == tgRoot && doc.root() ? QString::fromUtf8(doc.root().name()) : tourGroup(g).element();
        appendTourGroupRows(nodes->root().append(top), g, doc);
    }
    return nodes;
}

void appendTourGroupRows(TPropertyNode* top, int group, const TTourDocument& doc)
{
    const pugi::xml_node element = doc.groupElement(group);
    switch (group) {
        case tgContextMenu:
            for (pugi::xml_node item : doc.contextItems()) {
                TTourPropertyData r = listRow(xmlAttr(item, "caption"), xmlAttr(item, "onclick"), vtAction);
                r.Hint = QString::fromUtf8(kCustomItemHint);
                top->append(r);
            }
            break;
        case tgInclude:
            for (pugi::xml_node include : doc.includes()) {
                const QString url = xmlAttr(include, "url");
                // For "plugins/a.xml" the last separator is at 7, so mid(8) gives "a.xml". With no
                // separator both searches give -1 and mid(0) keeps the whole url.
                const QString file = url.mid(std::max(url.lastIndexOf(QLatin1Char('/')), url.lastIndexOf('\\')) + 1);
                TTourPropertyData r = listRow(file, url, vtNone);
                r.Hint = includeFullPath(doc.projectDir(), url);
                top->append(r);
            }
            // Includes have no fixed rows, so the table step below is skipped; the context menu
            // breaks instead and gets its table after the items.
            return;
        default: break;
    }
    appendTableRows<TTourPropertyData>(top, tourGroup(group).Table, element);
    if (group != tgSecurity) return;
    for (pugi::xml_node entry : doc.crossDomains()) {
        TTourPropertyData r = listRow(QString::fromUtf8(kCrossDomainCaption), xmlAttr(entry, "url"), vtString);
        // The mark 1 here, and 2 for allowed domains below, is how tourRowPlace tells the two
        // lists apart.
        r.F = 1;
        top->append(r);
    }
    for (pugi::xml_node entry : doc.allowDomains()) {
        TTourPropertyData r = listRow(QString::fromUtf8(kAllowDomainCaption), xmlAttr(entry, "domain"), vtString);
        r.F = 2;
        top->append(r);
    }
}

TTourRowPlace tourRowPlace(const TPropertyNode& node, const TTourDocument& doc)
{
    const auto* record = node.as<TTourPropertyData>();
    if (!record || !node.parent()) return {};
    if (node.isTopLevel()) return {TTourRowPlace::Group, node.row(), -1};
    const TPropertyNode* top = node.parent();
    if (!top->isTopLevel()) return {};
    const int group = top->row();
    const int row = node.row();
    // Sizes are read from the document now, not from when the tree was built. After an add or
    // delete, a group that was not rebuilt would yield shifted indexes.
    const int items = int(doc.contextItems().size());
    const int cross = int(doc.crossDomains().size());
    switch (group) {
        case tgContextMenu:
            if (row < items) return {TTourRowPlace::ContextItem, group, row};
            // With 3 custom items, row 4 is table row 1.
            return {TTourRowPlace::Table, group, row - items};
        case tgSecurity:
            if (record->F == 1) return {TTourRowPlace::CrossDomain, group, row - 1};
            // Row 0 is the cors row, so list rows start at 1. With 2 cross-domain entries, row 4
            // is allowed domain 4 - 2 - 1 = 1.
            if (record->F == 2) return {TTourRowPlace::AllowDomain, group, row - cross - 1};
            return {TTourRowPlace::Table, group, row};
        case tgInclude: return {TTourRowPlace::Include, group, row};
        default: return {TTourRowPlace::Table, group, row};
    }
}

bool writeTourRow(TTourDocument* doc, const TPropertyNode& row, const QString& value, QString* error)
{
    const TTourRowPlace place = tourRowPlace(row, *doc);
    const TPropertyData& d = row.data();
    switch (place.kind) {
        case TTourRowPlace::Table:
            // A crop has its own writer, so its kind is tested before the general table write.
            if (d.ValueType == vtCursorsCrop) return doc->writeCursorCrop(d.Name, value, error);
            return doc->writeTableRow(place.group, d.Name, value, error);
        case TTourRowPlace::ContextItem: return doc->writeContextItem(d.Name, value, error);
        case TTourRowPlace::CrossDomain:
            return doc->writeSecurityEntry(TSecurityKind::CrossDomain, place.index, value, error);
        case TTourRowPlace::AllowDomain:
            return doc->writeSecurityEntry(TSecurityKind::AllowDomain, place.index, value, error);
        // Group nodes, includes and unplaced nodes end here; error may be null.
        default:
            if (error) *error = QStringLiteral("\"%1\" cannot be written").arg(d.Caption);
            return false;
    }
}

namespace {

bool isListGroup(int group)
{
    return group == tgContextMenu || group == tgSecurity || group == tgInclude;
}

bool isListRow(const TTourRowPlace& p)
{
    return p.kind == TTourRowPlace::ContextItem || p.kind == TTourRowPlace::CrossDomain ||
           p.kind == TTourRowPlace::AllowDomain || p.kind == TTourRowPlace::Include;
}

}  // namespace

bool tourCanAdd(const TTourRowPlace& place)
{
    return place.kind == TTourRowPlace::Group && isListGroup(place.group);
}

bool tourCanDelete(const TTourRowPlace& place)
{
    return isListRow(place);
}

bool tourOffersMenu(const TTourRowPlace& place)
{
    return tourCanAdd(place) || tourCanDelete(place);
}

QString tourDeleteQuestion(const TPropertyNode& row, const TTourRowPlace& place)
{
    // Security rows of one list share a fixed caption, so their value is what identifies them.
    const QString what = place.kind == TTourRowPlace::ContextItem ? row.data().Name : row.data().Value;
    return QStringLiteral("确实要删除 ") + what + QStringLiteral(" 吗？");
}

// Works by list index, so place must be computed against the document as it stands; a removal
// moves the later entries of that list down by one.
bool deleteTourRow(TTourDocument* doc, const TTourRowPlace& place, QString* error)
{
    switch (place.kind) {
        case TTourRowPlace::ContextItem: return doc->deleteContextItem(place.index, error);
        case TTourRowPlace::CrossDomain:
            return doc->deleteSecurityEntry(TSecurityKind::CrossDomain, place.index, error);
        case TTourRowPlace::AllowDomain:
            return doc->deleteSecurityEntry(TSecurityKind::AllowDomain, place.index, error);
        case TTourRowPlace::Include: return doc->deleteInclude(place.index, error);
        default: return doc->deleteContextItem(-1, error);  // nothing to remove; saved all the same
    }
}

bool tourRowsExchangeable(const TTourRowPlace& dragged, const TTourRowPlace& target)
{
    // Both indexes refer to the same list, so unequal indexes mean two different items; dropping
    // an item on itself is refused.
    return dragged.kind == TTourRowPlace::ContextItem && target.kind == TTourRowPlace::ContextItem &&
           dragged.index != target.index;
}

bool exchangeTourRows(TTourDocument* doc, TPropertyNode* a, TPropertyNode* b, QString* error)
{
    const TTourRowPlace pa = tourRowPlace(*a, *doc);
    const TTourRowPlace pb = tourRowPlace(*b, *doc);
    if (!tourRowsExchangeable(pa, pb)) {
        if (error) *error = QStringLiteral("Only two custom context-menu items can change places");
        return false;
    }
    // The document goes first: if it fails, the rows still show what they showed before.
    if (!doc->exchangeContextItems(pa.index, pb.index, error)) return false;
    TPropertyData& da = a->data();
    TPropertyData& db = b->data();
    // The nodes stay where they are and trade contents, so row positions keep matching item
    // indexes. Hint and ValueType are left alone because listRow and the hint give custom items
    // the same ones.
    std::swap(da.Caption, db.Caption);
    std::swap(da.Name, db.Name);
    std::swap(da.Value, db.Value);
    std::swap(da.Changed, db.Changed);
    return true;
}
