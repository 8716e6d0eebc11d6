#pragma once

#include "CActingAsUser.h"
#include "FolderState.h"
#include "SaveCases.h"

#include <QByteArray>
#include <QString>

#include <iosfwd>
#include <optional>
#include <vector>

namespace lulib::test {

// How the name a save is given leads to the file.
enum class Name
{
    OfTheFile,
    AbsoluteLink,
    RelativeLink,    // into a folder below the link's own
    DanglingLink,    // to a file that is not there yet
    OneOfTwoHardLinks,
};

enum class Saver
{
    Root,
    // An unprivileged user, member of the shared group (GroupMember).
    GroupMember,
};

// An owner, a group and a mode.
struct Ownership
{
    uid_t owner;
    gid_t group;
    mode_t mode;
};

// A file a save must keep the same file: its folder, the file, how the
// save's name leads there and who saves.
struct KeptFileCase
{
    const char* name;
    Ownership folder;
    Ownership file;
    Name nameLeads;
    Saver saver;
    // No new file could be the same file (an owner or group the saver
    // cannot give it, two links, a folder the saver may not write): the
    // save writes the old file in place.
    bool writesInPlace;
};

const std::vector<KeptFileCase>& KeptFileCases();

// How a test prints a case: by its name.
void PrintTo(const KeptFileCase& c, std::ostream* out);

// The numbers the cases use: a user without privileges who is a member of
// the shared group, and another user.
constexpr uid_t kGroupMemberId = 4242;
constexpr gid_t kSharedGroup = 100;
constexpr uid_t kOtherOwner = 65534;
TestUser GroupMember();
// Who saves (root's own numbers for root).
TestUser SaverOf(const KeptFileCase& c);
// Makes the calling thread act as the case's saver while the result lives:
// nothing for root, who saves with the test's own privileges.
std::optional<CActingAsUser> ActingAsSaver(const KeptFileCase& c);

// Makes 'folder' and the case's names in it, the old file holding
// OldFileBytes; the name to save to in 'path'.
bool PrepareKeptFile(const QString& folder, const KeptFileCase& c, QString& path);

// A roomy disk always takes the save. A full one only when the file is
// written in place and the new bytes need no more blocks than the old file
// holds; asked before the save.
bool SaveMustWork(bool writesInPlace, Disk disk, const QString& path, qint64 newLength);
bool KeptFileSaveMustWork(const KeptFileCase& c, Disk disk, const QString& path, qint64 newLength);

// What 'folder' must hold after 'saver' saved 'content' to 'path': every
// name of the file reads 'content', all else is as 'before' (owners,
// groups, modes, link counts, links). A file that a dangling link named is
// new: the saver's, with mode 0666 less the umask.
FolderState StateAfterSave(const QString& folder, const FolderState& before, const QString& path,
                           const QByteArray& content, const TestUser& saver);

} // namespace lulib::test
