#pragma once

// What the updater dialog's tests share: firmware files written for a
// controller, the main window that opens the dialog through the seam, and
// the status box read back as its paragraphs.
#include "CLuLibClient.h"
#include "CModalRecorder.h"
#include "CFirmwareUpdateDlg.h"

#include "FirmwareUpdateFile.h"

#include <QByteArray>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace lulib::test {

// The controller the updater's tests update; their runs wait a twentieth
// of the device's times.
inline const QString kUpdatedControllerSerial = QStringLiteral("0012AB001A2B");
inline constexpr double kShortUpdateTimes = 0.05;

struct FirmwareFileLayout
{
    QByteArray vendor = "Brivona";
    QByteArray model = "ENLU1";
    QByteArray minHardware = "2.0";
    QByteArray maxHardware = "2.1";
    QByteArray application = "Strobe";
    int chunk1Size = 50;
    int chunk2Size = 300;
};

// Bytes that look like nothing in particular, CR, LF and "@" among them.
QByteArray ChunkBytes(int size, int seed);
QByteArray Chunk1Of(const FirmwareFileLayout& layout);
QByteArray Chunk2Of(const FirmwareFileLayout& layout);

// Writes the file into the directory and returns its name.
QString WriteFirmwareFile(const QTemporaryDir& dir, const QString& name, const FirmwareFileLayout& layout);

QStringList StatusLines(const CFirmwareUpdateDlg& dialog);

// Answers the seam's boxes (OK, recorded) and dialogs: the find dialog is
// accepted, the updater is handed to the test's driver while it is "modal".
class CUpdaterSeam : public CModalRecorder
{
public:
    CUpdaterSeam();

    std::function<void(CFirmwareUpdateDlg&)> driver;
    int updaterRuns = 0;
    int otherDialogRuns = 0;   // the find dialog
};

} // namespace lulib::test
