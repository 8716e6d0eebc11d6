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

    // The answer clicked. A defaultButton of NoButton asks a question with
    // no default (CQuestionWithoutDefault): Return answers nothing, Escape
    // answers No, and Yes takes its own key or a click.
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)>
        messageBox;
    // Qt's own file dialog, run through exec: the name chosen or typed; an
    // empty text when cancelled. Callers ask through AskFileName.
    std::function<QString(QWidget* parent, FileMode mode, const QString& caption, const QString& dir,
                          const QString& filter)>
        fileName;
    std::function<int(QDialog* dialog)> exec;
};

// The file a file dialog names, asked through the seam: for a save the file
// that will be written, the filter's suffix added to a name typed without
// one (SavedFileName); empty when cancelled.
QString AskFileName(QWidget* parent, ModalSeam::FileMode mode, const QString& caption, const QString& dir,
                    const QString& filter);

// The program's seam; tests replace its members.
ModalSeam& Modal();
// Puts the real dialogs back.
void ResetModal();

} // namespace lulib
