// An XML document of a project, loaded in whatever encoding its file uses (UTF-16 LE/BE with a
// byte-order mark, UTF-8, Latin-1) and saved back atomically in that same encoding.
// The document owns its pugixml DOM; nodes taken from it live as long as it does. Not thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>

enum class XmlEncoding { Utf8, Utf16LE, Utf16BE, Latin1 };

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // A fresh document: UTF-8 without byte-order mark, declaration
    // <?xml version="1.0" encoding="utf-8"?>, document element rootName (as given).
    static XmlDocument create(const char* rootName);

    // Reads path. False, with error naming the file and the reason, when it is missing, unreadable,
    // not well-formed or has no document element; the document is then empty.
    bool load(const QString& path, QString* error);
    // The same from bytes already read; name is used in messages.
    bool loadBytes(const QByteArray& bytes, const QString& name, QString* error);

    // Writes the document to path in encoding() (UTF-16 with a byte-order mark, UTF-8 without),
    // one tab per level, one element per line, through an atomic replace. False with error when
    // it could not be written; the old file is then intact.
    bool save(const QString& path, QString* error) const;
    // Saves to the path it was loaded from.
    bool save(QString* error) const { return save(path_, error); }
    QByteArray toBytes() const;

    pugi::xml_node root() const { return dom_->document_element(); }
    pugi::xml_document& dom() { return *dom_; }
    const pugi::xml_document& dom() const { return *dom_; }
    XmlEncoding encoding() const { return encoding_; }
    // Also corrects the encoding named by the declaration, if it names one.
    void setEncoding(XmlEncoding e);
    const QString& path() const { return path_; }
    // The file save() writes to (a fresh document that is to be saved where none was yet).
    void setPath(const QString& path) { path_ = path; }

private:
    std::unique_ptr<pugi::xml_document> dom_;
    XmlEncoding encoding_ = XmlEncoding::Utf8;
    QString path_;
};

// How bytes of an XML file are encoded: the byte-order mark, else the zero bytes of a UTF-16 "<",
// else the declaration (Latin-1 names), else UTF-8. bomLength receives the mark's length.
XmlEncoding detectXmlEncoding(const QByteArray& bytes, int* bomLength);
