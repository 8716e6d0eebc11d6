#include "BenchReport.h"
#include "BenchSections.h"
#include "CLibrarySession.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <unistd.h>
#include <vector>

namespace lulib::bench {

namespace {

constexpr qsizetype kFileBytes = 16 * 1024 * 1024;

// Median milliseconds of saves that alternate between two contents, so that
// every save changes every byte.
double MedianSaveMs(const QString& path, int saves)
{
    const QByteArray first(kFileBytes, 'a');
    const QByteArray second(kFileBytes, 'b');
    std::vector<double> durations;
    for (int i = 0; i < saves; ++i) {
        const double start = NowMs();
        if (!WriteFileWhole(path, i % 2 ? first : second))
            return -1.0;
        durations.push_back(NowMs() - start);
    }
    return Median(durations);
}

void Figure(const std::string& name, double ms)
{
    if (ms < 0)
        PrintFigure(name, std::string("not measurable (the save failed)"));
    else
        PrintFigure(name, ms);
}

} // namespace

void BenchFileSaves(const BenchOptions& options)
{
    PrintSection("saves of a 16 MiB file, each flushed to the disk");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        PrintFigure("save_16mib", std::string("not measurable (no temporary folder)"));
        return;
    }
    const int saves = options.shortForm ? 2 : 9;
    PrintFigure("save_16mib_saves", double(saves));

    // A file of its own in a folder of the user's: a new file replaces it.
    const QString replaced = folder.filePath(QStringLiteral("replaced.bin"));
    Figure("save_16mib_new_file_renamed_ms", WriteFileWhole(replaced, "old") ? MedianSaveMs(replaced, saves) : -1.0);

    // A file with a second name: only a write in place keeps both names.
    const QString linked = folder.filePath(QStringLiteral("linked.bin"));
    const bool made = WriteFileWhole(linked, "old")
                      && ::link(QFile::encodeName(linked).constData(),
                                QFile::encodeName(folder.filePath(QStringLiteral("second-name.bin"))).constData())
                             == 0;
    Figure("save_16mib_in_place_ms", made ? MedianSaveMs(linked, saves) : -1.0);
}

} // namespace lulib::bench
