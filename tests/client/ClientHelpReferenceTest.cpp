// The help window's reference without a window: the bounds a page's markup
// is looked through for before the browser reads it.
#include "ClientTestMain.h"
#include "MarkupBounds.h"
#include "RepeatedMarkup.h"

using namespace lulib;
using namespace lulib::test;

// A single data-driven slot passes each row's markup to CheckMarkupBounds and compares the refusal
// it returns.
class ClientHelpReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void markupLookedThroughAsTheBrowserReadsIt_data();
    void markupLookedThroughAsTheBrowserReadsIt();
};

void ClientHelpReferenceTest::markupLookedThroughAsTheBrowserReadsIt_data()
{
    // Each row gives page markup and the expected MarkupRefusal as an int. An "at the bound" row
    // uses the constant itself and a "past it" row uses one more, which shows that each bound is
    // inclusive.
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
    // Tables left open still count as nesting. Open paragraphs, list items and cells below do not,
    // because the next of their kind ends them.
    QTest::newRow("unclosed tables") << Repeated(table, kMaxTableNesting + 1) << tables;
    // What a page leaves open, the next of its kind ends.
    QTest::newRow("open paragraphs") << Repeated("<p>text", 5000) << none;
    QTest::newRow("open list items") << "<ul>" + Repeated("<li>item", kMaxListItems) + "</ul>" << none;
    // Half as many rows as kMaxLaidOutCells, each with two cells, stay within the cell bound even
    // with the cells never closed.
    QTest::newRow("open cells and rows") << "<table>" + Repeated("<tr><td>a<td>b", int(kMaxLaidOutCells) / 2) + "</table>"
                                         << none;
    QTest::newRow("open definitions") << "<dl>" + Repeated("<dt>term<dd>text", 5000) + "</dl>" << none;
    QTest::newRow("paragraphs before blocks") << Repeated("<p>text<div>block</div>", 5000) << none;
    QTest::newRow("void and self-closed") << Repeated("<br><img src=\"x.png\"><hr/><span/>", 300) << none;
    QTest::newRow("closing tag ends what is open inside")
        << Repeated("<div><span><b>" + QByteArray("text") + "</div>", 5000) << none;
    QTest::newRow("stray closing tags") << Repeated("</div></table>", 5000) << none;
    // Tags inside comments, scripts and styles are not counted. The upper-case STYLE still ends at
    // a lower-case closing tag.
    QTest::newRow("markup in a comment") << "<!--" + Repeated(table, 100) + "-->" << none;
    QTest::newRow("markup in a script") << "<script>" + Repeated(table, 100) + "</script>" << none;
    QTest::newRow("markup in a style") << "<STYLE>" + Repeated("<div>", 1000) + "</style>" << none;
    // A '>' inside a quoted attribute value does not end the tag, so the table text in the title
    // opens nothing.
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
    // Runs of text the browser cannot break a line in.
    const int run = int(MarkupRefusal::UnbrokenRunTooLong);
    // Exactly kMaxUnbrokenRun characters with no break between them.
    const QByteArray word = QByteArray(kMaxUnbrokenRun, 'x');
    QTest::newRow("word at the bound") << "<p>" + word + "</p>" << none;
    QTest::newRow("word past it") << "<p>" + word + "x</p>" << run;
    // Inline elements do not break a run: kMaxUnbrokenRun plus one x, each in its own b element,
    // are refused.
    QTest::newRow("word across inline elements") << "<p>" + Repeated("<b>x</b>", kMaxUnbrokenRun + 1) + "</p>" << run;
    QTest::newRow("word in a cell") << "<table><tr><td>" + word + "x</td></tr></table>" << run;
    // Each copy adds three characters that allow no break, for example a, b and the no-break
    // space. So kMaxUnbrokenRun/3 + 1 copies pass the bound.
    QTest::newRow("words joined by no-break entities") << Repeated("ab&nbsp;", kMaxUnbrokenRun / 3 + 1) << run;
    QTest::newRow("words joined by no-break spaces") << Repeated("ab\xc2\xa0", kMaxUnbrokenRun / 3 + 1) << run;
    QTest::newRow("words joined by numeric entities") << Repeated("ab&#160;", kMaxUnbrokenRun / 3 + 1) << run;
    QTest::newRow("words joined by word joiners") << Repeated("ab\xe2\x81\xa0", kMaxUnbrokenRun / 3 + 1) << run;
    QTest::newRow("numbers joined by commas") << Repeated("12,", kMaxUnbrokenRun / 3 + 1) << run;
    // The combining marks stay joined to the one letter, so a single letter with kMaxUnbrokenRun
    // marks is too long.
    QTest::newRow("a letter with its combining marks") << "a" + Repeated("\xcc\x81", kMaxUnbrokenRun) << run;
    // Each &amp; counts as one character, so kMaxUnbrokenRun + 1 of them are refused.
    QTest::newRow("entities") << Repeated("&amp;", kMaxUnbrokenRun + 1) << run;
    // An entity the browser does not know stays as its seven literal characters, so
    // kMaxUnbrokenRun/7 + 1 copies pass the bound.
    QTest::newRow("entities the browser does not know") << Repeated("&bogus;", kMaxUnbrokenRun / 7 + 1) << run;
    QTest::newRow("words with spaces") << Repeated(word + " ", 100) << none;
    // Zero-width spaces, ideographs and line breaks each give a break point. Even three times the
    // bound in ideographs is accepted.
    QTest::newRow("words with zero-width spaces") << Repeated("ab\xe2\x80\x8b", kMaxUnbrokenRun) << none;
    QTest::newRow("ideographs") << Repeated("\xe4\xb8\xad", 3 * kMaxUnbrokenRun) << none;
    QTest::newRow("words with line breaks") << Repeated(word + "<br>", 100) << none;
    QTest::newRow("words in paragraphs") << Repeated("<p>" + word + "</p>", 100) << none;
    // Text in pre is laid out without wrapping and is not checked for runs. A run after it is
    // checked again, as the next row shows.
    QTest::newRow("a long line laid out without wrapping") << "<pre>" + Repeated(word, 20) + "</pre>" << none;
    QTest::newRow("after the laid out line") << "<pre>" + word + "</pre>" + word + "x" << run;
    // Attribute text is not laid out, so a long title does not count as a run.
    QTest::newRow("a long attribute") << "<p><a title=\"" + Repeated(word, 20) + "\">a</a></p>" << none;
    // Lists: every item counts the ones before it in its list.
    const int items = int(MarkupRefusal::TooManyListItems);
    QTest::newRow("list items at the bound") << "<ul>" + Repeated("<li>a</li>", kMaxListItems) + "</ul>" << none;
    QTest::newRow("list items past it") << "<ol>" + Repeated("<li>a", kMaxListItems + 1) + "</ol>" << items;
    QTest::newRow("items of two lists")
        << Repeated("<ul>" + Repeated("<li>a</li>", kMaxListItems) + "</ul>", 2) << none;
    // The outer list holds kMaxListItems - 1 items, plus the item that holds the inner list, plus
    // c. That makes kMaxListItems + 1 items in one list.
    QTest::newRow("items of a list around a list")
        << "<ul>" + Repeated("<li>a</li>", kMaxListItems - 1) + "<li><ul><li>b</li></ul></li><li>c</li></ul>" << items;
    // The page as a whole.
    const int costly = int(MarkupRefusal::LayoutTooCostly);
    // Each of these rows builds a page from one kind of costly part, repeated tens of thousands of
    // times, so the page as a whole is refused.
    QTest::newRow("line breaks") << "<p>" + Repeated("a<br>", 100000) + "</p>" << costly;
    QTest::newRow("inline elements") << "<p>" + Repeated("<b>a</b> ", 100000) + "</p>" << costly;
    QTest::newRow("paragraphs") << Repeated("<p>a</p>", 100000) << costly;
    QTest::newRow("rules") << Repeated("<hr>", 100000) << costly;
    QTest::newRow("changes of writing direction") << "<p>" + Repeated("a \xd7\x90 ", 100000) + "</p>" << costly;
    QTest::newRow("ideographs filling the page") << Repeated("\xe4\xb8\xad", 300000) << costly;
    QTest::newRow("a style sheet") << "<style>" + Repeated("p{color:red}", 80000) + "</style><p>a</p>" << costly;
    QTest::newRow("style attributes") << Repeated("<p style=\"color:red;color:red;color:red\">a</p>", 40000)
                                      << costly;
    // 900 words, each as long as the run bound and each allowed on its own, are refused together
    // as too costly.
    QTest::newRow("long words in one paragraph") << "<p>" + Repeated(word + " ", 900) + "</p>" << costly;
    // A '<' that starts no tag, and a tag that never closes, are both accepted.
    QTest::newRow("lone '<'") << Repeated("a < b <", 1000) << none;
    QTest::newRow("unterminated tag") << QByteArray("<div class=\"x") << none;
}

void ClientHelpReferenceTest::markupLookedThroughAsTheBrowserReadsIt()
{
    QFETCH(QByteArray, html);
    QFETCH(int, refusal);
    // The row's bytes are read as UTF-8 before the check, so the multibyte rows reach it as single
    // characters.
    QCOMPARE(int(CheckMarkupBounds(QString::fromUtf8(html))), refusal);
}

LULIB_CLIENT_TEST_MAIN(ClientHelpReferenceTest)
#include "ClientHelpReferenceTest.moc"
