#pragma once

// What a screen reader finds of a window's controls: every widget a user
// reaches (it takes the focus, or it is a button) and the name it is read
// by, or why it has none.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace lulib::test {

// Whether the widget is a control of the window that the user can reach now:
// Tab stops there, or it is a button. (A value label selectable by mouse
// takes the focus on a click only; it is read as its text.)
inline bool IsReachableControl(const QWidget* widget, const QWidget* window)
{
    if (widget == window || widget->window() != window || !widget->isVisibleTo(window))
        return false;
    // The line edit inside a spin box or a combo box is read as part of its box.
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
        return false;
    return (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(widget);
}

inline QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The text of the label a screen reader reads for the widget (its buddy label).
inline QString LabelText(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return QString();
    for (const auto& relation : accessible->relations(QAccessible::Label)) {
        if (relation.first && !relation.first->text(QAccessible::Name).isEmpty())
            return relation.first->text(QAccessible::Name);
    }
    return QString();
}

// Every reachable control of the window that a screen reader cannot name,
// or cannot tell from another of its kind (two buttons both read "Fire"): a
// combo box is read by its label (on Linux Qt names a combo box by its
// current value, and a screen reader reads the label through their
// relation), any other control by its accessible name. The faults, one a
// line; 'named' collects the names found.
inline QStringList UnnamedControls(QWidget* window, QStringList* named = nullptr)
{
    QStringList faults;
    QMap<QPair<int, QString>, int> sameKind;   // (role, name): controls
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!IsReachableControl(widget, window))
            continue;
        const bool combo = qobject_cast<QComboBox*>(widget) != nullptr;
        const QString name = combo ? LabelText(widget) : AccessibleName(widget);
        const QString what = QString::fromLatin1(widget->metaObject()->className()) + " "
                             + (widget->objectName().isEmpty() ? QStringLiteral("(no object name)") : widget->objectName());
        if (name.trimmed().isEmpty()) {
            faults << window->windowTitle() + ": " + what + (combo ? " has no label" : " has no name");
            continue;
        }
        if (named)
            *named << what + " = \"" + name + "\"";
        ++sameKind[{int(QAccessible::queryAccessibleInterface(widget)->role()), name}];
    }
    for (auto it = sameKind.cbegin(); it != sameKind.cend(); ++it) {
        if (it.value() > 1)
            faults << QStringLiteral("%1: %2 controls of one kind are read \"%3\"")
                          .arg(window->windowTitle()).arg(it.value()).arg(it.key().second);
    }
    return faults;
}

// The same for every page of every tab widget of the window, each shown in
// turn (a page inside another's after that one's first page).
inline QStringList UnnamedControlsOnEveryPage(QWidget* window, QStringList* named = nullptr)
{
    QStringList faults = UnnamedControls(window, named);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            faults += UnnamedControls(window, named);
        }
        tabs->setCurrentIndex(shown);
    }
    faults.removeDuplicates();
    if (named)
        named->removeDuplicates();
    return faults;
}

} // namespace lulib::test
