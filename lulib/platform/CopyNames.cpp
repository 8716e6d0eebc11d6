/*
 * Builds a copy's name from the stem, the mark and the unique part, dropping bytes from the stem's
 * start until the whole fits maxNameBytes; the copies-folder form first turns each '/' of the path
 * into '%'.
 */
#include "CopyNames.h"

#include <algorithm>

namespace lulib {

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

QByteArray CopyName(const QByteArray& stem, const QByteArray& unique, int maxNameBytes)
{
    const QByteArray tail = kCopyNameMark + unique;
    // With a 10-byte stem, a 20-byte tail and a limit of 25, start is 5, so only the stem's last 5
    // bytes are kept.
    qsizetype start = std::max<qsizetype>(0, stem.size() - (maxNameBytes - tail.size()));
    // A cut inside a character would leave a name no one can read.
    while (start < stem.size() && IsContinuationByte(stem.at(start)))
        ++start;
    return stem.mid(start) + tail;
}

} // namespace

QByteArray CopyNameBeside(const QByteArray& fileName, const QByteArray& unique, int maxNameBytes)
{
    return CopyName(fileName, unique, maxNameBytes);
}

QByteArray CopyNameInCopiesFolder(const QByteArray& absolutePath, const QByteArray& unique, int maxNameBytes)
{
    QByteArray stem = absolutePath;
    return CopyName(stem.replace('/', '%'), unique, maxNameBytes);
}

} // namespace lulib
