// Every page within the help window's size bound is shown or refused, with
// its reason, within a second, the window's own show within what the trial
// left of their common budget, and the window answers while the page is
// tried and while the rest of a page shown is laid out: long words and runs without a place to break, entities, scripts
// that are shaped, changes of writing direction, line breaks, elements,
// cells, lists, preformatted lines, style sheets and long attributes, each
// filling the page; markup that opens elements where a look through the
// text sees none (white space after '<', a quote inside "<!...>", a
// script's inside), deep nesting, and style sheets of many rules over many
// elements, linked and inline.
#include "CEventLoopGapMeter.h"
#include "CHelpWindow.h"
#include "CLayoutTrial.h"
#include "CReferenceBrowser.h"
#include "ChildProcesses.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "PageTrialWait.h"
#include "ReferenceFiles.h"
#include "RepeatedMarkup.h"
#include "TimeBound.h"
#include "WindowChild.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <sys/resource.h>

using namespace lulib;
using namespace lulib::test;

namespace {

// 'unit' as often as the page holds within 'bytes', the size bound unless given.
QByteArray Filled(const QByteArray& head, const QByteArray& unit, const QByteArray& tail,
                  qint64 bytes = kMaxReferenceFileBytes)
{
    const qint64 room = bytes - head.size() - tail.size();
    return head + Repeated(unit, int(room / unit.size())) + tail;
}

// before + "0" + after, before + "1" + after and on: as many as 'bytes'
// hold, or 'count' of them when it is given.
QByteArray Numbered(const QByteArray& before, const QByteArray& after, qint64 bytes, int count = -1)
{
    QByteArray text;
    for (int i = 0; i != count; ++i) {
        const QByteArray one = before + QByteArray::number(i) + after;
        if (count < 0 && text.size() + one.size() > bytes)
            break;
        text += one;
    }
    return text;
}

constexpr qint64 kKiB = 1024;

// The CPU time of the calling thread, the window's.
qint64 ThreadCpuMs()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Whether the document is laid out to its end: its last paragraph has lines.
bool WholeLaidOut(const QTextDocument& document)
{
    const QTextLayout* layout = document.lastBlock().layout();
    return layout && layout->lineCount() > 0;
}

// The window's event loop while a page is tried: the longest it stood
// still between two turns that both saw the page still on trial (its own
// layout of a page that passed comes after the trial).
class CTrialGapMeter
{
public:
    explicit CTrialGapMeter(const CReferenceBrowser& browser)
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this, &browser] {
            const qint64 now = m_clock.elapsed();
            const bool trying = browser.IsTrying();
            if (trying && m_lastTrying)
                m_longestGap = std::max(m_longestGap, now - m_lastTick);
            m_turnsTrying += trying ? 1 : 0;
            m_lastTick = now;
            m_lastTrying = trying;
        });
        m_clock.start();
        m_ticker.start(5);
    }

    qint64 LongestGapMs() const { return m_longestGap; }
    int TurnsTrying() const { return m_turnsTrying; }

private:
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    bool m_lastTrying = false;
    qint64 m_longestGap = 0;
    int m_turnsTrying = 0;
    QTimer m_ticker;
};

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
    QTest::addColumn<QByteArray>("sheet");   // "sheet.css" beside the page, when not empty
    // The longest word the reference's pages hold is far shorter.
    const QByteArray word(1000, 'x');
    QTest::newRow("one word of 1,000,000 characters") << "<p>" + QByteArray(1000000, 'x') + "</p>" << QByteArray();
    QTest::newRow("words of 1,000 characters, one paragraph") << Filled("<p>", word + " ", "</p>") << QByteArray();
    QTest::newRow("words of 1,000 characters, paragraphs") << Filled("", "<p>" + word + "</p>", "") << QByteArray();
    QTest::newRow("words joined by no-break spaces") << Filled("<p>", "ab&nbsp;", "</p>") << QByteArray();
    QTest::newRow("numbers joined by commas") << Filled("<p>", "12,", "</p>") << QByteArray();
    QTest::newRow("a letter with combining marks") << Filled("<p>a", "\xcc\x81", "</p>") << QByteArray();
    QTest::newRow("entities") << Filled("<p>", "&amp;", "</p>") << QByteArray();
    QTest::newRow("entities and spaces") << Filled("<p>", "&amp; ", "</p>") << QByteArray();
    QTest::newRow("entities the browser does not know") << Filled("<p>", "&bogus; ", "</p>") << QByteArray();
    QTest::newRow("ideographs") << Filled("<p>", "\xe4\xb8\xad", "</p>") << QByteArray();
    QTest::newRow("Arabic words") << Filled("<p>", "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8 ", "</p>")
                                  << QByteArray();
    QTest::newRow("changes of writing direction") << Filled("<p>", "a \xd7\x90 ", "</p>") << QByteArray();
    QTest::newRow("emoji") << Filled("<p>", "\xf0\x9f\x98\x80", "</p>") << QByteArray();
    QTest::newRow("zero-width spaces") << Filled("<p>", "ab\xe2\x80\x8b", "</p>") << QByteArray();
    QTest::newRow("plain words") << Filled("<p>", "word ", "</p>") << QByteArray();
    QTest::newRow("line breaks") << Filled("<p>", "a<br>", "</p>") << QByteArray();
    QTest::newRow("inline elements") << Filled("<p>", "<b>a</b> ", "</p>") << QByteArray();
    QTest::newRow("anchors") << Filled("<p>", "<a name=\"n\">a</a> ", "</p>") << QByteArray();
    QTest::newRow("links") << Filled("<p>", "<a href=\"x.html\">a</a> ", "</p>") << QByteArray();
    QTest::newRow("styled spans") << Filled("<p>", "<span style=\"color:#123456;font-weight:bold\">a</span> ", "</p>")
                                  << QByteArray();
    QTest::newRow("paragraphs") << Filled("", "<p>a</p>", "") << QByteArray();
    QTest::newRow("blocks") << Filled("", "<div>a</div>", "") << QByteArray();
    QTest::newRow("centred blocks") << Filled("", "<center>a</center>", "") << QByteArray();
    QTest::newRow("rules") << Filled("", "<hr>", "") << QByteArray();
    QTest::newRow("5,000 cells") << "<table>" + Repeated("<tr><td>a</td></tr>", 5000) + "</table>" << QByteArray();
    QTest::newRow("5,000 cells in one row") << "<table><tr>" + Repeated("<td>a</td>", 5000) + "</tr></table>"
                                            << QByteArray();
    QTest::newRow("cells in nested tables") << Repeated("<table><tr><td>", 3) + "<table>"
                                                   + Repeated("<tr><td>a</td></tr>", 624) + "</table>"
                                                   + Repeated("</td></tr></table>", 3)
                                            << QByteArray();
    QTest::newRow("tables") << Filled("", "<table><tr><td>a</td></tr></table>", "") << QByteArray();
    QTest::newRow("lists of 1,000 items") << Filled("", "<ul>" + Repeated("<li>a</li>", 1000) + "</ul>", "")
                                          << QByteArray();
    QTest::newRow("definitions") << Filled("<dl>", "<dt>a<dd>b", "</dl>") << QByteArray();
    QTest::newRow("1,000 images") << "<p>" + Repeated("<img src=\"missing.png\">", 1000) + "</p>" << QByteArray();
    QTest::newRow("a preformatted line") << Filled("<pre>", "word ", "</pre>") << QByteArray();
    QTest::newRow("a preformatted word") << Filled("<pre>", "x", "</pre>") << QByteArray();
    QTest::newRow("preformatted lines") << Filled("<pre>", "word word\n", "</pre>") << QByteArray();
    QTest::newRow("a style sheet") << Filled("<style>", "p{color:red}\n", "</style><p>a</p>") << QByteArray();
    QTest::newRow("a long style attribute") << Filled("<p style=\"", "color:red;", "\">a</p>") << QByteArray();
    QTest::newRow("a long title") << Filled("<p><a title=\"", "x", "\">a</a></p>") << QByteArray();
    QTest::newRow("a long link") << Filled("<p><a href=\"", "x", "\">a</a></p>") << QByteArray();
    // Elements the parser opens where a look through the text sees none:
    // white space after '<', a quote inside "<!...>", a script's inside.
    for (const qint64 size : {200 * kKiB, 850 * kKiB}) {
        const QByteArray kib = QByteArray::number(size / kKiB) + " kB";
        QTest::newRow(("'< b>' over " + kib).constData()) << Filled("", "< b>a ", "", size) << QByteArray();
        QTest::newRow(("elements after '<!x \">' over " + kib).constData())
            << Filled("<!x \">", "<b>a ", "", size) << QByteArray();
        QTest::newRow(("elements in a script over " + kib).constData())
            << Filled("<script>", "<b>a ", "</script>", size) << QByteArray();
    }
    // Style sheets weighed against what they style.
    const QByteArray link = "<link rel=\"stylesheet\" type=\"text/css\" href=\"sheet.css\"><p>";
    const QByteArray rule = "{color:red}\n";
    const QByteArray span = "\">a</span> ";
    const QByteArray sheet = Numbered(".c", rule, kMaxReferenceFileBytes);
    QTest::newRow("9 kB of elements and a linked 1 MiB sheet")
        << link + Numbered("<span class=\"c", span, 9 * kKiB) << sheet;
    QTest::newRow("45 kB of elements and a linked 1 MiB sheet")
        << link + Numbered("<span class=\"c", span, 45 * kKiB) << sheet;
    QTest::newRow("an inline sheet of 20,000 rules over 12,000 elements")
        << "<style>" + Numbered(".c", rule, 0, 20000) + "</style><p>" + Repeated("<b>a</b> ", 12000) + "</p>"
        << QByteArray();
    QTest::newRow("tables nested 1,000 deep") << Nested("<table><tr><td>", "</td></tr></table>", 1000) << QByteArray();
    QTest::newRow("elements nested 20,000 deep") << Nested("<div>", "</div>", 20000) << QByteArray();
    QTest::newRow("100,000 spans") << Repeated("<span>a", 100000) << QByteArray();
}

void HelpPageTimeTest::pageShownOrRefusedWithinASecond()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, sheet);
    QVERIFY(page.size() <= kMaxReferenceFileBytes);
    const QString entry = Reference() + QStringLiteral("/LuLibSDK_API.html");
    const QString target = Reference() + QStringLiteral("/page.html");
    QVERIFY(WriteFile(entry, "<html><body><p>Go to <a href=\"page.html\">the page</a>.</p></body></html>"));
    QVERIFY(WriteFile(target, page));
    if (!sheet.isEmpty())
        QVERIFY(WriteFile(Reference() + QStringLiteral("/sheet.css"), sheet));
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    auto* help = m_window->findChild<CHelpWindow*>();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    QVERIFY(WaitUntilTried(*browser));
    QCOMPARE(browser->source(), QUrl::fromLocalFile(entry));
    auto* message = help->findChild<QLabel*>(QStringLiteral("m_messageLabel"));
    QVERIFY(message);
    const QSet<qint64> children = ChildProcesses();

    // Followed from the keyboard; shown (its first screen painted) or
    // refused, the window turning its event loop while the page is tried.
    CTrialGapMeter gaps(*browser);
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = ThreadCpuMs();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    QVERIFY(WaitUntilTried(*browser));
    browser->repaint();
    QCoreApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    const qint64 windowCpuMs = ThreadCpuMs() - cpuBefore;
    const bool shown = browser->source() == QUrl::fromLocalFile(target);
    const CLayoutTrial& trial = browser->LayoutTrial();
    if (shown)
        qInfo("shown in %lld ms (its trial %lld ms, %d + %d ms of CPU, %lld KiB at most; the window %lld ms of CPU)",
              elapsed, trial.LastWallMs(), trial.LastShowCpuMs(), trial.LastRestCpuMs(), trial.LastPeakKiB(),
              windowCpuMs);
    else
        qInfo("%s in %lld ms", qPrintable(message->text()), elapsed);
    QVERIFY_WITHIN_BUDGET(std::string("following the link to ") + QTest::currentDataTag(), elapsed,
                          kPageAnswerBudgetMs);
    if (shown) {
        // The trial and the window's show share one budget of CPU time: the
        // show takes no more than the trial left of it.
        const qint64 leftMs = kLayoutTrialCpuBudgetMs - trial.LastShowCpuMs() - trial.LastRestCpuMs();
        QVERIFY_WITHIN_BUDGET("the window's show, in CPU time", windowCpuMs, leftMs);
        // The rest is laid out in steps, the window answering between them.
        CEventLoopGapMeter restGaps;
        QElapsedTimer restClock;
        restClock.start();
        QVERIFY(QTest::qWaitFor([browser] { return WholeLaidOut(*browser->document()); },
                                int(TimeBoundMs(kLayoutTrialCpuBudgetMs))));
        restGaps.Stop();
        qInfo("the rest laid out in %lld ms, the event loop standing still %lld ms at most", restClock.elapsed(),
              restGaps.LongestGapMs());
    }
    // A turn every 5 ms is asked for; a loaded machine stretches that, and
    // an event loop held by the trial would not turn at all.
    QVERIFY2(gaps.TurnsTrying() > 0, "the event loop did not turn while the page was tried");
    QVERIFY_WITHIN_BUDGET("the longest gap in the event loop while the page was tried", gaps.LongestGapMs(), 5);
    if (shown) {
        QVERIFY2(message->isHidden(), qPrintable(message->text()));
    } else {
        QCOMPARE(browser->source(), QUrl::fromLocalFile(entry));
        QTRY_VERIFY(message->text().contains(QStringLiteral("page.html is not shown: ")));
        QVERIFY(message->isVisible());
    }
    // Nothing of the trial is left running.
    QVERIFY(ChildProcessesEndedSince(children));
}

LULIB_CLIENT_TEST_MAIN(HelpPageTimeTest)
#include "HelpPageTimeTest.moc"
