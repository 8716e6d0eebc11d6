// Description pages: finding "defs" and "doc" near the program, the checked
// page paths for names that come from devices and files, and the pages in
// the window (also as the selection, the connection and the lighthead
// change).
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "LightheadImage.h"
#include "ShownText.h"
#include "TimeBound.h"
#include "WindowChild.h"
#include "sim/CSerialLuxDeviceSim.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lulib;
using namespace lulib::test;

namespace {

// One user step in the window and the pages it leaves in the Lightheads and
// Description tabs, below "defs/lights" and "defs/controllers" ("": none
// shown). Steps: "connect D", "select D", "disconnect D" and "load
// Vendor/Model" (Load Definition File), where D is one of the controllers of
// ClientPagesTest::ListStepDevices.
struct PageStep
{
    // Step text that RunStep splits at its first space into a verb and an object, e.g. "load
    // Acme/RL-120" gives the verb "load" and the object "Acme/RL-120".
    QString action;
    // Compared by CheckPage against the Lightheads tab after the step; an empty value means both
    // the link label and the browser must be empty.
    QString lightheadPage;
    // Compared the same way against the Description tab, below "defs/controllers"; every step in
    // the rows names one, since each listed controller has a page.
    QString controllerPage;
};

} // namespace

// QTest data columns and QFETCH need types known to QMetaType, so the step list can be carried in
// a row of pagesFollowTheirLinks_data.
Q_DECLARE_METATYPE(QList<PageStep>)

class ClientPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test; every test here starts network simulators, so the whole case
    // fails at once when the check refuses.
    void initTestCase();
    // Gives each test an empty program tree inside the temporary directory and points the page
    // search at it.
    void init();
    // Tears down in an order that drops the window before the simulators it was connected to, then
    // clears the search start and the dialog overrides.
    void cleanup();

    // Each "_data" slot feeds its test one row at a time; QtTest runs the test once per row.
    void directoriesFoundNearTheProgram_data();
    void directoriesFoundNearTheProgram();
    void folderOthersMayChangeIsPassedOver_data();
    void folderOthersMayChangeIsPassedOver();
    void plantedDefsPassedOver();
    void passedOverDefsSaidInThePageTab();
    void pagePartsChecked_data();
    void pagePartsChecked();
    void controllerPagePaths_data();
    void controllerPagePaths();
    void lightheadPagePaths_data();
    void lightheadPagePaths();

    // The tests from here on go through a real window connected to simulators, not through the
    // path functions alone.
    void controllerPageShownFromDefs();
    void missingPageShowsNotFound();
    void missingDefsTouchesNoDisk();
    void hostileModelOpensNothingOutsideDefs_data();
    void hostileModelOpensNothingOutsideDefs();
    void pagesFollowTheirLinks_data();
    void pagesFollowTheirLinks();
    void unchangedPageIsNotLoadedAgain();
    void namesBeyondTheShownBoundAreShownCutNotLookedUp_data();
    void namesBeyondTheShownBoundAreShownCutNotLookedUp();

private:
    // A program directory "inst/a/b/c/bin" inside the temporary directory.
    QString ProgramDir() const { return m_dir.filePath(QStringLiteral("inst/a/b/c/bin")); }
    // Starts one network simulator whose model is the given name, opens a new window and connects
    // to it; false if the simulator does not start or the connection fails.
    bool ConnectDevice(const QString& model);
    // Every page of the steps below "defs", each saying "The <its path
    // below defs/lights or defs/controllers> page".
    void WritePages();
    // The controllers of the steps, listed in a new window: "A" an Ethernet
    // controller with the digital lighthead Brivona LH-2, "B" a four-channel
    // one without a lighthead, "C" another of A's model without one, "L" a
    // serial LU1.
    bool ListStepDevices();
    // Maps "A", "B" and "C" to the simulators by serial number and "L" to the row showing "LU1";
    // an unknown name or a row not yet listed gives null.
    QTreeWidgetItem* StepRow(const QString& device);
    // Performs one step and returns whether the window reached the state the step should leave; an
    // unknown verb gives false, so the caller fails with the step's text.
    bool RunStep(const QString& action);
    // The page and its link as they should be: the file's own text, or nothing.
    void CheckPage(const char* linkName, const char* browserName, const QString& kind, const QString& page);

    // One directory for the whole test case; init empties and refills it before each test, so
    // owners and modes set by one test do not reach the next.
    QTemporaryDir m_dir;
    // The only simulator of ConnectDevice; a second call replaces it.
    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    // Controllers A, B and C in that order, so "ABC".indexOf in StepRow gives the index into this
    // vector.
    std::vector<std::unique_ptr<sim::CNetworkProtocolSim>> m_stepDevices;
    // The serial LU1 behind the step name "L".
    std::unique_ptr<sim::CSerialLuxDeviceSim> m_serial;
    // Built from the simulated port's name in ListStepDevices and held until cleanup.
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    // Created anew by ConnectDevice or ListStepDevices, after init has set the page search start,
    // so it searches the temporary tree.
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientPagesTest::initTestCase()
{
    // Filled by InPrivateNetwork when it refuses, and printed as the failure message.
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientPagesTest::init()
{
    // QTemporaryDir can fail to create its directory; every path below would then point nowhere.
    QVERIFY(m_dir.isValid());
    // Removes the temporary directory itself, together with whatever the last test left in it; the
    // mkpath below creates it again.
    QDir(m_dir.path()).removeRecursively();
    // Creates "inst/a/b/c/bin" with all its parents, which is the tree the searches walk up
    // through.
    QVERIFY(QDir().mkpath(ProgramDir()));
    // From here the page search starts at the program directory of this tree, not at the real
    // program's.
    SetPageSearchStart(ProgramDir());
    // Message boxes raised by the window are answered with Yes, so no test waits on one.
    AnswerBoxesWithYes(nullptr);
}

void ClientPagesTest::cleanup()
{
    // The window goes first, while the simulators it talks to still exist.
    m_window.reset();
    m_device.reset();
    m_stepDevices.clear();
    m_serial.reset();
    m_ports.reset();
    // An empty start undoes init's setting once the tree it points into is about to be emptied.
    SetPageSearchStart(QString());
    // Drops overrides such as the file dialog answer set by RunStep's "load" step.
    ResetModal();
}

// "levels" counts the directories searched, the program's own included: with 3, "defs" is found in
// ".", ".." and "../.." but not in "../../..", and with 5, "doc" is found four levels up but not
// five.
void ClientPagesTest::directoriesFoundNearTheProgram_data()
{
    // The directory name looked for.
    QTest::addColumn<QString>("name");
    // How many directories the search may look in.
    QTest::addColumn<int>("levels");
    QTest::addColumn<QString>("placedIn");   // relative to the program's directory
    // Whether the placed directory must be the result; otherwise the result is an empty string.
    QTest::addColumn<bool>("found");
    QTest::newRow("defs beside the program") << "defs" << 3 << "." << true;
    QTest::newRow("defs beside bin") << "defs" << 3 << ".." << true;
    QTest::newRow("defs two up") << "defs" << 3 << "../.." << true;
    QTest::newRow("defs three up") << "defs" << 3 << "../../.." << false;
    QTest::newRow("doc four up") << "doc" << 5 << "../../../.." << true;
    QTest::newRow("doc five up") << "doc" << 5 << "../../../../.." << false;
}

// Places one directory, checks whether the search finds it, then puts a plain file of the same
// name there instead.
void ClientPagesTest::directoriesFoundNearTheProgram()
{
    QFETCH(QString, name);
    QFETCH(int, levels);
    QFETCH(QString, placedIn);
    QFETCH(bool, found);
    // cleanPath folds the "..", e.g. ProgramDir plus "/../../defs" becomes ".../inst/a/b/defs".
    const QString placed = QDir::cleanPath(ProgramDir() + QLatin1Char('/') + placedIn + QLatin1Char('/') + name);
    QVERIFY(QDir().mkpath(placed));
    // The result must be exactly the placed path, with no trailing slash or other spelling.
    QCOMPARE(FindNearDirectory(ProgramDir(), name, levels), found ? placed : QString());
    // A file of that name is no directory.
    QDir(placed).removeRecursively();
    // A regular file now stands where the directory was; the search must not return it.
    QVERIFY(WriteFile(placed, "x"));
    QCOMPARE(FindNearDirectory(ProgramDir(), name, levels), QString());
}

namespace {

// A user the tests do not run as.
constexpr uid_t kOtherUser = 65534;

// lchown changes the owner of a symbolic link itself rather than its target, and gid_t(-1) leaves
// the group as it is; the && skips chmod when lchown fails.
bool SetOwnerAndMode(const QString& path, uid_t owner, mode_t mode, gid_t group = gid_t(-1))
{
    // The path in the local file name encoding that the POSIX calls take.
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

// A group the machine's group database does not know: nobody can tell who
// is in it.
gid_t UnknownGroup()
{
    // Counts up from a fixed number until getgrgid finds no entry, so the group returned is one
    // the group database has no record of.
    gid_t group = 61099;
    while (::getgrgid(group))
        ++group;
    return group;
}

} // namespace

void ClientPagesTest::folderOthersMayChangeIsPassedOver_data()
{
    // "doc" one level above the program, in the folder "c"; a good one
    // further up, in "a", where the search goes on to.
    QTest::addColumn<QString>("placedIn");   // relative to the program's directory
    // The owner given to the planted "doc"; 0 stands for the rows called "ours".
    QTest::addColumn<int>("owner");
    // Octal permission bits for the planted "doc", including the sticky bit 01000 in some rows.
    QTest::addColumn<int>("mode");
    // The folder whose owner and mode the row sets; ".." is the folder holding the planted "doc",
    // "../.." one further up.
    QTest::addColumn<QString>("changed");    // a folder above it, relative to the program's directory
    QTest::addColumn<int>("changedOwner");
    QTest::addColumn<int>("changedMode");
    // Whether the planted "doc" must be the result; otherwise the search goes on up and returns
    // the good one in "a".
    QTest::addColumn<bool>("taken");
    const int root = 0;
    const int other = int(kOtherUser);
    // The baseline: owned by 0, writable by its owner only, in a folder of the same kind, so it is
    // taken.
    QTest::newRow("ours") << ".." << root << 0755 << ".." << root << 0755 << true;
    QTest::newRow("another user's") << ".." << other << 0755 << ".." << root << 0755 << false;
    QTest::newRow("world-writable") << ".." << root << 0777 << ".." << root << 0755 << false;
    // Mode 0775 lets the group write, and the group is the unknown one set in the test, so the
    // folder cannot be shown to be writable only by its owner.
    QTest::newRow("group-writable by a group the system does not know")
        << ".." << root << 0775 << ".." << root << 0755 << false;
    // The sticky bit guards the entries of a folder, not the folder's own contents being written
    // by anyone, so "doc" itself is still refused.
    QTest::newRow("sticky and world-writable") << ".." << root << 01777 << ".." << root << 0755 << false;
    QTest::newRow("ours in a world-writable folder") << ".." << root << 0755 << ".." << root << 0777 << false;
    QTest::newRow("ours in a folder another user owns") << ".." << root << 0755 << ".." << other << 0755 << false;
    // As in /tmp: no one else may rename or remove it.
    QTest::newRow("ours in a sticky world-writable folder") << ".." << root << 0755 << ".." << root << 01777 << true;
    // A sticky parent does not help when "doc" itself belongs to another user.
    QTest::newRow("another user's in a sticky folder") << ".." << other << 0755 << ".." << root << 01777 << false;
    // The sticky parent's owner may still rename or remove entries, and here that owner is another
    // user.
    QTest::newRow("ours in another user's sticky folder") << ".." << root << 0755 << ".." << other << 01777 << false;
    // The check is not limited to the direct parent: "../.." is "inst/a/b", two levels above the
    // planted "doc".
    QTest::newRow("a folder further up world-writable") << ".." << root << 0755 << "../.." << root << 0777 << false;
    // The program's own folder is as much the program's as its file.
    QTest::newRow("another user's beside the program") << "." << other << 0777 << "." << root << 0755 << true;
}

// Runs each row twice: once with "doc" as a real directory, then with "doc" a symbolic link to a
// directory carrying the row's owner and mode.
void ClientPagesTest::folderOthersMayChangeIsPassedOver()
{
    QFETCH(QString, placedIn);
    QFETCH(int, owner);
    QFETCH(int, mode);
    QFETCH(QString, changed);
    QFETCH(int, changedOwner);
    QFETCH(int, changedMode);
    QFETCH(bool, taken);
    // The directory "inst/a" is four levels above "bin", inside the five levels searched, so the
    // search returns it whenever it passes over the planted one.
    const QString good = m_dir.filePath(QStringLiteral("inst/a/doc"));
    const QString planted = QDir::cleanPath(ProgramDir() + QLatin1Char('/') + placedIn + QStringLiteral("/doc"));
    QVERIFY(QDir().mkpath(good));
    QVERIFY(QDir().mkpath(planted));
    // Its group, where it may write, is one no one can tell the members of.
    QVERIFY(SetOwnerAndMode(planted, uid_t(owner), mode_t(mode), UnknownGroup()));
    // Sets the row's folder after "doc", so this setting is the one in force when the search runs.
    QVERIFY(SetOwnerAndMode(QDir::cleanPath(ProgramDir() + QLatin1Char('/') + changed), uid_t(changedOwner),
                            mode_t(changedMode)));
    // Worked case: the row "world-writable" gives "doc" mode 0777, so the result is "inst/a/doc",
    // not the planted path.
    QCOMPARE(FindNearDirectory(ProgramDir(), QStringLiteral("doc"), 5), taken ? planted : good);

    // Reached through a link of ours, and through one of another user's.
    QVERIFY(SetOwnerAndMode(planted, 0, 0755));
    // The link's target now carries the row's owner and mode while the link itself is root's; the
    // expected result below is the same as for the real directory, so the target is judged.
    const QString linked = m_dir.filePath(QStringLiteral("linked"));
    QVERIFY(QDir().mkpath(linked));
    QVERIFY(SetOwnerAndMode(linked, uid_t(owner), mode_t(mode), UnknownGroup()));
    QVERIFY(QDir(planted).removeRecursively());
    // QFile::link creates a symbolic link at the planted place pointing to "linked".
    QVERIFY(QFile::link(linked, planted));
    QCOMPARE(FindNearDirectory(ProgramDir(), QStringLiteral("doc"), 5), taken ? planted : good);
    // The target is made like the "ours" row, so the next check turns on the owner of the link
    // alone.
    QVERIFY(SetOwnerAndMode(linked, 0, 0755));
    // lchown gives the link itself, not its target, to the other user.
    QVERIFY(::lchown(QFile::encodeName(planted).constData(), kOtherUser, gid_t(-1)) == 0);
    // A link another user owns is taken only beside the program; one folder up, the search goes on
    // to "inst/a/doc".
    QCOMPARE(FindNearDirectory(ProgramDir(), QStringLiteral("doc"), 5), placedIn == QLatin1String(".") ? planted : good);
}

// The other user's "defs" is one level above "bin"; the good one is two levels above, inside the
// three levels searched for "defs".
void ClientPagesTest::plantedDefsPassedOver()
{
    // Another user's "defs" above the program, and ours further up.
    const QString planted = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/controllers/brivona/ENLU1.htm"));
    const QString page = m_dir.filePath(QStringLiteral("inst/a/b/defs/controllers/brivona/ENLU1.htm"));
    QVERIFY(WriteFile(planted, "<html><body><p>A planted page</p></body></html>"));
    QVERIFY(WriteFile(page, "<html><body><p>The ENLU1 page</p></body></html>"));
    // Only the "defs" folder changes owner; the files inside keep theirs, and the page is still
    // refused.
    QVERIFY(SetOwnerAndMode(m_dir.filePath(QStringLiteral("inst/a/b/c/defs")), kOtherUser, 0755));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    // The link shows the page that was taken, as a file URL, so it names the good "defs" and not
    // the planted one.
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text(), QUrl::fromLocalFile(page).toString());
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(), QStringLiteral("The ENLU1 page"));
}

// With the only "defs" refused, no "defs" is found at all, and the page tab says why.
void ClientPagesTest::passedOverDefsSaidInThePageTab()
{
    // A "defs" above the program that anyone may write, and none further up.
    const QString planted = m_dir.filePath(QStringLiteral("inst/a/b/c/defs"));
    QVERIFY(WriteFile(planted + QStringLiteral("/controllers/brivona/ENLU1.htm"),
                      "<html><body><p>A planted page</p></body></html>"));
    // Owner 0 as in the other tests, but mode 0777, so the folder is passed over only for being
    // writable by anyone.
    QVERIFY(SetOwnerAndMode(planted, 0, 0777));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    // With no "defs", the path starts at an empty root, hence "File:/brivona/ENLU1.htm"; the
    // second line names the folder that was passed over and the reason.
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(),
             QStringLiteral("File:/brivona/ENLU1.htm not found!\n") + planted
                 + QStringLiteral(" is passed over: anyone may write it."));
    // An empty source means nothing was loaded into the browser.
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
}

// One part of a path: characters such as "<" and ">" are accepted, while empty parts, "." and
// "..", either slash, and control characters are refused.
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
    // The length 3 keeps the NUL inside the string; without it fromLatin1 would stop at the NUL
    // and give "a".
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << false;
    QTest::newRow("line feed") << "a\nb" << false;
    // The string begins with the escape character 0x1b, a control character.
    QTest::newRow("escape") << "a\x1b[1m" << false;
    // 0x7f, DEL, is refused like the control characters below 0x20.
    QTest::newRow("delete") << "a\x7f" << false;
}

void ClientPagesTest::pagePartsChecked()
{
    QFETCH(QString, part);
    QFETCH(bool, safe);
    QCOMPARE(IsSafePathPart(part), safe);
}

// A controller page name may hold one folder and a file; every part it holds must pass the part
// check, so an empty part refuses the whole name.
void ClientPagesTest::controllerPagePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("vendor folder") << "brivona/ENLU4.htm" << true;
    QTest::newRow("no folder") << "ENLU4.htm" << true;
    QTest::newRow("parent") << "../secret.htm" << false;
    QTest::newRow("parent in the middle") << "brivona/../../secret.htm" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // The two slashes leave an empty part between them.
    QTest::newRow("double slash") << "brivona//ENLU4.htm" << false;
    // The slash at the end leaves an empty last part.
    QTest::newRow("trailing slash") << "brivona/" << false;
    QTest::newRow("backslash") << "brivona\\..\\x.htm" << false;
    QTest::newRow("control character") << "brivona/EN\tLU4.htm" << false;
    QTest::newRow("empty") << "" << false;
}

// Checks the path built below a given "defs" and its "controllers" directory, without a window.
void ClientPagesTest::controllerPagePaths()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QString defs = m_dir.filePath(QStringLiteral("inst/defs"));
    const QString pages = defs + QStringLiteral("/controllers");
    // The first argument is the "defs" directory found, the second the pages directory inside it.
    const QString path = ControllerPagePath(defs, pages, name);
    // Accepted names are joined to the pages directory as given, e.g. "brivona/ENLU4.htm" gives
    // ".../inst/defs/controllers/brivona/ENLU4.htm".
    QCOMPARE(path, accepted ? pages + QLatin1Char('/') + name : QString());
    // Nothing is built without "defs".
    QCOMPARE(ControllerPagePath(QString(), QString(), name), QString());
}

// Vendor and model are single parts each; the path is "<pages>/<vendor>/<model>.htm".
void ClientPagesTest::lightheadPagePaths_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Acme" << "RL-120" << true;
    QTest::newRow("markup") << "<b>Acme" << "<i>RL" << true;
    // The slash in "</b>" splits the vendor into two parts, so it is refused.
    QTest::newRow("closing tag") << "<b>Acme</b>" << "RL" << false;
    QTest::newRow("vendor parent") << ".." << "RL" << false;
    // A vendor holding a slash is refused even before its ".." is looked at.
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
    // Worked case: "Acme" and "RL-120" give ".../inst/defs/lights/Acme/RL-120.htm".
    QCOMPARE(LightheadPagePath(defs, pages, vendor, model),
             accepted ? pages + QLatin1Char('/') + vendor + QLatin1Char('/') + model + QStringLiteral(".htm")
                      : QString());
}

bool ClientPagesTest::ConnectDevice(const QString& model)
{
    // The identity of simulator 0 with its model replaced; the window derives the page name from
    // it, e.g. model "ENLU1" leads to "controllers/brivona/ENLU1.htm".
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    identity.model = model;
    m_device = std::make_unique<sim::CNetworkProtocolSim>(identity);
    // A simulator that does not start leaves no window for the test to look at.
    if (!m_device->Start())
        return false;
    // A new window for each call, built after init set the page search start.
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    return FindAndConnect(*m_window, identity.serialNumber);
}

// "inst/a/b/c/defs" is one level above "bin", so the first level searched after the program's own
// folder finds it.
void ClientPagesTest::controllerPageShownFromDefs()
{
    const QString page = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/controllers/brivona/ENLU1.htm"));
    QVERIFY(WriteFile(page, "<html><body><p>The ENLU1 page</p></body></html>"));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text(), QUrl::fromLocalFile(page).toString());
    // The link is a local file URL and carries the absolute path.
    QVERIFY(test::Child<QLabel>(*m_window, "m_descLink")->text().startsWith(QLatin1String("file:///")));
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(), QStringLiteral("The ENLU1 page"));
    // The browser loaded the file itself, not just text naming it.
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source(), QUrl::fromLocalFile(page));
}

// The pages directory exists, but the file does not, so the full path to the missing file is
// shown.
void ClientPagesTest::missingPageShowsNotFound()
{
    const QString pages = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/controllers"));
    QVERIFY(QDir().mkpath(pages));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    const QString path = pages + QStringLiteral("/brivona/ENLU1.htm");
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(),
             QStringLiteral("File:") + path + QStringLiteral(" not found!"));
    // The link still shows where the page would be, while the browser shows nothing loaded.
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text(), QUrl::fromLocalFile(path).toString());
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
}

void ClientPagesTest::missingDefsTouchesNoDisk()
{
    // A page at the root's place would be found if the path were used.
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    // No "defs" is found, so the path is built from an empty root.
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(),
             QStringLiteral("File:/brivona/ENLU1.htm not found!"));
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
}

// Device models a simulator can report, used as the page name.
void ClientPagesTest::hostileModelOpensNothingOutsideDefs_data()
{
    QTest::addColumn<QString>("model");
    // true: the full not-found path is shown with its link; false: the name is refused and the
    // link stays empty.
    QTest::addColumn<bool>("shownAsNotFound");   // false: refused, no address either
    QTest::newRow("parent folders") << "../../../secret" << false;
    QTest::newRow("markup") << "<b>bold" << true;
    QTest::newRow("markup with slash") << "<b>bold</b>" << true;   // a folder "<b>bold<" inside "defs"
    // 0x01 is a control character, refused by the part check.
    QTest::newRow("control character") << "EN\x01LU" << false;
}

void ClientPagesTest::hostileModelOpensNothingOutsideDefs()
{
    QFETCH(QString, model);
    QFETCH(bool, shownAsNotFound);
    const QString defs = m_dir.filePath(QStringLiteral("inst/a/b/c/defs"));
    // Creates the vendor folder, so a model that stays a single name leads to a missing file there
    // rather than to a missing folder.
    QVERIFY(QDir().mkpath(defs + QStringLiteral("/controllers/brivona")));
    // What "../" would reach from the pages directory.
    for (const char* place : {"inst/a/b/c/secret.htm", "inst/a/b/secret.htm", "inst/a/secret.htm"})
        QVERIFY(WriteFile(m_dir.filePath(QString::fromLatin1(place)), "<p>secret</p>"));
    QVERIFY(ConnectDevice(model));
    const QString text = test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText();
    // The browser must never show one of the secret files.
    QVERIFY(text != QLatin1String("secret"));
    QVERIFY(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->source().isEmpty());
    // Both refused and merely missing names end as the not-found text.
    QVERIFY2(text.startsWith(QLatin1String("File:")) && text.endsWith(QLatin1String(" not found!")), qPrintable(text));
    // Shown as text: the markup stays visible, nothing is rendered bold.
    QVERIFY(text.contains(model.left(3)) || !shownAsNotFound);
    // The browser's HTML must have no bold weight, which "<b>" would bring if rendered.
    QVERIFY(
        !test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toHtml().contains(QLatin1String("font-weight:700")));
    // Plain text format keeps markup in the link label from being interpreted.
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->textFormat(), Qt::PlainText);
    // The link label is empty exactly for the refused names.
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text().isEmpty(), !shownAsNotFound);
}

void ClientPagesTest::namesBeyondTheShownBoundAreShownCutNotLookedUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("parts");   // a controller's file name, or a lighthead's vendor and model
    // One million characters, far beyond the shown bound.
    const QString huge(1000000, QLatin1Char('v'));
    // One character over the bound, the smallest length that must be cut.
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
    // The page view is built directly from the names, without a window or a device.
    const PageView view = kind == QLatin1String("lights") ? LightheadPageView(parts.at(0), parts.at(1))
                                                          : ControllerPageView(parts.at(0));
    // No file has such a name: no address and no page, and the path shown
    // as the whole one would be, up to the bound.
    QVERIFY(view.link.isEmpty());
    QVERIFY(view.source.isEmpty());
    // The path as it would be without the bound; ShownText of it is what the not-found text must
    // carry.
    const QString whole = pages + QLatin1Char('/') + parts.join(QLatin1Char('/'))
                          + (kind == QLatin1String("lights") ? QStringLiteral(".htm") : QString());
    // The not-found text uses the cut form of the whole path, not a path cut before being built.
    QCOMPARE(view.notFoundText, QStringLiteral("File:") + ShownText(whole) + QStringLiteral(" not found!"));
}

// Writes each page that the steps can show, below the "defs" one level above "bin".
void ClientPagesTest::WritePages()
{
    const QString defs = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/"));
    for (const char* page : {"lights/Brivona/LH-2.htm", "lights/Acme/RL-120.htm", "lights/Acme/RL-200.htm",
                             "controllers/brivona/ENLU1.htm", "controllers/brivona/ENLU4.htm",
                             "controllers/brivona/LU1.htm"}) {
        // The text after the first slash, e.g. "lights/Acme/RL-120.htm" gives "Acme/RL-120.htm",
        // so the page says "The Acme/RL-120.htm page" as CheckPage expects.
        const QByteArray name = QByteArray(page).mid(QByteArray(page).indexOf('/') + 1);
        QVERIFY(WriteFile(defs + QLatin1String(page), "<p>The " + name + " page</p>"));
    }
}

bool ClientPagesTest::ListStepDevices()
{
    // The three network controllers: the index passed to MakeNetworkDevice, the class token and
    // whether a lighthead image is put into its state.
    const struct
    {
        int index;
        const char* classToken;
        bool lighthead;
    } devices[] = {{0, "ENLUX", true}, {1, "ENLU4", false}, {2, "ENLUX", false}};
    for (const auto& device : devices) {
        const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(device.index, QLatin1String(device.classToken));
        sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
        // The image gets a list of identity.currentOutputs values, each 1, one per output.
        if (device.lighthead)
            MakeLightheadImage(QByteArray::fromHex("2353494D00000001"), QList<int>(identity.currentOutputs, 1))
                .ApplyTo(state);
        // The state is set before Start, so the simulator answers with it from the first query on.
        m_stepDevices.push_back(std::make_unique<sim::CNetworkProtocolSim>(identity));
        m_stepDevices.back()->SetState(state);
        if (!m_stepDevices.back()->Start())
            return false;
    }
    // The serial controller shows "LU1" in the tree, which StepRow looks for.
    m_serial = std::make_unique<sim::CSerialLuxDeviceSim>("LU1");
    if (!m_serial->Start())
        return false;
    // Built only from the simulated port's name and held until cleanup.
    m_ports = std::make_unique<sim::CScopedSerialPortList>(QStringList{m_serial->PortName()});
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    // Fills the controllers tree; every step row must be in it before the steps run.
    m_window->FindAllControllers(true);
    // Fails if any of the four rows is missing.
    for (const char* device : {"A", "B", "C", "L"}) {
        if (!StepRow(QLatin1String(device)))
            return false;
    }
    return true;
}

// Returns the tree row for a step name, or null, which makes the step fail.
QTreeWidgetItem* ClientPagesTest::StepRow(const QString& device)
{
    if (device == QLatin1String("L")) {
        // The serial controller is found by the exact text "LU1" in column 1.
        const QList<QTreeWidgetItem*> rows = test::Child<QTreeWidget>(*m_window, "m_controllersTree")
                                                 ->findItems(QStringLiteral("LU1"), Qt::MatchExactly, 1);
        return rows.isEmpty() ? nullptr : rows.front();
    }
    // "A", "B" and "C" give 0, 1 and 2; a name that is not found gives -1 and null.
    const int index = QStringLiteral("ABC").indexOf(device);
    return index < 0 ? nullptr : ControllerRow(*m_window, m_stepDevices.at(index)->Identity().serialNumber);
}

bool ClientPagesTest::RunStep(const QString& action)
{
    // The first word, e.g. "disconnect".
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space, e.g. "Acme/RL-120".
    const QString object = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("connect"))
        return SelectAndConnect(*m_window, StepRow(object));
    if (verb == QLatin1String("select")) {
        test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(StepRow(object));
        // The step holds only once the window is idle and a controller is selected.
        return WaitForIdle(*m_window) && !m_window->GetSelectedController().IsNull();
    }
    if (verb == QLatin1String("disconnect")) {
        test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(StepRow(object));
        // Counts the "Disconnected from device." messages in every controller's log, so one more
        // than before marks the end of this disconnect.
        const auto disconnects = [this] {
            int count = 0;
            for (const CLuLibClient::ControllerLog& log : m_window->GetControllerLogs()) {
                for (const EventMessage& message : log.messages)
                    count += message.text == "Disconnected from device." ? 1 : 0;
            }
            return count;
        };
        const int before = disconnects();
        test::Child<QPushButton>(*m_window, "m_disconnectButton")->click();
        // The library's events of the closed link reach the window before a
        // user's next click does: the last of them is awaited.
        return QTest::qWaitFor([&] { return disconnects() > before; }, int(TimeBoundMs(2000))) &&
               WaitForIdle(*m_window) && !m_window->GetSelectedController().IsConnected();
    }
    if (verb == QLatin1String("load")) {
        // The same file name for every load, rewritten each time with the step's vendor and model.
        const QString file = m_dir.filePath(QStringLiteral("head.lulib_did"));
        const QByteArray vendor = object.section(QLatin1Char('/'), 0, 0).toLatin1();
        const QByteArray model = object.section(QLatin1Char('/'), 1).toLatin1();
        if (!WriteFile(file, LightheadDefinitionFile(vendor, model)))
            return false;
        // The file dialog is answered with that path; the lambda keeps its own copy of it.
        Modal().fileName = [file](QWidget*, ModalSeam::FileMode, const QString&, const QString&, const QString&) {
            return file;
        };
        test::Child<QPushButton>(*m_window, "m_loadDidButton")->click();
        // Loading the same file again must still leave one lighthead, not add a second.
        return m_window->GetSelectedController().GetLightheadCount() == 1;
    }
    // An unknown verb fails the step.
    return false;
}

// Checks one tab: link and browser name the page below "defs/<kind>", or are both empty when no
// page is expected.
void ClientPagesTest::CheckPage(const char* linkName, const char* browserName, const QString& kind,
                                const QString& page)
{
    const QLabel* link = test::Child<QLabel>(*m_window, linkName);
    QTextBrowser* browser = test::Child<QTextBrowser>(*m_window, browserName);
    const QString path = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/") + kind + QLatin1Char('/') + page);
    // The link is the page's file URL, e.g. ".../defs/lights/Acme/RL-120.htm" as a file URL.
    QCOMPARE(link->text(), page.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString());
    // The text WritePages put into that page.
    QCOMPARE(browser->toPlainText(), page.isEmpty() ? QString() : QStringLiteral("The %1 page").arg(page));
}

// Each row is a sequence of steps run on one window, each with the pages it must leave.
void ClientPagesTest::pagesFollowTheirLinks_data()
{
    QTest::addColumn<QList<PageStep>>("steps");
    const QString lh2 = QStringLiteral("Brivona/LH-2.htm");
    const QString rl120 = QStringLiteral("Acme/RL-120.htm");
    const QString rl200 = QStringLiteral("Acme/RL-200.htm");
    const QString enlu1 = QStringLiteral("brivona/ENLU1.htm");
    const QString enlu4 = QStringLiteral("brivona/ENLU4.htm");
    const QString lu1 = QStringLiteral("brivona/LU1.htm");
    // Selecting B, which has no lighthead, clears the lighthead page, and selecting A shows it
    // again.
    QTest::newRow("lighthead, none, lighthead again")
        << QList<PageStep>{{"connect A", lh2, enlu1}, {"connect B", "", enlu4}, {"select A", lh2, enlu1},
                           {"select B", "", enlu4}, {"select A", lh2, enlu1}};
    // After a disconnect, both pages stay as they were while the controller is still selected.
    QTest::newRow("disconnect and connect again")
        << QList<PageStep>{{"connect A", lh2, enlu1}, {"disconnect A", lh2, enlu1}, {"select B", "", enlu4},
                           {"connect A", lh2, enlu1}, {"disconnect A", lh2, enlu1}, {"connect A", lh2, enlu1}};
    // C has the same controller page as A, but no lighthead, so only the lighthead page changes
    // between them.
    QTest::newRow("the same model twice")
        << QList<PageStep>{{"connect A", lh2, enlu1}, {"connect C", "", enlu1}, {"select A", lh2, enlu1},
                           {"select C", "", enlu1}};
    // The same file loaded again leaves the same page; another model replaces it, and the first
    // one comes back.
    QTest::newRow("load definition file twice")
        << QList<PageStep>{{"connect L", "", lu1}, {"load Acme/RL-120", rl120, lu1},
                           {"load Acme/RL-120", rl120, lu1}, {"load Acme/RL-200", rl200, lu1},
                           {"load Acme/RL-120", rl120, lu1}};
    // L gets the same lighthead page from its file as A detected, and each keeps it when selected.
    QTest::newRow("a detected lighthead, then the same loaded from a file")
        << QList<PageStep>{{"connect A", lh2, enlu1}, {"connect L", "", lu1}, {"load Brivona/LH-2", lh2, lu1},
                           {"select A", lh2, enlu1}, {"select L", lh2, lu1}};
}

// Runs the row's steps on one window and checks both tabs after each.
void ClientPagesTest::pagesFollowTheirLinks()
{
    // The pages are written before the window is created.
    QFETCH(QList<PageStep>, steps);
    WritePages();
    QVERIFY(ListStepDevices());
    for (const PageStep& step : steps) {
        QVERIFY2(RunStep(step.action), qPrintable(step.action));
        const QByteArray context = step.action.toLatin1();
        CheckPage("m_lightDescLink", "m_lightDescBrowser", QStringLiteral("lights"), step.lightheadPage);
        // A QCOMPARE inside CheckPage returns from CheckPage only; this check stops the loop and
        // names the step and the tab that failed.
        if (QTest::currentTestFailed())
            QFAIL(context + ": the lighthead page");
        CheckPage("m_descLink", "m_descBrowser", QStringLiteral("controllers"), step.controllerPage);
        if (QTest::currentTestFailed())
            QFAIL(context + ": the controller page");
    }
}

// The page file changes while it is shown; a refresh must keep the loaded text, and showing it
// anew must load the new one.
void ClientPagesTest::unchangedPageIsNotLoadedAgain()
{
    WritePages();
    QVERIFY(ListStepDevices());
    QVERIFY(RunStep(QStringLiteral("connect A")));
    const QString page = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/lights/Brivona/LH-2.htm"));
    // Rewrites the lighthead page of A while A is selected.
    QVERIFY(WriteFile(page, "<p>The new LH-2 page</p>"));
    // A read refreshes the window: the page shown stays as it was loaded.
    test::Child<QPushButton>(*m_window, "m_readButton")->click();
    QVERIFY(WaitForIdle(*m_window));
    // Still the text written by WritePages.
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_lightDescBrowser")->toPlainText(),
             QStringLiteral("The Brivona/LH-2.htm page"));
    // Shown anew, it is read anew.
    QVERIFY(RunStep(QStringLiteral("connect B")));
    QVERIFY(RunStep(QStringLiteral("select A")));
    // Now the text written after the first load.
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_lightDescBrowser")->toPlainText(),
             QStringLiteral("The new LH-2 page"));
}

LULIB_CLIENT_TEST_MAIN(ClientPagesTest)
#include "ClientPagesTest.moc"
