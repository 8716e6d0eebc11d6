#include "FocusChain.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace lulib {

namespace {

QWidget* ChainMember(QWidget* widget)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        // Tab also stops at a widget whose focus proxy takes the focus: the
        // tab widget would lead to its bar a second time from wherever the
        // chain left it. The bar is the only stop.
        tabs->setFocusProxy(nullptr);
        tabs->setFocusPolicy(Qt::NoFocus);
        return tabs->tabBar();
    }
    return widget;
}

} // namespace

void SetFocusChain(const QList<QWidget*>& widgets)
{
    for (int i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(ChainMember(widgets.at(i - 1)), ChainMember(widgets.at(i)));
}

QList<QWidget*> TabControls(const QWidget* container)
{
    QList<QWidget*> controls;
    for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && (child->focusPolicy() & Qt::TabFocus))
            controls.append(child);
    }
    return controls;
}

} // namespace lulib
