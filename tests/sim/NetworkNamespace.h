#pragma once

#include <QString>

namespace lulib::sim {

// Whether this process runs in a network namespace of its own rather than
// the machine's, told by the kernel's identity of namespaces (the device and
// inode of /proc/<pid>/ns/net), never by what the interfaces are called:
// - the namespace of PID 1 is the machine's: refused;
// - the namespace must have been made or entered below a process this one
//   descends from: walking up from the parent, a process in another
//   namespace is found before one whose namespace cannot be read;
// - where the walk cannot see further (a process may read only the
//   namespaces of its user's processes, and none outside its own user
//   namespace), the namespace must belong to a user namespace of this
//   process's own that is not the machine's: one made without privileges,
//   as "unshare -rn" (tests/netns-run.sh, run.sh) makes it.
// PID 1's namespace cannot be read by a user without privileges (EACCES),
// nor on some machines by root; the walk and the owner then decide alone. A
// namespace once found to be separate stays so for the process: its
// identity cannot become the machine's, even when the process that made it
// has ended since. False, with the reason, otherwise.
bool InSeparateNetworkNamespace(QString* reason = nullptr);

} // namespace lulib::sim
