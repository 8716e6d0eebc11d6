#pragma once

#include <QMessageBox>
#include <QString>

namespace lulib::test {

// A message box the client asked the modal seam to show.
struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

} // namespace lulib::test
