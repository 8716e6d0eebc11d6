/*
 * Writes the firmware files the updater dialog's tests load, reads the dialog's status box back
 * line by line, and provides CUpdaterSeam, whose exec hook counts dialog runs and hands the update
 * dialog to the test's driver.
 */
#include "FirmwareDlgTestSupport.h"
#include "WindowChild.h"

namespace lulib::test {

QByteArray ChunkBytes(int size, int seed)
{
    QByteArray chunk;
    // Each byte is i*13+seed truncated to a char, so seed 5 gives 5, 18, 31 and so on; the two
    // chunks use seeds 5 and 7 and therefore differ from the first byte.
    for (int i = 0; i < size; ++i)
        chunk.append(char(i * 13 + seed));
    return chunk;
}

QByteArray Chunk1Of(const FirmwareFileLayout& layout)
{
    return ChunkBytes(layout.chunk1Size, 5);
}

QByteArray Chunk2Of(const FirmwareFileLayout& layout)
{
    return ChunkBytes(layout.chunk2Size, 7);
}

QString WriteFirmwareFile(const QTemporaryDir& dir, const QString& name, const FirmwareFileLayout& layout)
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
    // If the file cannot be opened, an empty name is returned and nothing is written.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(sim::FirmwareUpdateFileBytes(header, Chunk1Of(layout), Chunk2Of(layout)));
    return fileName;
}

QStringList StatusLines(const CFirmwareUpdateDlg& dialog)
{
    return test::Child<QTextEdit>(dialog, "m_statusBox")->toPlainText().split(QLatin1Char('\n'));
}

CUpdaterSeam::CUpdaterSeam()
{
    answer = QMessageBox::Ok;
    // Any other dialog is counted and accepted. The updater is shown and, if a driver is set,
    // driven within this call; then it is reported as rejected, whatever the driver did.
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

} // namespace lulib::test
