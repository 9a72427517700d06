// The open project's tour.xml as the tour properties editor holds it: the document and its three
// lists (custom context-menu items, security entries, includes), and every change the editor makes,
// each saved at once. Other commands write tour.xml from disk too (the start scene), so before each
// change the file is compared with what was last loaded or saved and read again when it differs;
// a change that cannot be saved leaves document and lists as the file is. Not thread-safe.
#pragma once

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/tour/tourtables.h"

#include <QByteArray>
#include <QString>
#include <vector>

// What an addition did; message is the text to show (empty when nothing is to be said).
struct TTourAddResult {
    enum Kind {
        Added,
        Nothing,  // an empty caption, URL or domain: nothing added, nothing said
        Refused,  // a duplicate, or an include that is no viewer document: message says so
        Failed,   // unreadable include, or the file could not be saved: message is the error
    } kind = Nothing;
    QString message;
};

enum class TSecurityKind { CrossDomain, AllowDomain };

class TTourDocument {
public:
    // Loads <projectDir>tour.xml (any letter case) and builds the lists. False with error when it
    // is missing or broken; the editor is then closed.
    bool open(const QString& projectDir, QString* error);
    void close();
    bool isOpen() const { return open_; }
    const QString& projectDir() const { return projectDir_; }
    pugi::xml_node root() const { return doc_.root(); }

    // Reads the file again when it no longer holds what was last loaded or saved. True when it was
    // read again (the lists may have changed); false when it is unchanged or cannot be read (the
    // document stays as it was).
    bool syncWithDisk();

    // The element of a group: the document element for group 0, else its first child of the group's
    // name; null when missing (its rows show their defaults).
    pugi::xml_node groupElement(int group) const;

    // The item children of contextmenu, the crossdomainxml and allowdomain children of security,
    // and every include below the document element, each in document order.
    const std::vector<pugi::xml_node>& contextItems() const { return items_; }
    const std::vector<pugi::xml_node>& crossDomains() const { return crossDomains_; }
    const std::vector<pugi::xml_node>& allowDomains() const { return allowDomains_; }
    const std::vector<pugi::xml_node>& includes() const { return includes_; }

    // Writers; each saves the file. False with error when the file could not be saved.
    // A table row: the attribute on the group's element, which is created when missing.
    bool writeTableRow(int group, const QString& attribute, const QString& value, QString* error);
    // A custom item row: every item whose caption is exactly caption gets that caption and onclick.
    bool writeContextItem(const QString& caption, const QString& onclick, QString* error);
    // A security row: the url of cross-domain entry index, or the domain of allowed domain index.
    bool writeSecurityEntry(TSecurityKind kind, int index, const QString& value, QString* error);
    // A cursor crop: the attribute on the first cursors element of the document.
    bool writeCursorCrop(const QString& attribute, const QString& crop, QString* error);

    // The url of the first cursors element, as stored; empty with error when the element or its
    // url is missing.
    QString cursorPictureUrl(QString* error) const;

    // Additions, trimmed first. A caption that equals an existing one without regard to case is
    // refused with "右键菜单 <caption> 已存在！", a URL or domain with "<text> 已存在！".
    TTourAddResult addContextItem(const QString& caption, const QString& onclick);
    TTourAddResult addSecurityEntry(TSecurityKind kind, const QString& text);
    // file must exist and be a document whose element is spheon in any case ("Not spheon xml
    // file!" otherwise); it is stored with the project folder cut out and "/" separators.
    TTourAddResult addInclude(const QString& file);

    // Removals by list position (out of range removes nothing); the file is saved either way.
    bool deleteContextItem(int index, QString* error);
    bool deleteSecurityEntry(TSecurityKind kind, int index, QString* error);
    bool deleteInclude(int index, QString* error);

    // Swaps the places of two custom items in contextmenu. False with error when not saved.
    bool exchangeContextItems(int a, int b, QString* error);

private:
    void rebuildLists();
    bool save(QString* error);
    bool removeAndSave(const std::vector<pugi::xml_node>& list, int index, QString* error);
    TTourAddResult savedAddition();
    // Reads the file again after a failed save, so that memory matches the file.
    void revert();

    XmlDocument doc_;
    QString projectDir_;
    QString tourPath_;
    QByteArray onDisk_;  // the file's bytes as last loaded or saved
    bool open_ = false;
    std::vector<pugi::xml_node> items_, crossDomains_, allowDomains_, includes_;
};
