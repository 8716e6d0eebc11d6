#pragma once

#include <QComboBox>

namespace lulib {

// A drop-down for paths: the closed box shows the end of the chosen name,
// cut on the left when it does not fit, so names that differ only at their
// end stay apart; the whole name is the tool tip.
class CLeftElidedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CLeftElidedComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lulib
