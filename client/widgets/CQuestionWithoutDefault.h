#pragma once

#include <QMessageBox>

namespace lulib {

// A question none of whose answers is the default: a write to a device
// must be asked for by its own key or a click, never by a Return meant for
// the window behind. Qt's box makes its first Yes the default when shown
// without one; this box takes that back once it shows.
class CQuestionWithoutDefault : public QMessageBox
{
    Q_OBJECT

public:
    CQuestionWithoutDefault(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                            QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The answer that changes nothing: No, else Cancel (null when there is neither).
    QAbstractButton* SafeAnswer() const;
};

} // namespace lulib
