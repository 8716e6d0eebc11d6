#include "CQuestionWithoutDefault.h"

#include <QPushButton>

namespace lulib {

CQuestionWithoutDefault::CQuestionWithoutDefault(Icon icon, const QString& title, const QString& text,
                                                 StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
    // A screen reader reads the box's description with it: the question,
    // also while the focus rests on a button.
    setAccessibleDescription(text.trimmed());
    setEscapeButton(SafeAnswer());
}

QAbstractButton* CQuestionWithoutDefault::SafeAnswer() const
{
    if (QAbstractButton* no = button(No))
        return no;
    return button(Cancel);
}

void CQuestionWithoutDefault::showEvent(QShowEvent* event)
{
    // The button box has chosen its default by now, as it showed; the
    // dialog's own choice among auto-default buttons comes after this.
    QMessageBox::showEvent(event);
    for (QPushButton* answer : findChildren<QPushButton*>()) {
        answer->setAutoDefault(false);
        answer->setDefault(false);
    }
    // Space answers the focused button: the first focus is on the answer
    // that changes nothing, so that a key pressed before reading is safe.
    // The box's title and question are still read out as it opens, and
    // Tab reaches the other answers. Its focus frame shows from the start,
    // as after a Tab, so that the keyboard user sees what Space answers.
    if (QAbstractButton* safe = SafeAnswer()) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        safe->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace lulib
