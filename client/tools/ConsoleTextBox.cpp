#include "ConsoleTextBox.h"

#include "ClippedText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace lulib {

void AppendPlainParagraph(QTextEdit* edit, const QString& text)
{
    AppendNewestParagraphs(edit, {text});
}

void KeepNewestText(QTextEdit* edit)
{
    edit->setUndoRedoEnabled(false);
}

void AppendNewestParagraphs(QTextEdit* edit, const QStringList& paragraphs)
{
    if (paragraphs.isEmpty())
        return;
    QTextDocument* document = edit->document();
    // Two edits, each laid out alone: one edit from the top to the end would
    // lay out everything the box holds again.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString& paragraph : paragraphs) {
        if (!document->isEmpty())
            cursor.insertBlock();
        cursor.insertText(ShownText(paragraph));
    }
    cursor.endEditBlock();
    // Whole paragraphs go from the top until both bounds hold; the newest stays.
    QTextBlock keep = document->firstBlock();
    int blocks = document->blockCount();
    int characters = document->characterCount();
    while (keep.next().isValid() && (blocks > kMaxShownParagraphs || characters > kMaxShownCharacters)) {
        characters -= keep.length();
        --blocks;
        keep = keep.next();
    }
    if (keep != document->firstBlock()) {
        QTextCursor oldest(document);
        oldest.setPosition(0);
        oldest.setPosition(keep.position(), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
}

} // namespace lulib
