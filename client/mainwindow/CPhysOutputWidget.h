#pragma once

#include "ILuObserver.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QSpinBox;

namespace lulib {

// The editor of the attached controller's physical outputs inside the main
// window: per channel the set current in milliamperes and the trigger input
// that fires it, with the measured current and voltage; per voltage output
// the maximum voltage and autosense, with the optimal and measured voltage.
class CPhysOutputWidget : public QWidget, public ILuObserver
{
    Q_OBJECT

public:
    explicit CPhysOutputWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void Attach(ILuController controller) override;
    void Detach(ILuController controller) override;
    void Refresh(ILuController controller) override;
    void Apply(ILuController controller) override;

    // The running mode selected in the main window (0: none selected).
    void UpdateForRunningMode(unsigned int mode);

    struct CurrentOutputRow
    {
        QLabel* nameLabel = nullptr;
        QSpinBox* currentSpin = nullptr;
        QComboBox* triggerCombo = nullptr;
        QLabel* measuredCurrentLabel = nullptr;
        QLabel* measuredVoltageLabel = nullptr;

        QList<QWidget*> Widgets() const;
    };
    struct VoltageOutputRow
    {
        QLabel* nameLabel = nullptr;
        QSpinBox* voltageSpin = nullptr;
        QCheckBox* autosenseCheck = nullptr;
        QLabel* optimalLabel = nullptr;
        QLabel* measuredLabel = nullptr;

        QList<QWidget*> Widgets() const;
    };

    // The rows of the attached controller's outputs, in channel order.
    const QList<CurrentOutputRow>& CurrentRows() const { return m_currentRows; }
    const QList<VoltageOutputRow>& VoltageRows() const { return m_voltageRows; }

private:
    QLabel* MakeHeaderLabel(const char* objectName, const QString& text);
    void PlaceRow(int gridRow, const QList<QLabel*>& header, const QList<QWidget*>& widgets);

    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label7 = nullptr;
    QLabel* m_label8 = nullptr;
    QList<CurrentOutputRow> m_currentRows;
    QList<VoltageOutputRow> m_voltageRows;
    ILuController m_controller;
    double m_currentScale = 1000.0;
    double m_voltageScale = 1.0;
};

} // namespace lulib
