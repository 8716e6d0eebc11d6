// Description pages and help: finding "defs" and "doc" near the program,
// the checked page paths for names that come from devices and files, the
// pages in the window, and F1 with no, a failing or a working stand-in
// viewer on PATH.
#include "CHelpWindow.h"
#include "CReferenceBrowser.h"
#include "ChildProcesses.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "HelpViewer.h"
#include "OutsideViewer.h"
#include "ShownText.h"
#include "TimeBound.h"
#include "WindowChild.h"

#include <QAction>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace lulib;
using namespace lulib::test;

class ClientPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void directoriesFoundNearTheProgram_data();
    void directoriesFoundNearTheProgram();
    void pagePartsChecked_data();
    void pagePartsChecked();
    void controllerPagePaths_data();
    void controllerPagePaths();
    void lightheadPagePaths_data();
    void lightheadPagePaths();

    void controllerPageShownFromDefs();
    void missingPageShowsNotFound();
    void missingDefsTouchesNoDisk();
    void hostileModelOpensNothingOutsideDefs_data();
    void hostileModelOpensNothingOutsideDefs();
    void namesBeyondTheShownBoundAreShownCutNotLookedUp_data();
    void namesBeyondTheShownBoundAreShownCutNotLookedUp();

    void helpShownInTheProgramsOwnWindow_data();
    void helpShownInTheProgramsOwnWindow();
    void helpWithoutReferenceStartsNothing();
    void builtReferenceOpensOnItsMainPage();

private:
    // A program directory "inst/a/b/c/bin" inside the temporary directory.
    QString ProgramDir() const { return m_dir.filePath(QStringLiteral("inst/a/b/c/bin")); }
    bool ConnectDevice(const QString& model);
    enum class Viewer { None, Failing, Recording };
    // PATH with only the stand-in's folder; the file a recording viewer
    // appends its arguments to, one a line.
    QString InstallStubViewer(Viewer viewer = Viewer::Recording);

    QTemporaryDir m_dir;
    QByteArray m_path;
    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientPagesTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    m_path = qgetenv("PATH");
}

void ClientPagesTest::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(ProgramDir()));
    SetPageSearchStart(ProgramDir());
    AnswerBoxesWithYes(nullptr);
}

void ClientPagesTest::cleanup()
{
    m_window.reset();
    m_device.reset();
    SetPageSearchStart(QString());
    qputenv("PATH", m_path);
    ResetModal();
}

void ClientPagesTest::directoriesFoundNearTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QString>("placedIn");   // relative to the program's directory
    QTest::addColumn<bool>("found");
    QTest::newRow("defs beside the program") << "defs" << 3 << "." << true;
    QTest::newRow("defs beside bin") << "defs" << 3 << ".." << true;
    QTest::newRow("defs two up") << "defs" << 3 << "../.." << true;
    QTest::newRow("defs three up") << "defs" << 3 << "../../.." << false;
    QTest::newRow("doc four up") << "doc" << 5 << "../../../.." << true;
    QTest::newRow("doc five up") << "doc" << 5 << "../../../../.." << false;
}

void ClientPagesTest::directoriesFoundNearTheProgram()
{
    QFETCH(QString, name);
    QFETCH(int, levels);
    QFETCH(QString, placedIn);
    QFETCH(bool, found);
    const QString placed = QDir::cleanPath(ProgramDir() + QLatin1Char('/') + placedIn + QLatin1Char('/') + name);
    QVERIFY(QDir().mkpath(placed));
    QCOMPARE(FindNearDirectory(ProgramDir(), name, levels), found ? placed : QString());
    // A file of that name is no directory.
    QDir(placed).removeRecursively();
    QVERIFY(WriteFile(placed, "x"));
    QCOMPARE(FindNearDirectory(ProgramDir(), name, levels), QString());
}

void ClientPagesTest::pagePartsChecked_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("safe");
    QTest::newRow("name") << "ENLU4.htm" << true;
    QTest::newRow("markup is a name") << "<b>x.htm" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("escape") << "a\x1b[1m" << false;
    QTest::newRow("delete") << "a\x7f" << false;
}

void ClientPagesTest::pagePartsChecked()
{
    QFETCH(QString, part);
    QFETCH(bool, safe);
    QCOMPARE(IsSafePathPart(part), safe);
}

void ClientPagesTest::controllerPagePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("vendor folder") << "brivona/ENLU4.htm" << true;
    QTest::newRow("no folder") << "ENLU4.htm" << true;
    QTest::newRow("parent") << "../secret.htm" << false;
    QTest::newRow("parent in the middle") << "brivona/../../secret.htm" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("double slash") << "brivona//ENLU4.htm" << false;
    QTest::newRow("trailing slash") << "brivona/" << false;
    QTest::newRow("backslash") << "brivona\\..\\x.htm" << false;
    QTest::newRow("control character") << "brivona/EN\tLU4.htm" << false;
    QTest::newRow("empty") << "" << false;
}

void ClientPagesTest::controllerPagePaths()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QString defs = m_dir.filePath(QStringLiteral("inst/defs"));
    const QString pages = defs + QStringLiteral("/controllers");
    const QString path = ControllerPagePath(defs, pages, name);
    QCOMPARE(path, accepted ? pages + QLatin1Char('/') + name : QString());
    // Nothing is built without "defs".
    QCOMPARE(ControllerPagePath(QString(), QString(), name), QString());
}

void ClientPagesTest::lightheadPagePaths_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Acme" << "RL-120" << true;
    QTest::newRow("markup") << "<b>Acme" << "<i>RL" << true;
    QTest::newRow("closing tag") << "<b>Acme</b>" << "RL" << false;
    QTest::newRow("vendor parent") << ".." << "RL" << false;
    QTest::newRow("vendor with folder") << "Acme/../.." << "RL" << false;
    QTest::newRow("model with folder") << "Acme" << "../../x" << false;
    QTest::newRow("model dot dot") << "Acme" << ".." << false;
    QTest::newRow("model control") << "Acme" << "RL\x01" << false;
    QTest::newRow("vendor empty") << "" << "RL" << false;
}

void ClientPagesTest::lightheadPagePaths()
{
    QFETCH(QString, vendor);
    QFETCH(QString, model);
    QFETCH(bool, accepted);
    const QString defs = m_dir.filePath(QStringLiteral("inst/defs"));
    const QString pages = defs + QStringLiteral("/lights");
    QCOMPARE(LightheadPagePath(defs, pages, vendor, model),
             accepted ? pages + QLatin1Char('/') + vendor + QLatin1Char('/') + model + QStringLiteral(".htm")
                      : QString());
}

bool ClientPagesTest::ConnectDevice(const QString& model)
{
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    identity.model = model;
    m_device = std::make_unique<sim::CNetworkProtocolSim>(identity);
    if (!m_device->Start())
        return false;
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    return FindAndConnect(*m_window, identity.serialNumber);
}

void ClientPagesTest::controllerPageShownFromDefs()
{
    const QString page = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/controllers/brivona/ENLU1.htm"));
    QVERIFY(WriteFile(page, "<html><body><p>The ENLU1 page</p></body></html>"));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text(), QUrl::fromLocalFile(page).toString());
    QVERIFY(test::Child<QLabel>(*m_window, "m_descLink")->text().startsWith(QLatin1String("file:///")));
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(), QStringLiteral("The ENLU1 page"));
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source(), QUrl::fromLocalFile(page));
}

void ClientPagesTest::missingPageShowsNotFound()
{
    const QString pages = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/controllers"));
    QVERIFY(QDir().mkpath(pages));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    const QString path = pages + QStringLiteral("/brivona/ENLU1.htm");
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(),
             QStringLiteral("File:") + path + QStringLiteral(" not found!"));
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text(), QUrl::fromLocalFile(path).toString());
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
}

void ClientPagesTest::missingDefsTouchesNoDisk()
{
    // A page at the root's place would be found if the path were used.
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(),
             QStringLiteral("File:/brivona/ENLU1.htm not found!"));
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
}

void ClientPagesTest::hostileModelOpensNothingOutsideDefs_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("shownAsNotFound");   // false: refused, no address either
    QTest::newRow("parent folders") << "../../../secret" << false;
    QTest::newRow("markup") << "<b>bold" << true;
    QTest::newRow("markup with slash") << "<b>bold</b>" << true;   // a folder "<b>bold<" inside "defs"
    QTest::newRow("control character") << "EN\x01LU" << false;
}

void ClientPagesTest::hostileModelOpensNothingOutsideDefs()
{
    QFETCH(QString, model);
    QFETCH(bool, shownAsNotFound);
    const QString defs = m_dir.filePath(QStringLiteral("inst/a/b/c/defs"));
    QVERIFY(QDir().mkpath(defs + QStringLiteral("/controllers/brivona")));
    // What "../" would reach from the pages directory.
    for (const char* place : {"inst/a/b/c/secret.htm", "inst/a/b/secret.htm", "inst/a/secret.htm"})
        QVERIFY(WriteFile(m_dir.filePath(QString::fromLatin1(place)), "<p>secret</p>"));
    QVERIFY(ConnectDevice(model));
    const QString text = test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText();
    QVERIFY(text != QLatin1String("secret"));
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
    QVERIFY2(text.startsWith(QLatin1String("File:")) && text.endsWith(QLatin1String(" not found!")), qPrintable(text));
    // Shown as text: the markup stays visible, nothing is rendered bold.
    QVERIFY(text.contains(model.left(3)) || !shownAsNotFound);
    QVERIFY(
        !test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toHtml().contains(QLatin1String("font-weight:700")));
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->textFormat(), Qt::PlainText);
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text().isEmpty(), !shownAsNotFound);
}

void ClientPagesTest::namesBeyondTheShownBoundAreShownCutNotLookedUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("parts");   // a controller's file name, or a lighthead's vendor and model
    const QString huge(1000000, QLatin1Char('v'));
    const QString beyond(kMaxShownTextCharacters + 1, QLatin1Char('m'));
    QTest::newRow("lighthead vendor of a megabyte") << "lights" << QStringList{huge, QStringLiteral("RL")};
    QTest::newRow("lighthead model of a megabyte") << "lights" << QStringList{QStringLiteral("Acme"), huge};
    QTest::newRow("lighthead model just beyond") << "lights" << QStringList{QStringLiteral("Acme"), beyond};
    QTest::newRow("controller page of a megabyte") << "controllers" << QStringList{QStringLiteral("brivona/") + huge};
}

void ClientPagesTest::namesBeyondTheShownBoundAreShownCutNotLookedUp()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, parts);
    const QString pages = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/") + kind);
    QVERIFY(QDir().mkpath(pages));
    const PageView view = kind == QLatin1String("lights") ? LightheadPageView(parts.at(0), parts.at(1))
                                                          : ControllerPageView(parts.at(0));
    // No file has such a name: no address and no page, and the path shown
    // as the whole one would be, up to the bound.
    QVERIFY(view.link.isEmpty());
    QVERIFY(view.source.isEmpty());
    const QString whole = pages + QLatin1Char('/') + parts.join(QLatin1Char('/'))
                          + (kind == QLatin1String("lights") ? QStringLiteral(".htm") : QString());
    QCOMPARE(view.notFoundText, QStringLiteral("File:") + ShownText(whole) + QStringLiteral(" not found!"));
}

QString ClientPagesTest::InstallStubViewer(Viewer viewer)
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

void ClientPagesTest::helpShownInTheProgramsOwnWindow_data()
{
    QTest::addColumn<int>("viewer");
    QTest::newRow("no xdg-open on PATH") << int(Viewer::None);
    QTest::newRow("xdg-open fails") << int(Viewer::Failing);
    QTest::newRow("xdg-open works") << int(Viewer::Recording);
}

void ClientPagesTest::helpShownInTheProgramsOwnWindow()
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
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(entry));
    QVERIFY(test::Child<CReferenceBrowser>(*help, "m_browser")
                ->toPlainText()
                .startsWith(QLatin1String("The reference starts at")));
    // Its link followed in the window, with the keyboard, and back again.
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Tab);
    QTest::keyClick(test::Child<CReferenceBrowser>(*help, "m_browser"), Qt::Key_Return);
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->source(), QUrl::fromLocalFile(index));
    QCOMPARE(test::Child<CReferenceBrowser>(*help, "m_browser")->toPlainText(), QStringLiteral("LuLibSDK functions"));
    QVERIFY(test::Child<QPushButton>(*help, "m_backButton")->isEnabled());
    test::Child<QPushButton>(*help, "m_backButton")->click();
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

void ClientPagesTest::helpWithoutReferenceStartsNothing()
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

void ClientPagesTest::builtReferenceOpensOnItsMainPage()
{
    // The reference this build made: its entry page must read as the
    // reference itself in the help window, which follows no redirects, and
    // lead on to the header's page with every function.
    const QString entry = QDir(QStringLiteral(LULIB_BUILT_DOC_DIR)).filePath(QStringLiteral("LuLibSDK_API.html"));
    if (!QFileInfo::exists(entry))
        QSKIP("the build made no API reference (no doxygen)");
    CHelpWindow help(nullptr);
    help.ShowPage(entry);
    const QString text = test::Child<CReferenceBrowser>(help, "m_browser")->toPlainText();
    QVERIFY2(text.contains(QLatin1String("LuLibSDK API reference")), qPrintable(text.left(500)));
    QVERIFY2(text.contains(QLatin1String("LuLibSDK.h")), qPrintable(text.left(500)));
    test::Child<CReferenceBrowser>(help, "m_browser")->setSource(QUrl(QStringLiteral("LuLibSDK_8h.html")));
    QVERIFY(
        test::Child<CReferenceBrowser>(help, "m_browser")->toPlainText().contains(QLatin1String("lulib_InitLuLibAPI")));
}

LULIB_CLIENT_TEST_MAIN(ClientPagesTest)
#include "ClientPagesTest.moc"
