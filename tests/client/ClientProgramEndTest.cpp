// How the program ends and what it leaves in the temporary folder: the
// program itself started on the offscreen platform with a temporary folder
// of the test's own. SIGTERM, SIGINT and SIGHUP end it as a close does
// (exit status 0, its snapshot folder removed); at start it removes the
// folders that killed runs left, and nothing else: not a live run's, not a
// folder without its lock file or of another name, nothing reached through
// a link; a stale folder goes whole with the folders inside it, or stays
// whole. In process: a signal closes a modal dialog before the window it
// was opened over, and a window that does not take its close yet (the main
// window during a firmware run) is asked again until it does.
#include "SnapshotFolder.h"
#include "TerminationSignals.h"

#include "ClientTestMain.h"
#include "TimeBound.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCloseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace lulib;
using lulib::test::TimeBoundMs;

namespace {

const QString kProgram = QStringLiteral(LULIB_CLIENT_PROGRAM);
// The program's start up to its window (the library started), and its end.
const qint64 kStartMs = 3000;
const qint64 kEndMs = 3000;

// A window that does not take a close while it is busy.
class CBusyWindow : public QDialog
{
public:
    bool busy = true;
    int refusedCloses = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (busy) {
            ++refusedCloses;
            event->ignore();
        } else {
            QDialog::closeEvent(event);
        }
    }
};

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A snapshot folder as a killed run leaves it, with folders nested inside
// it down to the level given (the folder itself is level 1), a file in
// each; the files' paths, its lock file last.
QStringList MakeNestedStaleFolder(const QString& folder, int levels)
{
    QStringList files;
    QString level = folder;
    for (int i = 1; i <= levels; ++i) {
        if (!QDir().mkpath(level) || !WriteFile(level + QStringLiteral("/data"), "x"))
            return {};
        files << level + QStringLiteral("/data");
        level += QStringLiteral("/sub");
    }
    if (!WriteFile(folder + QStringLiteral("/run.lock"), QByteArray()))
        return {};
    return files << folder + QStringLiteral("/run.lock");
}

// TMPDIR set for the scope, so that this process's snapshot folders go there.
class CScopedTempDir
{
public:
    explicit CScopedTempDir(const QString& path)
        : m_old(qgetenv("TMPDIR"))
        , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~CScopedTempDir()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    const QByteArray m_old;
    const bool m_wasSet;
};

} // namespace

class ClientProgramEndTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalEndsAsACloseDoes_data();
    void signalEndsAsACloseDoes();
    void startRemovesOnlyTheFoldersOfGoneRuns();
    void staleFolderGoesWholeOrStaysWhole();
    void signalClosesADialogBeforeItsWindow();
    void signalIsAskedAgainUntilTheWindowTakesIt();

private:
    // The program in the test's temporary folder; its snapshot folder once it has made one.
    std::unique_ptr<QProcess> Start(QString* folder);
    // The snapshot folders in the test's temporary folder.
    QStringList SnapshotFolders() const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_outside;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

void ClientProgramEndTest::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid() && m_outside->isValid());
}

void ClientProgramEndTest::cleanup()
{
    for (const auto& program : m_programs) {
        program->kill();
        program->waitForFinished(int(TimeBoundMs(kEndMs)));
    }
    m_programs.clear();
    m_tmp.reset();
    m_outside.reset();
}

QStringList ClientProgramEndTest::SnapshotFolders() const
{
    return QDir(m_tmp->path()).entryList({QStringLiteral("LuLibClient-*")}, QDir::Dirs | QDir::NoDotAndDotDot,
                                         QDir::Name);
}

std::unique_ptr<QProcess> ClientProgramEndTest::Start(QString* folder)
{
    const QStringList before = SnapshotFolders();
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_tmp->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LULIB_SERIAL_PORTS"), QString());
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(kProgram, {});
    if (!program->waitForStarted(int(TimeBoundMs(kStartMs))))
        return nullptr;
    // Its folder, with the lock file that marks it as a live run's.
    (void)QTest::qWaitFor([&] {
        for (const QString& name : SnapshotFolders()) {
            if (!before.contains(name) && QFile::exists(m_tmp->filePath(name + QStringLiteral("/run.lock")))) {
                *folder = name;
                return true;
            }
        }
        return false;
    }, int(TimeBoundMs(kStartMs)));
    return program;
}

void ClientProgramEndTest::signalEndsAsACloseDoes_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (a logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGHUP (its terminal closed)") << int(SIGHUP);
}

void ClientProgramEndTest::signalEndsAsACloseDoes()
{
    QFETCH(int, signalNumber);
    QString folder;
    std::unique_ptr<QProcess> program = Start(&folder);
    QVERIFY(program);
    QVERIFY2(!folder.isEmpty(), "the program made no snapshot folder");
    QCOMPARE(::kill(pid_t(program->processId()), signalNumber), 0);
    QVERIFY(program->waitForFinished(int(TimeBoundMs(kEndMs))));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(SnapshotFolders(), QStringList());
}

void ClientProgramEndTest::startRemovesOnlyTheFoldersOfGoneRuns()
{
    const QDir tmp(m_tmp->path());
    // A run killed outright leaves its folder; a link in it points out.
    QString killed;
    {
        std::unique_ptr<QProcess> program = Start(&killed);
        QVERIFY(program && !killed.isEmpty());
        program->kill();
        QVERIFY(program->waitForFinished(int(TimeBoundMs(kEndMs))));
    }
    QVERIFY(tmp.exists(killed));
    const QString precious = m_outside->filePath(QStringLiteral("precious"));
    QVERIFY(WriteFile(precious, "keep"));
    QVERIFY(QFile::link(precious, tmp.filePath(killed + QStringLiteral("/link-out"))));
    // The same, made by hand as an older run would have left it.
    const QString handMade = QStringLiteral("LuLibClient-Ab12Cd");
    QVERIFY(tmp.mkdir(handMade));
    QVERIFY(WriteFile(tmp.filePath(handMade + QStringLiteral("/run.lock")), QByteArray()));
    QVERIFY(WriteFile(tmp.filePath(handMade + QStringLiteral("/read-0.lulib_par")), "<x/>"));

    // What stays: a live run's folder, ...
    QString live;
    m_programs.push_back(Start(&live));
    QVERIFY(m_programs.back() && !live.isEmpty());
    // ... one without a lock file, ...
    const QString noLock = QStringLiteral("LuLibClient-NoLock");
    QVERIFY(tmp.mkdir(noLock));
    QVERIFY(WriteFile(tmp.filePath(noLock + QStringLiteral("/data")), "x"));
    // ... others' names, ...
    const QStringList otherNames = {QStringLiteral("LuLibClient-TooLong1"), QStringLiteral("Other-Ab12Cd"),
                                    QStringLiteral("LuLibClient-Ab.2Cd")};
    for (const QString& name : otherNames) {
        QVERIFY(tmp.mkdir(name));
        QVERIFY(WriteFile(tmp.filePath(name + QStringLiteral("/run.lock")), QByteArray()));
    }
    // ... a link of the name to a folder outside that looks stale, ...
    const QString outsideFolder = m_outside->filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(outsideFolder));
    QVERIFY(WriteFile(outsideFolder + QStringLiteral("/run.lock"), QByteArray()));
    QVERIFY(WriteFile(outsideFolder + QStringLiteral("/data"), "x"));
    const QString linkedFolder = QStringLiteral("LuLibClient-Linked");
    QVERIFY(QFile::link(outsideFolder, tmp.filePath(linkedFolder)));
    // ... and a folder whose lock file is a link.
    const QString linkedLock = QStringLiteral("LuLibClient-LinkLk");
    QVERIFY(tmp.mkdir(linkedLock));
    QVERIFY(QFile::link(outsideFolder + QStringLiteral("/run.lock"), tmp.filePath(linkedLock + QStringLiteral("/run.lock"))));

    QString own;
    std::unique_ptr<QProcess> program = Start(&own);
    QVERIFY(program && !own.isEmpty());
    QVERIFY(!tmp.exists(killed));
    QVERIFY(!tmp.exists(handMade));
    QVERIFY(tmp.exists(live));
    QVERIFY(QFile::exists(tmp.filePath(live + QStringLiteral("/run.lock"))));
    QVERIFY(QFile::exists(tmp.filePath(noLock + QStringLiteral("/data"))));
    for (const QString& name : otherNames)
        QVERIFY2(QFile::exists(tmp.filePath(name + QStringLiteral("/run.lock"))), qPrintable(name));
    QVERIFY(QFileInfo(tmp.filePath(linkedFolder)).isSymLink());
    QVERIFY(QFile::exists(outsideFolder + QStringLiteral("/data")));
    QVERIFY(QFile::exists(outsideFolder + QStringLiteral("/run.lock")));
    QVERIFY(QFileInfo(tmp.filePath(linkedLock + QStringLiteral("/run.lock"))).isSymLink());
    QFile kept(precious);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));

    QCOMPARE(::kill(pid_t(program->processId()), SIGTERM), 0);
    QVERIFY(program->waitForFinished(int(TimeBoundMs(kEndMs))));
    QVERIFY(!tmp.exists(own));
}

void ClientProgramEndTest::staleFolderGoesWholeOrStaysWhole()
{
    const QDir tmp(m_tmp->path());
    const CScopedTempDir tempDir(m_tmp->path());
    // Folders inside, one with a link to a folder outside.
    const QString nested = tmp.filePath(QStringLiteral("LuLibClient-Nest01"));
    QVERIFY(!MakeNestedStaleFolder(nested, 3).isEmpty());
    const QString outsideFolder = m_outside->filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(outsideFolder));
    QVERIFY(WriteFile(outsideFolder + QStringLiteral("/data"), "keep"));
    QVERIFY(QFile::link(outsideFolder, nested + QStringLiteral("/sub/link-out")));
    // As deep as a stale folder may be, and one level deeper.
    const QString deepest = tmp.filePath(QStringLiteral("LuLibClient-Deep01"));
    QVERIFY(!MakeNestedStaleFolder(deepest, kStaleFolderMaxDepth).isEmpty());
    const QString tooDeep = tmp.filePath(QStringLiteral("LuLibClient-Deep02"));
    const QStringList tooDeepFiles = MakeNestedStaleFolder(tooDeep, kStaleFolderMaxDepth + 1);
    QVERIFY(!tooDeepFiles.isEmpty());
    // A live run's folder (its lock held here) with a folder inside.
    CSnapshotFolder live;
    QVERIFY(live.IsValid());
    QVERIFY(QDir(live.Path()).mkdir(QStringLiteral("sub")));
    QVERIFY(WriteFile(live.FilePath(QStringLiteral("sub/data")), "x"));

    QCOMPARE(RemoveStaleSnapshotFolders(), 2);
    QVERIFY(!QFileInfo::exists(nested));
    QVERIFY(!QFileInfo::exists(deepest));
    for (const QString& file : tooDeepFiles)
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QVERIFY(QFileInfo::exists(live.FilePath(QStringLiteral("run.lock"))));
    QVERIFY(QFileInfo::exists(live.FilePath(QStringLiteral("sub/data"))));
    QFile kept(outsideFolder + QStringLiteral("/data"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));
}

void ClientProgramEndTest::signalClosesADialogBeforeItsWindow()
{
    CTerminationSignals terminationSignals;
    QVERIFY(terminationSignals.IsInstalled());
    QDialog window;
    window.show();
    QDialog dialog(&window);
    bool windowShownWhenTheDialogEnded = false;
    connect(&dialog, &QDialog::finished, &window, [&] { windowShownWhenTheDialogEnded = window.isVisible(); });
    QTimer::singleShot(0, &dialog, [] { std::raise(SIGTERM); });
    // Bounded: a signal that closed nothing would leave the dialog open.
    QTimer::singleShot(int(TimeBoundMs(kEndMs)), &dialog, [&dialog] { dialog.done(-1); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(windowShownWhenTheDialogEnded);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), int(TimeBoundMs(kEndMs)));
}

void ClientProgramEndTest::signalIsAskedAgainUntilTheWindowTakesIt()
{
    CTerminationSignals terminationSignals;
    QVERIFY(terminationSignals.IsInstalled());
    QSignalSpy received(&terminationSignals, &CTerminationSignals::Received);
    CBusyWindow window;
    window.show();
    QCOMPARE(std::raise(SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, int(TimeBoundMs(kEndMs)));
    // Refused, the close is asked for again.
    QTRY_VERIFY_WITH_TIMEOUT(window.refusedCloses >= 2, int(TimeBoundMs(2 * CTerminationSignals::kRetryMs)));
    QVERIFY(window.isVisible());
    window.busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), int(TimeBoundMs(2 * CTerminationSignals::kRetryMs)));
    QCOMPARE(received.count(), 1);
}

LULIB_CLIENT_TEST_MAIN(ClientProgramEndTest)
#include "ClientProgramEndTest.moc"
