/*
 * CNextBoxAnswer polls every 10 ms for a QMessageBox that has become the active modal widget. When
 * it finds one, it stops polling, waits until the box is active and holds the focus, records what
 * it shows with LookAt, and plays the presses with Press. Press sends each key or click either to
 * a named button or to the focused widget, and checks that every press but the last leaves the box
 * open and that the last one closes it. On any fault the box is closed with Cancel, so the modal
 * loop ends.
 */
#include "MessageBoxPresses.h"

#include "TimeBound.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lulib::test {

namespace {

// A press that does nothing must leave the box open this long: longer than
// the animated click a shortcut key starts.
constexpr int kNothingHappensMs = 250;

QString ButtonName(const QAbstractButton* button)
{
    return button ? button->text() : QStringLiteral("(none)");
}

void LookAt(QMessageBox& box, SeenBox& seen)
{
    seen.shown = true;
    seen.text = box.text();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box))
        seen.accessibleDescription = accessible->text(QAccessible::Description);
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->isDefault())
            seen.defaultButtons << button->text();
        if (button->autoDefault())
            seen.autoDefaultButtons << button->text();
    }
    // Answer calls this only after the focus has settled in the box and before any press, so
    // firstFocus names the button Qt focused on its own.
    seen.firstFocus = ButtonName(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
}

// Makes the presses in the box; the fault, or an empty text.
QString Press(QMessageBox& box, const QList<BoxPress>& presses)
{
    // The QPointer becomes null if a press deletes the box, so the checks below never touch a
    // destroyed box.
    QPointer<QMessageBox> shown = &box;
    for (int i = 0; i < presses.size(); ++i) {
        const BoxPress& press = presses[i];
        // The target is looked up again for each press, because an earlier press may have moved
        // the focus; a target outside the box ends the run with a fault.
        QWidget* target = press.on == QMessageBox::NoButton ? QApplication::focusWidget() : box.button(press.on);
        if (!target || target->window() != &box)
            return press.Name() + QStringLiteral(": no such button, or the focus is not in the box");
        if (press.key == Qt::Key_unknown)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            QTest::keyClick(target, press.key, press.modifiers);
        const bool last = i + 1 == presses.size();
        if (last) {
            // The last press has up to TimeBoundMs(100) to close or hide the box, with events
            // processed while it waits.
            if (!QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, int(TimeBoundMs(100))))
                return press.Name() + QStringLiteral(", the last press, left the box open");
        } else {
            // Waiting kNothingHappensMs lets a shortcut's animated click finish, so a press that
            // closes the box is blamed here rather than on the next press.
            QTest::qWait(kNothingHappensMs);
            if (!shown || !shown->isVisible())
                return press.Name() + QStringLiteral(" closed the box; it should have done nothing");
        }
    }
    return QString();
}

} // namespace

QString BoxPress::Name() const
{
    const QString what = key == Qt::Key_unknown ? QStringLiteral("click")
                                                : QKeySequence(int(modifiers) | int(key)).toString();
    // A key press aimed at a button is named as its key sequence, followed by " on button " and
    // the button's enum value as a number; a press sent to the focused widget is named by its key
    // sequence or "click" alone.
    return on == QMessageBox::NoButton ? what : what + QStringLiteral(" on button ") + QString::number(int(on));
}

BoxPress PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return BoxPress{key, modifiers, QMessageBox::NoButton};
}

BoxPress PressKeyOn(QMessageBox::StandardButton button, Qt::Key key)
{
    return BoxPress{key, Qt::NoModifier, button};
}

BoxPress ClickOn(QMessageBox::StandardButton button)
{
    return BoxPress{Qt::Key_unknown, Qt::NoModifier, button};
}

CNextBoxAnswer::CNextBoxAnswer(QList<BoxPress> presses)
    : m_presses(std::move(presses))
    , m_poll(new QTimer)
{
    m_poll->setInterval(10);
    // The timer is also the connection's context, so deleting it in the destructor disconnects the
    // lambda. Stopping before Answer keeps the poll from firing again while Answer's waits process
    // events, and from answering a second box.
    QObject::connect(m_poll, &QTimer::timeout, m_poll, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            m_poll->stop();
            Answer(*box);
        }
    });
    m_poll->start();
}

CNextBoxAnswer::~CNextBoxAnswer()
{
    delete m_poll;
}

void CNextBoxAnswer::Answer(QMessageBox& box)
{
    // The window system activates the box, then Qt gives the focus to one of its widgets.
    const bool focused = QTest::qWaitForWindowActive(&box) && QTest::qWaitFor([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == &box;
    }, int(TimeBoundMs(100)));
    if (!focused) {
        m_seen.shown = true;
        m_seen.fault = QStringLiteral("the box never became the active window with the focus");
    } else {
        LookAt(box, m_seen);
        m_seen.fault = Press(box, m_presses);
    }
    // A box left open would hold the test in its loop.
    if (!m_seen.fault.isEmpty() && box.isVisible())
        box.done(QMessageBox::Cancel);
}

} // namespace lulib::test
