#include "XmlMarkupScan.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <optional>

namespace lulib {

namespace {

// The text the parser reads: the encoding its first bytes show (a byte
// order mark, or the zeros around a leading '<'), else UTF-8; an encoding
// the XML declaration names replaces it for the whole document, the parser
// going on behind the declaration. scanFrom is where it goes on.
QString DecodedAsTheParserReads(const QByteArray& content, qsizetype* scanFrom)
{
    *scanFrom = 0;
    const QStringConverter::Encoding shown =
        QStringConverter::encodingForData(content, u'<').value_or(QStringConverter::Utf8);
    QStringDecoder first(shown);
    QString text = first(content);
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    if (QStringView(text).mid(start, 5) != QLatin1String("<?xml"))
        return text;
    const qsizetype declarationEnd = text.indexOf(QLatin1String("?>"), start);
    if (declarationEnd < 0)
        return text;
    static const QRegularExpression encodingAttribute(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    const QRegularExpressionMatch named = encodingAttribute.match(text.mid(start, declarationEnd - start));
    if (!named.hasMatch())
        return text;
    const QByteArray declaredName = named.captured(2).toLatin1();
    if (QStringConverter::encodingForName(declaredName.constData()) == shown)
        return text;   // as decoded already
    QStringDecoder declared(declaredName.constData());
    if (!declared.isValid())
        return text;   // the parser refuses the document
    *scanFrom = declarationEnd + 2;
    return declared(content);
}

// The index behind the next 'end' from 'from', or -1 when there is none.
qsizetype IndexBehind(QStringView text, QLatin1String end, qsizetype from)
{
    const qsizetype at = text.indexOf(end, from);
    return at < 0 ? -1 : at + end.size();
}

// The white space that separates the names of a tag.
bool IsXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// An attribute that declares a namespace: the default one or a prefix.
bool IsNamespaceDeclaration(QStringView attributeName)
{
    return attributeName == QLatin1String("xmlns") || attributeName.startsWith(QLatin1String("xmlns:"));
}

// What the document's markup holds so far.
struct MarkupTally
{
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    int namespaceDeclarations = 0;
};

// Scans the start tag or declaration ("<!DOCTYPE ...") that opens at
// 'open', counting its attributes into the tally, and sets *end to its '>'
// (or to the text's end when it has none). Quoted values may hold '>', '='
// and '['; every '=' outside them names one attribute, the name in front of
// it (white space between them or not) whether it declares a namespace.
XmlMarkupExcess ScanTag(QStringView text, qsizetype open, bool declaration, const XmlMarkupBounds& bounds,
                        MarkupTally* tally, qsizetype* end)
{
    int attributesOfTag = 0;
    QChar quote;
    qsizetype nameStart = open + 1;
    qsizetype nameEnd = nameStart;
    bool inName = false;
    // The next quoted value is a namespace name; where the one being read
    // starts (-1 when the value read is none).
    bool namespaceNameNext = false;
    qsizetype namespaceNameStart = -1;
    qsizetype at = open + 1;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (!quote.isNull()) {
            if (c != quote)
                continue;
            quote = QChar();
            if (namespaceNameStart >= 0 && at - namespaceNameStart > bounds.namespaceNameLength)
                return XmlMarkupExcess::NamespaceNameLength;
            namespaceNameStart = -1;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            inName = false;
            if (namespaceNameNext)
                namespaceNameStart = at + 1;
            namespaceNameNext = false;
        } else if (c == u'>') {
            break;
        } else if (declaration && c == u'[') {
            return XmlMarkupExcess::DocumentTypeDeclarations;
        } else if (c == u'=') {
            if (++attributesOfTag > bounds.attributesPerElement)
                return XmlMarkupExcess::AttributesPerElement;
            if (++tally->attributes > bounds.attributes)
                return XmlMarkupExcess::Attributes;
            namespaceNameNext = IsNamespaceDeclaration(text.sliced(nameStart, nameEnd - nameStart));
            if (namespaceNameNext && ++tally->namespaceDeclarations > bounds.namespaceDeclarations)
                return XmlMarkupExcess::NamespaceDeclarations;
            inName = false;
        } else if (IsXmlSpace(c)) {
            inName = false;
        } else {
            if (!inName)
                nameStart = at;
            inName = true;
            nameEnd = at + 1;
        }
    }
    *end = at;
    return XmlMarkupExcess::None;
}

} // namespace

XmlMarkupExcess FindMarkupExcess(const QByteArray& content, const XmlMarkupBounds& bounds)
{
    qsizetype position = 0;
    const QString decoded = DecodedAsTheParserReads(content, &position);
    const QStringView text(decoded);
    MarkupTally tally;
    while (position >= 0 && position < text.size()) {
        const qsizetype open = text.indexOf(u'<', position);
        if (open < 0)
            break;
        const QStringView markup = text.mid(open);
        if (markup.startsWith(QLatin1String("<!--"))) {
            position = IndexBehind(text, QLatin1String("-->"), open + 4);
        } else if (markup.startsWith(QLatin1String("<![CDATA["))) {
            position = IndexBehind(text, QLatin1String("]]>"), open + 9);
        } else if (markup.startsWith(QLatin1String("<?"))) {
            position = IndexBehind(text, QLatin1String("?>"), open + 2);
        } else if (markup.startsWith(QLatin1String("</"))) {
            position = IndexBehind(text, QLatin1String(">"), open + 2);
            tally.depth = qMax(0, tally.depth - 1);
        } else {
            const bool declaration = markup.startsWith(QLatin1String("<!"));
            qsizetype end = text.size();
            const XmlMarkupExcess excess = ScanTag(text, open, declaration, bounds, &tally, &end);
            if (excess != XmlMarkupExcess::None)
                return excess;
            if (end >= text.size())
                break;
            if (!declaration) {
                if (tally.depth + 1 > bounds.nesting)
                    return XmlMarkupExcess::Nesting;
                if (++tally.elements > bounds.elements)
                    return XmlMarkupExcess::Elements;
                if (text.at(end - 1) != u'/')
                    ++tally.depth;
            }
            position = end + 1;
        }
    }
    return XmlMarkupExcess::None;
}

} // namespace lulib
