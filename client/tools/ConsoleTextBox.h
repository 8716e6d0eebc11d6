#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

namespace lulib {

// The console's box of what it received: plain paragraphs
// (QTextEdit::append would guess markup), only the newest part kept.
void AppendPlainParagraph(QTextEdit* edit, const QString& text);

// The received view keeps only its newest part: at most this many
// paragraphs and about this many characters, the oldest dropped first.
constexpr int kMaxShownParagraphs = 2000;
constexpr int kMaxShownCharacters = 1000000;
// Sets the box up for that: no undo history, which would keep every
// dropped paragraph.
void KeepNewestText(QTextEdit* edit);
// Appends the paragraphs as plain text, each up to kMaxShownTextCharacters
// (a line without spaces costs its box the square of its length to wrap),
// and drops the oldest beyond the bounds. Two edits, the new paragraphs and
// the dropped ones: the box lays out each paragraph once, neither once per
// paragraph appended nor all it holds again.
void AppendNewestParagraphs(QTextEdit* edit, const QStringList& paragraphs);

} // namespace lulib
