// Saves one large file through the library's file writer, for the test that
// kills it at a random moment: lulib-saving-child PATH BYTES FILL [UID GID]
// writes BYTES bytes of the character FILL to PATH. With a user's ids it
// first drops root's, as that user's own program would run. It writes
// "saving" to its output just before the save and "saved" or "failed"
// after it.
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace {

void Say(const char* line)
{
    const QByteArray text = QByteArray(line) + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        std::exit(3);
}

bool BecomeUser(uid_t uid, gid_t gid)
{
    return ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 6) || std::strlen(argv[3]) != 1) {
        Say("usage: lulib-saving-child PATH BYTES FILL [UID GID]");
        return 2;
    }
    if (argc == 6 && !BecomeUser(uid_t(std::atol(argv[4])), gid_t(std::atol(argv[5])))) {
        Say("failed to drop root's ids");
        return 2;
    }
    const QByteArray content(qsizetype(std::atoll(argv[2])), argv[3][0]);
    Say("saving");
    const bool saved = lulib::WriteFileWhole(QString::fromLocal8Bit(argv[1]), content);
    Say(saved ? "saved" : "failed");
    return saved ? 0 : 1;
}
