// Description pages: finding "defs" and "doc" near the program, the checked
// page paths for names that come from devices and files, and the pages in
// the window.
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "WindowChild.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <sys/stat.h>
#include <unistd.h>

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
    void folderOthersMayChangeIsPassedOver_data();
    void folderOthersMayChangeIsPassedOver();
    void plantedDefsPassedOver();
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

private:
    // A program directory "inst/a/b/c/bin" inside the temporary directory.
    QString ProgramDir() const { return m_dir.filePath(QStringLiteral("inst/a/b/c/bin")); }
    bool ConnectDevice(const QString& model);

    QTemporaryDir m_dir;
    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientPagesTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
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

namespace {

// A user the tests do not run as.
constexpr uid_t kOtherUser = 65534;

bool SetOwnerAndMode(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), owner, gid_t(-1)) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

void ClientPagesTest::folderOthersMayChangeIsPassedOver_data()
{
    // "doc" one level above the program, in the folder "c"; a good one
    // further up, in "a", where the search goes on to.
    QTest::addColumn<QString>("placedIn");   // relative to the program's directory
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("changed");    // a folder above it, relative to the program's directory
    QTest::addColumn<int>("changedOwner");
    QTest::addColumn<int>("changedMode");
    QTest::addColumn<bool>("taken");
    const int root = 0;
    const int other = int(kOtherUser);
    QTest::newRow("ours") << ".." << root << 0755 << ".." << root << 0755 << true;
    QTest::newRow("another user's") << ".." << other << 0755 << ".." << root << 0755 << false;
    QTest::newRow("world-writable") << ".." << root << 0777 << ".." << root << 0755 << false;
    QTest::newRow("group-writable") << ".." << root << 0775 << ".." << root << 0755 << false;
    QTest::newRow("sticky and world-writable") << ".." << root << 01777 << ".." << root << 0755 << false;
    QTest::newRow("ours in a world-writable folder") << ".." << root << 0755 << ".." << root << 0777 << false;
    QTest::newRow("ours in a folder another user owns") << ".." << root << 0755 << ".." << other << 0755 << false;
    // As in /tmp: no one else may rename or remove it.
    QTest::newRow("ours in a sticky world-writable folder") << ".." << root << 0755 << ".." << root << 01777 << true;
    QTest::newRow("another user's in a sticky folder") << ".." << other << 0755 << ".." << root << 01777 << false;
    QTest::newRow("ours in another user's sticky folder") << ".." << root << 0755 << ".." << other << 01777 << false;
    QTest::newRow("a folder further up world-writable") << ".." << root << 0755 << "../.." << root << 0777 << false;
    // The program's own folder is as much the program's as its file.
    QTest::newRow("another user's beside the program") << "." << other << 0777 << "." << root << 0755 << true;
}

void ClientPagesTest::folderOthersMayChangeIsPassedOver()
{
    QFETCH(QString, placedIn);
    QFETCH(int, owner);
    QFETCH(int, mode);
    QFETCH(QString, changed);
    QFETCH(int, changedOwner);
    QFETCH(int, changedMode);
    QFETCH(bool, taken);
    const QString good = m_dir.filePath(QStringLiteral("inst/a/doc"));
    const QString planted = QDir::cleanPath(ProgramDir() + QLatin1Char('/') + placedIn + QStringLiteral("/doc"));
    QVERIFY(QDir().mkpath(good));
    QVERIFY(QDir().mkpath(planted));
    QVERIFY(SetOwnerAndMode(planted, uid_t(owner), mode_t(mode)));
    QVERIFY(SetOwnerAndMode(QDir::cleanPath(ProgramDir() + QLatin1Char('/') + changed), uid_t(changedOwner),
                            mode_t(changedMode)));
    QCOMPARE(FindNearDirectory(ProgramDir(), QStringLiteral("doc"), 5), taken ? planted : good);

    // Reached through a link of ours, and through one of another user's.
    QVERIFY(SetOwnerAndMode(planted, 0, 0755));
    const QString linked = m_dir.filePath(QStringLiteral("linked"));
    QVERIFY(QDir().mkpath(linked));
    QVERIFY(SetOwnerAndMode(linked, uid_t(owner), mode_t(mode)));
    QVERIFY(QDir(planted).removeRecursively());
    QVERIFY(QFile::link(linked, planted));
    QCOMPARE(FindNearDirectory(ProgramDir(), QStringLiteral("doc"), 5), taken ? planted : good);
    QVERIFY(SetOwnerAndMode(linked, 0, 0755));
    QVERIFY(::lchown(QFile::encodeName(planted).constData(), kOtherUser, gid_t(-1)) == 0);
    QCOMPARE(FindNearDirectory(ProgramDir(), QStringLiteral("doc"), 5), placedIn == QLatin1String(".") ? planted : good);
}

void ClientPagesTest::plantedDefsPassedOver()
{
    // Another user's "defs" above the program, and ours further up.
    const QString planted = m_dir.filePath(QStringLiteral("inst/a/b/c/defs/controllers/brivona/ENLU1.htm"));
    const QString page = m_dir.filePath(QStringLiteral("inst/a/b/defs/controllers/brivona/ENLU1.htm"));
    QVERIFY(WriteFile(planted, "<html><body><p>A planted page</p></body></html>"));
    QVERIFY(WriteFile(page, "<html><body><p>The ENLU1 page</p></body></html>"));
    QVERIFY(SetOwnerAndMode(m_dir.filePath(QStringLiteral("inst/a/b/c/defs")), kOtherUser, 0755));
    QVERIFY(ConnectDevice(QStringLiteral("ENLU1")));
    QCOMPARE(test::Child<QLabel>(*m_window, "m_descLink")->text(), QUrl::fromLocalFile(page).toString());
    QCOMPARE(test::Child<QTextBrowser>(*m_window, "m_descBrowser")->toPlainText(), QStringLiteral("The ENLU1 page"));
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

LULIB_CLIENT_TEST_MAIN(ClientPagesTest)
#include "ClientPagesTest.moc"
