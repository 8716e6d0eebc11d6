// Saves onto a disk that cannot take the file: full to the last byte,
// mounted read-only, or with a directory where the file goes, on a small
// tmpfs of the test's own mount namespace. Every file the library writes is
// written whole or not at all: a failed save returns false, leaves an old
// file with its bytes, leaves no new file behind (empty or not) and gives
// back the space it took. And the file stays the same file: a save keeps
// its owner, group, mode and hard links, and a link stays a link, also when
// a user without privileges saves it.
#include "CActingAsUser.h"
#include "CCopiesHome.h"
#include "KeptFileCases.h"
#include "NetworkFaultFixture.h"
#include "SaveCases.h"
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLWriter.h"
#include "platform/WholeFile.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

namespace lulib::faults {

namespace {

using test::CSmallTmpfs;
using test::Disk;
using test::FileBytes;
using test::KeptFileCase;
using test::SaveCase;

// As many circuits as a lighthead's EEPROM holds: a definition that takes
// more than one block of the disk.
constexpr int kCircuitsOfAFullEeprom = 12;

// One writer of the library: the name of its file, how its documents end,
// and the save itself.
struct Writer
{
    const char* what;
    QString fileName;
    QByteArray documentEnd;
    std::function<bool(const QString& path)> save;
};

CDIDLightheadFormat DefinitionWithCircuits(int count)
{
    CDIDLightheadFormat format;
    format.m_vendor = "Brivona";
    format.m_model = "LH-2";
    format.m_serialNumber = "0042";
    for (int i = 0; i < count; ++i) {
        CLightheadLEDData circuit;
        circuit.description = "BLUE 470";
        circuit.joined_channel_count = 1;
        circuit.led_uf = 3.35;
        format.m_circuits.append(circuit);
    }
    return format;
}

bool SaveDefinition(int circuits, const QString& path)
{
    CDIDLightheadFormat format = DefinitionWithCircuits(circuits);
    return CDIDLightheadXMLWriter(&format).WriteFile(path);
}

} // namespace

// The library's writers, on a small disk of the case's own.
class LibraryWritersFixture : public NetworkFaultFixture
{
protected:
    void SetUp() override
    {
        NetworkFaultFixture::SetUp();
        QString reason;
        ASSERT_TRUE(m_disk.IsMounted(&reason)) << reason.toStdString();
        CFaultyNetworkSim& device = AddDevice(0);
        m_controller = Find(device);
        ASSERT_NE(m_controller, nullptr);
        lulib_ILuController_SetRunningMode(m_controller, LULIB_RUNNING_MODE_CONTINUOUS);
    }

    std::vector<Writer> Writers(int circuits = 3)
    {
        ILuController* controller = m_controller;
        return {
            {"the parameter file through the C API", QStringLiteral("set.lulib_par"), "</lulib_params>\n",
             [controller](const QString& path) {
                 return lulib_ILuController_SaveParamsToFile(controller, QFile::encodeName(path).constData());
             }},
            {"the lighthead definition file", QStringLiteral("head.lulib_did"), "</lulib_did>\n",
             [circuits](const QString& path) { return SaveDefinition(circuits, path); }},
        };
    }

    CSmallTmpfs m_disk;
    ILuController* m_controller = nullptr;
};

class FileSaveFaultTest : public LibraryWritersFixture, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(FileSaveFaultTest, SavesWholeOrLeavesTheOldFile)
{
    const SaveCase& c = GetParam();
    const std::vector<Writer> writers = Writers();
    // One disk for all writers: a failed save must give back what it took.
    for (const Writer& writer : writers)
        ASSERT_TRUE(test::PreparePlace(m_disk.FilePath(writer.fileName), c.place));
    ASSERT_TRUE(test::PrepareDisk(m_disk, c.disk));

    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        const QString path = m_disk.FilePath(writer.fileName);
        const QStringList entriesBefore = m_disk.Entries();
        const qint64 freeBefore = m_disk.FreeBytes();
        const bool saved = writer.save(path);
        if (test::SaveCanWork(c)) {
            EXPECT_TRUE(saved);
            const QByteArray bytes = FileBytes(path);
            EXPECT_TRUE(bytes.startsWith("<?xml")) << bytes.left(40).constData();
            EXPECT_TRUE(bytes.endsWith(writer.documentEnd)) << bytes.right(40).constData();
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(test::ChangedByFailedSave(path, c.place), QString());
        // Nothing beside it either: no temporary file, no space kept.
        EXPECT_EQ(m_disk.Entries(), entriesBefore);
        EXPECT_EQ(m_disk.FreeBytes(), freeBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FileSaveFaultTest, ::testing::ValuesIn(test::SaveCases()),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

class FileKeptFaultTest : public LibraryWritersFixture,
                          public ::testing::WithParamInterface<std::tuple<KeptFileCase, Disk>>
{
};

// Every name of the file reads the new bytes and keeps its owner, group,
// mode and link count; or the save is false and nothing changed.
TEST_P(FileKeptFaultTest, SaveKeepsTheFile)
{
    const auto& [c, disk] = GetParam();
    const std::vector<Writer> writers = Writers(kCircuitsOfAFullEeprom);
    // A folder for each writer, on one disk.
    const auto folderOf = [this](const Writer& writer) { return m_disk.FilePath(writer.fileName + ".folder"); };
    std::vector<QString> paths(writers.size());
    for (size_t i = 0; i < writers.size(); ++i)
        ASSERT_TRUE(test::PrepareKeptFile(folderOf(writers[i]), c, paths[i]));
    ASSERT_TRUE(test::PrepareDisk(m_disk, disk));

    for (size_t i = 0; i < writers.size(); ++i) {
        const Writer& writer = writers[i];
        SCOPED_TRACE(writer.what);
        const QString folder = folderOf(writer);
        const QString& path = paths[i];
        // The bytes the writer gives, saved where there is room.
        QTemporaryDir roomy;
        const QString reference = roomy.filePath(writer.fileName);
        ASSERT_TRUE(writer.save(reference));
        const QByteArray content = FileBytes(reference);

        const test::FolderState before = test::StateOf(folder);
        const qint64 freeBefore = m_disk.FreeBytes();
        const bool mustWork = test::KeptFileSaveMustWork(c, disk, path, content.size());
        // Where the copy of the old bytes goes when the file's own folder
        // cannot take it: a roomy disk.
        test::CCopiesHome copiesHome(test::SaverOf(c));
        QString reason;
        ASSERT_TRUE(copiesHome.IsReady(&reason)) << reason.toStdString();
        bool saved = false;
        {
            const auto user = test::ActingAsSaver(c);
            ASSERT_TRUE(!user || user->IsActing(&reason)) << reason.toStdString();
            saved = writer.save(path);
        }
        const test::FolderState after = test::StateOf(folder);
        EXPECT_EQ(saved, mustWork);
        EXPECT_EQ(copiesHome.Copies(), QStringList());
        if (saved) {
            const test::FolderState expected = test::StateAfterSave(folder, before, path, content, test::SaverOf(c));
            EXPECT_EQ(test::Difference(expected, after).toStdString(), "");
        } else {
            EXPECT_EQ(test::Difference(before, after).toStdString(), "");
            EXPECT_EQ(m_disk.FreeBytes(), freeBefore);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileKeptFaultTest,
                         ::testing::Combine(::testing::ValuesIn(test::KeptFileCases()),
                                            ::testing::Values(Disk::Roomy, Disk::Full)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Disk::Roomy ? "OnARoomyDisk" : "OnAFullDisk");
                         });

// The disk has room for the first part of the file only: the write fails
// half-way, and what it wrote is removed again.
TEST(FileSaveHalfWayFaultTest, DiskThatFillsDuringTheWrite)
{
    CSmallTmpfs disk;
    QString reason;
    ASSERT_TRUE(disk.IsMounted(&reason)) << reason.toStdString();
    const qint64 room = 4096;
    // As many circuits as a lighthead's EEPROM holds.
    const int circuits = 12;
    CDIDLightheadFormat large = DefinitionWithCircuits(circuits);
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    ASSERT_TRUE(CDIDLightheadXMLWriter(&large).Write(&document));
    ASSERT_GT(document.size(), room);

    const struct
    {
        const char* what;
        std::function<bool(const QString&)> save;
    } writers[] = {
        {"the lighthead definition file", [&](const QString& path) { return SaveDefinition(circuits, path); }},
        {"any file", [&](const QString& path) { return WriteFileWhole(path, document.data()); }},
    };
    const QString path = disk.FilePath(QStringLiteral("head.lulib_did"));
    ASSERT_TRUE(test::PreparePlace(path, test::Place::ExistingFile));
    ASSERT_TRUE(disk.FillLeaving(room));
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        const qint64 freeBefore = disk.FreeBytes();
        EXPECT_FALSE(writer.save(path));
        EXPECT_EQ(test::ChangedByFailedSave(path, test::Place::ExistingFile), QString());
        EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("head.lulib_did")});
        EXPECT_EQ(disk.FreeBytes(), freeBefore);
    }
}

} // namespace lulib::faults

namespace lulib::test {

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(Disk disk, std::ostream* out)
{
    *out << (disk == Disk::Roomy ? "roomy disk" : disk == Disk::Full ? "full disk" : "read-only disk");
}

} // namespace lulib::test
