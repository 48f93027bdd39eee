/*
 * TCranePage is the dkCrane kind page. It keeps its controls as members, exposes each of them
 * through an accessor, and returns its entered values through one TCraneValues object that it
 * reuses.
 */
#pragma once
// The crane's page: the consumption method, the consumer flow and the
// throttle washer, each enabled by its box, and the manometer.
#include "editors/devices/DeviceKindPage.h"
#include "model/operations/DeviceKindValues.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TStepEdit;

class TCranePage : public TDeviceKindPage {
    Q_OBJECT
public:
    explicit TCranePage(QWidget* parent = nullptr);

    void Load(const TDevice& device) override;
    void Clear() override;
    const IDeviceKindValues* Values() override;

    QComboBox* MethodBox() const { return m_method; }
    QCheckBox* ConsumptionBox() const { return m_consumption; }
    QLabel* FlowLabel() const { return m_flowLabel; }
    TStepEdit* FlowEdit() const { return m_flow; }
    QCheckBox* WasherBox() const { return m_washer; }
    QLabel* DiameterLabel() const { return m_diameterLabel; }
    TStepEdit* DiameterEdit() const { return m_diameter; }
    QLineEdit* ManometerEdit() const { return m_manometer; }

private:
    // Enables the flow and diameter edits and their labels to match their check boxes.
    void ApplyEnabling();

    QComboBox* m_method = nullptr;
    QCheckBox* m_consumption = nullptr;
    QLabel* m_flowLabel = nullptr;
    TStepEdit* m_flow = nullptr;
    QCheckBox* m_washer = nullptr;
    QLabel* m_diameterLabel = nullptr;
    TStepEdit* m_diameter = nullptr;
    QLineEdit* m_manometer = nullptr;
    // Refilled by each Values call; the pointer that call returns points here.
    TCraneValues m_values;
};
