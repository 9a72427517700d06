/*
 * Loads XML bytes into a pugixml DOM and writes them back in the encoding they were found in.
 * Loading detects the encoding first, parses with it, and then brings the declaration into line
 * when the bytes themselves prove the encoding. Saving serializes the DOM to memory using the
 * stored encoding and hands the bytes to the atomic writer. The encoding and the declaration
 * therefore have to change together, which is what setEncoding is for.
 */
#include "orbisto/core/xml/xmldocument.h"

#include "orbisto/core/xml/atomicfile.h"

#include <QRegularExpression>

namespace {

// pugixml's default flags drop declarations, comments, doctypes and processing instructions;
// without these additions a load followed by a save would lose them from the file.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi;

pugi::xml_encoding toPugi(XmlEncoding e)
{
    switch (e) {
        case XmlEncoding::Utf16LE: return pugi::encoding_utf16_le;
        case XmlEncoding::Utf16BE: return pugi::encoding_utf16_be;
        case XmlEncoding::Latin1: return pugi::encoding_latin1;
        case XmlEncoding::Utf8: break;
    }
    return pugi::encoding_utf8;
}

const char* encodingName(XmlEncoding e)
{
    switch (e) {
        case XmlEncoding::Utf16LE:
        case XmlEncoding::Utf16BE: return "utf-16";
        case XmlEncoding::Latin1: return "iso-8859-1";
        case XmlEncoding::Utf8: break;
    }
    return "utf-8";
}

// The declaration's encoding pseudo-attribute, lower case; empty when there is none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    // Latin-1 maps every byte to one character, so the search works before the real encoding is
    // known. Only the first 200 bytes are looked at, and the name is lower-cased for the
    // comparisons in detectXmlEncoding.
    static const QRegularExpression re(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(200)));
    return m.hasMatch() ? m.captured(1).toLower().toLatin1() : QByteArray();
}

class ByteWriter : public pugi::xml_writer {
public:
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

}  // namespace

XmlEncoding detectXmlEncoding(const QByteArray& bytes, int* bomLength)
{
    *bomLength = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *bomLength = 3;
        return XmlEncoding::Utf8;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        *bomLength = 2;
        return XmlEncoding::Utf16LE;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        *bomLength = 2;
        return XmlEncoding::Utf16BE;
    }
    // Without a mark, "<" is the bytes 3C 00 in little-endian and 00 3C in big-endian UTF-16. This
    // has to precede the declaration search, which expects one byte per character.
    if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') return XmlEncoding::Utf16LE;
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') return XmlEncoding::Utf16BE;
    const QByteArray declared = declaredEncoding(bytes);
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "latin-1") return XmlEncoding::Latin1;
    return XmlEncoding::Utf8;
}

XmlDocument::XmlDocument() : dom_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;
// Moving hands over the DOM pointer, so nodes taken earlier stay valid under the new owner. The
// source is left with a null dom_ and needs a new value assigned before its DOM is used again.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::create(const char* rootName)
{
    XmlDocument doc;
    pugi::xml_node decl = doc.dom_->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    doc.dom_->append_child(rootName);
    return doc;
}

bool XmlDocument::load(const QString& path, QString* error)
{
    // Emptied before the read so that a missing file does not leave the previous document behind.
    // The path is stored even when loading then fails.
    dom_->reset();
    path_ = path;
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, error)) return false;
    return loadBytes(bytes, path, error);
}

bool XmlDocument::loadBytes(const QByteArray& bytes, const QString& name, QString* error)
{
    dom_->reset();
    int bom = 0;
    encoding_ = detectXmlEncoding(bytes, &bom);
    const pugi::xml_parse_result r =
        dom_->load_buffer(bytes.constData() + bom, size_t(bytes.size() - bom), kParseFlags, toPugi(encoding_));
    // The parser starts after the mark, so its length is added to the reported offset: offset 10
    // behind a 3-byte UTF-8 mark is shown as byte 13.
    if (!r) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": not well-formed XML (%2 at byte %3)")
                         .arg(name, QString::fromUtf8(r.description()))
                         .arg(qint64(r.offset) + bom);
        dom_->reset();
        return false;
    }
    if (!dom_->document_element()) {
        if (error) *error = QStringLiteral("Cannot read \"%1\": the document has no element").arg(name);
        dom_->reset();
        return false;
    }
    // Bytes whose encoding is certain (a mark, UTF-16) outrank what the declaration says; otherwise
    // the bytes pass through unchanged and so does the declaration.
    if (bom > 0 || encoding_ == XmlEncoding::Utf16LE || encoding_ == XmlEncoding::Utf16BE) setEncoding(encoding_);
    return true;
}

void XmlDocument::setEncoding(XmlEncoding e)
{
    encoding_ = e;
    // A declaration that names another encoding than the bytes would mislead every other reader.
    for (pugi::xml_node n = dom_->first_child(); n; n = n.next_sibling()) {
        // Declarations are top-level nodes, so walking the siblings is enough. One without an
        // encoding attribute is left as it is, and none is added.
        if (n.type() != pugi::node_declaration) continue;
        if (pugi::xml_attribute a = n.attribute("encoding")) a.set_value(encodingName(encoding_));
    }
}

QByteArray XmlDocument::toBytes() const
{
    // format_no_declaration only stops pugixml from adding a declaration of its own; one present
    // in the DOM is a node and is still written.
    unsigned flags = pugi::format_indent | pugi::format_no_declaration;
    if (encoding_ == XmlEncoding::Utf16LE || encoding_ == XmlEncoding::Utf16BE) flags |= pugi::format_write_bom;
    ByteWriter out;
    dom_->save(out, "\t", flags, toPugi(encoding_));
    return out.bytes;
}

bool XmlDocument::save(const QString& path, QString* error) const
{
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("Cannot save an XML document that has no file name");
        return false;
    }
    // path_ stays unchanged, so saving a copy elsewhere does not redirect a later save(error).
    return writeFileAtomically(path, toBytes(), error);
}
