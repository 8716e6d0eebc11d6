// Saves through the C API that write the old file in place (a file with a
// second link, another owner's file, a folder the saver may not write) and
// meet an error at one step: the first write or one half-way, the cut to
// the new length, the flush, the copy of the old bytes. The save returns
// false and every name of the file reads its old bytes again, with nothing
// left beside it or in the saver's folder for copies. Where even putting
// the old bytes back fails (the disk stays broken), the copy stays where
// the saver finds it, holding the old bytes, the saver's own with mode 0600.
// And a copy never goes where another user could take its place.
#include "CActingAsUser.h"
#include "CCopiesHome.h"
#include "CInjectedFileFault.h"
#include "KeptFileCases.h"
#include "NetworkFaultFixture.h"
#include "SaveCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace lulib::faults {

namespace {

using test::CCopiesHome;
using test::CInjectedFileFault;
using test::CSmallTmpfs;
using test::FaultyCall;
using test::FaultyFile;
using test::FileBytes;
using test::KeptFileCase;

} // namespace

struct InjectedFault
{
    const char* name;
    test::FileCallFault fault;
    bool noUnnamedFiles;
    // The old bytes cannot be put back into the file: the copy stays.
    bool copyStays;
};

void PrintTo(const InjectedFault& f, std::ostream* out)
{
    *out << f.name;
}

namespace {

// Half-way through a parameter file, and through the old file's copy.
constexpr qint64 kHalfWay = 1000;

const InjectedFault kFaults[] = {
    {"FirstWrite", {FaultyFile::TheFile, FaultyCall::Write, 0, false}, false, false},
    {"WriteHalfWay", {FaultyFile::TheFile, FaultyCall::Write, kHalfWay, false}, false, false},
    {"CutToTheNewLength", {FaultyFile::TheFile, FaultyCall::Truncate, 0, false}, false, false},
    {"Flush", {FaultyFile::TheFile, FaultyCall::Sync, 0, false}, false, false},
    {"CopyWrite", {FaultyFile::ACopy, FaultyCall::Write, kHalfWay, true}, false, false},
    {"CopyFlush", {FaultyFile::ACopy, FaultyCall::Sync, 0, true}, false, false},
    {"WriteHalfWayOnADiskThatStaysBroken", {FaultyFile::TheFile, FaultyCall::Write, kHalfWay, true}, false, true},
    {"FlushOnADiskThatStaysBroken", {FaultyFile::TheFile, FaultyCall::Sync, 0, true}, false, true},
    // A file system that makes no unnamed files: the copy is written under
    // its name.
    {"WriteHalfWayWithoutUnnamedFiles", {FaultyFile::TheFile, FaultyCall::Write, kHalfWay, false}, true, false},
    {"CopyWriteWithoutUnnamedFiles", {FaultyFile::ACopy, FaultyCall::Write, kHalfWay, true}, true, false},
    {"WriteHalfWayOnADiskThatStaysBrokenWithoutUnnamedFiles",
     {FaultyFile::TheFile, FaultyCall::Write, kHalfWay, true}, true, true},
};

std::vector<KeptFileCase> InPlaceCases()
{
    std::vector<KeptFileCase> cases;
    for (const KeptFileCase& c : test::KeptFileCases()) {
        if (c.writesInPlace)
            cases.push_back(c);
    }
    return cases;
}

bool SaveAs(const KeptFileCase& c, ILuController* controller, const QString& path, QString& reason)
{
    const auto user = test::ActingAsSaver(c);
    if (user && !user->IsActing(&reason))
        return false;
    return lulib_ILuController_SaveParamsToFile(controller, QFile::encodeName(path).constData());
}

// Whether the saver may write the folder: the copy then lies beside the file.
bool SaverMayWrite(const KeptFileCase& c, const QString& folder)
{
    const auto user = test::ActingAsSaver(c);
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

// The parameter file of a found controller, saved onto a small disk of the
// case's own.
class InPlaceSaveFixture : public NetworkFaultFixture
{
protected:
    void SetUp() override
    {
        NetworkFaultFixture::SetUp();
        QString reason;
        ASSERT_TRUE(m_disk.IsMounted(&reason)) << reason.toStdString();
        m_controller = Find(AddDevice(0));
        ASSERT_NE(m_controller, nullptr);
    }

    QString Folder() const { return m_disk.FilePath(QStringLiteral("line")); }

    CSmallTmpfs m_disk;
    ILuController* m_controller = nullptr;
};

class InPlaceSaveFaultTest : public InPlaceSaveFixture,
                             public ::testing::WithParamInterface<std::tuple<KeptFileCase, InjectedFault>>
{
};

TEST_P(InPlaceSaveFaultTest, FailedSaveLeavesTheOldBytes)
{
    const auto& [c, f] = GetParam();
    QString path;
    ASSERT_TRUE(test::PrepareKeptFile(Folder(), c, path));
    CCopiesHome copiesHome(test::SaverOf(c), m_disk.Path());
    QString reason;
    ASSERT_TRUE(copiesHome.IsReady(&reason)) << reason.toStdString();
    const test::FolderState before = test::StateOf(Folder());

    bool saved = true;
    int injected = 0;
    {
        CInjectedFileFault fault(f.fault, path, {Folder(), copiesHome.CopiesFolder()}, f.noUnnamedFiles);
        ASSERT_TRUE(fault.IsArmed(&reason)) << reason.toStdString();
        saved = SaveAs(c, m_controller, path, reason);
        injected = fault.Injected();
    }
    ASSERT_EQ(reason.toStdString(), "");
    EXPECT_FALSE(saved);
    EXPECT_GT(injected, 0) << "the save never met the error";
    const QStringList copies = test::CopiesIn(Folder()) + copiesHome.Copies();
    if (!f.copyStays) {
        EXPECT_EQ(test::Difference(before, test::StateOf(Folder())).toStdString(), "");
        EXPECT_EQ(copies, QStringList());
        return;
    }
    ASSERT_EQ(copies.size(), 1) << copies.join(QStringLiteral(", ")).toStdString();
    const QString& copy = copies.front();
    EXPECT_EQ(FileBytes(copy), test::OldFileBytes());
    EXPECT_EQ(QFileInfo(copy).absolutePath(), SaverMayWrite(c, Folder()) ? Folder() : copiesHome.CopiesFolder());
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, test::SaverOf(c).uid);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceSaveFaultTest,
                         ::testing::Combine(::testing::ValuesIn(InPlaceCases()), ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// What stands where the saver's copies go, below a state folder of the
// saver's own: nothing a copy may go into.
enum class CopiesPlace
{
    LinkToAFolderOthersMayWrite,
    FolderOfAnotherUser,
    StateFolderTheSaverCannotEnter,
};

struct CopiesPlaceCase
{
    const char* name;
    CopiesPlace place;
};

void PrintTo(const CopiesPlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

namespace {

const CopiesPlaceCase kCopiesPlaces[] = {
    {"LinkToAFolderOthersMayWrite", CopiesPlace::LinkToAFolderOthersMayWrite},
    {"FolderOfAnotherUser", CopiesPlace::FolderOfAnotherUser},
    {"StateFolderTheSaverCannotEnter", CopiesPlace::StateFolderTheSaverCannotEnter},
};

// A file the saver may write in a folder the saver may not: its copy can
// only go to the saver's folder for copies.
const KeptFileCase& FileInAFolderNotWritable()
{
    const auto& cases = test::KeptFileCases();
    return *std::find_if(cases.begin(), cases.end(), [](const KeptFileCase& c) {
        return std::strcmp(c.name, "WritableFileInAFolderNotWritable") == 0;
    });
}

bool MakeFolder(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

// Puts the case's trap below 'home'; the folder a copy must not reach in
// 'elsewhere'.
bool PrepareCopiesPlace(CopiesPlace place, const QString& home, const QString& elsewhere)
{
    const uid_t member = test::kGroupMemberId;
    const QString copies = QDir(home).filePath(QStringLiteral("lulib/old-copies"));
    switch (place) {
    case CopiesPlace::LinkToAFolderOthersMayWrite:
        return MakeFolder(QDir(home).filePath(QStringLiteral("lulib")), member, 0700)
               && MakeFolder(elsewhere, test::kOtherOwner, 0777)
               && ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(copies).constData()) == 0;
    case CopiesPlace::FolderOfAnotherUser:
        return MakeFolder(QDir(home).filePath(QStringLiteral("lulib")), member, 0700)
               && MakeFolder(copies, test::kOtherOwner, 0777);
    case CopiesPlace::StateFolderTheSaverCannotEnter:
        return ::chown(QFile::encodeName(home).constData(), 0, 0) == 0;
    }
    return false;
}

} // namespace

class CopiesPlaceTest : public InPlaceSaveFixture, public ::testing::WithParamInterface<CopiesPlaceCase>
{
};

// No copy can be made, so the file is not written at all.
TEST_P(CopiesPlaceTest, SaveThatFindsNoPlaceForTheCopyChangesNothing)
{
    const KeptFileCase& c = FileInAFolderNotWritable();
    QString path;
    ASSERT_TRUE(test::PrepareKeptFile(Folder(), c, path));
    CCopiesHome copiesHome(test::GroupMember(), m_disk.Path());
    QString reason;
    ASSERT_TRUE(copiesHome.IsReady(&reason)) << reason.toStdString();
    const QString elsewhere = m_disk.FilePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(PrepareCopiesPlace(GetParam().place, copiesHome.Path(), elsewhere));
    const test::FolderState before = test::StateOf(Folder());
    const test::FolderState homeBefore = test::StateOf(copiesHome.Path());

    EXPECT_FALSE(SaveAs(c, m_controller, path, reason));
    EXPECT_EQ(reason.toStdString(), "");
    EXPECT_EQ(test::Difference(before, test::StateOf(Folder())).toStdString(), "");
    EXPECT_EQ(test::Difference(homeBefore, test::StateOf(copiesHome.Path())).toStdString(), "");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Places, CopiesPlaceTest, ::testing::ValuesIn(kCopiesPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace lulib::faults
