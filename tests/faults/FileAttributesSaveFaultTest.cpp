// Parameter files with an ACL, in a folder with a default ACL, or with
// extended attributes, saved through the C API by their owner in a folder of
// theirs, on a small tmpfs of the test's own mount namespace. The file stays
// the same file: its ACL entries and mask, its group and other bits, every
// attribute and what another user may do with it are as before; where a new
// file cannot carry an attribute the old file is written in place. On a
// full disk the save fails and changes nothing, unless it writes in place
// and the old file's blocks hold the new bytes.
#include "AttributeCases.h"
#include "CActingAsUser.h"
#include "CCopiesHome.h"
#include "FolderState.h"
#include "KeptFileCases.h"
#include "NetworkFaultFixture.h"
#include "SaveCases.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <tuple>

namespace lulib::faults {

namespace {

using test::AttributeCase;
using test::Disk;

ino_t InodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

bool SaveParams(ILuController* controller, const QString& path)
{
    return lulib_ILuController_SaveParamsToFile(controller, QFile::encodeName(path).constData());
}

std::string AccessText(const std::optional<test::Access>& access)
{
    if (!access)
        return "not asked: the thread could not act as the other user";
    return std::string(access->read ? "reads" : "cannot read") + ", " + (access->write ? "writes" : "cannot write");
}

} // namespace

class FileAttributesSaveFaultTest : public NetworkFaultFixture,
                                    public ::testing::WithParamInterface<std::tuple<AttributeCase, Disk>>
{
protected:
    void SetUp() override
    {
        NetworkFaultFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_disk.emplace(test::CSmallTmpfs::kDefaultSize, test::InodesFor(std::get<0>(GetParam())));
        QString reason;
        ASSERT_TRUE(m_disk->IsMounted(&reason)) << reason.toStdString();
        CFaultyNetworkSim& device = AddDevice(0);
        m_controller = Find(device);
        ASSERT_NE(m_controller, nullptr);
        lulib_ILuController_SetRunningMode(m_controller, LULIB_RUNNING_MODE_CONTINUOUS);
    }

    std::optional<test::CSmallTmpfs> m_disk;
    ILuController* m_controller = nullptr;
};

TEST_P(FileAttributesSaveFaultTest, SaveKeepsTheAclAndAttributes)
{
    const auto& [c, disk] = GetParam();
    const QString folder = m_disk->FilePath(QStringLiteral("owners-folder"));
    QString path;
    QString reason;
    const test::Prepared prepared = test::PrepareAttributeFile(folder, c, path, reason);
    if (prepared == test::Prepared::NoAcls)
        GTEST_SKIP() << "the file system has no ACLs: " << reason.toStdString();
    ASSERT_EQ(prepared, test::Prepared::Done) << reason.toStdString();
    ASSERT_TRUE(test::PrepareDisk(*m_disk, disk));

    // The bytes the library gives, saved where there is room.
    QTemporaryDir roomy;
    const QString reference = roomy.filePath(QStringLiteral("set.lulib_par"));
    ASSERT_TRUE(SaveParams(m_controller, reference));
    const QByteArray content = test::FileBytes(reference);

    const test::FolderState before = test::StateOf(folder);
    const std::optional<test::Access> accessBefore = test::AccessOf(path, test::OtherUser());
    ASSERT_TRUE(accessBefore.has_value());
    const ino_t inodeBefore = InodeOf(path);
    const qint64 freeBefore = m_disk->FreeBytes();
    const bool mustWork = test::SaveMustWork(c.writesInPlace, disk, path, content.size());
    // Where the copy of the old bytes goes when the file's own folder cannot
    // take it (a full disk): a roomy disk.
    test::CCopiesHome copiesHome(test::GroupMember());
    ASSERT_TRUE(copiesHome.IsReady(&reason)) << reason.toStdString();
    bool saved = false;
    {
        const test::CActingAsUser owner(test::GroupMember());
        ASSERT_TRUE(owner.IsActing(&reason)) << reason.toStdString();
        saved = SaveParams(m_controller, path);
    }

    EXPECT_EQ(saved, mustWork);
    EXPECT_EQ(copiesHome.Copies(), QStringList());
    const test::FolderState expected =
        saved ? test::StateAfterSave(folder, before, path, content, test::GroupMember()) : before;
    EXPECT_EQ(test::Difference(expected, test::StateOf(folder)).toStdString(), "");
    EXPECT_EQ(AccessText(test::AccessOf(path, test::OtherUser())), AccessText(accessBefore)) << "the other user";
    if (saved)
        EXPECT_EQ(InodeOf(path) == inodeBefore, c.writesInPlace)
            << (c.writesInPlace ? "not written in place" : "written in place, not through a new file");
    else
        EXPECT_EQ(m_disk->FreeBytes(), freeBefore);
}

INSTANTIATE_TEST_SUITE_P(Files, FileAttributesSaveFaultTest,
                         ::testing::Combine(::testing::ValuesIn(test::AttributeCases()),
                                            ::testing::Values(Disk::Roomy, Disk::Full)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Disk::Roomy ? "OnARoomyDisk" : "OnAFullDisk");
                         });

} // namespace lulib::faults

namespace lulib::test {

void PrintTo(const AttributeCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace lulib::test
