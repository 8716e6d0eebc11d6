// Every save dialog of the program: File Save as, Save log file and the
// signature editor's Save File. A name typed without a suffix is saved with
// the filter's, so that the Open dialog's same filter shows the file; a name
// with a suffix of its own stays as typed. Answered through the modal seam,
// and in Qt's own dialog, typed into as a user does, with its question
// before a file is replaced.
#include "CDidDlg.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "WindowChild.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace lulib;
using namespace lulib::test;

namespace {

enum class Writer
{
    ParameterFile,
    LogFile,
    Signature,
};

struct WriterRow
{
    const char* name;
    Writer writer;
    const char* suffix;
};

const WriterRow kWriters[] = {
    {"File Save as", Writer::ParameterFile, "lulib_par"},
    {"Save log file", Writer::LogFile, "log"},
    {"signature Save File", Writer::Signature, "lulib_did"},
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class ClientSaveDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void typedNameGetsTheFiltersSuffix_data();
    void typedNameGetsTheFiltersSuffix();
    void qtDialogNamesTheFileItWrites_data();
    void qtDialogNamesTheFileItWrites();

private:
    // Saves through the window or the signature editor as a user does.
    void Save(Writer writer);
    // Types the name into Qt's file dialog and presses its Save button.
    void TypeAndAccept(QFileDialog* dialog, const QString& name);

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientSaveDialogsTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    m_device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0));
    QVERIFY(m_device->Start());
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(FindAndConnect(*m_window, m_device->Identity().serialNumber));
    // Something for the log file to hold.
    LogMessage(*m_window, m_window->GetSelectedController(), 1, QStringLiteral("Temperature warning"));
}

void ClientSaveDialogsTest::cleanupTestCase()
{
    m_window.reset();
    m_device.reset();
}

void ClientSaveDialogsTest::cleanup()
{
    ResetModal();
}

void ClientSaveDialogsTest::Save(Writer writer)
{
    switch (writer) {
    case Writer::ParameterFile:
        test::Child<QPushButton>(*m_window, "m_saveButton")->click();
        break;
    case Writer::LogFile:
        test::Child<QPushButton>(*m_window, "m_logSaveButton")->click();
        break;
    case Writer::Signature: {
        CDidDlg dialog(m_window.get());
        dialog.SetController(lulib::ILuController());
        test::Child<QLineEdit>(dialog, "m_vendorEdit")->setText(QStringLiteral("Brivona"));
        test::Child<QPushButton>(dialog, "m_saveButton")->click();
        break;
    }
    }
}

void ClientSaveDialogsTest::typedNameGetsTheFiltersSuffix_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    for (const WriterRow& row : kWriters) {
        const QString suffix = QLatin1Char('.') + QLatin1String(row.suffix);
        const auto add = [&row](const char* what, const QString& typed, const QString& written) {
            QTest::addRow("%s, %s", row.name, what) << row.writer << typed << written;
        };
        add("no suffix", QStringLiteral("recipe"), QStringLiteral("recipe") + suffix);
        add("the filter's suffix", QStringLiteral("recipe") + suffix, QStringLiteral("recipe") + suffix);
        add("a suffix of its own", QStringLiteral("recipe.txt"), QStringLiteral("recipe.txt"));
        add("a dot in the folder only", QStringLiteral("my.folder/recipe"), QStringLiteral("my.folder/recipe") + suffix);
    }
}

void ClientSaveDialogsTest::typedNameGetsTheFiltersSuffix()
{
    QFETCH(Writer, writer);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("my.folder")));
    Modal().fileName = [&](QWidget*, ModalSeam::FileMode mode, const QString&, const QString&, const QString&) {
        return mode == ModalSeam::FileMode::Save ? dir.filePath(typed) : QString();
    };
    Save(writer);
    QVERIFY2(QFileInfo(dir.filePath(written)).size() > 0, qPrintable(written));
    if (written != typed)
        QVERIFY(!QFileInfo::exists(dir.filePath(typed)));
}

void ClientSaveDialogsTest::qtDialogNamesTheFileItWrites_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");   // a file there before, "" for none
    QTest::addColumn<QString>("written");    // also the file the question names, when one existed
    for (const WriterRow& row : kWriters) {
        const QString suffixed = QStringLiteral("recipe.") + QLatin1String(row.suffix);
        const auto add = [&row](const char* what, const QString& typed, const QString& existing, const QString& written) {
            QTest::addRow("%s, %s", row.name, what) << row.writer << typed << existing << written;
        };
        add("new name without suffix", QStringLiteral("recipe"), QString(), suffixed);
        add("replacing the suffixed file", QStringLiteral("recipe"), suffixed, suffixed);
        add("beside a file without suffix", QStringLiteral("recipe"), QStringLiteral("recipe"), suffixed);
        add("replacing a file of its own suffix", QStringLiteral("recipe.txt"), QStringLiteral("recipe.txt"),
            QStringLiteral("recipe.txt"));
    }
}

void ClientSaveDialogsTest::TypeAndAccept(QFileDialog* dialog, const QString& name)
{
    dialog->show();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!edit || !buttons || !buttons->button(QDialogButtonBox::Save)) {
        dialog->reject();
        return;
    }
    edit->clear();
    QTest::keyClicks(edit, name);
    buttons->button(QDialogButtonBox::Save)->click();
}

void ClientSaveDialogsTest::qtDialogNamesTheFileItWrites()
{
    QFETCH(Writer, writer);
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldBytes = "old content\n";
    if (!existing.isEmpty())
        QVERIFY(WriteFile(dir.filePath(existing), oldBytes));

    // The real dialog, run as the window runs it, answered in place of its exec.
    QStringList dialogs;
    Modal().exec = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        dialogs << files->windowTitle();
        files->setDirectory(dir.path());
        TypeAndAccept(files, typed);
        return files->result();
    };
    // The question before a file is replaced is a box of the dialog's own:
    // answered Yes once it shows. A file dialog run past the seam is
    // answered once the same way, then cancelled, so that the test ends.
    QStringList questions;
    bool answeredPastTheSeam = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            box->button(QMessageBox::Yes)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (answeredPastTheSeam) {
                files->reject();
                return;
            }
            answeredPastTheSeam = true;
            // From a slot of its own: a timer does not fire inside its own
            // slot, and this one answers the question the accept may ask.
            QTimer::singleShot(0, files, [&, files] {
                files->setDirectory(dir.path());
                TypeAndAccept(files, typed);
            });
        }
    });
    answer.start();
    Save(writer);
    answer.stop();

    const QByteArray bytes = FileBytes(dir.filePath(written));
    QVERIFY2(!bytes.isEmpty() && bytes != oldBytes, qPrintable(written));
    if (existing == written) {
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.front(), written + QStringLiteral(" already exists.\nDo you want to replace it?"));
    } else {
        QVERIFY2(questions.isEmpty(), qPrintable(questions.join(QLatin1Char('|'))));
        if (!existing.isEmpty())
            QCOMPARE(FileBytes(dir.filePath(existing)), oldBytes);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing.isEmpty() || existing == written ? 1 : 2);
    // The window's own dialog, run through the seam.
    QCOMPARE(dialogs.size(), 1);
}

LULIB_CLIENT_TEST_MAIN(ClientSaveDialogsTest)
#include "ClientSaveDialogsTest.moc"
