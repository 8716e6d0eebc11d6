#include "MarkupBounds.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextBoundaryFinder>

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

// Elements that begin a paragraph of their own (a cell's text too).
bool BeginsBlock(const QString& name)
{
    return IsOneOf(name, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl", "li", "dt", "dd", "pre",
                          "blockquote", "table", "tr", "td", "th", "caption", "thead", "tbody", "tfoot", "hr",
                          "center", "address", "body", "html", "head", "title", "form"});
}

// The weights of kMaxLayoutCost: what the browser takes for each, in
// microseconds on a loaded machine.
constexpr qint64 kCharacterCost = 1;
// Beyond Latin-1: shaped scripts, ideographs, surrogates.
constexpr qint64 kWideCharacterCost = 4;
// Of a tag, for every this many characters (its attributes are read, and
// a style attribute parsed); of a style sheet, for every character.
constexpr qint64 kTagCharactersPerCost = 2;
constexpr qint64 kStyleSheetCharacterCost = 1;
constexpr qint64 kBlockCost = 14;
constexpr qint64 kLineBreakCost = 17;
constexpr qint64 kElementCost = 25;
constexpr qint64 kCellCost = 110;
constexpr qint64 kImageCost = 250;
constexpr qint64 kDirectionChangeCost = 16;
// The n-th item of a list costs n times this: every item counts the ones
// before it.
constexpr double kListItemStepCost = 0.08;
// A paragraph costs its length times its longest run times this: every
// line of it searches the run for a place to break.
constexpr double kRunLengthCost = 0.0006;

// The character an entity stands for, as far as breaking lines goes; the
// entity's length in 'length'. A name this does not know counts as the
// entity's own text, as the browser shows an entity it does not know.
QString EntityText(QStringView text, qsizetype* length)
{
    *length = 0;
    const qsizetype end = text.left(34).indexOf(QLatin1Char(';'));
    if (end < 2)
        return QString();
    const QStringView name = text.mid(1, end - 1);
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('#'))
            return QString();
    }
    *length = end + 1;
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
        const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF)
            return QStringLiteral("x");
        const char32_t point = code;
        return QString::fromUcs4(&point, 1);
    }
    if (name == QLatin1String("nbsp"))
        return QString(QChar(0x00A0));
    if (name == QLatin1String("amp"))
        return QStringLiteral("&");
    if (name == QLatin1String("lt"))
        return QStringLiteral("<");
    if (name == QLatin1String("gt"))
        return QStringLiteral(">");
    if (name == QLatin1String("quot"))
        return QStringLiteral("\"");
    return text.left(*length).toString();
}

class CMarkupScan
{
public:
    explicit CMarkupScan(const QString& html) : m_html(html) {}

    MarkupRefusal Run()
    {
        qsizetype from = 0;
        qsizetype at = 0;
        while ((at = m_html.indexOf(QLatin1Char('<'), from)) >= 0 && m_refusal == MarkupRefusal::None) {
            Text(from, at);
            from = Tag(at);
        }
        if (m_refusal == MarkupRefusal::None) {
            Text(from, m_html.size());
            EndBlock();
        }
        return m_refusal;
    }

    qint64 Cost() const { return m_cost; }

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
        Weigh(name, closing);
        AddCost((end - at) / kTagCharactersPerCost);
        if (closing)
            Close(name);
        else if (!IsVoid(name) && !selfClosed)
            Open(name);
        if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            const qsizetype after = SkipPast(end, QStringLiteral("</") + name);
            if (name == QLatin1String("style"))
                AddCost((after - end) * kStyleSheetCharacterCost);
            return after;
        }
        return end;
    }

    // What the tag adds to the paragraph and to the page's cost.
    void Weigh(const QString& name, bool closing)
    {
        if (BeginsBlock(name)) {
            EndBlock();
            if (!closing)
                AddCost(kBlockCost);
        } else if (name == QLatin1String("br")) {
            m_block += QChar(QChar::LineSeparator);
            AddCost(kLineBreakCost);
        } else if (!closing) {
            const bool image = name == QLatin1String("img");
            if (image)
                m_block += QChar(QChar::ObjectReplacementCharacter);
            AddCost(image ? kImageCost : kElementCost);
        }
    }

    // The text from 'from' to 'to', outside any tag.
    void Text(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to && m_refusal == MarkupRefusal::None; ++i) {
            QChar c = m_html.at(i);
            if (c == QLatin1Char('&')) {
                qsizetype length = 0;
                const QString entity = EntityText(QStringView(m_html).mid(i, to - i), &length);
                if (length > 0) {
                    for (const QChar e : entity)
                        Character(e);
                    i += length - 1;
                    continue;
                }
            }
            Character(c);
        }
    }

    void Character(QChar c)
    {
        AddCost(c.unicode() < 0x100 ? kCharacterCost : kWideCharacterCost);
        switch (c.direction()) {
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL: {
            const bool rightToLeft = c.direction() != QChar::DirL;
            if (m_hasStrong && rightToLeft != m_rightToLeft)
                AddCost(kDirectionChangeCost);
            m_hasStrong = true;
            m_rightToLeft = rightToLeft;
            break;
        }
        default:
            break;
        }
        // Lines laid out without wrapping are never searched for a break.
        if (m_preformatted > 0)
            return;
        m_block += (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) ? QChar(QLatin1Char(' ')) : c;
    }

    // The paragraph ends: its longest run without a place to break, where
    // lines break as the browser breaks them.
    void EndBlock()
    {
        if (m_block.isEmpty())
            return;
        // The spaces before a break hang past the line's end: not counted.
        const auto runLength = [this](qsizetype from, qsizetype to) {
            while (to > from && m_block.at(to - 1).isSpace())
                --to;
            return to - from;
        };
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, m_block);
        qsizetype longest = 0;
        qsizetype previous = 0;
        while (breaks.toNextBoundary() >= 0) {
            longest = std::max(longest, runLength(previous, breaks.position()));
            previous = breaks.position();
        }
        longest = std::max(longest, runLength(previous, m_block.size()));
        if (longest > kMaxUnbrokenRun)
            m_refusal = MarkupRefusal::UnbrokenRunTooLong;
        AddCost(qint64(double(m_block.size()) * double(longest) * kRunLengthCost));
        m_block.clear();
    }

    void AddCost(qint64 cost)
    {
        m_cost += cost;
        if (m_cost > kMaxLayoutCost && m_refusal == MarkupRefusal::None)
            m_refusal = MarkupRefusal::LayoutTooCostly;
    }

    void Open(const QString& name)
    {
        while (!m_open.empty() && EndsOpenElement(name, m_open.back()))
            Pop();
        m_open.push_back(name);
        if (name == QLatin1String("table"))
            ++m_tables;
        if (name == QLatin1String("pre"))
            ++m_preformatted;
        if (name == QLatin1String("ul") || name == QLatin1String("ol"))
            m_listItems.push_back(0);
        if (name == QLatin1String("li")) {
            if (m_listItems.empty())
                m_listItems.push_back(0);
            const int items = ++m_listItems.back();
            AddCost(qint64(double(items) * kListItemStepCost));
            if (items > kMaxListItems)
                m_refusal = MarkupRefusal::TooManyListItems;
        }
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            const qint64 layouts = qint64(1) << std::max(0, std::min(m_tables, kMaxTableNesting) - 1);
            m_cells += layouts;
            AddCost(layouts * kCellCost);
        }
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
        const QString& name = m_open.back();
        if (name == QLatin1String("table"))
            --m_tables;
        if (name == QLatin1String("pre"))
            --m_preformatted;
        if ((name == QLatin1String("ul") || name == QLatin1String("ol")) && !m_listItems.empty())
            m_listItems.pop_back();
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
    int m_preformatted = 0;
    // The items of each list open, the innermost last.
    std::vector<int> m_listItems;
    // The paragraph's text so far, as far as it may wrap.
    QString m_block;
    bool m_hasStrong = false;
    bool m_rightToLeft = false;
    qint64 m_cost = 0;
    MarkupRefusal m_refusal = MarkupRefusal::None;
};

} // namespace

MarkupRefusal CheckMarkupBounds(const QString& html)
{
    return CMarkupScan(html).Run();
}

qint64 LayoutCostOf(const QString& html)
{
    CMarkupScan scan(html);
    scan.Run();
    return scan.Cost();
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
    case MarkupRefusal::UnbrokenRunTooLong:
        return QCoreApplication::translate("MarkupBounds", "it holds a run of more than %1 characters without a place to break a line")
            .arg(kMaxUnbrokenRun);
    case MarkupRefusal::TooManyListItems:
        return QCoreApplication::translate("MarkupBounds", "a list of it holds more than %1 items").arg(kMaxListItems);
    case MarkupRefusal::LayoutTooCostly:
        return QCoreApplication::translate("MarkupBounds", "its text and markup together would take too long to lay out");
    }
    return QString();
}

} // namespace lulib
