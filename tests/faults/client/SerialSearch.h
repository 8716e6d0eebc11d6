#pragma once

#include "CFindDlg.h"
#include "CLuLibClient.h"

#include <LuLibSDK.h>

#include <QPushButton>

namespace lulib::test {

// The window's searches from now on look at the serial ports only, as a user
// sets them in its Find dialog: a case with only a serial controller then
// waits for no network answers, which none could give. True when the dialog
// took the setting.
inline bool SearchSerialPortsOnly(CLuLibClient& window)
{
    CFindDlg& find = *window.GetFindDialog();
    find.m_ethernetCB->setChecked(false);
    find.m_rs232CB->setChecked(true);
    find.m_buttonBox->button(QDialogButtonBox::Ok)->click();
    return find.GetConnectionType() == LULIB_CONNECTION_TYPE_SERIAL;
}

} // namespace lulib::test
