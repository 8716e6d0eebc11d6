#pragma once

#include <QByteArray>
#include <QList>

#include <string>

namespace lulib::sim {

// Checks the bytes a simulated device received against the requests the
// library was to send, in order. A handshake sends its request again when an
// attempt passes unanswered, which a loaded machine can cause at any time, so
// each request may come several times in a row. Returns an empty text when
// the bytes match, otherwise what was expected and what came.
std::string RequestSequenceMismatch(const QByteArray& received, const QList<QByteArray>& requests);

} // namespace lulib::sim
