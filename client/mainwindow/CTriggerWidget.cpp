/*
 * Builds and drives the trigger grid for one attached controller. Row 0 holds the trigger edge and
 * the software-trigger choice, row 1 the column captions, and each trigger input gets a row with
 * delay, on and off times, the derived frequency, a Fire button, the event counter and the active
 * state. Attach lays the grid out and Detach hides the shared headers and deletes the rows.
 * Refresh copies the controller's timing into the rows and Apply writes the edits back; both skip
 * any controller but the attached one. The Fire button sends software triggers, once or every 100
 * ms while a message box is open, or toggles an input's trigger-active state, then asks the host
 * for a status read.
 */
#include "CTriggerWidget.h"

#include "ITriggerWidgetHost.h"
#include "Accessibility.h"
#include "EditorWidgets.h"
#include "ModalSeam.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QTimer>

namespace lulib {

namespace {

bool IsSoftwareTriggerMode(unsigned int mode)
{
    // The test is bitwise, so any mode sharing a bit with either software-trigger constant counts.
    return mode & (LULIB_RUNNING_MODE_SOFTWARE_TRIGGER | LULIB_RUNNING_MODE_TRIGGER);
}

// The modes in which an input listens for triggers, so its trigger-active
// state means something.
bool IsTriggerActiveMode(unsigned int mode)
{
    return mode & (LULIB_RUNNING_MODE_EXTERNAL_TRIGGER | LULIB_RUNNING_MODE_INTERNAL_TRIGGER);
}

QString BaseText(const char* text)
{
    // Looked up in the "CLuLibClientBase" translation context rather than this class's.
    return QCoreApplication::translate("CLuLibClientBase", text);
}

// The Fire button is 32 x 23, wider only where the font needs it to show the
// whole of its widest text ("Start" when it starts and stops an input).
int FireButtonWidth(const QPushButton* button, const QStringList& texts)
{
    // Measures every candidate text and adds twice the frame width plus the button margin. For
    // example, a widest text of 40 px with frame 1 and margin 6 gives 48. A 20 px text gives 28,
    // which is raised to the 32 minimum.
    const QFontMetrics metrics = button->fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const QStyle* style = button->style();
    const int padding = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)
                        + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return std::max(32, widest + padding);
}

// The button's text says what it does (Fire, Start, Stop); a screen reader
// also hears which input it acts on.
void SetFireButtonText(QPushButton* button, int input, const QString& text)
{
    button->setText(text);
    // For example, input 0 with "Start" gives the accessible name "Start Trigger 1".
    button->setAccessibleName(CTriggerWidget::tr("%1 Trigger %2").arg(text).arg(input + 1));
}

QLabel* MakeHeaderLabel(QWidget* parent, const char* objectName, const char* text)
{
    // Header captions use the "CTriggerWidgetBase" translation context.
    auto* label = new QLabel(QCoreApplication::translate("CTriggerWidgetBase", text), parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->hide();
    return label;
}

} // namespace

QList<QWidget*> CTriggerWidget::TriggerRow::Widgets() const
{
    // The order is grid columns 0 to 7 as Attach lays them out. The Fire button in column 5 has no
    // caption above it.
    return {enableCheck, delaySpin, onSpin, offSpin, frequencyLabel, fireButton, counterLabel, activeCheck};
}

QList<QWidget*> CTriggerWidget::TriggerRow::ModeWidgets() const
{
    // These are the widgets UpdateForRunningMode switches together. offSpin follows the Off Time
    // check and is handled separately. activeCheck is never enabled.
    return {fireButton, delaySpin, counterLabel, onSpin, enableCheck, frequencyLabel};
}

CTriggerWidget::CTriggerWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("m_gridLayout"));
    m_gridLayout->setHorizontalSpacing(3);
    m_gridLayout->setVerticalSpacing(3);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);

    m_edgeLabel = new QLabel(BaseText("Trigger Edge"), this);
    m_edgeLabel->setObjectName(QStringLiteral("m_edgeLabel"));
    m_edgeLabel->hide();
    m_edgeCB = new QComboBox(this);
    m_edgeCB->setObjectName(QStringLiteral("m_edgeCB"));
    // The item data holds the edge constant, so Refresh finds the item with findData and Apply
    // writes currentData back.
    m_edgeCB->addItem(tr("Positive"), LULIB_TRIGGER_EDGE_POSITIVE);
    m_edgeCB->addItem(tr("Negative"), LULIB_TRIGGER_EDGE_NEGATIVE);
    // No edge is shown until Refresh reads one from the controller.
    m_edgeCB->setCurrentIndex(-1);
    SetRichToolTip(m_edgeCB, EditorToolTip(
        "Select if the device reacts on positive or negative edges from an applied trigger signal."));
    m_edgeCB->hide();

    m_swTriggerLabel = new QLabel(BaseText("Test SW Trigger"), this);
    m_swTriggerLabel->setObjectName(QStringLiteral("m_swTriggerLabel"));
    m_swTriggerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_swTriggerLabel->hide();
    m_swTriggerCB = new QComboBox(this);
    m_swTriggerCB->setObjectName(QStringLiteral("m_swTriggerCB"));
    // Item data 0 means one trigger per click and 1 means repeated triggering; OnTriggerButton
    // reads this value.
    m_swTriggerCB->addItem(tr("Single Pulse"), 0);
    m_swTriggerCB->addItem(tr("Repeated 10Hz"), 1);
    m_swTriggerCB->setCurrentIndex(0);
    SetRichToolTip(m_swTriggerCB,
        EditorToolTip("Select how to operate the software trigger.<br><i>Note: This feature is only available in "
                      "the running mode <b>Software Trigger</b>.</i>"));
    m_swTriggerCB->hide();
    // Screen readers on Linux name a combo box by its label relation.
    m_edgeLabel->setBuddy(m_edgeCB);
    m_swTriggerLabel->setBuddy(m_swTriggerCB);

    m_label0 = MakeHeaderLabel(this, "m_label0", "Enable\nTriggers");
    m_label1 = MakeHeaderLabel(this, "m_label1", "Delay Time\n[µs]");
    m_label2 = MakeHeaderLabel(this, "m_label2", "On Time\n[µs]");
    m_label3 = MakeHeaderLabel(this, "m_label3", "\tOff Time\n[µs]");
    // The Off Time check decides whether the off-time spins are editable and whether Apply writes
    // their values or the minimum.
    m_offTimeCheck = new QCheckBox(this);
    m_offTimeCheck->setObjectName(QStringLiteral("m_offTimeCheck"));
    m_offTimeCheck->setAccessibleName(tr("Off Time"));
    m_offTimeCheck->hide();
    connect(m_offTimeCheck, &QCheckBox::stateChanged, this, &CTriggerWidget::OnOffTimeChanged);
    m_label4 = MakeHeaderLabel(this, "m_label4", "Frequency\n[Hz]");
    m_label6 = MakeHeaderLabel(this, "m_label6", "Event\nCounter");
    m_label7 = MakeHeaderLabel(this, "m_label7", "Trigger\nStatus");
}

QList<QWidget*> CTriggerWidget::HeaderWidgets() const
{
    return {m_label0, m_label1, m_label2, m_offTimeCheck, m_label3, m_label4, m_label6, m_label7};
}

QSpinBox* CTriggerWidget::MakeSpinBox(const char* toolTip)
{
    auto* spin = new QSpinBox(this);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetRichToolTip(spin, EditorToolTip(toolTip));
    return spin;
}

void CTriggerWidget::Attach(ILuController controller)
{
    // The controller is stored even when it has no inputs, so Refresh and Apply still match it but
    // find no rows.
    m_controller = controller;
    if (controller.IsNull())
        return;
    const ILuTimingValue timing = controller.GetTiming();
    const int count = timing.GetTriggerInputCount();
    // With no trigger inputs nothing is placed, not even the headers.
    if (count < 1)
        return;

    // An edge of 0 keeps the edge label and combo hidden. The combo's index then stays -1, so
    // Apply writes no edge.
    if (timing.GetTriggerEdge() != 0) {
        m_edgeCB->setCurrentIndex(-1);
        m_gridLayout->addWidget(m_edgeLabel, 0, 0);
        m_gridLayout->addWidget(m_edgeCB, 0, 1, 1, 2);
        m_edgeLabel->show();
        m_edgeCB->show();
    }
    m_gridLayout->addWidget(m_swTriggerLabel, 0, 3);
    m_gridLayout->addWidget(m_swTriggerCB, 0, 4, 1, 3);
    m_swTriggerLabel->show();
    m_swTriggerCB->show();

    // Each caption takes its range from input 0 alone.
    m_label1->setText(RangeCaption(tr("Delay Time\n%1 - %2[µs]"), timing.GetTriggerDelayTime(0), m_timeScale));
    m_label2->setText(RangeCaption(tr("On Time\n%1 - %2[µs]"), timing.GetTriggerOnTime(0), m_timeScale));
    m_label3->setText(RangeCaption(tr("     Off Time\n%1 - %2[µs]"), timing.GetTriggerOffTime(0), m_timeScale));
    m_gridLayout->addWidget(m_label0, 1, 0);
    m_gridLayout->addWidget(m_label1, 1, 1);
    m_gridLayout->addWidget(m_label2, 1, 2);
    // The check and m_label3 share cell (1, 3). The check sits at the top left, and the caption
    // text begins with blank space.
    m_gridLayout->addWidget(m_offTimeCheck, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    m_gridLayout->addWidget(m_label3, 1, 3);
    m_gridLayout->addWidget(m_label4, 1, 4);
    m_gridLayout->addWidget(m_label6, 1, 6);
    m_gridLayout->addWidget(m_label7, 1, 7);
    for (QWidget* header : HeaderWidgets())
        header->show();

    // Input i takes grid row 2 + i, below the edge line and the captions.
    for (int i = 0; i < count; ++i) {
        TriggerRow row;
        row.enableCheck = new QCheckBox(tr("Trigger %1").arg(i + 1), this);
        SetRichToolTip(row.enableCheck, EditorToolTip("Enables/disables triggers on startup and on parameter change."));
        row.delaySpin = MakeSpinBox("Time interval between the receipt of a trigger signal and the initiation of "
                                    "an output pulse.<br><i>Note: The minimal delay is limited by hardware.</i>");
        row.onSpin = MakeSpinBox("Length of the outgoing pulse, generated by the controller.<br><i>Note: Too high "
                                 "values can damage the lighthead!</i>");
        row.offSpin = MakeSpinBox("Time after each outgoing pulse, where no triggers are accepted.<br><i>Note: "
                                  "This interval is needed to recharge the internal strobing-capacitors.</i>");
        row.frequencyLabel = MakeValueLabel(this, FrequencyText(0.0),
                                            "Frequency with which the physical output can be driven with the "
                                            "current configuration.");
        row.fireButton = new QPushButton(this);
        SetFireButtonText(row.fireButton, i, tr("Fire"));
        row.fireButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The width fits the widest of the three texts the button can show, so switching between
        // Fire, Start and Stop keeps the column steady. The height is fixed at 23.
        row.fireButton->setFixedSize(FireButtonWidth(row.fireButton, {tr("Fire"), tr("Start"), tr("Stop")}), 23);
        // The stored index lets one slot serve every button; OnTriggerButton reads it back from
        // sender().
        row.fireButton->setProperty("triggerIndex", i);
        connect(row.fireButton, &QPushButton::clicked, this, &CTriggerWidget::OnTriggerButton);
        row.counterLabel = MakeValueLabel(this, QStringLiteral("0"), "Number of triggers received/generated.");
        row.activeCheck = new QCheckBox(tr("Active %1").arg(i + 1), this);
        // The grid's captions name the spin boxes for screen readers.
        row.delaySpin->setAccessibleName(tr("Trigger %1 Delay Time").arg(i + 1));
        row.onSpin->setAccessibleName(tr("Trigger %1 On Time").arg(i + 1));
        row.offSpin->setAccessibleName(tr("Trigger %1 Off Time").arg(i + 1));
        // The active check is display-only; only Refresh changes its state.
        row.activeCheck->setEnabled(false);
        SetRichToolTip(row.activeCheck, EditorToolTip("Current status of trigger."));

        const QList<QWidget*> widgets = row.Widgets();
        for (int column = 0; column < widgets.size(); ++column)
            m_gridLayout->addWidget(widgets.at(column), 2 + i, column);
        m_rows.append(row);
    }
}

void CTriggerWidget::Detach(ILuController controller)
{
    // The shared headers are only hidden and kept for the next Attach. Only the row widgets are
    // deleted.
    for (QWidget* header : HeaderWidgets() + QList<QWidget*>{m_edgeLabel, m_edgeCB, m_swTriggerLabel, m_swTriggerCB}) {
        m_gridLayout->removeWidget(header);
        header->hide();
    }
    for (const TriggerRow& row : m_rows) {
        // The click connection is cut before the button is deleted with its row.
        disconnect(row.fireButton, &QPushButton::clicked, this, &CTriggerWidget::OnTriggerButton);
        for (QWidget* widget : row.Widgets()) {
            m_gridLayout->removeWidget(widget);
            delete widget;
        }
    }
    m_rows.clear();
    m_controller = ILuController();
}

QString CTriggerWidget::FrequencyText(double periodSeconds)
{
    // Before the first read every range is zero: no period, no frequency.
    if (!(periodSeconds > 0.0))
        return QString::number(0.0, 'f', 1);
    return QString::number(1.0 / periodSeconds, 'f', 1);
}

int CTriggerWidget::LiveInputCount(ILuController controller) const
{
    // The count is capped by the rows that exist, so a controller reporting more inputs than were
    // built cannot index past m_rows. In internal-trigger mode only input 0 is live.
    const int count = std::min<int>(controller.GetTiming().GetTriggerInputCount(), m_rows.size());
    return controller.GetRunningMode() == LULIB_RUNNING_MODE_INTERNAL_TRIGGER ? std::min(count, 1) : count;
}

void CTriggerWidget::Refresh(ILuController controller)
{
    // The rows belong to the attached controller.
    if (controller.IsNull() || controller != m_controller)
        return;
    const ILuTimingValue timing = controller.GetTiming();
    const unsigned int edge = timing.GetTriggerEdge();
    // An edge of 0 leaves the combo as it is. An edge with no matching item makes findData return
    // -1, which clears the combo, and Apply then writes no edge.
    if (edge != 0)
        m_edgeCB->setCurrentIndex(m_edgeCB->findData(edge));
    const unsigned int mode = controller.GetRunningMode();
    m_swTriggerCB->setEnabled(IsSoftwareTriggerMode(mode));
    // Start/stop applies only when the controller supports trigger-active and the mode listens for
    // external or internal triggers.
    const bool startStop = timing.IsTriggerActiveAvailable() && IsTriggerActiveMode(mode);

    const int count = LiveInputCount(controller);
    for (int i = 0; i < count; ++i) {
        const TriggerRow& row = m_rows.at(i);
        row.enableCheck->setChecked(timing.GetTriggerMode(i) == LULIB_TRIGGER_MODE_ENABLED);
        const IRangeValueValue delay = timing.GetTriggerDelayTime(i);
        const IRangeValueValue on = timing.GetTriggerOnTime(i);
        const IRangeValueValue off = timing.GetTriggerOffTime(i);
        ShowScaledRange(row.delaySpin, delay, m_timeScale);
        ShowScaledRange(row.onSpin, on, m_timeScale);
        ShowScaledRange(row.offSpin, off, m_timeScale);
        // The off time can be edited only while the row's enable check is enabled and Off Time is
        // checked.
        row.offSpin->setEnabled(row.enableCheck->isEnabled() && m_offTimeCheck->isChecked());
        row.fireButton->setEnabled(m_swTriggerCB->isEnabled());
        // Every refresh resets the button to Fire with the software-trigger tooltip; the
        // start/stop branch below overrides both.
        SetFireButtonText(row.fireButton, i, tr("Fire"));
        SetRichToolTip(row.fireButton, EditorToolTip("Send software trigger on this channel."));
        // The three raw values are summed as one period, unscaled. For example, 0.0001 + 0.0004 +
        // 0.0005 = 0.001 gives "1000.0".
        row.frequencyLabel->setText(FrequencyText(delay.GetValue() + on.GetValue() + off.GetValue()));
        row.counterLabel->setText(QString::number(timing.GetTriggerEventCount(i)));
        // Only a value of exactly 1 counts as active.
        const bool active = timing.GetTriggerActive(i) == 1;
        row.activeCheck->setChecked(active);
        if (startStop) {
            SetRichToolTip(row.fireButton, EditorToolTip(
                "Start/stop listening to trigger input for current session.<br><i>Note: This state is reset to "
                "\"not active\" after restarting, or sending any further command to controller.</i>"));
            // In start/stop mode the button follows the enable check's enabled state rather than
            // the software-trigger combo. Its label names the next action: Stop while active,
            // Start otherwise.
            row.fireButton->setEnabled(row.enableCheck->isEnabled());
            SetFireButtonText(row.fireButton, i, active ? tr("Stop") : tr("Start"));
        }
    }
}

void CTriggerWidget::Apply(ILuController controller)
{
    if (controller.IsNull() || controller != m_controller)
        return;
    const ILuTimingValue timing = controller.GetTiming();
    // Index -1 (no edge shown) leaves the controller's edge untouched.
    if (m_edgeCB->currentIndex() >= 0)
        timing.SetTriggerEdge(m_edgeCB->currentData().toUInt());
    const int count = LiveInputCount(controller);
    for (int i = 0; i < count; ++i) {
        const TriggerRow& row = m_rows.at(i);
        timing.GetTriggerDelayTime(i).SetValue(row.delaySpin->value() / m_timeScale);
        timing.GetTriggerOnTime(i).SetValue(row.onSpin->value() / m_timeScale);
        const IRangeValueValue off = timing.GetTriggerOffTime(i);
        // With Off Time unchecked, the range's minimum is written in place of the spin value.
        off.SetValue(m_offTimeCheck->isChecked() ? row.offSpin->value() / m_timeScale : off.GetMin());
        timing.SetTriggerMode(i, row.enableCheck->isChecked() ? LULIB_TRIGGER_MODE_ENABLED
                                                              : LULIB_TRIGGER_MODE_DISABLED);
    }
}

void CTriggerWidget::OnOffTimeChanged(int state)
{
    // The state argument is not used; every row rereads the check itself.
    if (m_controller.IsNull())
        return;
    for (const TriggerRow& row : m_rows)
        row.offSpin->setEnabled(row.enableCheck->isEnabled() && m_offTimeCheck->isChecked());
}

void CTriggerWidget::OnTriggerButton()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || m_controller.IsNull())
        return;
    // The index is kept in a member because the repeat timer's slot takes no argument.
    m_swTriggerIndex = button->property("triggerIndex").toInt();
    const unsigned int mode = m_controller.GetRunningMode();
    if (IsSoftwareTriggerMode(mode)) {
        // Software-trigger modes are checked first, so they win over start/stop when both would
        // apply.
        if (m_swTriggerCB->currentData().toInt() == 0)
            OnSoftwareTriggerTimer();
        else
            RepeatSoftwareTrigger();
    } else if (m_controller.GetTiming().IsTriggerActiveAvailable() && IsTriggerActiveMode(mode)) {
        ToggleTriggerActive(m_swTriggerIndex);
    } else {
        // In any other mode nothing is sent and no status read is started.
        return;
    }
    // A status read follows each trigger or toggle. It is skipped when there is no host.
    if (m_host)
        m_host->StartTransaction(m_controller, LULIB_TRANSACTION_READ_STATUS);
}

void CTriggerWidget::RepeatSoftwareTrigger()
{
    // The main window stays enabled: the box is modal over it anyway, and a
    // box whose parent is disabled could not be closed, so the strobe would
    // never stop.
    auto* timer = new QTimer(this);
    // The timer fires every 100 ms (10 Hz) until messageBox returns; then it is stopped and
    // deleted.
    connect(timer, &QTimer::timeout, this, &CTriggerWidget::OnSoftwareTriggerTimer);
    timer->start(100);
    Modal().messageBox(window(), QMessageBox::Information, tr("LuLibClient"),
                       tr("Repeated software triggering started.\nPress OK to cancel."), QMessageBox::Ok,
                       QMessageBox::Ok);
    timer->stop();
    delete timer;
}

void CTriggerWidget::ToggleTriggerActive(int index)
{
    const ILuTimingValue timing = m_controller.GetTiming();
    // Any value other than 1 becomes 1, and 1 becomes 0.
    const unsigned int before = timing.GetTriggerActive(index);
    timing.SetTriggerActive(index, before != 1 ? 1 : 0);
    // The write is waited for here. If either starting or waiting fails, the previous value is put
    // back and the failure is logged through the host, if there is one.
    const bool written = m_controller.BeginTransaction(LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE)
                         && m_controller.WaitForTransaction();
    // The device kept its state: so does the model.
    if (!written) {
        timing.SetTriggerActive(index, before);
        if (m_host)
            m_host->LogClientError(m_controller,
                                   tr("Could not write the trigger-active state of trigger %1").arg(index + 1));
    }
}

void CTriggerWidget::OnSoftwareTriggerTimer()
{
    // Fires the input remembered from the last Fire click.
    if (!m_controller.IsNull())
        m_controller.SendSoftwareTrigger(m_swTriggerIndex);
}

void CTriggerWidget::UpdateForRunningMode(unsigned int mode)
{
    // setRows always disables the off spins. Only internal-trigger mode turns one back on (input
    // 0's), while the other modes leave that to OnOffTimeChanged and Refresh.
    auto setRows = [this](bool on) {
        for (const TriggerRow& row : m_rows) {
            for (QWidget* widget : row.ModeWidgets())
                widget->setEnabled(on);
            row.offSpin->setEnabled(false);
        }
    };
    auto setHeader = [this](bool edge, bool swTrigger, bool offChecked, bool offEnabled) {
        m_edgeCB->setEnabled(edge);
        m_swTriggerCB->setEnabled(swTrigger);
        m_offTimeCheck->setChecked(offChecked);
        m_offTimeCheck->setEnabled(offEnabled);
    };
    // Modes not listed change nothing. Only internal-trigger mode checks Off Time; every other
    // listed mode unchecks it.
    switch (mode) {
    case LULIB_RUNNING_MODE_OFF:
    case LULIB_RUNNING_MODE_CONTINUOUS:
        setHeader(false, false, false, false);
        setRows(false);
        break;
    case LULIB_RUNNING_MODE_EXTERNAL_TRIGGER:
        setHeader(true, false, false, true);
        setRows(true);
        break;
    case LULIB_RUNNING_MODE_SOFTWARE_TRIGGER:
        setHeader(false, true, false, true);
        setRows(true);
        break;
    case LULIB_RUNNING_MODE_EXTERNAL_SWITCH:
        setHeader(false, false, false, false);
        setRows(false);
        // In external-switch mode only the enable checks stay usable.
        for (const TriggerRow& row : m_rows)
            row.enableCheck->setEnabled(true);
        break;
    case LULIB_RUNNING_MODE_INTERNAL_TRIGGER:
        setHeader(false, false, true, true);
        setRows(false);
        // In internal-trigger mode only the first row is usable, including its off spin, which
        // matches LiveInputCount's cap of one input.
        if (!m_rows.isEmpty()) {
            const TriggerRow& row = m_rows.front();
            for (QWidget* widget : row.ModeWidgets() + QList<QWidget*>{row.offSpin})
                widget->setEnabled(true);
        }
        break;
    default:
        break;
    }
}

} // namespace lulib
