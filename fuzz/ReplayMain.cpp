// Replays stored fuzz inputs through a target's entry function without the
// fuzzer runtime, so that every build checks the corpus: the first argument
// names the target, each further one is a file or a directory whose files
// are replayed in name order.
#include "ReplayTarget.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <map>
#include <string>

namespace lulib::fuzz {

namespace {

std::map<std::string, ReplayEntry>& Targets()
{
    static std::map<std::string, ReplayEntry> targets;
    return targets;
}

bool Replay(ReplayEntry entry, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return true;
}

} // namespace

bool RegisterReplayTarget(const char* name, ReplayEntry entry)
{
    Targets()[name] = entry;
    return true;
}

} // namespace lulib::fuzz

int main(int argc, char** argv)
{
    using namespace lulib::fuzz;
    const auto target = argc < 3 ? Targets().end() : Targets().find(argv[1]);
    if (target == Targets().end()) {
        std::fprintf(stderr, "usage: %s TARGET FILE_OR_DIRECTORY...\ntargets:", argv[0]);
        for (const auto& entry : Targets())
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    int replayed = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                files.append(dir.filePath(name));
        } else {
            files.append(path);
        }
        for (const QString& file : files) {
            ok = Replay(target->second, file) && ok;
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return ok && replayed > 0 ? 0 : 1;
}
