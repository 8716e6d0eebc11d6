#pragma once

// Walks a window's Tab chain with real Tab and Shift+Tab presses and checks
// it against the order a form gives. The window must be active.
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace lulib::test {

// Where the focus lands for the widget: a spin box's line edit, say.
inline QWidget* StopOf(QWidget* widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// Whether Tab should stop at this widget of the window now.
inline bool TabStop(const QWidget* widget, const QWidget* window)
{
    return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()
           && widget->isEnabled() && widget->isVisibleTo(window);
}

inline QString WidgetName(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(no focus)");
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + "@" + QString::number(quintptr(widget), 16);
}

// The widgets the focus visits from 'start' on, pressing the key until the
// focus is back at 'start' (which ends the list) or at most 'presses' times.
inline QList<QWidget*> PressRound(QWidget* start, Qt::Key key, int presses)
{
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited = {QApplication::focusWidget()};
    for (int press = 0; press < presses && QApplication::focusWidget(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), key);
        visited << QApplication::focusWidget();
        if (visited.last() == visited.first())
            break;
    }
    return visited;
}

// Empty when Tab from 'start' comes back to it after one round that visits
// every stop of the window once, Shift+Tab walks the same round backwards,
// every widget of 'mustReach' is visited and those of 'order' that are stops
// come in that order; otherwise what is wrong, with the round.
inline QString CheckFocusChain(QWidget* start, const QList<QWidget*>& order, const QList<QWidget*>& mustReach)
{
    QWidget* window = start->window();
    const QList<QWidget*> forward = PressRound(start, Qt::Key_Tab, 300);
    QStringList walked;
    for (const QWidget* stop : forward)
        walked << WidgetName(stop);
    const QString walk = QStringLiteral("; Tab visits: ") + walked.join(QStringLiteral(", "));
    if (forward.first() != StopOf(start))
        return QStringLiteral("the focus does not go to ") + WidgetName(start) + walk;
    if (forward.size() < 2 || forward.last() != forward.first())
        return QStringLiteral("Tab never comes back to ") + WidgetName(start) + walk;
    const QList<QWidget*> round = forward.mid(0, forward.size() - 1);
    for (const QWidget* stop : round) {
        if (round.count(stop) > 1)
            return WidgetName(stop) + QStringLiteral(" is visited twice") + walk;
    }
    QList<QWidget*> backward = PressRound(start, Qt::Key_Backtab, 300);
    std::reverse(backward.begin(), backward.end());
    if (backward != forward)
        return QStringLiteral("Shift+Tab does not walk the round backwards") + walk;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (TabStop(child, window) && !round.contains(child))
            return WidgetName(child) + QStringLiteral(" is never reached") + walk;
    }
    for (QWidget* wanted : mustReach) {
        if (!round.contains(StopOf(wanted)))
            return WidgetName(wanted) + QStringLiteral(" is not reached") + walk;
    }
    int last = -1;
    for (QWidget* listed : order) {
        QWidget* next = StopOf(listed);
        if (!TabStop(next, window))
            continue;
        const int at = round.indexOf(next);
        if (at <= last)
            return WidgetName(listed) + QStringLiteral(" is out of order") + walk;
        last = at;
    }
    return QString();
}

} // namespace lulib::test
