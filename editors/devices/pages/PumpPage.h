#pragma once
// The pump's page: the characteristic chosen in the pump dialog, shown
// read-only, the direction of the head, "Отключен" and the manometers.
#include "editors/catalogues/PumpUnit.h"
#include "editors/devices/DeviceKindPage.h"
#include "model/operations/DeviceKindValues.h"

class QLineEdit;
class TDirectionPanel;

class TPumpPage : public TDeviceKindPage {
    Q_OBJECT
public:
    explicit TPumpPage(QWidget* parent = nullptr);

    void Load(const TDevice& device) override;
    void Clear() override;
    const IDeviceKindValues* Values() override;
    bool ModelFromPage() const override { return true; }
    QString PageModel() const override { return m_pumpName; }
    // The pump dialog in selection mode on the current name and values.
    void Choose() override;

    const QString& PumpName() const { return m_pumpName; }
    const TPumpCharacteristic& PumpValues() const { return m_pumpValues; }
    bool PumpOff() const { return m_pumpOff; }
    // Q1, H1, Q2, H2, A, B in the order of the pump's characteristic.
    QLineEdit* ValueEdit(int index) const { return m_edits[index - 1]; }
    TDirectionPanel* Direction() const { return m_direction; }

private:
    // The chosen values on the page; "Отключен" from the loaded pump.
    void ShowPumpValues();

    QString m_pumpName;
    TPumpCharacteristic m_pumpValues;
    bool m_pumpOff = false;
    QLineEdit* m_edits[6] = {};
    TDirectionPanel* m_direction = nullptr;
    TPumpValues m_values;
};
