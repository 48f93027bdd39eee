/*
 * TFireMachinePage is the dkFireMachine kind page. Its three edits are reachable through
 * accessors, and its entered texts are gathered into one TFireMachineValues that Values refills on
 * each call.
 */
#pragma once
// The fire engine's page: the water it carries, its added pressure and the
// manometer.
#include "editors/devices/DeviceKindPage.h"
#include "model/operations/DeviceKindValues.h"

class QLineEdit;

class TFireMachinePage : public TDeviceKindPage {
    Q_OBJECT
public:
    explicit TFireMachinePage(QWidget* parent = nullptr);

    void Load(const TDevice& device) override;
    void Clear() override;
    const IDeviceKindValues* Values() override;

    QLineEdit* VolumeEdit() const { return m_volume; }
    QLineEdit* AddPressureEdit() const { return m_addPressure; }
    QLineEdit* ManometerEdit() const { return m_manometer; }

private:
    QLineEdit* m_volume = nullptr;
    QLineEdit* m_addPressure = nullptr;
    QLineEdit* m_manometer = nullptr;
    // Refilled by each Values call.
    TFireMachineValues m_values;
};
