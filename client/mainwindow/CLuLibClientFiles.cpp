// Parameter and lighthead definition files, the description pages and the help.
#include "CLuLibClient.h"

#include "ClippedText.h"
#include "DescriptionPages.h"
#include "HelpViewer.h"
#include "ModalSeam.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace lulib {

// The chosen file, its directory remembered in 'directory'; empty when cancelled.
QString CLuLibClient::ChooseFile(bool save, const QString& caption, QString& directory, const QString& filter)
{
    // The dialog opens in Save or Open mode depending on 'save', starting in the remembered
    // directory with the given filter.
    const QString fileName = AskFileName(this, save ? ModalSeam::FileMode::Save : ModalSeam::FileMode::Open,
                                         caption, directory, filter);
    // Only a chosen file moves the remembered directory, so cancelling keeps the last one. For
    // example, choosing /data/run1.par leaves /data for the next dialog that shares this directory
    // variable.
    if (!fileName.isEmpty())
        directory = QFileInfo(fileName).absolutePath();
    return fileName;
}

// Builds an error-priority event stamped with the current time in whole seconds since the epoch,
// with "LuLibClient" as its source, so client-side failures look like device events.
EventMessage CLuLibClient::ClientErrorMessage(const QString& text)
{
    EventMessage message;
    message.time = QDateTime::currentSecsSinceEpoch();
    message.priority = LULIB_EVENT_PRIORITY_ERROR;
    message.text = text.toStdString();
    message.source = "LuLibClient";
    return message;
}

// Goes through OnLog like a device message, so the failure lands in that controller's event log
// under the same priority filter.
void CLuLibClient::LogClientError(ILuController controller, const QString& text)
{
    OnLog(controller, ClientErrorMessage(text));
}

void CLuLibClient::OnOpenParams()
{
    // Nothing selected: no file is asked for, since nothing could take it.
    const ILuController controller = GetSelectedController();
    // With no controller selected, no dialog is opened, since there is nothing to load into.
    if (controller.IsNull())
        return;
    const QString fileName =
        ChooseFile(false, tr("Open LuLib parameter from file"), m_paramFileDir, m_paramFileFilter);
    if (fileName.isEmpty())
        return;
    // The path is handed over in the file system's local 8-bit encoding (QFile::encodeName), so
    // non-ASCII names reach the library as the system spells them. A failed load is only logged
    // and shows no dialog.
    if (!controller.LoadParamsFromFile(QFile::encodeName(fileName).toStdString()))
        LogClientError(controller, tr("Could not load the parameter file %1").arg(fileName));
    // Runs whether or not the load succeeded.
    UpdateControllerActions();
}

void CLuLibClient::OnSaveParams()
{
    const ILuController controller = GetSelectedController();
    if (controller.IsNull())
        return;
    const QString fileName = ChooseFile(true, tr("Save LuLib parameter to file"), m_paramFileDir, m_paramFileFilter);
    if (fileName.isEmpty())
        return;
    // Apply runs before the save, so whatever it puts into the controller is what the file holds.
    Apply(controller);
    if (!controller.SaveParamsToFile(QFile::encodeName(fileName).toStdString()))
        LogClientError(controller, tr("Could not save the parameter file %1").arg(fileName));
}

void CLuLibClient::OnLoadLightheadDef()
{
    const ILuController controller = GetSelectedController();
    if (controller.IsNull())
        return;
    const QString fileName =
        ChooseFile(false, tr("Open digital lighthead signature from file"), m_didFileDir, m_didFileFilter);
    if (fileName.isEmpty())
        return;
    if (!controller.LoadLightheadDefFromFile(QFile::encodeName(fileName).toStdString()))
        LogClientError(controller, tr("Could not load the lighthead definition file %1").arg(fileName));
    UpdateControllerActions();
}

void CLuLibClient::OnHelp()
{
    ShowHelp(this, PageSearchStart());
}

void CLuLibClient::ShowControllerDescription(ILuController controller)
{
    // A null controller gets an empty PageView. Otherwise the page is built from the controller's
    // description file name.
    const PageView page = controller.IsNull()
                              ? PageView()
                              : ControllerPageView(QString::fromStdString(controller.GetDescriptionFileName()));
    m_descPage.Show(m_descLink, m_descBrowser, page);
}

void CLuLibClient::ShowLightheadDescription(ILuController controller)
{
    // At most one of detect and load is enabled: detection when the lighthead can be
    // auto-detected, loading a definition file otherwise. With a null controller both buttons keep
    // their current state.
    if (!controller.IsNull()) {
        const bool autoDetectable = controller.IsLightheadAutoDetectable();
        m_detectDidButton->setEnabled(autoDetectable);
        m_loadDidButton->setEnabled(!autoDetectable);
    }
    PageView page;
    // Only lighthead 0 is shown, even when the controller reports more than one.
    if (!controller.IsNull() && controller.GetLightheadCount() >= 1) {
        m_checkParamsButton->setEnabled(true);
        const ILuLightheadValue lighthead = controller.GetLighthead(0);
        const QString vendor = QString::fromStdString(lighthead.GetVendor());
        const QString model = QString::fromStdString(lighthead.GetModel());
        SetClippedText(m_lightVendorLabel, vendor);
        SetClippedText(m_lightModelLabel, model);
        SetClippedText(m_lightSerialLabel, QString::fromStdString(lighthead.GetSerialNumber()));
        SetClippedText(m_lightUniqueId, QString::fromStdString(lighthead.GetSignatureIdString()));
        // A description page is looked up only when both vendor and model are non-empty. Otherwise
        // the empty PageView is shown.
        if (!vendor.isEmpty() && !model.isEmpty())
            page = LightheadPageView(vendor, model);
    } else {
        // Clearing all four labels keeps a previous controller's lighthead data from staying on
        // screen.
        m_checkParamsButton->setEnabled(false);
        for (QLabel* label : {m_lightVendorLabel, m_lightModelLabel, m_lightSerialLabel, m_lightUniqueId})
            SetClippedText(label, QString());
    }
    m_lightDescPage.Show(m_lightDescLink, m_lightDescBrowser, page);
}

} // namespace lulib
