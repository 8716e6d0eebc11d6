#pragma once

#include "ILuObserver.h"

#include <QList>
#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;

namespace lulib {

class ITriggerWidgetHost;

// The editor of the attached controller's trigger inputs inside the main
// window: the edge, per input the enable flag and the delay, on and off
// times in whole microseconds, the resulting frequency, the event counter
// and the trigger-active state; it also fires software triggers.
class CTriggerWidget : public QWidget, public ILuObserver
{
    Q_OBJECT

public:
    explicit CTriggerWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The main window, which the editor calls back; none: nothing is watched or logged.
    void SetHost(ITriggerWidgetHost* host) { m_host = host; }

    void Attach(ILuController controller) override;
    void Detach(ILuController controller) override;
    void Refresh(ILuController controller) override;
    void Apply(ILuController controller) override;

    // The running mode selected in the main window (0: none selected).
    void UpdateForRunningMode(unsigned int mode);

    // The frequency text of one period in seconds ("0.0" when not positive).
    static QString FrequencyText(double periodSeconds);

    struct TriggerRow
    {
        QCheckBox* enableCheck = nullptr;
        QSpinBox* delaySpin = nullptr;
        QSpinBox* onSpin = nullptr;
        QSpinBox* offSpin = nullptr;
        QLabel* frequencyLabel = nullptr;
        QPushButton* fireButton = nullptr;
        QLabel* counterLabel = nullptr;
        QCheckBox* activeCheck = nullptr;

        // In the order of the grid's columns.
        QList<QWidget*> Widgets() const;
        // What the running mode switches on and off (the off time aside).
        QList<QWidget*> ModeWidgets() const;
    };

    // The rows of the inputs the attached controller has, in input order.
    const QList<TriggerRow>& Rows() const { return m_rows; }

public slots:
    void OnTriggerButton();
    void OnSoftwareTriggerTimer();
    void OnOffTimeChanged(int state);

private:
    QList<QWidget*> HeaderWidgets() const;
    QSpinBox* MakeSpinBox(const char* toolTip);
    // The inputs that Refresh and Apply handle: only the first in internal-trigger mode.
    int LiveInputCount(ILuController controller) const;
    void RepeatSoftwareTrigger();
    void ToggleTriggerActive(int index);

    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_edgeLabel = nullptr;
    QComboBox* m_edgeCB = nullptr;
    QLabel* m_swTriggerLabel = nullptr;
    QComboBox* m_swTriggerCB = nullptr;
    QLabel* m_label0 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QCheckBox* m_offTimeCheck = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label7 = nullptr;
    QList<TriggerRow> m_rows;
    ITriggerWidgetHost* m_host = nullptr;
    ILuController m_controller;
    double m_timeScale = 1000000.0;
    int m_swTriggerIndex = 0;
};

} // namespace lulib
