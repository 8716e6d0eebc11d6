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

} // namespace

XmlMarkupExcess FindMarkupExcess(const QByteArray& content, const XmlMarkupBounds& bounds)
{
    qsizetype position = 0;
    const QString decoded = DecodedAsTheParserReads(content, &position);
    const QStringView text(decoded);
    int depth = 0;
    int elements = 0;
    int attributes = 0;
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
            depth = qMax(0, depth - 1);
        } else {
            // A start tag, or a declaration ("<!DOCTYPE ..."). Quoted values
            // may hold '>', '=' and '['; every '=' outside them names one
            // attribute.
            const bool declaration = markup.startsWith(QLatin1String("<!"));
            QChar quote;
            int attributesOfTag = 0;
            qsizetype at = open + 1;
            for (; at < text.size(); ++at) {
                const QChar c = text.at(at);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'>') {
                    break;
                } else if (declaration && c == u'[') {
                    return XmlMarkupExcess::DocumentTypeDeclarations;
                } else if (c == u'=') {
                    if (++attributesOfTag > bounds.attributesPerElement)
                        return XmlMarkupExcess::AttributesPerElement;
                    if (++attributes > bounds.attributes)
                        return XmlMarkupExcess::Attributes;
                }
            }
            if (at >= text.size())
                break;
            if (!declaration) {
                if (depth + 1 > bounds.nesting)
                    return XmlMarkupExcess::Nesting;
                if (++elements > bounds.elements)
                    return XmlMarkupExcess::Elements;
                if (text.at(at - 1) != u'/')
                    ++depth;
            }
            position = at + 1;
        }
    }
    return XmlMarkupExcess::None;
}

} // namespace lulib
