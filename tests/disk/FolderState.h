#pragma once

#include "NameAttributes.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <sys/types.h>
#include <vector>

namespace lulib::test {

// One name in a folder as a user sees it: what it is, its owner, group,
// mode, link count and extended attributes (its ACL among them), and what
// reading it gives.
struct NameState
{
    QString kind;        // "file", "link", "folder" or "other"
    QString linkTarget;  // a link's own text
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;     // with the setuid, setgid and sticky bits
    nlink_t links = 0;
    QByteArray bytes;    // through links; null when it cannot be read
    QString leadsTo;     // the place it leads to through links, also when nothing is there
    Attributes attributes;  // of the name itself

    bool operator==(const NameState& other) const;
    bool operator!=(const NameState& other) const { return !(*this == other); }
};

// Every name below a folder by its path from there, the folder itself ".".
using FolderState = std::map<QString, NameState>;

FolderState StateOf(const QString& folder);

// The first way 'actual' differs from 'expected', empty when it does not.
QString Difference(const FolderState& expected, const FolderState& actual);

// The names of 'state' that read the file at 'path' (itself, the links that
// lead there, its other hard links), also when no file is there yet.
std::vector<QString> NamesOfTheFile(const QString& folder, const FolderState& state, const QString& path);

} // namespace lulib::test
