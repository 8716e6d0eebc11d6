// lulib-sim-firmware: writes the firmware update file that the simulated
// controllers of lulib-sim take, for trying the firmware updater without
// hardware. The build runs it for every simulated model.
#include "SimFirmware.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// A bad command line or an unknown model returns 2; a file that cannot be written returns 1.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, leaving MODEL, VERSION and FILE in that order.
    const QStringList arguments = app.arguments().mid(1);
    const QString usage = QStringLiteral(
        "usage: lulib-sim-firmware MODEL VERSION FILE\n"
        "Writes FILE, a firmware update (*.fw_update) for the simulated controllers of\n"
        "model MODEL (ENLU1, ENLU4 or HVLU1, as the program shows them) that brings\n"
        "firmware version VERSION (letters, digits and dots).\n");
    // The version is checked before anything is built, so a version with other characters or more
    // than 16 of them only prints the usage.
    if (arguments.size() != 3 || !lulib::sim::IsSimFirmwareVersion(arguments.at(1))) {
        Print(stderr, usage);
        return EXIT_USAGE;
    }
    const QByteArray bytes = lulib::sim::SimFirmwareUpdateFile(arguments.at(0), arguments.at(1));
    // Empty means no simulated class reports this model text; the model given is the shown one
    // such as ENLU1, not the class token ENLUX.
    if (bytes.isEmpty()) {
        Print(stderr, QStringLiteral("lulib-sim-firmware: no simulated controller has the model '%1'\n")
                          .arg(arguments.at(0)));
        return EXIT_USAGE;
    }
    // QSaveFile writes to a temporary file and replaces FILE only on commit, so a failed run
    // leaves an earlier FILE as it was.
    QSaveFile file(arguments.at(2));
    // A short write counts as a failure just as a failed open or commit does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Print(stderr, QStringLiteral("lulib-sim-firmware: cannot write %1: %2\n").arg(arguments.at(2), file.errorString()));
        return EXIT_FAILED;
    }
    return 0;
}
