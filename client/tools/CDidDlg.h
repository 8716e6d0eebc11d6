#pragma once

#include "CActionFocus.h"
#include "ILuControllerInterface.h"
#include "ui_ui_CDidDlg.h"

#include "lighthead/CEepromSignature.h"

#include <QDialog>
#include <QString>

namespace lulib {

class CCircuitWidget;

// The digital signature of a lighthead: a form (vendor, model, serial number
// and one page per LED circuit) and the raw EEPROM bytes, read from the
// controller, written back page by page, opened from and saved to lighthead
// definition files. The dialog edits an image of its own.
class CDidDlg : public QDialog, public Ui::ui_CDidDlg
{
    Q_OBJECT

public:
    explicit CDidDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Once, before the dialog runs; a null value (or a controller without a
    // signature) leaves reading and writing off for the dialog's life.
    void SetController(ILuController controller);

    const CEepromSignature& GetSignature() const { return m_signature; }
    // Tests shorten the wait for each page's answer by this factor (1: the
    // 10 s a device may need).
    void SetTimeScale(double scale) { m_timeScale = scale; }
    CCircuitWidget* GetCircuitPage(int index) const;
    // The image from the form's fields, as a write takes it from the form.
    void UpdateSignatureFromForm();
    // Writes the image page by page, every page even after a failed one;
    // true when the controller took them all. The dialog shows no result
    // (the read-back that follows shows what the device holds).
    bool WriteEEPROM();

public slots:
    void OnReadEEPROM();
    void OnWriteEEPROM();
    void OnOpenFile();
    void OnSaveFile();
    void AddCircuit();
    void RemoveCircuit();
    void RawTabUpdate(int index);

private:
    void UpdateFromController();
    bool ReadEEPROM();
    bool WritePage(int page);
    void UpdateFormFromSignature();
    void UpdateRawTabFromSignature();
    void UpdateSignatureFromRawTab();
    // The image of the view the user sees.
    void TakeSignatureFromView();
    // Disabled and repainted while the lighthead is read or written; the
    // button pressed has the focus again afterwards.
    void SetBusy(bool busy);
    // Tab stops at the circuits' tab bar only while it holds a circuit.
    void UpdateCircuitsTabStop();
    void RememberDirectory(const QString& fileName);

    ILuController m_controller;
    CEepromSignature m_signature;
    QString m_lastDir;
    QString m_fileFilter;
    double m_timeScale = 1.0;
    CActionFocus m_actionFocus{this};
};

} // namespace lulib
