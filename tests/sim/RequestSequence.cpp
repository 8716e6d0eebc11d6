/*
 * Checks received bytes against an ordered list of requests, each of which may come several times
 * in a row, and otherwise builds a readable message; Printable writes CR and LF as escapes so that
 * the message stays on one line.
 */
#include "RequestSequence.h"

namespace lulib::sim {

namespace {

std::string Printable(const QByteArray& bytes)
{
    std::string text;
    for (const char byte : bytes) {
        if (byte == '\r')
            text += "\\r";
        else if (byte == '\n')
            text += "\\n";
        else
            text += byte;
    }
    return text;
}

} // namespace

std::string RequestSequenceMismatch(const QByteArray& received, const QList<QByteArray>& requests)
{
    qsizetype at = 0;
    bool matches = true;
    for (const QByteArray& request : requests) {
        if (request.isEmpty() || received.mid(at, request.size()) != request) {
            matches = false;
            break;
        }
        // Every back-to-back copy is consumed: for request "AB" and received "ABABCD", at goes
        // from 0 to 2 to 4 before the next request is tried.
        do
            at += request.size();
        while (received.mid(at, request.size()) == request);
    }
    // Bytes left over after the last request also count as a mismatch.
    if (matches && at == received.size())
        return std::string();

    std::string expected;
    for (const QByteArray& request : requests)
        expected += (expected.empty() ? "" : ", ") + Printable(request) + " (once or more)";
    return "the device received \"" + Printable(received) + "\", expected " + expected;
}

} // namespace lulib::sim
