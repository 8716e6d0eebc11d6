// Which "doc" above the program is taken, asked of the system as a user
// without privileges sees it: trees that user made with umask 002 and 022,
// their folders' groups (the test's own user and group databases), modes,
// access lists and links on the way, and the sentence said for a folder
// passed over.
#include "AclText.h"
#include "CActingAsUser.h"
#include "CScopedUmask.h"
#include "CSmallTmpfs.h"
#include "CTestUserDatabase.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace lulib;
using namespace lulib::test;

namespace {

using Accounts = CTestUserDatabase;

// What root changes in the tree after the user made it.
enum class AccessList
{
    None,
    AnotherUser,    // user:lulib-mate:rwx
    OwnGroup,       // group:lulib-me:rwx, which only root shares
    SharedGroup,    // group:lulib-team:rwx
};

// The access list of a folder of mode 0755 with one more entry that may
// write, in the acl tools' order of entries.
QString AccessListText(AccessList list)
{
    const QString groupMayWrite = QStringLiteral("user::rwx,group::r-x,group:%1:rwx,mask::rwx,other::r-x");
    switch (list) {
    case AccessList::None:
        break;
    case AccessList::AnotherUser:
        return QStringLiteral("user::rwx,user:%1:rwx,group::r-x,mask::rwx,other::r-x").arg(Accounts::kMate);
    case AccessList::OwnGroup:
        return groupMayWrite.arg(Accounts::kMyGroup);
    case AccessList::SharedGroup:
        return groupMayWrite.arg(Accounts::kTeamGroup);
    }
    return QString();
}

bool SetAccessList(const QString& folder, AccessList list)
{
    if (list == AccessList::None)
        return true;
    const QByteArray value = AclValue(AccessListText(list));
    return !value.isEmpty()
           && ::setxattr(QFile::encodeName(folder).constData(), kAccessAcl, value.constData(), size_t(value.size()), 0)
                  == 0;
}

} // namespace

class ClientSafeFoldersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folderTakenAsTheSystemSaysWhoMayWrite_data();
    void folderTakenAsTheSystemSaysWhoMayWrite();

private:
    std::unique_ptr<CTestUserDatabase> m_accounts;
};

void ClientSafeFoldersTest::initTestCase()
{
    m_accounts = std::make_unique<CTestUserDatabase>();
    QString reason;
    QVERIFY2(m_accounts->IsMounted(&reason), qPrintable(reason));
}

void ClientSafeFoldersTest::folderTakenAsTheSystemSaysWhoMayWrite_data()
{
    // The user makes "inst/a/b/c/bin" (the program's folder) and
    // "inst/a/b/c/doc" in a folder of its own; with 'linkB' "inst/a/b" is
    // its link to "real-b", where the rest lies. Root then gives 'changed'
    // the group and mode given (-1: as made), the access list, and the
    // link its owner. 'why' is what the passed-over sentence says after
    // the folder's path ("" when it is taken); "{tree}" is the user's folder.
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("linkB");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("accessList");
    QTest::addColumn<QString>("why");
    const QString doc = QStringLiteral("inst/a/b/c/doc");
    const QString c = QStringLiteral("inst/a/b/c");
    const int team = int(Accounts::kTeamGroup);
    const int crew = int(Accounts::kCrewGroup);
    const int mine = int(Accounts::kMyGroup);
    const uint me = Accounts::kMe;
    const uint mate = Accounts::kMate;
    const int none = int(AccessList::None);
    const QString teamWrites = QStringLiteral("%1 may be written by the group \"lulib-team\", which has other members");
    for (const int mask : {002, 022}) {
        const auto row = [mask](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("umask %1: %2").arg(mask, 3, 8, QLatin1Char('0')).arg(
                QLatin1String(name))));
        };
        row("as made") << mask << false << me << doc << -1 << -1 << none << "";
        row("0775, its own group") << mask << false << me << doc << mine << 0775 << none << "";
        row("0775, a group with another member") << mask << false << me << doc << team << 0775 << none
                                                 << teamWrites.arg(QStringLiteral("it"));
        row("0775, another user's primary group")
            << mask << false << me << doc << crew << 0775 << none
            << "it may be written by the group \"lulib-crew\", which has other members";
        row("0775, a group the system does not know")
            << mask << false << me << doc << int(Accounts::kUnknownGroup) << 0775 << none
            << "it may be written by the group 61099, which the system does not know";
        row("0755, a group with another member") << mask << false << me << doc << team << 0755 << none << "";
        row("0777") << mask << false << me << doc << -1 << 0777 << none << "anyone may write it";
        row("01777 above") << mask << false << me << c << -1 << 01777 << none << "";
        row("0777 above") << mask << false << me << c << -1 << 0777 << none << "anyone may write {tree}/inst/a/b/c";
        row("0775 above, a group with another member")
            << mask << false << me << c << team << 0775 << none << teamWrites.arg(QStringLiteral("{tree}/inst/a/b/c"));
        row("its own link in the middle") << mask << true << me << doc << -1 << -1 << none << "";
        row("another user's link in the middle")
            << mask << true << mate << doc << -1 << -1 << none
            << "the link {tree}/inst/a/b on its path belongs to another user, \"lulib-mate\"";
        row("its own link in the middle to a folder of a shared group")
            << mask << true << me << "real-b" << team << 0775 << none << teamWrites.arg(QStringLiteral("{tree}/real-b"));
        row("an access list letting another user write")
            << mask << false << me << doc << mine << 0755 << int(AccessList::AnotherUser)
            << "it may be written by another user, \"lulib-mate\", through its access list";
        // The mode's group bits are the list's mask: the folder's group
        // (another's) may only read, as its entry says.
        row("an access list letting its own group write, in a shared group that may read")
            << mask << false << me << doc << team << 0755 << int(AccessList::OwnGroup) << "";
        row("an access list letting a shared group write")
            << mask << false << me << doc << mine << 0755 << int(AccessList::SharedGroup) << teamWrites.arg(QStringLiteral("it"));
    }
}

void ClientSafeFoldersTest::folderTakenAsTheSystemSaysWhoMayWrite()
{
    QFETCH(int, mask);
    QFETCH(bool, linkB);
    QFETCH(uint, linkOwner);
    QFETCH(QString, changed);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(int, accessList);
    QFETCH(QString, why);
    CSmallTmpfs disk(1024 * 1024);
    QString reason;
    QVERIFY2(disk.IsMounted(&reason), qPrintable(reason));
    // The user's own folder, as the system would have made it.
    const QString tree = disk.FilePath(QStringLiteral("home"));
    QVERIFY(::mkdir(QFile::encodeName(tree).constData(), 0777 & ~mode_t(mask)) == 0);
    QVERIFY(::chown(QFile::encodeName(tree).constData(), Accounts::kMe, Accounts::kMyGroup) == 0);
    const QDir home(tree);
    const QString program = home.filePath(QStringLiteral("inst/a/b/c/bin"));
    const QString doc = home.filePath(QStringLiteral("inst/a/b/c/doc"));
    {
        CActingAsUser me(Accounts::Me());
        QVERIFY2(me.IsActing(&reason), qPrintable(reason));
        const CScopedUmask madeWith{mode_t(mask)};
        if (linkB) {
            QVERIFY(home.mkpath(QStringLiteral("inst/a")) && home.mkpath(QStringLiteral("real-b/c/bin"))
                    && home.mkpath(QStringLiteral("real-b/c/doc")));
            QVERIFY(QFile::link(QStringLiteral("../../real-b"), home.filePath(QStringLiteral("inst/a/b"))));
        } else {
            QVERIFY(home.mkpath(QStringLiteral("inst/a/b/c/bin")) && home.mkpath(QStringLiteral("inst/a/b/c/doc")));
        }
    }
    const QByteArray changedPath = QFile::encodeName(home.filePath(changed));
    QVERIFY(group < 0 || ::chown(changedPath.constData(), uid_t(-1), gid_t(group)) == 0);
    QVERIFY(mode < 0 || ::chmod(changedPath.constData(), mode_t(mode)) == 0);
    QVERIFY(SetAccessList(home.filePath(changed), AccessList(accessList)));
    if (linkB)
        QVERIFY(::lchown(QFile::encodeName(home.filePath(QStringLiteral("inst/a/b"))).constData(), linkOwner,
                         gid_t(-1))
                == 0);

    CActingAsUser me(Accounts::Me());
    QVERIFY2(me.IsActing(&reason), qPrintable(reason));
    QStringList passedOver;
    const QString found = FindNearDirectory(program, QStringLiteral("doc"), 5, &passedOver);
    QCOMPARE(found, why.isEmpty() ? doc : QString());
    QCOMPARE(passedOver, why.isEmpty() ? QStringList()
                                       : QStringList{doc + QStringLiteral(" is passed over: ")
                                                     + QString(why).replace(QStringLiteral("{tree}"), tree)
                                                     + QLatin1Char('.')});
}

LULIB_CLIENT_TEST_MAIN(ClientSafeFoldersTest)
#include "ClientSafeFoldersTest.moc"
