/*
 * Builds and drives a grid of physical-output rows for one attached controller. Attach creates a
 * header row and one row per current channel, then a header row and one row per voltage output.
 * Detach deletes those rows, hides the headers and forgets the controller. Refresh copies the
 * controller's values into the rows and Apply writes the edited ones back; both ignore any
 * controller but the attached one. Currents are scaled by m_currentScale (1000, so controller
 * values show as milliamperes) and voltages by m_voltageScale. UpdateForRunningMode enables or
 * disables every row widget except the name labels.
 */
#include "CPhysOutputWidget.h"

#include "Accessibility.h"
#include "ClippedText.h"
#include "EditorWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace lulib {

namespace {

// Formats one double with a printf-style format; for example "%0.1f" turns 12.345 into "12.3" and
// "%.0f" turns 23.6 into "24".
QString Number(double value, const char* format)
{
    return QString::asprintf(format, value);
}

// Removes the widgets from the grid and deletes them.
void DeleteWidgets(QGridLayout* grid, const QList<QWidget*>& widgets)
{
    // Each widget leaves the grid and is then deleted. The caller's row struct still holds these
    // pointers, so it must be cleared afterwards, as Detach does.
    for (QWidget* widget : widgets) {
        grid->removeWidget(widget);
        delete widget;
    }
}

// The header labels belong to this widget and are reused by the next Attach, so they are only
// taken out of the grid and hidden, never deleted.
void HideLabels(QGridLayout* grid, const QList<QLabel*>& labels)
{
    for (QLabel* label : labels) {
        grid->removeWidget(label);
        label->hide();
    }
}

// The combo item of a trigger index: item 0 is "None", item k + 1 trigger
// input k. An index from a file or the device that names no input shows as
// "None", compared without arithmetic that could overflow.
int TriggerComboIndex(int triggerIndex, int triggerCount)
{
    // For example, with 4 trigger inputs, index 2 gives item 3, while -1 and 4 both give item 0
    // ("None").
    return triggerIndex >= 0 && triggerIndex < triggerCount ? triggerIndex + 1 : 0;
}

} // namespace

QList<QWidget*> CPhysOutputWidget::CurrentOutputRow::Widgets() const
{
    // The order is grid columns 0 to 4 as PlaceRow lays them out. UpdateForRunningMode skips
    // element 0, so nameLabel must stay first.
    return {nameLabel, currentSpin, triggerCombo, measuredCurrentLabel, measuredVoltageLabel};
}

QList<QWidget*> CPhysOutputWidget::VoltageOutputRow::Widgets() const
{
    return {nameLabel, voltageSpin, autosenseCheck, optimalLabel, measuredLabel};
}

CPhysOutputWidget::CPhysOutputWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // The eight header labels are made once here and left hidden. Only Attach places them in the
    // grid and shows them.
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("m_gridLayout"));
    m_gridLayout->setHorizontalSpacing(2);
    m_gridLayout->setVerticalSpacing(2);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_label1 = MakeHeaderLabel("m_label1", tr("Current\n[mA]"));
    m_label2 = MakeHeaderLabel("m_label2", tr("Trigger"));
    m_label3 = MakeHeaderLabel("m_label3", tr("Measured\nCurrent [mA]"));
    m_label4 = MakeHeaderLabel("m_label4", tr("Measured\nVoltage [V]"));
    m_label5 = MakeHeaderLabel("m_label5", tr("Max Voltage\n[V]"));
    m_label6 = MakeHeaderLabel("m_label6", tr("Optimal\nAutosense"));
    m_label7 = MakeHeaderLabel("m_label7", tr("Output\nVoltage [V]"));
    m_label8 = MakeHeaderLabel("m_label8", tr("Measured\nVoltage [V]"));
}

QLabel* CPhysOutputWidget::MakeHeaderLabel(const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(objectName));
    label->hide();
    return label;
}

// A header row (columns 1 to 4) or a row of widgets (columns 0 to 4).
void CPhysOutputWidget::PlaceRow(int gridRow, const QList<QLabel*>& header, const QList<QWidget*>& widgets)
{
    // Header labels are shifted one column right, so a four-label header covers columns 1 to 4 and
    // leaves the name column 0 empty.
    for (int column = 0; column < header.size(); ++column) {
        m_gridLayout->addWidget(header.at(column), gridRow, column + 1);
        header.at(column)->show();
    }
    for (int column = 0; column < widgets.size(); ++column)
        m_gridLayout->addWidget(widgets.at(column), gridRow, column);
}

void CPhysOutputWidget::Attach(ILuController controller)
{
    // The controller is stored before the null check. A null attach therefore builds no rows, and
    // Refresh and Apply return at once. Rows are appended to the lists, so Detach has to run
    // before another Attach.
    m_controller = controller;
    if (controller.IsNull())
        return;
    // Drawing is off while the rows are created and placed, and it is turned back on at the end.
    setUpdatesEnabled(false);
    const ILuPhysOutputValue outputs = controller.GetPhysOutput();
    const int triggerCount = controller.GetTiming().GetTriggerInputCount();
    // A negative count from the controller counts as no outputs.
    const int currentCount = std::max(0, outputs.GetCurrentOutputsCount());
    if (currentCount > 0) {
        // The range shown in the caption comes from channel 0's parameters alone and stands for
        // every row.
        m_label1->setText(RangeCaption(tr("Current\n%1 - %2[mA]"), outputs.GetCurrentOutputParams(0), m_currentScale));
        // The header is grid row 0 and channel c is row 1 + c, so 3 channels fill rows 0 to 3.
        PlaceRow(0, {m_label1, m_label2, m_label3, m_label4}, {});
        for (int c = 0; c < currentCount; ++c) {
            CurrentOutputRow row;
            row.nameLabel = new QLabel(tr("Load Channel %1").arg(c + 1), this);
            // A lighthead's circuit description may name the channel: never markup.
            row.nameLabel->setTextFormat(Qt::PlainText);
            AllowClipping(row.nameLabel);
            row.currentSpin = new QSpinBox(this);
            row.currentSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SetRichToolTip(row.currentSpin, EditorToolTip("Current of the outgoing strobe on this channel."));
            row.triggerCombo = new QComboBox(this);
            row.triggerCombo->addItem(tr("None"));
            for (int k = 0; k < triggerCount; ++k)
                row.triggerCombo->addItem(tr("Trigger %1").arg(k + 1));
            // Index -1 leaves the combo with no current item until Refresh selects one. Apply
            // takes -1 to mean the controller keeps its own trigger.
            row.triggerCombo->setCurrentIndex(-1);
            SetRichToolTip(row.triggerCombo, EditorToolTip("Assigned Trigger Input which triggers this channel."));
            row.currentSpin->setAccessibleName(tr("Load Channel %1 Current").arg(c + 1));
            row.triggerCombo->setAccessibleName(tr("Load Channel %1 Trigger").arg(c + 1));
            // On Linux a combo box is named by the label it is the buddy of.
            row.nameLabel->setBuddy(row.triggerCombo);
            // These read 0.0 until the first Refresh.
            row.measuredCurrentLabel =
                MakeValueLabel(this, Number(0.0, "%0.1f"), "Current that is measured at channel output.");
            row.measuredVoltageLabel =
                MakeValueLabel(this, Number(0.0, "%0.1f"), "Voltage that is measured at channel output.");
            PlaceRow(1 + c, {}, row.Widgets());
            m_currentRows.append(row);
        }
    }
    const int voltageCount = std::max(0, outputs.GetVoltageOutputsCount());
    if (voltageCount > 0) {
        // The voltage block goes below the current block. With 3 channels its header is row 4 and
        // its outputs start at row 5; with no channels it starts at row 0.
        const int top = currentCount > 0 ? 1 + currentCount : 0;
        m_label5->setText(RangeCaption(tr("Max Voltage\n%1 - %2[V]"), outputs.GetVoltageOutputParams(0), m_voltageScale));
        PlaceRow(top, {m_label5, m_label6, m_label7, m_label8}, {});
        for (int j = 0; j < voltageCount; ++j) {
            VoltageOutputRow row;
            row.nameLabel = new QLabel(tr("Voltage Output %1").arg(j + 1), this);
            row.voltageSpin = new QSpinBox(this);
            SetRichToolTip(row.voltageSpin, EditorToolTip("Output voltage for all channels."));
            row.autosenseCheck = new QCheckBox(this);
            SetRichToolTip(row.autosenseCheck,
                EditorToolTip("Determines the optimal output voltage for the parameterized currents."));
            row.voltageSpin->setAccessibleName(tr("Voltage Output %1 Voltage").arg(j + 1));
            row.autosenseCheck->setAccessibleName(tr("Voltage Output %1 Optimal Autosense").arg(j + 1));
            row.optimalLabel = MakeValueLabel(this, Number(0.0, "%.0f"),
                                              "Nominal output voltage, optimized by Optimal Autosense (if enabled).");
            row.measuredLabel = MakeValueLabel(this, Number(0.0, "%.1f"), "Effective output voltage (measured).");
            // Only the current block's values are right-aligned.
            row.optimalLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            row.measuredLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            PlaceRow(top + 1 + j, {}, row.Widgets());
            m_voltageRows.append(row);
        }
    }
    setUpdatesEnabled(true);
}

void CPhysOutputWidget::Detach(ILuController controller)
{
    HideLabels(m_gridLayout, {m_label1, m_label2, m_label3, m_label4});
    // Deleting the widgets leaves dangling pointers in the row structs, so each list is cleared
    // right after.
    for (const CurrentOutputRow& row : m_currentRows)
        DeleteWidgets(m_gridLayout, row.Widgets());
    m_currentRows.clear();
    HideLabels(m_gridLayout, {m_label5, m_label6, m_label7, m_label8});
    for (const VoltageOutputRow& row : m_voltageRows)
        DeleteWidgets(m_gridLayout, row.Widgets());
    m_voltageRows.clear();
    // A default controller means Refresh and Apply no longer match the one that was attached.
    m_controller = ILuController();
}

void CPhysOutputWidget::Refresh(ILuController controller)
{
    // The rows were built for the attached controller's output counts, so any other controller is
    // ignored.
    if (controller.IsNull() || controller != m_controller)
        return;
    const ILuPhysOutputValue outputs = controller.GetPhysOutput();
    for (int c = 0; c < m_currentRows.size(); ++c) {
        const CurrentOutputRow& row = m_currentRows.at(c);
        int lightheadIndex = -1;
        int circuitIndex = -1;
        // Only a channel mapped to a lighthead circuit with a non-empty description is renamed.
        // For example, "Ring light" on channel 2 becomes the text "Ring light" with the suffix "
        // (Ch2)". Any other channel keeps "Load Channel n".
        if (outputs.GetCircuitIndex(c, &lightheadIndex, &circuitIndex)) {
            const std::string description =
                controller.GetLighthead(lightheadIndex).GetCircuit(circuitIndex).GetDescription();
            if (!description.empty())
                SetClippedText(row.nameLabel, QString::fromStdString(description), tr(" (Ch%1)").arg(c + 1));
        }
        ShowScaledRange(row.currentSpin, outputs.GetCurrentOutputParams(c), m_currentScale);
        // The combo's count minus its "None" item is the number of triggers the row was built
        // with. An index outside that range therefore shows "None" instead of leaving no current
        // item.
        const int triggerCount = row.triggerCombo->count() - 1;
        row.triggerCombo->setCurrentIndex(TriggerComboIndex(outputs.GetTriggerIndex(c), triggerCount));
        // The measured current is scaled like the set current, so 0.35 shows as "350.0". The
        // measured voltage is shown unscaled.
        row.measuredCurrentLabel->setText(Number(outputs.GetLoadCurrentMeasure(c) * m_currentScale, "%0.1f"));
        row.measuredVoltageLabel->setText(Number(outputs.GetLoadVoltageMeasure(c), "%0.1f"));
    }
    for (int j = 0; j < m_voltageRows.size(); ++j) {
        const VoltageOutputRow& row = m_voltageRows.at(j);
        ShowScaledRange(row.voltageSpin, outputs.GetVoltageOutputParams(j), m_voltageScale);
        row.autosenseCheck->setChecked(outputs.GetVoltageOutputAutosense(j));
        row.optimalLabel->setText(Number(outputs.GetVoltageOutputOptimal(j), "%.0f"));
        row.measuredLabel->setText(Number(outputs.GetVoltageOutputMeasure(j), "%0.1f"));
    }
}

void CPhysOutputWidget::Apply(ILuController controller)
{
    if (controller.IsNull() || controller != m_controller)
        return;
    const ILuPhysOutputValue outputs = controller.GetPhysOutput();
    // Each channel gets its set current and, if chosen, its trigger. Combo item k + 1 is written
    // as trigger index k and "None" as -1, which reverses TriggerComboIndex.
    for (int c = 0; c < m_currentRows.size(); ++c) {
        const CurrentOutputRow& row = m_currentRows.at(c);
        // Dividing by the scale undoes the display scaling: 350 in the spin box writes 0.35.
        outputs.GetCurrentOutputParams(c).SetValue(row.currentSpin->value() / m_currentScale);
        // No current item (a trigger index the combo does not know): the
        // controller keeps its own.
        if (row.triggerCombo->currentIndex() >= 0)
            outputs.SetTriggerIndex(c, row.triggerCombo->currentIndex() - 1);
    }
    for (int j = 0; j < m_voltageRows.size(); ++j) {
        const VoltageOutputRow& row = m_voltageRows.at(j);
        // Voltage and autosense are written for every voltage output, whatever the running mode.
        outputs.GetVoltageOutputParams(j).SetValue(row.voltageSpin->value() / m_voltageScale);
        outputs.SetVoltageOutputAutosense(j, row.autosenseCheck->isChecked());
    }
}

void CPhysOutputWidget::UpdateForRunningMode(unsigned int mode)
{
    // Modes outside the listed ones return before anything changes. OFF disables both blocks, and
    // the other listed modes enable them.
    bool currentOn = true;
    bool voltageOn = true;
    switch (mode) {
    case LULIB_RUNNING_MODE_OFF:
        currentOn = voltageOn = false;
        break;
    case LULIB_RUNNING_MODE_EXTERNAL_TRIGGER:
    case LULIB_RUNNING_MODE_SOFTWARE_TRIGGER:
    case LULIB_RUNNING_MODE_EXTERNAL_SWITCH:
    case LULIB_RUNNING_MODE_INTERNAL_TRIGGER:
    case LULIB_RUNNING_MODE_CONTINUOUS:
        break;
    default:
        return;
    }
    // The name labels are never disabled.
    for (const CurrentOutputRow& row : m_currentRows) {
        // mid(1) skips element 0, the name label.
        for (QWidget* widget : row.Widgets().mid(1))
            widget->setEnabled(currentOn);
        // In continuous mode the trigger combo alone is disabled again, after the loop has enabled
        // it.
        if (mode == LULIB_RUNNING_MODE_CONTINUOUS)
            row.triggerCombo->setEnabled(false);
    }
    for (const VoltageOutputRow& row : m_voltageRows) {
        for (QWidget* widget : row.Widgets().mid(1))
            widget->setEnabled(voltageOn);
    }
}

} // namespace lulib
