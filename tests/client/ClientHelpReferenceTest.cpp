// The help window's reference without a window: the bounds a page's markup
// is looked through for before the browser reads it.
#include "ClientTestMain.h"
#include "MarkupBounds.h"
#include "RepeatedMarkup.h"

using namespace lulib;
using namespace lulib::test;

class ClientHelpReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void markupLookedThroughAsTheBrowserReadsIt_data();
    void markupLookedThroughAsTheBrowserReadsIt();
};

void ClientHelpReferenceTest::markupLookedThroughAsTheBrowserReadsIt_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("refusal");
    const int none = int(MarkupRefusal::None);
    const int deep = int(MarkupRefusal::ElementsTooDeep);
    const int tables = int(MarkupRefusal::TablesTooDeep);
    const QByteArray table = "<table><tr><td>";
    const QByteArray tableEnd = "</td></tr></table>";
    QTest::newRow("elements at the bound") << Nested("<div>", "</div>", kMaxElementNesting) << none;
    QTest::newRow("elements past it") << Nested("<div>", "</div>", kMaxElementNesting + 1) << deep;
    QTest::newRow("tables at the bound") << Nested(table, tableEnd, kMaxTableNesting) << none;
    QTest::newRow("tables past it") << Nested(table, tableEnd, kMaxTableNesting + 1) << tables;
    QTest::newRow("unclosed tables") << Repeated(table, kMaxTableNesting + 1) << tables;
    // What a page leaves open, the next of its kind ends.
    QTest::newRow("open paragraphs") << Repeated("<p>text", 5000) << none;
    QTest::newRow("open list items") << "<ul>" + Repeated("<li>item", 5000) + "</ul>" << none;
    QTest::newRow("open cells and rows") << "<table>" + Repeated("<tr><td>a<td>b", 5000) + "</table>" << none;
    QTest::newRow("open definitions") << "<dl>" + Repeated("<dt>term<dd>text", 5000) + "</dl>" << none;
    QTest::newRow("paragraphs before blocks") << Repeated("<p>text<div>block</div>", 5000) << none;
    QTest::newRow("void and self-closed") << Repeated("<br><img src=\"x.png\"><hr/><span/>", 300) << none;
    QTest::newRow("closing tag ends what is open inside")
        << Repeated("<div><span><b>" + QByteArray("text") + "</div>", 5000) << none;
    QTest::newRow("stray closing tags") << Repeated("</div></table>", 5000) << none;
    QTest::newRow("markup in a comment") << "<!--" + Repeated(table, 100) + "-->" << none;
    QTest::newRow("markup in a script") << "<script>" + Repeated(table, 100) + "</script>" << none;
    QTest::newRow("markup in a style") << "<STYLE>" + Repeated("<div>", 1000) + "</style>" << none;
    QTest::newRow("'>' inside a quoted value") << Repeated("<a title=\"<table>\" href='x>y'>a</a>", 1000) << none;
    QTest::newRow("upper case") << Nested("<DIV>", "</div>", kMaxElementNesting + 1) << deep;
    QTest::newRow("cells at the bound") << "<table>" + Repeated("<tr><td>a</td></tr>", int(kMaxLaidOutCells)) + "</table>"
                                        << none;
    QTest::newRow("cells past it") << "<table>" + Repeated("<tr><td>a</td></tr>", int(kMaxLaidOutCells) + 1)
                                          + "</table>"
                                   << int(MarkupRefusal::TooManyCells);
    // A cell inside two tables is laid out twice.
    QTest::newRow("nested cells count twice")
        << "<table><tr><td><table>" + Repeated("<tr><td>a</td></tr>", int(kMaxLaidOutCells) / 2) + "</table>"
               + tableEnd
        << int(MarkupRefusal::TooManyCells);
    QTest::newRow("images at the bound") << Repeated("<img src=\"a.png\">", kMaxImages) << none;
    QTest::newRow("images past it") << Repeated("<img src=\"a.png\">", kMaxImages + 1)
                                    << int(MarkupRefusal::TooManyImages);
    QTest::newRow("lone '<'") << Repeated("a < b <", 1000) << none;
    QTest::newRow("unterminated tag") << QByteArray("<div class=\"x") << none;
}

void ClientHelpReferenceTest::markupLookedThroughAsTheBrowserReadsIt()
{
    QFETCH(QByteArray, html);
    QFETCH(int, refusal);
    QCOMPARE(int(CheckMarkupBounds(QString::fromUtf8(html))), refusal);
}

LULIB_CLIENT_TEST_MAIN(ClientHelpReferenceTest)
#include "ClientHelpReferenceTest.moc"
