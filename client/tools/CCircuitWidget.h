#pragma once

#include "ui_ui_CCircuitWidget.h"

#include "lighthead/CLightheadLEDData.h"

#include <QWidget>

namespace lulib {

// The form page of one LED circuit of a lighthead signature. Its ranges are
// what a circuit page of the EEPROM can hold, shown in mA, mW, us, V, ohm
// and units of 10 nm. The signature editor reads and sets its fields.
class CCircuitWidget : public QWidget, public Ui::ui_CCircuitWidget
{
public:
    explicit CCircuitWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};

// Between a page and a circuit record (amperes, watts and seconds there).
void ShowCircuitRecord(CCircuitWidget& page, const CLightheadLEDData& record);
CLightheadLEDData ReadCircuitRecord(const CCircuitWidget& page);

} // namespace lulib
