#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace lulib::test {

// Whether `child` lies in `root` itself and not in a window of its own
// inside it (a dialog the window opened names its widgets the same way).
inline bool IsInSameWindow(const QObject& root, const QObject* child)
{
    for (const QObject* above = child->parent(); above && above != &root; above = above->parent()) {
        const auto* widget = qobject_cast<const QWidget*>(above);
        if (widget && widget->isWindow())
            return false;
    }
    return true;
}

// The one widget of type W named `name` in `root` (uic names each form
// widget after its field; widgets made in code are named where they are
// made). None, or more than one, ends the test program with the name, so
// a renamed or retyped widget is seen at once and not as a null pointer.
template <class W>
W* Child(const QObject& root, const char* name)
{
    W* found = nullptr;
    int count = 0;
    for (W* candidate : root.findChildren<W*>(QString::fromLatin1(name))) {
        if (!IsInSameWindow(root, candidate))
            continue;
        found = candidate;
        ++count;
    }
    if (count != 1)
        qFatal("%s %s named \"%s\" in %s \"%s\"", count == 0 ? "No" : "More than one",
               W::staticMetaObject.className(), name, root.metaObject()->className(),
               qPrintable(root.objectName()));
    return found;
}

} // namespace lulib::test
