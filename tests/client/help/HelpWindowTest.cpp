// The help window against hostile references and desktops: links and
// images that lead out of the reference's folder, special files, pages and
// images far too large, markup that would take the layout minutes (refused
// at its trial), a trial that ends too late for the show, links out to the
// web, an xdg-open that cannot start a browser or outlives its window; and
// the reference this build made, shown whole with its links.
#include "CHelpWindow.h"
#include "CLayoutTrial.h"
#include "CReferenceBrowser.h"
#include "ChildProcesses.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "PageTrialWait.h"
#include "RepeatedMarkup.h"
#include "TimeBound.h"
#include "WindowChild.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace lulib;
using namespace lulib::test;

namespace {

// The text of the page kept outside the reference; every row fails if the browser's plain text
// ever contains it, so no page inside the reference may hold it.
const QByteArray kSecret = "the secret text";
// A size that no image inside the reference uses here (8 by 8, 20000 by 1, 5 by 7), so an image of
// exactly this size in the document means the outside one was read.
const QSize kSecretImageSize(37, 23);

// Makes the parent folders first, because QImage::save does not create them, then saves a solid
// red PNG of the given size; false as soon as either step fails.
bool WriteImage(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

} // namespace

// What the reference's folder holds besides its entry page.
enum class Setup { None, SymlinkOut, Fifos, Folder, HugePage, NestedTables, NestedElements, ManyCells, HugeImage,
                   WideImage, ManyImages };
// Lets QTest data columns carry Setup values, so QFETCH can read them; the same holds for GivenUp
// below.
Q_DECLARE_METATYPE(Setup)

// What gives up the page on trial.
enum class GivenUp { WindowClosed, MainWindowGone, OtherPageAsked, HelpAskedAgain, NoTrialProgram };
Q_DECLARE_METATYPE(GivenUp)

class HelpWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostileReferencesRefused_data();
    void hostileReferencesRefused();
    void linkOutOpensOnlyOnTheUsersWord_data();
    void linkOutOpensOnlyOnTheUsersWord();
    void browserThatCannotStartIsSaid_data();
    void browserThatCannotStartIsSaid();
    void viewerOfAWindowThatWentIsReaped_data();
    void viewerOfAWindowThatWentIsReaped();
    void referenceReachedThroughALinkOpens();
    void folderSwappedForALinkIsNotFollowedOut();
    void pageGivenUpLeavesNothingRunning_data();
    void pageGivenUpLeavesNothingRunning();
    void showThatWouldEndLateIsRefused_data();
    void showThatWouldEndLateIsRefused();
    void historyPagesAreTriedToo();
    void pageNotHandedOverLeavesTheNextOneAlone();
    void builtReferenceShownWholeWithItsLinks();

private:
    // The reference sits in inst/doc and the outside folder in inst/outside beside it, so
    // "../outside/..." from a reference page reaches the outside folder.
    QString Reference() const { return m_dir.filePath(QStringLiteral("inst/doc")); }
    QString Outside() const { return m_dir.filePath(QStringLiteral("inst/outside")); }
    QString Entry() const { return Reference() + QStringLiteral("/LuLibSDK_API.html"); }
    // An entry page with one link, and the folder set up as the row says.
    bool MakeReference(const QString& link, const QString& image, Setup setup);
    // xdg-open on PATH: a script that appends its argument to Record() and
    // then runs 'then'.
    void InstallViewer(const QByteArray& then = "exit 0");
    // Each run of the xdg-open script appends one line here; Recorded() reads it and gives an
    // empty array both when the file is missing and when it is empty, so "not empty" means the
    // first start has happened.
    QString Record() const { return m_dir.filePath(QStringLiteral("viewer-arguments.txt")); }
    QByteArray Recorded() const;
    // F1 in a fresh main window; its help window showing the entry page.
    CHelpWindow* OpenHelp();
    // Found by object name, so this gives null if no child label has that name; callers check it
    // with QVERIFY.
    QLabel* Message(CHelpWindow* help) const { return help->findChild<QLabel*>(QStringLiteral("m_messageLabel")); }

    // One temporary folder for the whole case; init() empties and rebuilds it for each test
    // function and data row.
    QTemporaryDir m_dir;
    // PATH as the process began, put back by cleanup() after InstallViewer or a row replaced it.
    QByteArray m_path;
    // The layout trial program in use at start, put back by cleanup() after rows that point the
    // window at another one.
    QString m_trialProgram;
    // The current row's main window; resetting it destroys the window and, since the help window
    // is found as its child, the help window with it.
    std::unique_ptr<CLuLibClient> m_window;
    // Holds the answer given to message boxes and the boxes shown; made new for each row, so box
    // counts start at zero.
    std::unique_ptr<CModalRecorder> m_modal;
};

void HelpWindowTest::initTestCase()
{
    QString reason;
    // The whole case stops with the reason given unless sim::InPrivateNetwork holds.
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    m_path = qgetenv("PATH");
    m_trialProgram = LayoutTrialProgram();
}

void HelpWindowTest::init()
{
    QVERIFY(m_dir.isValid());
    // This removes the temporary folder itself as well, so the mkpath below recreates it; each row
    // starts with no reference, no record and no scripts from the row before.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("inst/bin"))));
    // Where the window starts looking for its reference; referenceReachedThroughALinkOpens puts a
    // "doc" link in this same folder.
    SetPageSearchStart(m_dir.filePath(QStringLiteral("inst/bin")));
    // The outside page and image exist in every row, for links and images that try to reach them.
    QVERIFY(WriteFile(Outside() + QStringLiteral("/secret.html"), "<p>" + kSecret + "</p>"));
    QVERIFY(WriteImage(Outside() + QStringLiteral("/secret.png"), kSecretImageSize));
    m_modal = std::make_unique<CModalRecorder>();
}

void HelpWindowTest::cleanup()
{
    // Undoes everything a row may change: its windows, its recorder, the page search start, PATH
    // and the layout trial program.
    m_window.reset();
    m_modal.reset();
    SetPageSearchStart(QString());
    qputenv("PATH", m_path);
    SetLayoutTrialProgram(m_trialProgram);
}

// Writes the entry page with one link, then images.html when an image is given, then whatever the
// setup asks for; false at the first step that fails. "@OUT@" in link and image becomes the
// outside folder's absolute path, and both are put into the markup as they stand.
bool HelpWindowTest::MakeReference(const QString& link, const QString& image, Setup setup)
{
    QString href = link;
    href.replace(QLatin1String("@OUT@"), Outside());
    QString src = image;
    src.replace(QLatin1String("@OUT@"), Outside());
    if (!WriteFile(Entry(), "<html><body><h1>LuLibSDK API reference</h1><p>Go to <a href=\"" + href.toUtf8()
                                + "\">the link</a>.</p></body></html>"))
        return false;
    // Rows with an image link to images.html themselves, so this page is the one their link leads
    // to.
    if (!src.isEmpty()
        && !WriteFile(Reference() + QStringLiteral("/images.html"),
                      "<html><body><p>An image: <img src=\"" + src.toUtf8() + "\"></p></body></html>"))
        return false;
    // A trailing slash, so the names below can simply be appended.
    const QString ref = Reference() + QLatin1Char('/');
    switch (setup) {
    case Setup::None:
        return true;
    case Setup::SymlinkOut:
        // A symbolic link inside the reference whose target is the outside page.
        return QFile::link(Outside() + QStringLiteral("/secret.html"), ref + QStringLiteral("leak.html"));
    case Setup::Fifos:
        // Both FIFOs are made for either FIFO row; the && skips the second if the first fails.
        // Reading a FIFO waits for a writer, and none ever comes here.
        return ::mkfifo(QFile::encodeName(ref + QStringLiteral("pipe.html")).constData(), 0600) == 0
               && ::mkfifo(QFile::encodeName(ref + QStringLiteral("pipe.png")).constData(), 0600) == 0;
    case Setup::Folder:
        return QDir().mkpath(ref + QStringLiteral("search"));
    // Each paragraph is 3 + 1019 + 4 + 1 = 1027 bytes; 1024 of them make 1,051,648 bytes, 3,072
    // past 1 MiB (1,048,576).
    case Setup::HugePage:
        // Just past the bound, and otherwise an ordinary page of text.
        return WriteFile(ref + QStringLiteral("huge.html"),
                         Repeated("<p>" + QByteArray(1019, 'x') + "</p>\n", 1024) + "<p>one more</p>");
    // Each level is 15 bytes of opening tags and 18 of closing ones, so 1000 levels make 33,000
    // bytes, far under 1 MiB; only the layout trial can refuse it.
    case Setup::NestedTables:
        // About 30 kB: minutes of layout.
        return WriteFile(ref + QStringLiteral("tables.html"), Nested("<table><tr><td>", "</td></tr></table>", 1000));
    // 11 bytes a level, 220,000 bytes in all: also under the size bound, left to the trial.
    case Setup::NestedElements:
        return WriteFile(ref + QStringLiteral("divs.html"), Nested("<div>", "</div>", 20000));
    // Each row is 14 bytes and two cells, so 70,000 rows make 140,000 cells and 980,015 bytes with
    // the table tags, just under 1 MiB.
    case Setup::ManyCells:
        // Seconds of layout, several times any budget the trial is given.
        return WriteFile(ref + QStringLiteral("cells.html"),
                         "<table>" + Repeated("<tr><td>a<td>b", 70000) + "</table>");
    case Setup::HugeImage: {
        // A real image, padded past the bound.
        QByteArray png;
        // The file starts as a valid 8 by 8 PNG, so only its size on disk, the PNG plus 1 MiB of
        // zeros, is past the bound.
        if (!WriteImage(ref + QStringLiteral("huge.png"), QSize(8, 8)))
            return false;
        QFile file(ref + QStringLiteral("huge.png"));
        // QFile::write returns the number of bytes written, so a short write also counts as
        // failure.
        return file.open(QIODevice::Append) && file.write(QByteArray(1024 * 1024, '\0')) == 1024 * 1024;
    }
    case Setup::WideImage:
        // Tiny on disk, but 20000 pixels wide, past the 4096 by 4096 pixel bound.
        return WriteImage(ref + QStringLiteral("wide.png"), QSize(20000, 1));
    case Setup::ManyImages: {
        // 20,000 tags naming m0.png to m19999.png, none of which exists; at most 22 bytes each,
        // the page stays under 440,000 bytes and is left to the trial.
        QByteArray page = "<html><body>";
        for (int i = 0; i < 20000; ++i)
            page += "<img src=\"m" + QByteArray::number(i) + ".png\">";
        return WriteFile(ref + QStringLiteral("missing.html"), page + "<p>Many images</p></body></html>");
    }
    }
    // Reached only for a Setup value that no case names, since each listed case returns.
    return false;
}

void HelpWindowTest::InstallViewer(const QByteArray& then)
{
    const QString bin = m_dir.filePath(QStringLiteral("stubbin"));
    QDir().mkpath(bin);
    const QString stub = bin + QStringLiteral("/xdg-open");
    // printf '%s\n' writes the first argument on a line of its own, so each start adds one line;
    // two starts would make the exact comparisons with Recorded() fail.
    QVERIFY(WriteFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(Record()) + "'\n" + then
                                + "\n"));
    QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Only the stand-in's folder: the machine's own xdg-open stays out.
    qputenv("PATH", QFile::encodeName(bin));
}

QByteArray HelpWindowTest::Recorded() const
{
    QFile file(Record());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier main window, clicks its help button and finds the help window among its
// children. Gives null when no help window was found, when it is never exposed, or when
// WaitUntilTried fails for its browser.
CHelpWindow* HelpWindowTest::OpenHelp()
{
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    auto* help = m_window->findChild<CHelpWindow*>();
    // With no help window the condition is false and the null pointer is returned as it is.
    if (help && (!QTest::qWaitForWindowExposed(help)
                 || !WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser"))))
        return nullptr;
    return help;
}

void HelpWindowTest::hostileReferencesRefused_data()
{
    // The four columns: the entry page's link, the image images.html shows, what the folder holds
    // besides, and a part of the label's text expected.
    QTest::addColumn<QString>("link");       // in the entry page; @OUT@ is a folder beside the reference
    QTest::addColumn<QString>("image");      // when set, the link goes to a page showing this image
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");    // what the window says
    // Messages are matched with contains, so most rows leave out the refused page's name; the
    // /dev/zero rows put it in to check which file is named.
    const QString outside = QStringLiteral("is not shown: it lies outside the reference's folder.");
    const QString special = QStringLiteral("is not shown: it is not a regular file.");
    const QString large = QStringLiteral("is not shown: it is larger than 1 MiB.");
    const QString costly = QStringLiteral("is not shown: it takes too long to lay out.");
    const QString images = QStringLiteral("images.html");
    // Rows with an empty image expect the link refused and the entry page still shown.
    QTest::newRow("file: link outside") << "file://@OUT@/secret.html" << "" << Setup::None << outside;
    QTest::newRow("../ escape") << "../outside/secret.html" << "" << Setup::None << outside;
    QTest::newRow("symlink out") << "leak.html" << "" << Setup::SymlinkOut << outside;
    QTest::newRow("/etc/passwd") << "file:///etc/passwd" << "" << Setup::None << outside;
    QTest::newRow("/proc/self/environ") << "/proc/self/environ" << "" << Setup::None << outside;
    // A file URL with a host names no file of this machine, and has its own message.
    QTest::newRow("file on another host") << "file://example.org/etc/passwd" << "" << Setup::None
                                          << "is not shown: it is not a file of the reference.";
    QTest::newRow("missing page") << "gone.html" << "" << Setup::None << "is not shown: it does not exist.";
    QTest::newRow("FIFO page") << "pipe.html" << "" << Setup::Fifos << special;
    // "search/" is a folder, refused as not a regular file.
    QTest::newRow("folder") << "search/" << "" << Setup::Folder << special;
    QTest::newRow("huge page") << "huge.html" << "" << Setup::HugePage << large;
    QTest::newRow("deeply nested tables") << "tables.html" << "" << Setup::NestedTables << costly;
    QTest::newRow("deeply nested elements") << "divs.html" << "" << Setup::NestedElements << costly;
    QTest::newRow("140,000 table cells") << "cells.html" << "" << Setup::ManyCells << costly;
    QTest::newRow("mailto link") << "mailto:someone@example.org" << "" << Setup::None
                                 << "mailto:someone@example.org is not followed: it leads out of the reference.";
    // These rows link to images.html, which is inside the reference and shown; only its image is
    // refused.
    QTest::newRow("image at /dev/zero") << images << "/dev/zero" << Setup::None << "/dev/zero " + outside;
    QTest::newRow("file: image at /dev/zero") << images << "file:///dev/zero" << Setup::None << "/dev/zero " + outside;
    QTest::newRow("image outside") << images << "file://@OUT@/secret.png" << Setup::None << outside;
    QTest::newRow("FIFO image") << images << "pipe.png" << Setup::Fifos << special;
    QTest::newRow("huge image") << images << "huge.png" << Setup::HugeImage << large;
    QTest::newRow("image 20000 pixels wide") << images << "wide.png" << Setup::WideImage
                                            << "is not shown: it is larger than 4096 by 4096 pixels";
    QTest::newRow("image over http") << images << "http://198.51.100.7/x.png" << Setup::None
                                     << "is not shown: it is not a file of the reference.";
    // The page itself is small; the trial refuses it for its 20,000 image loads.
    QTest::newRow("20000 images") << "missing.html" << "" << Setup::ManyImages << costly;
}

// Builds the row's reference, installs the xdg-open script, opens help, follows the one link from
// the keyboard, then checks time, page, text, label and image, and lastly that the viewer had not
// been started before the outside button is pressed.
void HelpWindowTest::hostileReferencesRefused()
{
    QFETCH(QString, link);
    QFETCH(QString, image);
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    QVERIFY(MakeReference(link, image, setup));
    InstallViewer();
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(Entry()));

    // The link taken with the keyboard; what it leads to is shown or
    // refused within a second, and only the reference's own pages are
    // followed.
    QElapsedTimer clock;
    clock.start();
    // Tab focuses the entry page's first link, and the page has only one, so Return follows it.
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Tab);
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Return);
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    // Rows with an image lead to images.html, a page of the reference that is expected shown;
    // every other row expects its link refused.
    const bool toOwnPage = !image.isEmpty();
    if (toOwnPage) {
        // Laid out whole, with its images.
        test::Child<CReferenceBrowser>(*help, "m_browser")->document()->size();
        test::Child<CReferenceBrowser>(*help, "m_browser")->repaint();
    }
    QCoreApplication::processEvents();
    QVERIFY_WITHIN_BUDGET("following " + link.toStdString(), clock.elapsed(), kPageAnswerBudgetMs);
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(),
             toOwnPage ? QUrl::fromLocalFile(Reference() + QLatin1Char('/') + link) : QUrl::fromLocalFile(Entry()));
    QVERIFY(!test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText().contains(QString::fromLatin1(kSecret)));
    QLabel* label = Message(help);
    QVERIFY(label);
    // Polls, since the message may be set from the event loop after the trial. Every row gives a
    // non-empty message, so the label must also be visible.
    QTRY_VERIFY2(label->text().contains(message), qPrintable(label->text()));
    QCOMPARE(label->isVisible(), !message.isEmpty());
    if (!image.isEmpty()) {
        QString src = image;
        src.replace(QLatin1String("@OUT@"), Outside());
        // Resolved against images.html's URL: "pipe.png" becomes Reference()/pipe.png, while an
        // absolute file URL stays as given.
        const QUrl url = test::Child<CReferenceBrowser>(*help, "m_browser")->source().resolved(QUrl(src));
        const QImage shown = test::Child<CReferenceBrowser>(*help, "m_browser")
                                 ->document()
                                 ->resource(QTextDocument::ImageResource, url)
                                 .value<QImage>();
        // A loaded outside image would be 37 by 23; a refused one is a null image or something
        // else.
        QVERIFY(shown.size() != kSecretImageSize);
        QVERIFY(
            test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText().startsWith(QLatin1String("An image:")));
    }
    QVERIFY(help->isVisible());

    // Nothing was started: asked now, the outside viewer's one start is
    // the page shown.
    test::Child<QPushButton>(*help, "m_outsideButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Recorded().isEmpty(), int(TimeBoundMs(2000)));
    QCOMPARE(QString::fromLocal8Bit(Recorded()),
             test::Child<CReferenceBrowser>(*help, "m_browser")->source().toLocalFile() + QLatin1Char('\n'));
    // No message box in any row: refusals are said in the label.
    QCOMPARE(m_modal->boxes.size(), 0);
}

void HelpWindowTest::linkOutOpensOnlyOnTheUsersWord_data()
{
    // viewer: whether the xdg-open script is on PATH; answer: the reply given to the question;
    // started: whether the link itself should reach xdg-open.
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    QTest::newRow("declined") << true << int(QMessageBox::No) << false;
    QTest::newRow("accepted") << true << int(QMessageBox::Yes) << true;
    // With no xdg-open there is no question at all; the label says so instead.
    QTest::newRow("no xdg-open") << false << int(QMessageBox::Yes) << false;
}

void HelpWindowTest::linkOutOpensOnlyOnTheUsersWord()
{
    QFETCH(bool, viewer);
    QFETCH(int, answer);
    QFETCH(bool, started);
    const QString address = QStringLiteral("https://www.example.org/lulib");
    QVERIFY(MakeReference(address, QString(), Setup::None));
    if (viewer)
        InstallViewer();
    else
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("nothing"))));
    // Set before the window opens, so the question asked on following the link gets this answer.
    m_modal->answer = QMessageBox::StandardButton(answer);
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Tab);
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Return);
    // The reference stays shown whatever happens to the link.
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(Entry()));
    QLabel* label = Message(help);
    QVERIFY(label);
    if (!viewer) {
        // Without xdg-open nothing is asked, and the label names the address and the missing
        // browser.
        QCOMPARE(m_modal->boxes.size(), 0);
        QVERIFY(label->isVisible());
        QVERIFY2(label->text().contains(address + QStringLiteral(" leads out of the reference; there is no web browser")),
                 qPrintable(label->text()));
        return;
    }
    // Exactly one question, naming the address.
    QCOMPARE(m_modal->boxes.size(), 1);
    QVERIFY2(m_modal->boxes[0].text.contains(address), qPrintable(m_modal->boxes[0].text));
    QVERIFY(m_modal->boxes[0].text.contains(QStringLiteral("Open it in a web browser?")));
    // Accepted: the script's one line is the web address itself.
    if (started) {
        QTRY_VERIFY_WITH_TIMEOUT(!Recorded().isEmpty(), int(TimeBoundMs(2000)));
        QCOMPARE(QString::fromLocal8Bit(Recorded()), address + QLatin1Char('\n'));
    } else {
        // Asked afterwards, the one start is the page's.
        test::Child<QPushButton>(*help, "m_outsideButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!Recorded().isEmpty(), int(TimeBoundMs(2000)));
        QCOMPARE(QString::fromLocal8Bit(Recorded()), Entry() + QLatin1Char('\n'));
    }
    // After either answer the label stays hidden.
    QVERIFY(label->isHidden());
}

void HelpWindowTest::browserThatCannotStartIsSaid_data()
{
    // The message column is compared whole when not empty.
    QTest::addColumn<QByteArray>("then");     // what the stand-in xdg-open does after it was called
    QTest::addColumn<int>("waitMs");          // how long it takes for that
    QTest::addColumn<QString>("message");     // empty: a browser started
    QTest::newRow("no method available") << QByteArray("echo 'xdg-open: no method available' >&2; exit 3") << 0
                                         << "No web browser could be started: xdg-open ended with exit status 3.";
    // After a few of the watch's polls; PATH holds only the stand-in, so the program is named whole.
    const QByteArray sleep = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep")));
    // The script ends 300 ms after it records its start; waitMs lets the test check that the
    // message does not come before then.
    QTest::newRow("fails after a while") << sleep + " 0.3; exit 4" << 300
                                         << "No web browser could be started: xdg-open ended with exit status 4.";
    // The script kills its own shell with SIGKILL, so it ends by signal 9 and not with an exit
    // status.
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << 0
                            << "No web browser could be started: xdg-open was ended by signal 9.";
    // Exit status 0 means a browser was started, and nothing is said.
    QTest::newRow("browser started") << QByteArray("exit 0") << 0 << "";
}

void HelpWindowTest::browserThatCannotStartIsSaid()
{
    QFETCH(QByteArray, then);
    QFETCH(int, waitMs);
    QFETCH(QString, message);
    QVERIFY(MakeReference(QStringLiteral("index.html"), QString(), Setup::None));
    InstallViewer(then);
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    QVERIFY(test::Child<QPushButton>(*help, "m_outsideButton")->isVisible());
    QLabel* label = Message(help);
    QVERIFY(label);
    // Child processes before the click, so the xdg-open it starts is not among them.
    const QSet<qint64> children = ChildProcesses();
    QElapsedTimer clock;
    clock.start();
    test::Child<QPushButton>(*help, "m_outsideButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Recorded().isEmpty(), int(TimeBoundMs(2000)));
    QCOMPARE(QString::fromLocal8Bit(Recorded()), Entry() + QLatin1Char('\n'));
    if (message.isEmpty()) {
        // Once the window has seen its end (it is reaped then), it said nothing.
        QTRY_VERIFY_WITH_TIMEOUT(ChildProcessesEndedSince(children), int(TimeBoundMs(500)));
        QVERIFY(label->isHidden());
    } else {
        // The message may come only after the script's sleep: for the 300 ms row the bound given
        // to TimeBoundMs is 800 ms.
        QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), int(TimeBoundMs(waitMs + 500)));
        // Measured from before the click, so a message that came before the script ended would
        // fail here.
        QVERIFY_AT_LEAST_WAIT("the failing viewer", clock.elapsed(), waitMs);
        QCOMPARE(label->text(), message);
    }
    // The reference stays shown, and the button can be tried again.
    QVERIFY(help->isVisible());
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(Entry()));
    QVERIFY(test::Child<CReferenceBrowser>(*help, "m_browser")
                ->toPlainText()
                .startsWith(QLatin1String("LuLibSDK API reference")));
    // After any ending the button stays usable for another try.
    QVERIFY(test::Child<QPushButton>(*help, "m_outsideButton")->isEnabled());
}

void HelpWindowTest::viewerOfAWindowThatWentIsReaped_data()
{
    QTest::addColumn<QByteArray>("then");   // what the stand-in xdg-open does after it was called
    QTest::addColumn<int>("waitMs");        // how long it takes for that
    const QByteArray sleep = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep")));
    QTest::newRow("ended as the window went") << QByteArray("exit 0") << 0;
    // The script outlives the window by 500 ms.
    QTest::newRow("ends after the window went") << sleep + " 0.5; exit 0" << 500;
}

// Starts xdg-open from the outside button, destroys the main window and its help window at once,
// then waits for every child started since to end and checks that no zombie (process state Z)
// remains.
void HelpWindowTest::viewerOfAWindowThatWentIsReaped()
{
    // The window goes before it has looked at its viewer's end: the program
    // still reaps the viewer once it ends, and keeps no zombie.
    QFETCH(QByteArray, then);
    QFETCH(int, waitMs);
    QVERIFY(MakeReference(QStringLiteral("index.html"), QString(), Setup::None));
    InstallViewer(then);
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    const QSet<qint64> children = ChildProcesses();
    test::Child<QPushButton>(*help, "m_outsideButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Recorded().isEmpty(), int(TimeBoundMs(2000)));
    // Right after the script recorded its start, so in the sleeping row it is still running when
    // the window goes.
    m_window.reset();
    // The bound grows with the script's sleep: 1500 ms before TimeBoundMs for the sleeping row.
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcessesEndedSince(children), int(TimeBoundMs(waitMs + 1000)));
    QCOMPARE(ChildProcesses("Z").size(), 0);
}

void HelpWindowTest::referenceReachedThroughALinkOpens()
{
    // As installed: "doc" beside the program leads to the shared folder.
    const QString shared = m_dir.filePath(QStringLiteral("inst/share/doc/LuLib"));
    QVERIFY(WriteFile(shared + QStringLiteral("/LuLibSDK_API.html"),
                      "<html><body><p>Start at <a href=\"index.html\">the index</a>.</p></body></html>"));
    QVERIFY(WriteFile(shared + QStringLiteral("/index.html"), "<html><body><p>The index</p></body></html>"));
    // inst/doc is not made in this row, so the window can find its reference only through this
    // link in the program's folder.
    QVERIFY(QFile::link(shared, m_dir.filePath(QStringLiteral("inst/bin/doc"))));
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    // The entry page was found through the link and shown.
    QVERIFY(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText().startsWith(QLatin1String("Start at")));
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Tab);
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Return);
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    // Its link, relative to the entry page, stays within the linked folder and opens.
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText(), QStringLiteral("The index"));
    QCoreApplication::processEvents();
    QVERIFY(Message(help)->isHidden());
}

// Both the page and the image of sub/ have outside copies under the same names, so any read
// through the swapped link would show kSecret's text or its image size.
void HelpWindowTest::folderSwappedForALinkIsNotFollowedOut()
{
    // A folder of the reference and a link to a folder outside it trade
    // places over and over while the window follows a link into the
    // folder: its page and image are the reference's or refused, never
    // what lies outside.
    QVERIFY(MakeReference(QStringLiteral("sub/page.html"), QString(), Setup::None));
    const QSize pictureSize(5, 7);
    QVERIFY(WriteFile(Reference() + QStringLiteral("/sub/page.html"),
                      "<html><body><p>The folder's page <img src=\"picture.png\"></p></body></html>"));
    QVERIFY(WriteImage(Reference() + QStringLiteral("/sub/picture.png"), pictureSize));
    // Copies named like the folder's files, so after an exchange "sub/page.html" and
    // "sub/picture.png" lead to outside content.
    QVERIFY(QFile::copy(Outside() + QStringLiteral("/secret.html"), Outside() + QStringLiteral("/page.html")));
    QVERIFY(QFile::copy(Outside() + QStringLiteral("/secret.png"), Outside() + QStringLiteral("/picture.png")));
    QVERIFY(QFile::link(Outside(), Reference() + QStringLiteral("/swap")));
    const QByteArray folder = QFile::encodeName(Reference() + QStringLiteral("/sub"));
    const QByteArray link = QFile::encodeName(Reference() + QStringLiteral("/swap"));
    // renameat2 with RENAME_EXCHANGE trades the two names in one step: "sub" becomes the link and
    // "swap" the folder; a second exchange puts them back.
    const auto exchange = [&] {
        return ::renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0;
    };
    // Two exchanges check that the file system can do this and leave both names where they were.
    QVERIFY2(exchange() && exchange(), "the file system exchanges no names");

    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    const QUrl entry = QUrl::fromLocalFile(Entry());
    const QUrl picture = QUrl::fromLocalFile(Reference() + QStringLiteral("/sub/picture.png"));
    // Shared with the swapping thread, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        // Bounded by the clicks below; ends with the folder in its place.
        while (!stop.load() && swaps.load() < 100000000 && exchange())
            ++swaps;
        // An odd count leaves the names traded; one more exchange puts the folder back under "sub"
        // for the checks after the loop.
        if (swaps.load() % 2 != 0 && exchange())
            ++swaps;
    });
    int clicks = 0;
    int shown = 0;
    QString leaked;
    QElapsedTimer clock;
    clock.start();
    // Up to 3000 clicks or 20 seconds, stopping at the first page or image from outside.
    while (clicks < 3000 && clock.elapsed() < 20000 && leaked.isEmpty()) {
        ++clicks;
        // Back to the entry page first, so each click loads sub/page.html afresh.
        browser->setSource(entry);
        QVERIFY(WaitUntilTried(*browser));
        // Emitted as a click on the entry page's link would be, with the relative address.
        emit browser->anchorClicked(QUrl(QStringLiteral("sub/page.html")));
        QVERIFY(WaitUntilTried(*browser));
        browser->document()->size();   // laid out, its image loaded
        const QString text = browser->toPlainText();
        // The image is looked up under its name inside the reference, whatever the name led to
        // when it was loaded.
        const QImage image = browser->document()->resource(QTextDocument::ImageResource, picture).value<QImage>();
        if (text.contains(QString::fromLatin1(kSecret)))
            leaked = QStringLiteral("the page outside, at click %1").arg(clicks);
        else if (image.size() == kSecretImageSize)
            leaked = QStringLiteral("the image outside, at click %1").arg(clicks);
        // Counts clicks that showed the folder's page; refused ones are also allowed.
        if (text.startsWith(QLatin1String("The folder's page")))
            ++shown;
    }
    stop = true;
    // Joined before the verdict, so the folder is back under "sub" for the last check.
    swapper.join();
    QVERIFY2(leaked.isEmpty(), qPrintable(leaked));
    qInfo("%d clicks, %d pages shown, %ld swaps", clicks, shown, swaps.load());
    // The swapping did run while the window followed its links.
    QVERIFY(swaps.load() > 0);
    // Once it holds still, the folder's page and image are shown again.
    browser->setSource(entry);
    QVERIFY(WaitUntilTried(*browser));
    emit browser->anchorClicked(QUrl(QStringLiteral("sub/page.html")));
    QVERIFY(WaitUntilTried(*browser));
    browser->document()->size();
    QVERIFY(browser->toPlainText().startsWith(QLatin1String("The folder's page")));
    QCOMPARE(browser->document()->resource(QTextDocument::ImageResource, picture).value<QImage>().size(), pictureSize);
}

void HelpWindowTest::pageGivenUpLeavesNothingRunning_data()
{
    QTest::addColumn<GivenUp>("givenUp");
    QTest::newRow("help window closed") << GivenUp::WindowClosed;
    QTest::newRow("main window gone") << GivenUp::MainWindowGone;
    QTest::newRow("another page asked for") << GivenUp::OtherPageAsked;
    QTest::newRow("help asked for again") << GivenUp::HelpAskedAgain;
    QTest::newRow("no layout trial to start") << GivenUp::NoTrialProgram;
}

void HelpWindowTest::pageGivenUpLeavesNothingRunning()
{
    QFETCH(GivenUp, givenUp);
    // Minutes of layout behind the first link, a small page behind the second.
    QVERIFY(WriteFile(Entry(), "<html><body><p><a href=\"tables.html\">Tables</a> <a href=\"index.html\">Index</a>"
                               "</p></body></html>"));
    QVERIFY(WriteFile(Reference() + QStringLiteral("/tables.html"),
                      Nested("<table><tr><td>", "</td></tr></table>", 1000)));
    QVERIFY(WriteFile(Reference() + QStringLiteral("/index.html"), "<html><body><p>The index</p></body></html>"));
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    // Moves to the index first, so the help button's entry page differs from the page shown.
    if (givenUp == GivenUp::HelpAskedAgain) {
        // Away from the entry page, which help asked for again shows.
        emit browser->anchorClicked(QUrl(QStringLiteral("index.html")));
        QVERIFY(WaitUntilTried(*browser));
        QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
    }
    // Child processes before the trial of tables.html starts.
    const QSet<qint64> children = ChildProcesses();
    if (givenUp == GivenUp::NoTrialProgram) {
        // A program path that does not exist: the index cannot be tried, the entry page stays
        // shown, and no process is left.
        SetLayoutTrialProgram(m_dir.filePath(QStringLiteral("no-such-program")));
        emit browser->anchorClicked(QUrl(QStringLiteral("index.html")));
        QVERIFY(WaitUntilTried(*browser));
        QCOMPARE(browser->source(), QUrl::fromLocalFile(Entry()));
        QTRY_VERIFY2(Message(help)->text().contains(QStringLiteral("index.html is not shown: the layout trial ")),
                     qPrintable(Message(help)->text()));
        QVERIFY(ChildProcessesEndedSince(children));
        return;
    }
    // The trial starts at once; the poll waits until ChildProcessesEndedSince(children) is false,
    // that is, while its process runs, and the label names the page tried.
    emit browser->anchorClicked(QUrl(QStringLiteral("tables.html")));
    QVERIFY(browser->IsTrying());
    QTRY_VERIFY(!ChildProcessesEndedSince(children));
    QVERIFY(Message(help)->text().contains(QStringLiteral("tables.html")));
    switch (givenUp) {
    case GivenUp::WindowClosed:
        help->close();
        break;
    case GivenUp::MainWindowGone:
        m_window.reset();
        break;
    case GivenUp::OtherPageAsked:
        emit browser->anchorClicked(QUrl(QStringLiteral("index.html")));
        break;
    case GivenUp::HelpAskedAgain:
        // A trial of the entry page starts; processEvents lets the first trial's end be handled
        // before the label is read.
        test::Child<QPushButton>(*m_window, "m_helpButton")->click();
        // The entry page is tried now; the line says so once the first
        // trial's end has been handled too.
        QCoreApplication::processEvents();
        QVERIFY(browser->IsTrying());
        QVERIFY2(Message(help)->text().contains(QStringLiteral("LuLibSDK_API.html")), qPrintable(Message(help)->text()));
        break;
    case GivenUp::NoTrialProgram:
        break;
    }
    // Ended and reaped at once, not left to run out its budget.
    QVERIFY(ChildProcessesEndedSince(children) || givenUp == GivenUp::OtherPageAsked
            || givenUp == GivenUp::HelpAskedAgain);
    // The browser went with the main window, and nothing is left to look at.
    if (givenUp == GivenUp::MainWindowGone)
        return;
    QVERIFY(WaitUntilTried(*browser));
    QVERIFY(ChildProcessesEndedSince(children));
    // Past the first trial's deadline nothing more is said of it.
    QTest::qWait(kLayoutTrialDeadlineMs);
    QVERIFY2(!Message(help)->text().contains(QStringLiteral("tables.html")), qPrintable(Message(help)->text()));
    if (givenUp == GivenUp::OtherPageAsked) {
        QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
        QVERIFY(Message(help)->isHidden());
        return;
    }
    if (givenUp == GivenUp::HelpAskedAgain) {
        QCOMPARE(browser->source(), QUrl::fromLocalFile(Entry()));
        QVERIFY(Message(help)->isHidden());
        return;
    }
    // Opened again, the window shows the page it had, and nothing else.
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    QVERIFY(help->isVisible());
    QCOMPARE(browser->source(), QUrl::fromLocalFile(Entry()));
    QVERIFY(Message(help)->isHidden());
}

void HelpWindowTest::showThatWouldEndLateIsRefused_data()
{
    // When a stand-in trial says it laid the page out, and how long it says
    // the show takes: shares of the trial's deadline.
    QTest::addColumn<double>("endsAt");
    QTest::addColumn<double>("show");
    QTest::addColumn<bool>("shown");
    QTest::newRow("ends early, a short show") << 0.1 << 0.1 << true;
    // A busy machine: within its budget of CPU time, but late.
    QTest::newRow("ends late, the show past the deadline") << 0.7 << 0.4 << false;
}

void HelpWindowTest::showThatWouldEndLateIsRefused()
{
    QFETCH(double, endsAt);
    QFETCH(double, show);
    QFETCH(bool, shown);
    QVERIFY(MakeReference(QStringLiteral("index.html"), QString(), Setup::None));
    QVERIFY(WriteFile(Reference() + QStringLiteral("/index.html"), "<html><body><p>The index</p></body></html>"));
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    const QString stub = m_dir.filePath(QStringLiteral("stub-trial"));
    const QByteArray sleep = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep")));
    // sleep takes seconds, so the share is turned into seconds of the deadline: 0.7 of a D ms
    // deadline is 0.7·D/1000 s.
    const QByteArray seconds = QByteArray::number(endsAt * kLayoutTrialDeadlineMs / 1000.0);
    // The show's length in whole milliseconds; int drops the fraction.
    const QByteArray showMs = QByteArray::number(int(show * kLayoutTrialDeadlineMs));
    // The script waits, then prints kLaidOutLine followed by the show's milliseconds and two fixed
    // fields, as the trial's answer.
    QVERIFY(WriteFile(stub, "#!/bin/sh\n" + sleep + " " + seconds + "\necho '" + kLaidOutLine + " " + showMs
                                + " 0 1000'\n"));
    QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Set after OpenHelp, so only the index, not the entry page, is tried by the script.
    SetLayoutTrialProgram(stub);
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    emit browser->anchorClicked(QUrl(QStringLiteral("index.html")));
    QVERIFY(WaitUntilTried(*browser));
    if (shown) {
        QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
        QTRY_VERIFY(Message(help)->isHidden());
    } else {
        // Refused: the entry page stays shown.
        QCOMPARE(browser->source(), QUrl::fromLocalFile(Entry()));
        QTRY_VERIFY2(Message(help)->text().endsWith(QStringLiteral("index.html is not shown: it takes too long to lay out.")),
                     qPrintable(Message(help)->text()));
    }
}

void HelpWindowTest::historyPagesAreTriedToo()
{
    // The entry page, after the window left it, made into minutes of
    // layout: back to it is refused, the page shown stays; made small
    // again, back and forward show it.
    QVERIFY(MakeReference(QStringLiteral("index.html"), QString(), Setup::None));
    QVERIFY(WriteFile(Reference() + QStringLiteral("/index.html"), "<html><body><p>The index</p></body></html>"));
    const QByteArray entry = "<html><body><h1>LuLibSDK API reference</h1><p>Go to <a href=\"index.html\">the index</a>."
                             "</p></body></html>";
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    QVERIFY(WaitUntilTried(*browser));
    QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
    // Rewritten after the window left it: the back step must run a new trial of the file, not show
    // what it had before.
    QVERIFY(WriteFile(Entry(), Nested("<table><tr><td>", "</td></tr></table>", 1000)));
    // The two ways back, Alt+Left and the back button; each is refused and the index stays.
    for (const auto& back : std::initializer_list<std::function<void()>>{
             [&] { QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier); },
             [&] { test::Child<QPushButton>(*help, "m_backButton")->click(); }}) {
        back();
        QVERIFY(WaitUntilTried(*browser));
        QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
        QTRY_VERIFY2(Message(help)->text().endsWith(QStringLiteral("LuLibSDK_API.html is not shown: it takes too long to lay out.")),
                     qPrintable(Message(help)->text()));
    }
    // Small again; the text differs from MakeReference's only in the link's words.
    QVERIFY(WriteFile(Entry(), entry));
    // Back now opens the entry page, since the refused steps left the history unchanged.
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(WaitUntilTried(*browser));
    QCOMPARE(browser->source(), QUrl::fromLocalFile(Entry()));
    QVERIFY(browser->toPlainText().startsWith(QLatin1String("LuLibSDK API reference")));
    QVERIFY(Message(help)->isHidden());
    // The index lies ahead in the history, so forward can reach it.
    QVERIFY(test::Child<QPushButton>(*help, "m_forwardButton")->isEnabled());
    QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
    QVERIFY(WaitUntilTried(*browser));
    QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
}

void HelpWindowTest::pageNotHandedOverLeavesTheNextOneAlone()
{
    // A page that cannot be handed to its trial (here: no file may grow
    // past a byte) is refused from the event loop; a page asked for before
    // then supersedes it, and is shown, not refused for the other's sake.
    QVERIFY(MakeReference(QStringLiteral("index.html"), QString(), Setup::None));
    QVERIFY(WriteFile(Reference() + QStringLiteral("/index.html"), "<html><body><p>The index</p></body></html>"));
    CHelpWindow* help = OpenHelp();
    QVERIFY(help);
    auto* browser = test::Child<CReferenceBrowser>(*help, "m_browser");
    QSignalSpy refused(browser, &CReferenceBrowser::signalRefused);
    // The current file-size limits; oneByte keeps the hard limit and lowers the soft one to a
    // single byte.
    rlimit sizes{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &sizes), 0);
    const rlimit oneByte{1, sizes.rlim_max};
    // Ignored, or passing the limit would end the whole test process; with SIGXFSZ ignored the
    // write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &oneByte), 0);
    // Made under the one-byte limit, so handing this page to its trial fails.
    emit browser->anchorClicked(QUrl(QStringLiteral("index.html")));
    // Limit and handler are put back before the event loop runs, so the failure above is dealt
    // with later, from the loop.
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &sizes), 0);
    std::signal(SIGXFSZ, oldHandler);
    // Asked before the event loop runs, so it supersedes the first request.
    emit browser->anchorClicked(QUrl(QStringLiteral("index.html")));
    QVERIFY(WaitUntilTried(*browser));
    QCOMPARE(browser->toPlainText(), QStringLiteral("The index"));
    // The first page's failure was dropped, not said as a refusal.
    QCOMPARE(refused.count(), 0);
    QVERIFY(Message(help)->isHidden());
}

void HelpWindowTest::builtReferenceShownWholeWithItsLinks()
{
    // The folder of the reference made by this build, fixed at compile time.
    const QString doc = QStringLiteral(LULIB_BUILT_DOC_DIR);
    const QString entry = QDir(doc).filePath(QStringLiteral("LuLibSDK_API.html"));
    if (!QFileInfo::exists(entry))
        QSKIP("the build made no API reference (no doxygen)");
    // Without a parent: it lives on this function's stack and goes when it returns.
    CHelpWindow help(nullptr);
    help.show();
    help.ShowPage(entry);
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(help, "m_browser")));
    QLabel* label = Message(&help);
    QVERIFY(label);
    // Captures relative .html targets with no quote, colon or '#' in the path, so "http:" and
    // "file:" addresses and bare fragments are left out. For href="a.html#x" the capture is
    // "a.html".
    const QRegularExpression href(QStringLiteral("href=\"([^\":#]+\\.html)(#[^\"]*)?\""));
    // A set, so a page linked from many pages is opened once.
    QSet<QString> linked;
    int pages = 0;
    // The slowest page, for the record: its show and its trial.
    qint64 slowestMs = 0;
    QString slowest;
    QDirIterator files(doc, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString page = files.next();
        QElapsedTimer clock;
        clock.start();
        test::Child<CReferenceBrowser>(help, "m_browser")->setSource(QUrl::fromLocalFile(page));
        QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(help, "m_browser")));
        QCOMPARE(test::Child<CReferenceBrowser>(help, "m_browser")->source(), QUrl::fromLocalFile(page));
        // Laid out whole, images and style sheets with it.
        test::Child<CReferenceBrowser>(help, "m_browser")->document()->size();
        test::Child<CReferenceBrowser>(help, "m_browser")->repaint();
        QCoreApplication::processEvents();
        QVERIFY2(label->isHidden(), qPrintable(page + QStringLiteral(": ") + label->text()));
        // Keeps the page with the longest wall time, with its trial's wall and CPU figures, for
        // the report below.
        if (clock.elapsed() > slowestMs) {
            const CLayoutTrial& trial = test::Child<CReferenceBrowser>(help, "m_browser")->LayoutTrial();
            slowestMs = clock.elapsed();
            slowest = QStringLiteral("%1 in %2 ms (its trial %3 ms, %4 + %5 ms of CPU)")
                          .arg(QFileInfo(page).fileName())
                          .arg(slowestMs)
                          .arg(trial.LastWallMs())
                          .arg(trial.LastShowCpuMs())
                          .arg(trial.LastRestCpuMs());
        }
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto match = href.globalMatch(html); match.hasNext();)
            linked.insert(QDir(doc).relativeFilePath(QFileInfo(page).absoluteDir().filePath(match.next().captured(1))));
        ++pages;
    }
    QVERIFY(pages > 0);
    qInfo("slowest page shown: %s", qPrintable(slowest));
    // Every page a page links to opens from its link.
    for (const QString& target : std::as_const(linked)) {
        // From the entry page at the reference's top, so the relative target resolves to the same
        // file.
        test::Child<CReferenceBrowser>(help, "m_browser")->setSource(QUrl::fromLocalFile(entry));
        QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(help, "m_browser")));
        emit test::Child<CReferenceBrowser>(help, "m_browser")->anchorClicked(QUrl(target));
        QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(help, "m_browser")));
        QCoreApplication::processEvents();
        QVERIFY2(label->isHidden(), qPrintable(target + QStringLiteral(": ") + label->text()));
        QCOMPARE(test::Child<CReferenceBrowser>(help, "m_browser")->source(),
                 QUrl::fromLocalFile(QDir(doc).filePath(target)));
    }
    // The reference has at least one link of the kind matched above.
    QVERIFY(!linked.isEmpty());
}

LULIB_CLIENT_TEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
