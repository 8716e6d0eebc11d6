#pragma once

// What the updater dialog's tests share: firmware files written for a
// controller, the main window that opens the dialog through the seam, and
// the status box read back as its paragraphs.
#include "CLuLibClient.h"
#include "ModalSeam.h"
#include "tools/CFirmwareUpdateDlg.h"

#include "FirmwareUpdateFile.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>

namespace lulib::test {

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
inline QByteArray ChunkBytes(int size, int seed)
{
    QByteArray chunk;
    for (int i = 0; i < size; ++i)
        chunk.append(char(i * 13 + seed));
    return chunk;
}

inline QByteArray Chunk1Of(const FirmwareFileLayout& layout)
{
    return ChunkBytes(layout.chunk1Size, 5);
}

inline QByteArray Chunk2Of(const FirmwareFileLayout& layout)
{
    return ChunkBytes(layout.chunk2Size, 7);
}

// Writes the file into the directory and returns its name.
inline QString WriteFirmwareFile(const QTemporaryDir& dir, const QString& name, const FirmwareFileLayout& layout)
{
    sim::FirmwareFileHeader header;
    header.vendor = layout.vendor;
    header.model = layout.model;
    header.application = layout.application;
    header.firmwareVersion = "1.4";
    header.buildDate = "2026-12-01";
    header.minHardware = layout.minHardware;
    header.maxHardware = layout.maxHardware;
    const QString fileName = dir.filePath(name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(sim::FirmwareUpdateFileBytes(header, Chunk1Of(layout), Chunk2Of(layout)));
    return fileName;
}

inline QStringList StatusLines(const CFirmwareUpdateDlg& dialog)
{
    return dialog.m_statusBox->toPlainText().split(QLatin1Char('\n'));
}

struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Answers the seam's boxes and dialogs: the find dialog is accepted, the
// updater is handed to the test's driver while it is "modal".
class CUpdaterSeam
{
public:
    std::function<void(CFirmwareUpdateDlg&)> driver;
    QList<ShownBox> boxes;
    int updaterRuns = 0;
    int otherDialogRuns = 0;   // the find dialog

    CUpdaterSeam()
    {
        Modal().messageBox = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            boxes.append({icon, title, text});
            return QMessageBox::Ok;
        };
        Modal().exec = [this](QDialog* dialog) {
            auto* updater = qobject_cast<CFirmwareUpdateDlg*>(dialog);
            if (!updater) {
                ++otherDialogRuns;
                return int(QDialog::Accepted);
            }
            ++updaterRuns;
            updater->show();
            if (driver)
                driver(*updater);
            return int(QDialog::Rejected);
        };
    }
    ~CUpdaterSeam() { ResetModal(); }
};

} // namespace lulib::test
