// Every save of the program onto a disk that cannot take the file (full to
// the last byte, a read-only folder, a directory in the file's place), on a
// small tmpfs of the test's own mount namespace: the main window's File Save
// and Save log file, the signature editor's Save File from its form and from
// its raw table, and the read snapshot. A save either writes the file whole,
// or leaves an old file with its bytes and no new file behind, and the
// window says that it failed. A save keeps the file the same file: its
// owner, group, mode and hard links, and a link stays a link, also when a
// user without privileges saves it.
#include "ClientSimFixture.h"
#include "CActingAsUser.h"
#include "CCopiesHome.h"
#include "ClientTestMain.h"
#include "KeptFileCases.h"
#include "ReadSnapshots.h"
#include "SaveCases.h"
#include "CDidDlg.h"
#include "WindowChild.h"

#include <QTemporaryDir>

using namespace lulib;
using namespace lulib::test;

namespace {

enum class Writer
{
    ParameterFile,
    LogFile,
    SignatureFromForm,
    SignatureFromRawTable,
};

const QString kLogText = QStringLiteral("Temperature warning");

struct WriterRow
{
    const char* name;
    Writer writer;
    const char* fileName;
    QByteArray documentEnd;
};

const WriterRow kWriters[] = {
    {"File Save", Writer::ParameterFile, "set.lulib_par", "</lulib_params>\n"},
    {"Save log file", Writer::LogFile, "events.log", " | \n"},
    {"signature Save File from the form", Writer::SignatureFromForm, "form.lulib_did", "</lulib_did>\n"},
    {"signature Save File from the raw table", Writer::SignatureFromRawTable, "raw.lulib_did", "</lulib_did>\n"},
};

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(lulib::test::SaveCase)
Q_DECLARE_METATYPE(lulib::test::Disk)
Q_DECLARE_METATYPE(lulib::test::KeptFileCase)

class ClientFileSaveFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void savesWholeOrSaysItFailed_data();
    void savesWholeOrSaysItFailed();
    void saveKeepsTheFile_data();
    void saveKeepsTheFile();
    void readSnapshotThatCannotBeWrittenIsNotKept_data();
    void readSnapshotThatCannotBeWrittenIsNotKept();

private:
    // Saves through the window as a user would; true when the window said
    // that the save failed.
    bool SaveAndSeeFailure(Writer writer, const QString& path);

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
    std::unique_ptr<CModalRecorder> m_modal;
};

void ClientFileSaveFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY2(InPrivateMountNamespace(&reason), qPrintable(reason));
    m_device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0));
    QVERIFY(m_device->Start());
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(FindAndConnect(*m_window, m_device->Identity().serialNumber));
    // Something for the log file to hold.
    LogMessage(*m_window, m_window->GetSelectedController(), 1, kLogText);
}

void ClientFileSaveFaultTest::cleanupTestCase()
{
    m_window.reset();
    m_device.reset();
}

void ClientFileSaveFaultTest::init()
{
    m_modal = std::make_unique<CModalRecorder>();
}

void ClientFileSaveFaultTest::cleanup()
{
    m_modal.reset();
}

bool ClientFileSaveFaultTest::SaveAndSeeFailure(Writer writer, const QString& path)
{
    m_modal->saveFileName = path;
    const auto& log = m_window->GetControllerLogs().front().messages;
    const qsizetype logBefore = log.size();
    switch (writer) {
    case Writer::ParameterFile:
        test::Child<QPushButton>(*m_window, "m_saveButton")->click();
        break;
    case Writer::LogFile:
        test::Child<QPushButton>(*m_window, "m_logSaveButton")->click();
        break;
    case Writer::SignatureFromForm:
    case Writer::SignatureFromRawTable: {
        CDidDlg dialog(m_window.get());
        dialog.SetController(lulib::ILuController());
        test::Child<QLineEdit>(dialog, "m_vendorEdit")->setText(QStringLiteral("Brivona"));
        test::Child<QTabWidget>(dialog, "m_dataTab")->setCurrentIndex(writer == Writer::SignatureFromForm ? 0 : 1);
        test::Child<QPushButton>(dialog, "m_saveButton")->click();
        break;
    }
    }
    if (writer == Writer::ParameterFile) {
        // The window reports it in the log, as every failed file operation.
        return log.size() > logBefore
               && QString::fromStdString(log.back().text).startsWith(QLatin1String("Could not save the parameter file"));
    }
    const QString title = writer == Writer::LogFile ? QStringLiteral("Save log...") : QStringLiteral("LuLibClient");
    const QString text = writer == Writer::LogFile ? QStringLiteral("Could not create file!\n")
                                                   : QStringLiteral("Could not save file!\n%1").arg(path);
    return m_modal->boxes.size() == 1 && m_modal->boxes.front().icon == QMessageBox::Critical
           && m_modal->boxes.front().title == title && m_modal->boxes.front().text == text;
}

void ClientFileSaveFaultTest::savesWholeOrSaysItFailed_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("documentEnd");
    QTest::addColumn<SaveCase>("saveCase");
    for (const WriterRow& w : kWriters) {
        for (const SaveCase& c : SaveCases())
            QTest::addRow("%s, %s", w.name, c.name) << w.writer << QString::fromLatin1(w.fileName) << w.documentEnd << c;
    }
}

void ClientFileSaveFaultTest::savesWholeOrSaysItFailed()
{
    QFETCH(Writer, writer);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, documentEnd);
    QFETCH(SaveCase, saveCase);
    CSmallTmpfs tmpfs;
    QString reason;
    QVERIFY2(tmpfs.IsMounted(&reason), qPrintable(reason));
    const QString path = tmpfs.FilePath(fileName);
    QVERIFY(PreparePlace(path, saveCase.place));
    QVERIFY(PrepareDisk(tmpfs, saveCase.disk));
    const QStringList entriesBefore = tmpfs.Entries();
    const qint64 freeBefore = tmpfs.FreeBytes();

    const bool saidFailed = SaveAndSeeFailure(writer, path);
    if (SaveCanWork(saveCase)) {
        const QByteArray bytes = FileBytes(path);
        QVERIFY2(!saidFailed, "a save that worked was reported as failed");
        QVERIFY(m_modal->boxes.isEmpty());
        QVERIFY2(bytes.endsWith(documentEnd), bytes.right(60).constData());
        if (writer == Writer::LogFile)
            QVERIFY(bytes.contains(kLogText.toUtf8()));
        return;
    }
    QVERIFY2(saidFailed, "the window did not say that the save failed");
    QCOMPARE(ChangedByFailedSave(path, saveCase.place), QString());
    QCOMPARE(tmpfs.Entries(), entriesBefore);
    QCOMPARE(tmpfs.FreeBytes(), freeBefore);
}

void ClientFileSaveFaultTest::saveKeepsTheFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<KeptFileCase>("keptFile");
    QTest::addColumn<Disk>("disk");
    for (const WriterRow& w : kWriters) {
        for (const KeptFileCase& c : KeptFileCases()) {
            QTest::addRow("%s, %s, roomy disk", w.name, c.name) << w.writer << QString::fromLatin1(w.fileName) << c << Disk::Roomy;
            QTest::addRow("%s, %s, full disk", w.name, c.name) << w.writer << QString::fromLatin1(w.fileName) << c << Disk::Full;
        }
    }
}

// Every name of the file reads what the window wrote and keeps its owner,
// group, mode and link count; or the window says the save failed and
// nothing changed.
void ClientFileSaveFaultTest::saveKeepsTheFile()
{
    QFETCH(Writer, writer);
    QFETCH(QString, fileName);
    QFETCH(KeptFileCase, keptFile);
    QFETCH(Disk, disk);
    CSmallTmpfs tmpfs;
    QString reason;
    QVERIFY2(tmpfs.IsMounted(&reason), qPrintable(reason));
    const QString folder = tmpfs.FilePath(QStringLiteral("line"));
    QString path;
    QVERIFY(PrepareKeptFile(folder, keptFile, path));
    QVERIFY(PrepareDisk(tmpfs, disk));
    // The bytes the window writes, saved where there is room.
    QTemporaryDir roomy;
    const QString reference = roomy.filePath(fileName);
    QVERIFY(!SaveAndSeeFailure(writer, reference));
    const QByteArray content = FileBytes(reference);
    QVERIFY(!content.isEmpty());
    m_modal->boxes.clear();

    const FolderState before = StateOf(folder);
    const qint64 freeBefore = tmpfs.FreeBytes();
    const bool mustWork = KeptFileSaveMustWork(keptFile, disk, path, content.size());
    // Where the copy of the old bytes goes when the file's own folder cannot
    // take it: a roomy disk.
    CCopiesHome copiesHome(SaverOf(keptFile));
    QVERIFY2(copiesHome.IsReady(&reason), qPrintable(reason));
    bool saidFailed = false;
    {
        const auto user = ActingAsSaver(keptFile);
        QVERIFY2(!user || user->IsActing(&reason), qPrintable(reason));
        saidFailed = SaveAndSeeFailure(writer, path);
    }
    const FolderState after = StateOf(folder);
    QCOMPARE(saidFailed, !mustWork);
    QCOMPARE(copiesHome.Copies(), QStringList());
    if (mustWork) {
        QVERIFY(m_modal->boxes.isEmpty());
        QCOMPARE(Difference(StateAfterSave(folder, before, path, content, SaverOf(keptFile)), after), QString());
        return;
    }
    QCOMPARE(Difference(before, after), QString());
    QCOMPARE(tmpfs.FreeBytes(), freeBefore);
}

void ClientFileSaveFaultTest::readSnapshotThatCannotBeWrittenIsNotKept_data()
{
    QTest::addColumn<Disk>("disk");
    QTest::newRow("full disk") << Disk::Full;
    QTest::newRow("read-only folder") << Disk::ReadOnly;
}

// The snapshot of the last read is what a failed send puts back: one that
// could not be written is reported, and an older one is not kept in its
// place, since it no longer holds what the device has.
void ClientFileSaveFaultTest::readSnapshotThatCannotBeWrittenIsNotKept()
{
    QFETCH(Disk, disk);
    CSmallTmpfs tmpfs;
    QString reason;
    QVERIFY2(tmpfs.IsMounted(&reason), qPrintable(reason));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmpfs.Path()));
    CReadSnapshots snapshots;
    qputenv("TMPDIR", oldTemp);
    const lulib::ILuController controller = m_window->GetSelectedController();
    QVERIFY(snapshots.Keep(controller));
    QVERIFY(PrepareDisk(tmpfs, disk));
    QVERIFY2(!snapshots.Keep(controller), "a snapshot that could not be written was reported kept");
    QVERIFY(!snapshots.Restore(controller));
}

LULIB_CLIENT_TEST_MAIN(ClientFileSaveFaultTest)
#include "ClientFileSaveFaultTest.moc"
