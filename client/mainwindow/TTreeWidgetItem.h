#pragma once

#include <QStringList>
#include <QTreeWidgetItem>

namespace lulib {

// A tree row that carries one value besides its texts (not freed by the row).
template <class T>
class TTreeWidgetItem : public QTreeWidgetItem
{
public:
    TTreeWidgetItem(QTreeWidget* parent, const QStringList& strings, T value)
        : QTreeWidgetItem(parent, strings, 0)
        , m_value(value)
    {
    }

    T GetValue() const { return m_value; }

private:
    T m_value;
};

} // namespace lulib
