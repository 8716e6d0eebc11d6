#pragma once

#include "CFindDlg.h"
#include "CLuLibClient.h"

#include <LuLibSDK.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

namespace lulib::test {

// The window's searches from now on look at the serial ports only, as a user
// sets them in its Find dialog: a case with only a serial controller then
// waits for no network answers, which none could give. True when the dialog
// took the setting.
inline bool SearchSerialPortsOnly(CLuLibClient& window)
{
    CFindDlg& find = *window.GetFindDialog();
    auto* ethernet = find.findChild<QCheckBox*>(QStringLiteral("m_ethernetCB"));
    auto* serial = find.findChild<QCheckBox*>(QStringLiteral("m_rs232CB"));
    auto* buttons = find.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    if (!ethernet || !serial || !buttons || !buttons->button(QDialogButtonBox::Ok))
        return false;
    ethernet->setChecked(false);
    serial->setChecked(true);
    buttons->button(QDialogButtonBox::Ok)->click();
    return find.GetConnectionType() == LULIB_CONNECTION_TYPE_SERIAL;
}

} // namespace lulib::test
