// Every page within the help window's size bound is shown or refused, with
// its reason, within a second: long words and runs without a place to
// break, entities, scripts that are shaped, changes of writing direction,
// line breaks, elements, cells, lists, preformatted lines, style sheets and
// long attributes, each filling the page.
#include "CHelpWindow.h"
#include "CReferenceBrowser.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "MarkupBounds.h"
#include "ReferenceFiles.h"
#include "RepeatedMarkup.h"
#include "TimeBound.h"
#include "WindowChild.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace lulib;
using namespace lulib::test;

namespace {

// 'unit' as often as the page holds within the size bound.
QByteArray Filled(const QByteArray& head, const QByteArray& unit, const QByteArray& tail)
{
    const qint64 room = kMaxReferenceFileBytes - head.size() - tail.size();
    return head + Repeated(unit, int(room / unit.size())) + tail;
}

} // namespace

class HelpPageTimeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageShownOrRefusedWithinASecond_data();
    void pageShownOrRefusedWithinASecond();

private:
    QString Reference() const { return m_dir.filePath(QStringLiteral("inst/doc")); }

    QTemporaryDir m_dir;
    std::unique_ptr<CLuLibClient> m_window;
};

void HelpPageTimeTest::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("inst/bin"))));
    SetPageSearchStart(m_dir.filePath(QStringLiteral("inst/bin")));
}

void HelpPageTimeTest::cleanup()
{
    m_window.reset();
    SetPageSearchStart(QString());
}

void HelpPageTimeTest::pageShownOrRefusedWithinASecond_data()
{
    QTest::addColumn<QByteArray>("page");
    const QByteArray word(kMaxUnbrokenRun, 'x');
    QTest::newRow("one word of 1,000,000 characters") << "<p>" + QByteArray(1000000, 'x') + "</p>";
    QTest::newRow("words at the run bound, one paragraph") << Filled("<p>", word + " ", "</p>");
    QTest::newRow("words at the run bound, paragraphs") << Filled("", "<p>" + word + "</p>", "");
    QTest::newRow("words joined by no-break spaces") << Filled("<p>", "ab&nbsp;", "</p>");
    QTest::newRow("numbers joined by commas") << Filled("<p>", "12,", "</p>");
    QTest::newRow("a letter with combining marks") << Filled("<p>a", "\xcc\x81", "</p>");
    QTest::newRow("entities") << Filled("<p>", "&amp;", "</p>");
    QTest::newRow("entities and spaces") << Filled("<p>", "&amp; ", "</p>");
    QTest::newRow("entities the browser does not know") << Filled("<p>", "&bogus; ", "</p>");
    QTest::newRow("ideographs") << Filled("<p>", "\xe4\xb8\xad", "</p>");
    QTest::newRow("Arabic words") << Filled("<p>", "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8 ", "</p>");
    QTest::newRow("changes of writing direction") << Filled("<p>", "a \xd7\x90 ", "</p>");
    QTest::newRow("emoji") << Filled("<p>", "\xf0\x9f\x98\x80", "</p>");
    QTest::newRow("zero-width spaces") << Filled("<p>", "ab\xe2\x80\x8b", "</p>");
    QTest::newRow("plain words") << Filled("<p>", "word ", "</p>");
    QTest::newRow("line breaks") << Filled("<p>", "a<br>", "</p>");
    QTest::newRow("inline elements") << Filled("<p>", "<b>a</b> ", "</p>");
    QTest::newRow("anchors") << Filled("<p>", "<a name=\"n\">a</a> ", "</p>");
    QTest::newRow("links") << Filled("<p>", "<a href=\"x.html\">a</a> ", "</p>");
    QTest::newRow("styled spans") << Filled("<p>", "<span style=\"color:#123456;font-weight:bold\">a</span> ", "</p>");
    QTest::newRow("paragraphs") << Filled("", "<p>a</p>", "");
    QTest::newRow("blocks") << Filled("", "<div>a</div>", "");
    QTest::newRow("centred blocks") << Filled("", "<center>a</center>", "");
    QTest::newRow("rules") << Filled("", "<hr>", "");
    QTest::newRow("cells at the bound")
        << "<table>" + Repeated("<tr><td>a</td></tr>", int(kMaxLaidOutCells)) + "</table>";
    QTest::newRow("cells in one row") << "<table><tr>" + Repeated("<td>a</td>", int(kMaxLaidOutCells)) + "</tr></table>";
    QTest::newRow("cells in nested tables")
        << Repeated("<table><tr><td>", kMaxTableNesting - 1) + "<table>"
               + Repeated("<tr><td>a</td></tr>", (int(kMaxLaidOutCells) >> (kMaxTableNesting - 1)) - 1) + "</table>"
               + Repeated("</td></tr></table>", kMaxTableNesting - 1);
    QTest::newRow("tables") << Filled("", "<table><tr><td>a</td></tr></table>", "");
    QTest::newRow("lists at the item bound")
        << Filled("", "<ul>" + Repeated("<li>a</li>", kMaxListItems) + "</ul>", "");
    QTest::newRow("definitions") << Filled("<dl>", "<dt>a<dd>b", "</dl>");
    QTest::newRow("images") << "<p>" + Repeated("<img src=\"missing.png\">", kMaxImages) + "</p>";
    QTest::newRow("a preformatted line") << Filled("<pre>", "word ", "</pre>");
    QTest::newRow("a preformatted word") << Filled("<pre>", "x", "</pre>");
    QTest::newRow("preformatted lines") << Filled("<pre>", "word word\n", "</pre>");
    QTest::newRow("a style sheet") << Filled("<style>", "p{color:red}\n", "</style><p>a</p>");
    QTest::newRow("a long style attribute") << Filled("<p style=\"", "color:red;", "\">a</p>");
    QTest::newRow("a long title") << Filled("<p><a title=\"", "x", "\">a</a></p>");
    QTest::newRow("a long link") << Filled("<p><a href=\"", "x", "\">a</a></p>");
}

void HelpPageTimeTest::pageShownOrRefusedWithinASecond()
{
    QFETCH(QByteArray, page);
    QVERIFY(page.size() <= kMaxReferenceFileBytes);
    const QString entry = Reference() + QStringLiteral("/LuLibSDK_API.html");
    const QString target = Reference() + QStringLiteral("/page.html");
    QVERIFY(WriteFile(entry, "<html><body><p>Go to <a href=\"page.html\">the page</a>.</p></body></html>"));
    QVERIFY(WriteFile(target, page));
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    auto* help = m_window->findChild<CHelpWindow*>();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    auto* message = help->findChild<QLabel*>(QStringLiteral("m_messageLabel"));
    QVERIFY(message);

    // Followed from the keyboard, laid out whole and painted.
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    browser->document()->size();
    browser->repaint();
    QCoreApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    const bool shown = browser->source() == QUrl::fromLocalFile(target);
    qInfo("%s in %lld ms", shown ? "shown" : qPrintable(message->text()), elapsed);
    QVERIFY_WITHIN_BUDGET(std::string("following the link to ") + QTest::currentDataTag(), elapsed, 1000);
    if (shown) {
        QVERIFY2(message->isHidden(), qPrintable(message->text()));
    } else {
        QCOMPARE(browser->source(), QUrl::fromLocalFile(entry));
        QVERIFY(message->isVisible());
        QVERIFY2(message->text().contains(QStringLiteral("page.html is not shown: ")), qPrintable(message->text()));
    }
}

LULIB_CLIENT_TEST_MAIN(HelpPageTimeTest)
#include "HelpPageTimeTest.moc"
