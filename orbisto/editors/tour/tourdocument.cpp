/*
 * Holds a tour.xml in memory and carries out edits by the same steps: reread the file if its bytes
 * changed, alter the parsed nodes, save the whole document. The lists hold pugi handles into doc_,
 * so they are rebuilt whenever doc_ is replaced or entries are added, removed or moved. A failed
 * save goes through revert(), which loads the file again and so drops the edit. Callers pass list
 * positions, which are meaningful only after syncWithDisk() has run.
 */
#include "orbisto/editors/tour/tourdocument.h"

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"

#include <QFileInfo>

namespace {

// Element and attribute names are passed on as UTF-8 bytes, which is the encoding toStdString()
// produces.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

bool inRange(const std::vector<pugi::xml_node>& list, int index)
{
    return index >= 0 && size_t(index) < list.size();
}

}  // namespace

bool TTourDocument::open(const QString& projectDir, QString* error)
{
    // Closing first means that a failed open cannot leave the previous tour's document or lists
    // behind.
    close();
    projectDir_ = withTrailingSlash(projectDir);
    tourPath_ = resolveProjectPath(projectDir_, QString::fromLatin1(layout::kTourXml));
    QByteArray bytes;
    if (!readWholeFile(tourPath_, &bytes, error) || !doc_.loadBytes(bytes, tourPath_, error)) {
        close();
        return false;
    }
    // The baseline is the very bytes that were parsed, so a later difference means that the file
    // changed after this load.
    onDisk_ = bytes;
    open_ = true;
    rebuildLists();
    return true;
}

void TTourDocument::close()
{
    doc_ = XmlDocument();
    open_ = false;
    onDisk_.clear();
    tourPath_.clear();
    // The handles point into the document replaced above and would dangle if they were kept.
    items_.clear();
    crossDomains_.clear();
    allowDomains_.clear();
    includes_.clear();
}

bool TTourDocument::syncWithDisk()
{
    if (!open_) return false;
    QByteArray bytes;
    // Compares content, not time stamps, so a file rewritten with the same bytes causes no reload.
    if (!readWholeFile(tourPath_, &bytes, nullptr) || bytes == onDisk_) return false;
    // Parsed into a separate document so that a broken file leaves doc_ and the lists usable.
    // onDisk_ stays unchanged too, so the next call tries again.
    XmlDocument fresh;
    if (!fresh.loadBytes(bytes, tourPath_, nullptr)) return false;
    doc_ = std::move(fresh);
    onDisk_ = bytes;
    rebuildLists();
    return true;
}

void TTourDocument::revert()
{
    // After a failed write the file normally still equals onDisk_, and syncWithDisk() would return
    // early with the unsaved edit left in doc_.
    onDisk_.clear();  // whatever the file holds now differs from this
    syncWithDisk();
}

// Items and security entries are direct children of their group element, while includes are
// collected at any depth, so an include inside a layer is listed too.
void TTourDocument::rebuildLists()
{
    const pugi::xml_node root = doc_.root();
    items_ = xmlChildren(xmlChild(root, "contextmenu"), "item");
    const pugi::xml_node security = xmlChild(root, "security");
    crossDomains_ = xmlChildren(security, "crossdomainxml");
    allowDomains_ = xmlChildren(security, "allowdomain");
    includes_ = xmlFindAll(root, "include");
}

// On failure doc_ is normally replaced by a fresh load, so node handles a caller took before this
// call must not be used after it. On success the lists are not rebuilt here; that is left to
// callers that change their membership.
bool TTourDocument::save(QString* error)
{
    const QByteArray bytes = doc_.toBytes();
    if (!writeFileAtomically(tourPath_, bytes, error)) {
        revert();
        return false;
    }
    onDisk_ = bytes;
    return true;
}

// Looks up without creating, unlike writeTableRow, so showing a group adds no empty element to the
// document.
pugi::xml_node TTourDocument::groupElement(int group) const
{
    if (group == tgRoot) return doc_.root();
    return xmlChild(doc_.root(), utf8(tourGroup(group).element()));
}

bool TTourDocument::writeTableRow(int group, const QString& attribute, const QString& value, QString* error)
{
    // Comes before any node is fetched, because a reload would invalidate handles taken earlier.
    // The other writers keep the same order.
    syncWithDisk();
    pugi::xml_node element =
        group == tgRoot ? doc_.root() : xmlChildOrAppend(doc_.root(), utf8(tourGroup(group).element()));
    xmlSetAttr(element, utf8(attribute), value);
    const bool saved = save(error);
    rebuildLists();  // a new contextmenu or security element holds no entries, but keep the lists true
    return saved;
}

bool TTourDocument::writeContextItem(const QString& caption, const QString& onclick, QString* error)
{
    syncWithDisk();
    // The match is exact, whereas addContextItem compares without regard to case. When nothing
    // matches, the document is still saved.
    for (pugi::xml_node item : items_) {
        if (xmlAttr(item, "caption") != caption) continue;
        xmlSetAttr(item, "caption", caption);
        xmlSetAttr(item, "onclick", onclick);
    }
    return save(error);
}

bool TTourDocument::writeSecurityEntry(TSecurityKind kind, int index, const QString& value, QString* error)
{
    syncWithDisk();
    const bool cross = kind == TSecurityKind::CrossDomain;
    const std::vector<pugi::xml_node>& list = cross ? crossDomains_ : allowDomains_;
    // Checked after the sync, which may have shortened the list: index 2 is refused if another
    // program left two entries.
    if (!inRange(list, index)) {
        if (error) *error = QStringLiteral("The security entry is no longer in tour.xml");
        return false;
    }
    xmlSetAttr(list[size_t(index)], cross ? "url" : "domain", value);
    return save(error);
}

bool TTourDocument::writeCursorCrop(const QString& attribute, const QString& crop, QString* error)
{
    syncWithDisk();
    // Searches the whole document for cursors and, unlike a table row, does not create the element
    // when it is missing.
    const pugi::xml_node cursors = xmlFind(doc_.root(), "cursors");
    if (!cursors) {
        if (error) *error = QStringLiteral("tour.xml has no cursors element to hold the crop");
        return false;
    }
    xmlSetAttr(cursors, utf8(attribute), crop);
    return save(error);
}

// Being const, it reads the document in memory without checking the file first.
QString TTourDocument::cursorPictureUrl(QString* error) const
{
    const pugi::xml_node cursors = xmlFind(doc_.root(), "cursors");
    const QString url = cursors ? xmlAttr(cursors, "url") : QString();
    if (url.isEmpty() && error)
        *error = cursors ? QStringLiteral("The cursors of the tour have no picture (url) to crop")
                         : QStringLiteral("The tour has no cursors element with a picture to crop");
    return url;
}

TTourAddResult TTourDocument::savedAddition()
{
    QString error;
    if (!save(&error)) return {TTourAddResult::Failed, error};
    // Picks up the appended node. After a failed save revert() has already dealt with the lists.
    rebuildLists();
    return {TTourAddResult::Added, QString()};
}

TTourAddResult TTourDocument::addContextItem(const QString& caption, const QString& onclick)
{
    syncWithDisk();
    const QString name = trimControl(caption);
    if (name.isEmpty()) return {};
    for (pugi::xml_node item : items_) {
        if (xmlAttr(item, "caption").compare(name, Qt::CaseInsensitive) == 0)
            return {TTourAddResult::Refused, QStringLiteral("右键菜单 ") + name + QStringLiteral(" 已存在！")};
    }
    // Reached once the empty and duplicate cases have returned, so a refused caption does not
    // leave a new, empty contextmenu behind.
    pugi::xml_node item = xmlChildOrAppend(doc_.root(), "contextmenu").append_child("item");
    xmlSetAttr(item, "caption", name);
    xmlSetAttr(item, "onclick", trimControl(onclick));
    return savedAddition();
}

TTourAddResult TTourDocument::addSecurityEntry(TSecurityKind kind, const QString& text)
{
    syncWithDisk();
    const QString value = trimControl(text);
    if (value.isEmpty()) return {};
    const bool cross = kind == TSecurityKind::CrossDomain;
    const char* attribute = cross ? "url" : "domain";
    for (pugi::xml_node entry : cross ? crossDomains_ : allowDomains_) {
        if (xmlAttr(entry, attribute).compare(value, Qt::CaseInsensitive) == 0)
            return {TTourAddResult::Refused, value + QStringLiteral(" 已存在！")};
    }
    pugi::xml_node entry =
        xmlChildOrAppend(doc_.root(), "security").append_child(cross ? "crossdomainxml" : "allowdomain");
    xmlSetAttr(entry, attribute, value);
    return savedAddition();
}

TTourAddResult TTourDocument::addInclude(const QString& file)
{
    syncWithDisk();
    if (!QFileInfo(file).isFile())
        return {TTourAddResult::Failed, QStringLiteral("Cannot read \"%1\": the file does not exist").arg(file)};
    XmlDocument included;
    QString error;
    if (!included.load(file, &error)) return {TTourAddResult::Failed, error};
    // The file is parsed and its document element checked before doc_ is touched, so a rejected
    // include changes nothing.
    if (QString::fromUtf8(included.root().name()).toLower() != QLatin1String("spheon"))
        return {TTourAddResult::Refused, QStringLiteral("Not spheon xml file!")};
    // A file outside the project keeps its absolute path.
    QString url = file;
    url.remove(projectDir_, Qt::CaseSensitive);
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    xmlSetAttr(doc_.root().append_child("include"), "url", url);
    return savedAddition();
}

// list refers to one of the member lists, which a failed save may refill, so it is not read after
// save(). The rebuild then drops the handle of the removed node.
bool TTourDocument::removeAndSave(const std::vector<pugi::xml_node>& list, int index, QString* error)
{
    if (inRange(list, index)) {
        pugi::xml_node node = list[size_t(index)];
        node.parent().remove_child(node);
    }
    const bool saved = save(error);
    rebuildLists();
    return saved;
}

bool TTourDocument::deleteContextItem(int index, QString* error)
{
    syncWithDisk();
    return removeAndSave(items_, index, error);
}

bool TTourDocument::deleteSecurityEntry(TSecurityKind kind, int index, QString* error)
{
    syncWithDisk();
    return removeAndSave(kind == TSecurityKind::CrossDomain ? crossDomains_ : allowDomains_, index, error);
}

bool TTourDocument::deleteInclude(int index, QString* error)
{
    syncWithDisk();
    return removeAndSave(includes_, index, error);
}

bool TTourDocument::exchangeContextItems(int a, int b, QString* error)
{
    syncWithDisk();
    if (!inRange(items_, a) || !inRange(items_, b)) {
        if (error) *error = QStringLiteral("The context-menu item is no longer in tour.xml");
        return false;
    }
    // Nothing would move, so this counts as success without writing the file.
    if (a == b) return true;
    if (a > b) std::swap(a, b);
    // Items are siblings in document order: a comes before b.
    pugi::xml_node first = items_[size_t(a)];
    pugi::xml_node second = items_[size_t(b)];
    pugi::xml_node parent = first.parent();
    const pugi::xml_node afterFirst = first.next_sibling();
    // For neighbours, afterFirst is second itself, and the general case would end by moving a node
    // before itself. Otherwise, with A, B, C and the ends exchanged, moving A after C gives B, C,
    // A, and moving C before B gives C, B, A.
    if (afterFirst == second) {
        parent.insert_move_before(second, first);
    } else {
        parent.insert_move_after(first, second);
        parent.insert_move_before(second, afterFirst);
    }
    const bool saved = save(error);
    rebuildLists();
    return saved;
}
