#include "MarkupBounds.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace lulib {

namespace {

bool IsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == QLatin1String(n); });
}

bool IsVoid(const QString& name)
{
    return IsOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                          "source", "track", "wbr"});
}

// Elements a page commonly leaves open: the next of their kind (or the
// start of a block, for a paragraph) ends them, as the browser reads it.
bool EndsOpenElement(const QString& name, const QString& open)
{
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        return IsOneOf(open, {"td", "th"});
    if (name == QLatin1String("tr"))
        return IsOneOf(open, {"td", "th", "tr"});
    if (name == QLatin1String("li") || name == QLatin1String("option"))
        return open == name;
    if (name == QLatin1String("dt") || name == QLatin1String("dd"))
        return IsOneOf(open, {"dt", "dd"});
    return open == QLatin1String("p")
           && IsOneOf(name, {"p", "div", "table", "ul", "ol", "dl", "pre", "blockquote", "h1", "h2", "h3", "h4",
                             "h5", "h6", "center", "address"});
}

class CMarkupScan
{
public:
    explicit CMarkupScan(const QString& html) : m_html(html) {}

    MarkupRefusal Run()
    {
        qsizetype at = 0;
        while ((at = m_html.indexOf(QLatin1Char('<'), at)) >= 0 && m_refusal == MarkupRefusal::None)
            at = Tag(at);
        return m_refusal;
    }

private:
    // The tag at 'at' (a '<'); where the scan goes on.
    qsizetype Tag(qsizetype at)
    {
        if (QStringView(m_html).mid(at, 4) == QLatin1String("<!--"))
            return SkipPast(at + 4, QStringLiteral("-->"));
        const qsizetype end = TagEnd(at);
        const bool closing = at + 1 < m_html.size() && m_html.at(at + 1) == QLatin1Char('/');
        qsizetype nameEnd = at + (closing ? 2 : 1);
        while (nameEnd < m_html.size() && m_html.at(nameEnd).isLetterOrNumber() && m_html.at(nameEnd).unicode() < 128)
            ++nameEnd;
        const QString name = m_html.mid(at + (closing ? 2 : 1), nameEnd - at - (closing ? 2 : 1)).toLower();
        if (name.isEmpty())   // "<!DOCTYPE", "<?xml" or a lone '<'
            return end;
        const bool selfClosed = end - at >= 2 && m_html.at(end - 1) == QLatin1Char('>')
                                && m_html.at(end - 2) == QLatin1Char('/');
        if (!closing && name == QLatin1String("img") && ++m_images > kMaxImages)
            m_refusal = MarkupRefusal::TooManyImages;
        if (closing)
            Close(name);
        else if (!IsVoid(name) && !selfClosed)
            Open(name);
        if (!closing && (name == QLatin1String("script") || name == QLatin1String("style")))
            return SkipPast(end, QStringLiteral("</") + name);
        return end;
    }

    void Open(const QString& name)
    {
        while (!m_open.empty() && EndsOpenElement(name, m_open.back()))
            Pop();
        m_open.push_back(name);
        if (name == QLatin1String("table"))
            ++m_tables;
        if (name == QLatin1String("td") || name == QLatin1String("th"))
            m_cells += qint64(1) << std::max(0, std::min(m_tables, kMaxTableNesting) - 1);
        if (int(m_open.size()) > kMaxElementNesting)
            m_refusal = MarkupRefusal::ElementsTooDeep;
        else if (m_tables > kMaxTableNesting)
            m_refusal = MarkupRefusal::TablesTooDeep;
        else if (m_cells > kMaxLaidOutCells)
            m_refusal = MarkupRefusal::TooManyCells;
    }

    // A closing tag ends its element and whatever was left open inside it;
    // one without an open element is ignored.
    void Close(const QString& name)
    {
        const auto match = std::find(m_open.rbegin(), m_open.rend(), name);
        if (match == m_open.rend())
            return;
        const size_t keep = size_t(m_open.rend() - match) - 1;
        while (m_open.size() > keep)
            Pop();
    }

    void Pop()
    {
        if (m_open.back() == QLatin1String("table"))
            --m_tables;
        m_open.pop_back();
    }

    // Just past the '>' that ends the tag at 'at' (quoted values may hold one).
    qsizetype TagEnd(qsizetype at) const
    {
        QChar quote;
        for (qsizetype i = at + 1; i < m_html.size(); ++i) {
            const QChar c = m_html.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                return i + 1;
            }
        }
        return m_html.size();
    }

    qsizetype SkipPast(qsizetype from, const QString& text) const
    {
        const qsizetype found = m_html.indexOf(text, from, Qt::CaseInsensitive);
        return found < 0 ? m_html.size() : found + text.size();
    }

    const QString& m_html;
    std::vector<QString> m_open;
    int m_tables = 0;
    qint64 m_cells = 0;
    int m_images = 0;
    MarkupRefusal m_refusal = MarkupRefusal::None;
};

} // namespace

MarkupRefusal CheckMarkupBounds(const QString& html)
{
    return CMarkupScan(html).Run();
}

QString MarkupRefusalText(MarkupRefusal refusal)
{
    switch (refusal) {
    case MarkupRefusal::None:
        return QString();
    case MarkupRefusal::ElementsTooDeep:
        return QCoreApplication::translate("MarkupBounds", "its elements nest more than %1 deep")
            .arg(kMaxElementNesting);
    case MarkupRefusal::TablesTooDeep:
        return QCoreApplication::translate("MarkupBounds", "its tables nest more than %1 deep").arg(kMaxTableNesting);
    case MarkupRefusal::TooManyCells:
        return QCoreApplication::translate("MarkupBounds", "its tables hold more than %1 cells")
            .arg(kMaxLaidOutCells);
    case MarkupRefusal::TooManyImages:
        return QCoreApplication::translate("MarkupBounds", "it shows more than %1 images").arg(kMaxImages);
    }
    return QString();
}

} // namespace lulib
