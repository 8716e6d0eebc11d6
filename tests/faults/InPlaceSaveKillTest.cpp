// A child saves a large file in place and is killed with SIGKILL at a
// random moment of the save: a file with a second link, whose copy of the
// old bytes lies beside it, and a file in a folder its saver may not write,
// whose copy lies in the saver's folder for copies. Whenever the child dies,
// the file reads its old bytes or its new ones, or it reads neither and a
// copy holds the old bytes; a copy, where one is left, always holds them.
// Several kills must fall inside the write, where the file reads neither:
// half of the kills fall anywhere in the save, the other half after the
// copy got its name, which is when the write begins.
#include "CCopiesHome.h"
#include "CSmallTmpfs.h"
#include "KeptFileCases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace lulib::faults {

namespace {

using test::CCopiesHome;
using test::FileBytes;

constexpr qsizetype kMiB = 1024 * 1024;
constexpr qsizetype kSmaller = 3 * kMiB;
constexpr qsizetype kLarger = 8 * kMiB;
// Room for the file, its copy and what a killed save left.
constexpr qint64 kDiskBytes = 64 * kMiB;
constexpr int kKills = 100;
constexpr qint64 kLoopBoundMs = 120000;
constexpr int kKillsInTheWriteNeeded = 3;
constexpr int kFullSaves = 4;
constexpr int kChildBoundMs = 20000;

} // namespace

struct KillCase
{
    const char* name;
    bool savedByAMember;
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.name;
}

namespace {

const KillCase kKillCases[] = {
    {"SecondHardLinkSavedByRoot", false},
    {"FolderNotWritableSavedByAMember", true},
};

// What a save replaces and what it writes: larger, then smaller, in turn.
struct Save
{
    QByteArray oldBytes;
    QByteArray newBytes;
    char newFill;
};

Save SaveNumber(int number)
{
    const bool grows = number % 2 == 0;
    const char oldFill = grows ? 'o' : 'n';
    const char newFill = grows ? 'n' : 'o';
    return {QByteArray(grows ? kSmaller : kLarger, oldFill), QByteArray(grows ? kLarger : kSmaller, newFill), newFill};
}

enum class Outcome
{
    Old,
    OldWithCopy,
    InsideTheWrite,  // neither old nor new, a copy with the old bytes
    NewWithCopy,
    New,
};

const char* NameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Old:
        return "old bytes";
    case Outcome::OldWithCopy:
        return "old bytes and a copy";
    case Outcome::InsideTheWrite:
        return "inside the write (a copy with the old bytes)";
    case Outcome::NewWithCopy:
        return "new bytes and a copy";
    case Outcome::New:
        return "new bytes";
    }
    return "";
}

// How long to wait for a save's copy to get its name: twice a whole save.
int CopyWaitMs(qint64 wholeSaveUs)
{
    return int(wholeSaveUs / 1000) * 2 + 1;
}

// Tells when a copy of the old bytes gets its name in one of the folders.
class CCopyWatch
{
public:
    explicit CCopyWatch(const QStringList& folders)
        : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        for (const QString& folder : folders)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~CCopyWatch() { ::close(m_fd); }

    CCopyWatch(const CCopyWatch&) = delete;
    CCopyWatch& operator=(const CCopyWatch&) = delete;

    // False when no copy got a name within the time.
    bool WaitForCopy(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (qint64 left = timeoutMs; left >= 0; left = timeoutMs - clock.elapsed()) {
            struct pollfd watch {m_fd, POLLIN, 0};
            if (::poll(&watch, 1, int(left)) <= 0)
                return false;
            if (NamedACopy())
                return true;
        }
        return false;
    }

    // Forgets what happened so far.
    void Forget() { NamedACopy(); }

private:
    bool NamedACopy()
    {
        alignas(struct inotify_event) char events[4096];
        bool named = false;
        for (ssize_t length; (length = ::read(m_fd, events, sizeof events)) > 0;) {
            for (char* at = events; at < events + length;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                named = named || (event->len > 0 && std::strstr(event->name, ".lulib-old-"));
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        return named;
    }

    int m_fd;
};

} // namespace

class InPlaceSaveKillTest : public ::testing::TestWithParam<KillCase>
{
protected:
    void SetUp() override
    {
        QString reason;
        ASSERT_TRUE(m_disk.IsMounted(&reason)) << reason.toStdString();
        const test::TestUser saver = GetParam().savedByAMember ? test::GroupMember() : test::TestUser{0, 0, {0}};
        m_saver = saver;
        m_home = std::make_unique<CCopiesHome>(saver, m_disk.Path());
        ASSERT_TRUE(m_home->IsReady(&reason)) << reason.toStdString();
        m_folder = m_disk.FilePath(QStringLiteral("line"));
        m_path = QDir(m_folder).filePath(QStringLiteral("large.bin"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QFile(m_path).open(QIODevice::WriteOnly));
        ASSERT_EQ(::chown(QFile::encodeName(m_path).constData(), saver.uid, saver.gid), 0);
        // Root's file needs a second name to be written in place; the
        // member's is in place since its folder is root's.
        if (!GetParam().savedByAMember) {
            const QString otherName = QDir(m_folder).filePath(QStringLiteral("other-name.bin"));
            ASSERT_EQ(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(otherName).constData()), 0);
        }
    }

    // The file holds the save's old bytes again, and no copy is left.
    bool Reset(const Save& save)
    {
        for (const QString& copy : Copies())
            QFile::remove(copy);
        QFile file(m_path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(save.oldBytes) == save.oldBytes.size();
    }

    QStringList Copies() const { return test::CopiesIn(m_folder) + m_home->Copies(); }

    // A child saving the save's new bytes, once it says it begins.
    std::unique_ptr<QProcess> StartSaving(const Save& save)
    {
        auto child = std::make_unique<QProcess>();
        QStringList arguments{m_path, QString::number(save.newBytes.size()), QString(QLatin1Char(save.newFill))};
        if (GetParam().savedByAMember)
            arguments << QString::number(m_saver.uid) << QString::number(m_saver.gid);
        child->start(QStringLiteral(LULIB_SAVING_CHILD), arguments);
        while (child->waitForReadyRead(kChildBoundMs) && !child->canReadLine()) {
        }
        if (child->readLine() != "saving\n")
            return nullptr;
        return child;
    }

    // What a save left; empty 'problem' when that is old, new or a copy.
    Outcome Inspect(const Save& save, QString& problem) const
    {
        const QByteArray bytes = FileBytes(m_path);
        const QStringList copies = Copies();
        for (const QString& copy : copies) {
            if (FileBytes(copy) != save.oldBytes)
                problem = QStringLiteral("a copy that does not hold the old bytes: %1").arg(copy);
        }
        if (copies.size() > 1)
            problem = QStringLiteral("more than one copy: %1").arg(copies.join(QStringLiteral(", ")));
        if (bytes == save.oldBytes)
            return copies.isEmpty() ? Outcome::Old : Outcome::OldWithCopy;
        if (bytes == save.newBytes)
            return copies.isEmpty() ? Outcome::New : Outcome::NewWithCopy;
        if (copies.isEmpty())
            problem = QStringLiteral("the file holds %1 bytes, neither old nor new, and no copy is left")
                          .arg(bytes.size());
        return Outcome::InsideTheWrite;
    }

    test::CSmallTmpfs m_disk{kDiskBytes};
    test::TestUser m_saver;
    std::unique_ptr<CCopiesHome> m_home;
    QString m_folder;
    QString m_path;
};

TEST_P(InPlaceSaveKillTest, KilledSaveLeavesOldBytesNewBytesOrTheCopy)
{
    // Whole saves first, to learn how long one takes here, from its start;
    // then from the moment its copy got a name (the first save made the
    // saver's folder for copies, which the watch can then see).
    qint64 wholeSaveUs = 0;
    qint64 fromTheCopyUs = 0;
    std::unique_ptr<CCopyWatch> watch;
    for (int number = 0; number < 2 * kFullSaves; ++number) {
        const Save save = SaveNumber(number);
        ASSERT_TRUE(Reset(save));
        if (watch)
            watch->Forget();
        const std::unique_ptr<QProcess> child = StartSaving(save);
        ASSERT_NE(child, nullptr);
        QElapsedTimer clock;
        clock.start();
        const bool copyNamed = watch && watch->WaitForCopy(CopyWaitMs(wholeSaveUs));
        const qint64 copyNamedUs = clock.nsecsElapsed() / 1000;
        while (!child->canReadLine() && child->waitForReadyRead(kChildBoundMs)) {
        }
        const qint64 savedUs = clock.nsecsElapsed() / 1000;
        if (!watch)
            wholeSaveUs = std::max(wholeSaveUs, savedUs);
        else if (copyNamed)
            fromTheCopyUs = std::max(fromTheCopyUs, savedUs - copyNamedUs);
        ASSERT_EQ(child->readLine(), "saved\n");
        ASSERT_TRUE(child->waitForFinished(kChildBoundMs));
        ASSERT_TRUE(FileBytes(m_path) == save.newBytes);
        ASSERT_EQ(Copies(), QStringList());
        if (number == kFullSaves - 1)
            watch = std::make_unique<CCopyWatch>(QStringList{m_folder, m_home->CopiesFolder()});
    }

    std::map<Outcome, int> outcomes;
    QElapsedTimer loop;
    loop.start();
    int kills = 0;
    for (; kills < kKills && loop.elapsed() < kLoopBoundMs; ++kills) {
        const Save save = SaveNumber(kills);
        ASSERT_TRUE(Reset(save));
        watch->Forget();
        const std::unique_ptr<QProcess> child = StartSaving(save);
        ASSERT_NE(child, nullptr);
        // Anywhere from the start of the save, or from its copy's naming, to
        // a little after its end.
        const bool fromTheCopy = kills % 4 >= 2;
        if (fromTheCopy)
            watch->WaitForCopy(CopyWaitMs(wholeSaveUs));
        const qint64 windowUs = fromTheCopy ? fromTheCopyUs : wholeSaveUs;
        const qint64 delayUs = qint64(QRandomGenerator::global()->bounded(quint64(windowUs * 11 / 10 + 1)));
        QThread::usleep(quint64(delayUs));
        child->kill();
        ASSERT_TRUE(child->waitForFinished(kChildBoundMs));
        QString problem;
        const Outcome outcome = Inspect(save, problem);
        ASSERT_EQ(problem.toStdString(), "") << "killed " << delayUs << " us after the " << (fromTheCopy ? "copy's naming" : "save's start")
                                      << " (" << kills << " kills before)";
        ++outcomes[outcome];
    }
    std::string summary = std::to_string(kills) + " kills within " + std::to_string(loop.elapsed())
                          + " ms, a whole save " + std::to_string(wholeSaveUs) + " us, "
                          + std::to_string(fromTheCopyUs) + " us of it after the copy's naming:";
    for (const auto& [outcome, count] : outcomes)
        summary += std::string(" ") + NameOf(outcome) + " " + std::to_string(count) + ";";
    std::printf("%s\n", summary.c_str());
    EXPECT_GE(outcomes[Outcome::InsideTheWrite], kKillsInTheWriteNeeded) << summary;
}

INSTANTIATE_TEST_SUITE_P(Saves, InPlaceSaveKillTest, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace lulib::faults
