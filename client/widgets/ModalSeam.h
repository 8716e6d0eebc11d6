#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace lulib {

// Every modal message box, file dialog and nested exec() of the client goes
// through here, so a test answers them by replacing a function instead of
// racing a nested event loop with timers.
struct ModalSeam
{
    enum class FileMode { Open, Save };

    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)>
        messageBox;
    // Qt's own file dialog; an empty text when cancelled.
    std::function<QString(QWidget* parent, FileMode mode, const QString& caption, const QString& dir,
                          const QString& filter)>
        fileName;
    std::function<int(QDialog* dialog)> exec;
};

// The program's seam; tests replace its members.
ModalSeam& Modal();
// Puts the real dialogs back.
void ResetModal();

} // namespace lulib
