#pragma once

// Answers the next real message box the client shows, as a user at the
// keyboard or with the mouse does: from a queued call, once the box is the
// active modal window, each press goes to the widget that has the focus
// (or to one of the box's buttons); the box must stay open through every
// press but the last, which must close it.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QTimer;

namespace lulib::test {

struct BoxPress
{
    Qt::Key key = Qt::Key_unknown;   // Key_unknown: a click
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // The button the key or click goes to; NoButton: the widget with the focus.
    QMessageBox::StandardButton on = QMessageBox::NoButton;
    QString Name() const;
};

BoxPress PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
BoxPress PressKeyOn(QMessageBox::StandardButton button, Qt::Key key);
BoxPress ClickOn(QMessageBox::StandardButton button);

// What the test saw of the box.
struct SeenBox
{
    bool shown = false;
    QString text;
    QString accessibleDescription;
    // The texts of the buttons that were the default or auto-default when
    // the box was up, and of the button that had the focus first.
    QStringList defaultButtons;
    QStringList autoDefaultButtons;
    QString firstFocus;
    // Empty when the box stayed open through every press but the last and
    // closed on that one; otherwise what went wrong.
    QString fault;
};

// While it lives, a poll answers the next message box with the presses;
// what it saw is there by the time the call that showed the box returns.
class CNextBoxAnswer
{
public:
    explicit CNextBoxAnswer(QList<BoxPress> presses);
    ~CNextBoxAnswer();

    CNextBoxAnswer(const CNextBoxAnswer&) = delete;
    CNextBoxAnswer& operator=(const CNextBoxAnswer&) = delete;

    const SeenBox& Seen() const { return m_seen; }

private:
    void Answer(QMessageBox& box);

    QList<BoxPress> m_presses;
    QTimer* m_poll;
    SeenBox m_seen;
};

} // namespace lulib::test
