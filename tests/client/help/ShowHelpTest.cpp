// F1 in the main window: the reference shown in the program's own help
// window, with no, a failing or a working stand-in viewer on PATH; nothing
// without a reference; one that other users may change passed over, and
// said so; the reference in a build made by a user with umask 002; the
// reference this build made on its main page.
#include "CActingAsUser.h"
#include "CHelpWindow.h"
#include "CReferenceBrowser.h"
#include "CScopedUmask.h"
#include "ChildProcesses.h"
#include "ClientSimFixture.h"
#include "CSmallTmpfs.h"
#include "CTestUserDatabase.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "HelpViewer.h"
#include "OutsideViewer.h"
#include "PageTrialWait.h"
#include "TimeBound.h"
#include "WindowChild.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <sys/stat.h>
#include <unistd.h>

using namespace lulib;
using namespace lulib::test;

class ShowHelpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpShownInTheProgramsOwnWindow_data();
    void helpShownInTheProgramsOwnWindow();
    void helpWithoutReferenceStartsNothing();
    void plantedReferencePassedOver();
    void referenceOfAUserWithUmask002Shown();
    void referenceOfASharedGroupPassedOverAndSaid();
    void builtReferenceOpensOnItsMainPage();

private:
    // A program directory "inst/a/b/c/bin" inside the temporary directory.
    QString ProgramDir() const { return m_dir.filePath(QStringLiteral("inst/a/b/c/bin")); }
    enum class Viewer { None, Failing, Recording };
    // PATH with only the stand-in's folder; the file a recording viewer
    // appends its arguments to, one a line.
    QString InstallStubViewer(Viewer viewer = Viewer::Recording);
    // The test's own user and group databases, and a build as "lulib-me"
    // makes it with umask 002 in a folder of its own on a disk of the
    // test's own: "build/client" the program's folder (where the window
    // made then searches from), "build/doc" the reference. Its entry
    // page's path; empty, with 'reason', when it could not be made.
    QString MakeBuildOfTheUser(QString& reason);
    // F1 pressed by "lulib-me"; the help window, if one is shown.
    CHelpWindow* PressF1AsTheUser();
    // F1 by "lulib-me" shows the reference the build made, and no message.
    void CheckF1ShowsTheBuildsReference(const QString& entry);

    QTemporaryDir m_dir;
    QByteArray m_path;
    std::unique_ptr<CLuLibClient> m_window;
    std::unique_ptr<CTestUserDatabase> m_accounts;
    std::unique_ptr<CSmallTmpfs> m_disk;
};

void ShowHelpTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    m_path = qgetenv("PATH");
}

void ShowHelpTest::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(ProgramDir()));
    SetPageSearchStart(ProgramDir());
    AnswerBoxesWithYes(nullptr);
}

void ShowHelpTest::cleanup()
{
    m_window.reset();
    m_disk.reset();
    m_accounts.reset();
    SetPageSearchStart(QString());
    qputenv("PATH", m_path);
    ResetModal();
}

QString ShowHelpTest::InstallStubViewer(Viewer viewer)
{
    const QString bin = m_dir.filePath(QStringLiteral("stubbin"));
    const QString record = m_dir.filePath(QStringLiteral("viewer-arguments.txt"));
    QDir().mkpath(bin);
    const QString stub = bin + QStringLiteral("/xdg-open");
    QByteArray script;
    if (viewer == Viewer::Recording) {
        script = QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '") + QFile::encodeName(record) +
                 "'\n";
    } else if (viewer == Viewer::Failing) {
        // What xdg-open does on a desktop without a web browser.
        script = "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n";
    }
    if (!script.isEmpty()) {
        WriteFile(stub, script);
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Only the stand-in's folder: the machine's own xdg-open stays out.
    qputenv("PATH", QFile::encodeName(bin));
    return record;
}

void ShowHelpTest::helpShownInTheProgramsOwnWindow_data()
{
    QTest::addColumn<int>("viewer");
    QTest::newRow("no xdg-open on PATH") << int(Viewer::None);
    QTest::newRow("xdg-open fails") << int(Viewer::Failing);
    QTest::newRow("xdg-open works") << int(Viewer::Recording);
}

void ShowHelpTest::helpShownInTheProgramsOwnWindow()
{
    QFETCH(int, viewer);
    const QString entry = m_dir.filePath(QStringLiteral("inst/doc/LuLibSDK_API.html"));
    const QString index = m_dir.filePath(QStringLiteral("inst/doc/index.html"));
    QVERIFY(WriteFile(entry, "<html><body><p>The reference starts at <a href=\"index.html\">index.html</a>.</p>"
                             "</body></html>"));
    QVERIFY(WriteFile(index, "<html><body><h1>LuLibSDK functions</h1></body></html>"));
    QCOMPARE(FindHelpEntryPage(ProgramDir()), entry);
    const QString record = InstallStubViewer(Viewer(viewer));
    const QSet<qint64> children = ChildProcesses();
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::keyClick(test::Child<QTreeWidget>(*m_window, "m_logList"), Qt::Key_F1);

    auto* help = m_window->findChild<CHelpWindow*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(entry));
    QVERIFY(test::Child<CReferenceBrowser>(*help, "m_browser")
                ->toPlainText()
                .startsWith(QLatin1String("The reference starts at")));
    // Its link followed in the window, with the keyboard, and back again.
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Tab);
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Return);
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(index));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText(), QStringLiteral("LuLibSDK functions"));
    QVERIFY(test::Child<QPushButton>(*help, "m_backButton")->isEnabled());
    test::Child<QPushButton>(*help, "m_backButton")->click();
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(entry));

    // F1 itself starts nothing; the outside viewer is offered only where
    // there is one, with the page shown as its one argument.
    QVERIFY(!QFileInfo::exists(record));
    QCOMPARE(test::Child<QPushButton>(*help, "m_outsideButton")->isVisible(), Viewer(viewer) != Viewer::None);
    if (Viewer(viewer) == Viewer::Recording) {
        // Once no viewer is left, every one started has written its line:
        // the button's is the only one.
        test::Child<QPushButton>(*help, "m_outsideButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0 && ChildProcessesEndedSince(children), 5000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(file.readAll()), entry + QLatin1Char('\n'));
    } else if (Viewer(viewer) == Viewer::Failing) {
        // Its failure is told in the window, which stays on its page.
        test::Child<QPushButton>(*help, "m_outsideButton")->click();
        const QLabel* message = help->findChild<QLabel*>(QStringLiteral("m_messageLabel"));
        QVERIFY(message);
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), int(TimeBoundMs(500)));
        QCOMPARE(message->text(), QStringLiteral("No web browser could be started: xdg-open ended with exit status 3."));
        QVERIFY(help->isVisible());
        QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(entry));
    }
    // F1 again brings the same window back.
    help->close();
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    QCOMPARE(m_window->findChildren<CHelpWindow*>().size(), 1);
    QVERIFY(help->isVisible());
}

void ShowHelpTest::helpWithoutReferenceStartsNothing()
{
    // "doc" without its entry page, and no "doc" at all.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("inst/doc"))));
    const QString record = InstallStubViewer();
    const QSet<qint64> children = ChildProcesses();
    m_window = std::make_unique<CLuLibClient>();
    QVERIFY(!ShowHelp(m_window.get(), ProgramDir()));
    QDir(m_dir.filePath(QStringLiteral("inst/doc"))).removeRecursively();
    m_window->findChild<QAction*>(QStringLiteral("HelpDlg"))->trigger();
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    // A viewer started through the same PATH marks the end: once none is
    // left, its argument is the only one recorded.
    COutsideViewer marker(nullptr);
    QVERIFY(marker.Start(QStringLiteral("marker")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0 && ChildProcessesEndedSince(children), int(TimeBoundMs(2000)));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("marker\n"));
    QVERIFY(!m_window->findChild<CHelpWindow*>());
}

void ShowHelpTest::plantedReferencePassedOver()
{
    // Another user's "doc" above the program, as one in /tmp would be, and
    // ours further up: ours is shown and handed to the web browser.
    const QString planted = m_dir.filePath(QStringLiteral("inst/a/b/c/doc"));
    const QString entry = m_dir.filePath(QStringLiteral("inst/doc/LuLibSDK_API.html"));
    QVERIFY(WriteFile(planted + QStringLiteral("/LuLibSDK_API.html"), "<html><body><p>A planted page</p></body></html>"));
    QVERIFY(::chown(QFile::encodeName(planted).constData(), 65534, gid_t(-1)) == 0);
    QVERIFY(WriteFile(entry, "<html><body><p>The reference</p></body></html>"));
    const QString record = InstallStubViewer();
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_helpButton")->click();
    auto* help = m_window->findChild<CHelpWindow*>();
    QVERIFY(help);
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(entry));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText(), QStringLiteral("The reference"));
    test::Child<QPushButton>(*help, "m_outsideButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, int(TimeBoundMs(2000)));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(file.readAll()), entry + QLatin1Char('\n'));
}

QString ShowHelpTest::MakeBuildOfTheUser(QString& reason)
{
    m_accounts = std::make_unique<CTestUserDatabase>();
    m_disk = std::make_unique<CSmallTmpfs>(1024 * 1024);
    if (!m_accounts->IsMounted(&reason) || !m_disk->IsMounted(&reason))
        return QString();
    const QString home = m_disk->FilePath(QStringLiteral("home"));
    const QByteArray homePath = QFile::encodeName(home);
    const QString entry = home + QStringLiteral("/build/doc/LuLibSDK_API.html");
    reason = QStringLiteral("the user could not make its build");
    if (::mkdir(homePath.constData(), 0775) != 0
        || ::chown(homePath.constData(), CTestUserDatabase::kMe, CTestUserDatabase::kMyGroup) != 0)
        return QString();
    {
        CActingAsUser me(CTestUserDatabase::Me());
        const CScopedUmask madeWith{002};
        if (!me.IsActing(&reason) || !QDir().mkpath(home + QStringLiteral("/build/client"))
            || !WriteFile(entry, "<html><body><p>The reference of the build</p></body></html>"))
            return QString();
    }
    SetPageSearchStart(home + QStringLiteral("/build/client"));
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    return entry;
}

CHelpWindow* ShowHelpTest::PressF1AsTheUser()
{
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    CActingAsUser me(CTestUserDatabase::Me());
    if (!me.IsActing())
        return nullptr;
    QTest::keyClick(test::Child<QTreeWidget>(*m_window, "m_logList"), Qt::Key_F1);
    return m_window->findChild<CHelpWindow*>();
}

void ShowHelpTest::CheckF1ShowsTheBuildsReference(const QString& entry)
{
    CHelpWindow* help = PressF1AsTheUser();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(*help, "m_browser")));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(entry));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText(),
             QStringLiteral("The reference of the build"));
    QVERIFY(!test::Child<QLabel>(*help, "m_messageLabel")->isVisible());
    QVERIFY(test::Child<QPushButton>(*help, "m_outsideButton")->isEnabled());
}

void ShowHelpTest::referenceOfAUserWithUmask002Shown()
{
    QString reason;
    const QString entry = MakeBuildOfTheUser(reason);
    QVERIFY2(!entry.isEmpty(), qPrintable(reason));
    // Every folder the build made is 0775, of the user's own group.
    QCOMPARE(QFileInfo(QFileInfo(entry).path()).permissions() & QFile::WriteGroup, QFile::WriteGroup);
    CheckF1ShowsTheBuildsReference(entry);
}

void ShowHelpTest::referenceOfASharedGroupPassedOverAndSaid()
{
    QString reason;
    const QString entry = MakeBuildOfTheUser(reason);
    QVERIFY2(!entry.isEmpty(), qPrintable(reason));
    const QString doc = QFileInfo(entry).path();
    QVERIFY(PressF1AsTheUser());
    // "lulib-team" has another member, who could change the reference: no
    // page of it is left shown, and the window says why.
    QVERIFY(::chown(QFile::encodeName(doc).constData(), uid_t(-1), CTestUserDatabase::kTeamGroup) == 0);
    CHelpWindow* help = PressF1AsTheUser();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(m_window->findChildren<CHelpWindow*>().size(), 1);
    const QLabel* message = test::Child<QLabel>(*help, "m_messageLabel");
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), doc + QStringLiteral(" is passed over: it may be written by the group \"lulib-team\", "
                                                   "which has other members."));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText(), QString());
    QVERIFY(!test::Child<QPushButton>(*help, "m_backButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(*help, "m_outsideButton")->isEnabled());
    QCOMPARE(help->focusWidget(), message);

    // Back in the user's own group, F1 shows it, and the message goes.
    QVERIFY(::chown(QFile::encodeName(doc).constData(), uid_t(-1), CTestUserDatabase::kMyGroup) == 0);
    CheckF1ShowsTheBuildsReference(entry);
}

void ShowHelpTest::builtReferenceOpensOnItsMainPage()
{
    // The reference this build made: its entry page must read as the
    // reference itself in the help window, which follows no redirects, and
    // lead on to the header's page with every function.
    const QString entry = QDir(QStringLiteral(LULIB_BUILT_DOC_DIR)).filePath(QStringLiteral("LuLibSDK_API.html"));
    if (!QFileInfo::exists(entry))
        QSKIP("the build made no API reference (no doxygen)");
    CHelpWindow help(nullptr);
    help.show();
    help.ShowPage(entry);
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(help, "m_browser")));
    const QString text = test::Child<CReferenceBrowser>(help, "m_browser")->toPlainText();
    QVERIFY2(text.contains(QLatin1String("LuLibSDK API reference")), qPrintable(text.left(500)));
    QVERIFY2(text.contains(QLatin1String("LuLibSDK.h")), qPrintable(text.left(500)));
    test::Child<CReferenceBrowser>(help, "m_browser")->setSource(QUrl(QStringLiteral("LuLibSDK_8h.html")));
    QVERIFY(WaitUntilTried(*test::Child<CReferenceBrowser>(help, "m_browser")));
    QVERIFY(
        test::Child<CReferenceBrowser>(help, "m_browser")->toPlainText().contains(QLatin1String("lulib_InitLuLibAPI")));
}

LULIB_CLIENT_TEST_MAIN(ShowHelpTest)
#include "ShowHelpTest.moc"
