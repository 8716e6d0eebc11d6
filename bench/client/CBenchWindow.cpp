#include "CBenchWindow.h"

#include "DescriptionPages.h"
#include "ModalSeam.h"

#include <QDialog>
#include <QTest>

namespace lulib::bench {

CBenchWindow::CBenchWindow()
{
    SetPageSearchStart(m_programDir.path());
    Modal().exec = [](QDialog*) { return int(QDialog::Accepted); };
    Modal().messageBox = [](QWidget*, QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons,
                            QMessageBox::StandardButton) { return QMessageBox::Yes; };
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    m_shown = QTest::qWaitForWindowExposed(m_window.get());
}

CBenchWindow::~CBenchWindow()
{
    m_window.reset();
    ResetModal();
    SetPageSearchStart(QString());
}

} // namespace lulib::bench
