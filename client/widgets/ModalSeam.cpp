#include "ModalSeam.h"

#include <QDialog>
#include <QFileDialog>

namespace lulib {

namespace {

ModalSeam RealDialogs()
{
    ModalSeam seam;
    seam.messageBox = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
        QMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    seam.fileName = [](QWidget* parent, ModalSeam::FileMode mode, const QString& caption, const QString& dir,
                       const QString& filter) {
        const auto options = QFileDialog::DontUseNativeDialog;
        return mode == ModalSeam::FileMode::Save
                   ? QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, options)
                   : QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, options);
    };
    seam.exec = [](QDialog* dialog) { return dialog->exec(); };
    return seam;
}

ModalSeam& Seam()
{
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
    Seam() = RealDialogs();
}

} // namespace lulib
