#pragma once

#include <QByteArray>

namespace lulib {

// What a document's markup asks of a parser beyond its size.
enum class XmlMarkupExcess
{
    None,
    // Elements nested deeper than allowed.
    Nesting,
    // One start tag with more attributes than allowed: the parser's check
    // for repeated names costs the square of their number.
    AttributesPerElement,
    // More elements, or attributes, in the whole document than allowed:
    // the parser's time goes with their number more than with the bytes.
    Elements,
    Attributes,
    // More namespace declarations ("xmlns", "xmlns:prefix") in the whole
    // document than allowed: the parser searches those in scope, one by
    // one, for every name it reads.
    NamespaceDeclarations,
    // A namespace name longer than allowed: the parser compares the names
    // of every pair of like-named attributes on an element.
    NamespaceNameLength,
    // A document type with declarations of its own: attribute defaults are
    // added to every element and cost per element, entities expand to more
    // than the file holds.
    DocumentTypeDeclarations,
};

struct XmlMarkupBounds
{
    int nesting = 0;
    int attributesPerElement = 0;
    int elements = 0;
    int attributes = 0;
    int namespaceDeclarations = 0;
    int namespaceNameLength = 0;
};

// Scans the document's text as the parser will decode it, before it is
// parsed, in one pass that costs its length. Markup the scan cannot follow
// (an unterminated tag or comment) is left to the parser to refuse.
XmlMarkupExcess FindMarkupExcess(const QByteArray& content, const XmlMarkupBounds& bounds);

} // namespace lulib
