/*
 * Declares the jet-break reservoir's page, whose accessors hand out its bypass box, labels and
 * edits to other code. The controls are children of the page built in its constructor. m_values is
 * refilled by each Values call and returned by address.
 */
#pragma once
// The jet-break reservoir's page: bypass feeding with the added pressure, or
// the feed flow; the volume and the manometer.
#include "editors/devices/DeviceKindPage.h"
#include "model/operations/DeviceKindValues.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TTankPage : public TDeviceKindPage {
    Q_OBJECT
public:
    explicit TTankPage(QWidget* parent = nullptr);

    void Load(const TDevice& device) override;
    void Clear() override;
    const IDeviceKindValues* Values() override;

    QCheckBox* BypassBox() const { return m_bypass; }
    QLabel* FeedFlowLabel() const { return m_feedFlowLabel; }
    QLineEdit* FeedFlowEdit() const { return m_feedFlow; }
    QLineEdit* VolumeEdit() const { return m_volume; }
    QLabel* AddPressureLabel() const { return m_addPressureLabel; }
    QLineEdit* AddPressureEdit() const { return m_addPressure; }
    QLabel* NoteLabel() const { return m_note; }
    QLineEdit* ManometerEdit() const { return m_manometer; }

private:
    // Enables the added pressure, its label and note when bypass is checked, and the feed flow
    // with its label otherwise.
    void ApplyEnabling();

    QCheckBox* m_bypass = nullptr;
    QLabel* m_feedFlowLabel = nullptr;
    QLineEdit* m_feedFlow = nullptr;
    QLineEdit* m_volume = nullptr;
    QLabel* m_addPressureLabel = nullptr;
    QLineEdit* m_addPressure = nullptr;
    QLabel* m_note = nullptr;
    QLineEdit* m_manometer = nullptr;
    TTankValues m_values;
};
