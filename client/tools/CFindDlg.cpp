/*
 * Turns the user's choice of connection kinds into what a controller search needs: a
 * connection-type mask and a fixed model list. The check boxes start from the stored answer;
 * Accept stores them, and any other button puts them back.
 */
#include "CFindDlg.h"

#include <LuLibSDK.h>

namespace lulib {

CFindDlg::CFindDlg(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CFindDlg::OnClicked);
    m_ethernetCB->setChecked(m_ethernet);
    m_rs232CB->setChecked(m_rs232);
}

unsigned int CFindDlg::GetConnectionType() const
{
    unsigned int mask = 0;
    // With both boxes checked the mask combines the network mask and the serial type; with neither
    // checked it is 0.
    if (m_ethernet)
        mask |= LULIB_CONNECTION_TYPE_NETWORK_MASK;
    if (m_rs232)
        mask |= LULIB_CONNECTION_TYPE_SERIAL;
    return mask;
}

QString CFindDlg::GetControllerModels() const
{
    return QStringLiteral("LU1,LU6,ENLUX,HVLUX,ENLU4");
}

void CFindDlg::OnClicked(QAbstractButton* button)
{
    if (m_buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole) {
        m_ethernet = m_ethernetCB->isChecked();
        m_rs232 = m_rs232CB->isChecked();
        accept();
    } else {
        // A cancelled edit is undone here, so the dialog opens next time with the last accepted
        // answer.
        m_ethernetCB->setChecked(m_ethernet);
        m_rs232CB->setChecked(m_rs232);
        reject();
    }
}

} // namespace lulib
