/*
 * Supplies the real dialogs behind the program's modal seam and the one shared instance that Modal
 * hands out. RealDialogs fills the three function members with live Qt dialogs. Seam keeps them in
 * a function-local static that is built on first use, and ResetModal overwrites that static, which
 * drops any member a test swapped in. AskFileName asks through whatever fileName the seam
 * currently holds.
 */
#include "ModalSeam.h"

#include "CQuestionWithoutDefault.h"
#include "SavedFileName.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace lulib {

namespace {

// Qt's own dialog, never the platform's. A save dialog adds the filter's
// suffix itself, so that its overwrite question names the file written.
QString RunFileDialog(QWidget* parent, ModalSeam::FileMode mode, const QString& caption, const QString& dir,
                      const QString& filter)
{
    // On the heap, as Qt's own static dialogs: the parent may go during exec.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, dir, filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (mode == ModalSeam::FileMode::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // A name typed without a suffix gets FilterSuffix's result added by the dialog itself.
        dialog->setDefaultSuffix(FilterSuffix(filter));
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    // Runs through the seam's exec rather than dialog->exec, so a test that replaces exec also
    // drives this file dialog.
    const bool accepted = Modal().exec(dialog) == QDialog::Accepted;
    // QPointer becomes null if the dialog was destroyed during exec, with its parent say; then no
    // answer is read and nothing is deleted twice.
    if (!dialog)
        return QString();
    const QString fileName = accepted ? dialog->selectedFiles().value(0) : QString();
    // Deleted as soon as the name is read, not left to the parent.
    delete dialog;
    return fileName;
}

ModalSeam RealDialogs()
{
    ModalSeam seam;
    seam.messageBox = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
        // NoButton selects the question without a default; any other button becomes the plain
        // box's default.
        if (defaultButton == QMessageBox::NoButton) {
            CQuestionWithoutDefault question(icon, title, text, buttons, parent);
            return static_cast<QMessageBox::StandardButton>(question.exec());
        }
        QMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        // With standard buttons, QMessageBox::exec returns the clicked StandardButton's value, so
        // the cast yields the answer.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    seam.fileName = RunFileDialog;
    seam.exec = [](QDialog* dialog) { return dialog->exec(); };
    return seam;
}

ModalSeam& Seam()
{
    // Built from the real dialogs on the first call; every caller then shares this one instance.
    static ModalSeam seam = RealDialogs();
    return seam;
}

} // namespace

ModalSeam& Modal()
{
    return Seam();
}

void ResetModal()
{
    // Assigning the whole struct replaces all three members at once.
    Seam() = RealDialogs();
}

QString AskFileName(QWidget* parent, ModalSeam::FileMode mode, const QString& caption, const QString& dir,
                    const QString& filter)
{
    const QString fileName = Modal().fileName(parent, mode, caption, dir, filter);
    // An open returns the dialog's text unchanged; a save passes it, with the filter, through
    // SavedFileName.
    return mode == ModalSeam::FileMode::Save ? SavedFileName(fileName, filter) : fileName;
}

} // namespace lulib
