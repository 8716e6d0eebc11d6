#pragma once

#include "ui_ui_CFindDlg.h"

#include <QDialog>

class QAbstractButton;

namespace lulib {

// Which connections a controller search looks at. The last accepted answer
// stays for every later search, silent or not.
class CFindDlg : public QDialog, public Ui::ui_CFindDlg
{
    Q_OBJECT

public:
    explicit CFindDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The connection-type mask and the model list for FindControllers.
    unsigned int GetConnectionType() const;
    QString GetControllerModels() const;

public slots:
    void OnClicked(QAbstractButton* button);

private:
    bool m_ethernet = true;
    bool m_rs232 = true;
};

} // namespace lulib
