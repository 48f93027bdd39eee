#pragma once
// The hydro-reducer's page: a working copy of the characteristic, chosen
// from the database or changed in the reducer dialog, with its locking
// pressure; the direction, "Отключен" and the manometers.
#include "editors/devices/DeviceKindPage.h"
#include "model/mine/ReducerChar.h"
#include "model/operations/DeviceKindValues.h"

class QLabel;
class QPushButton;
class TDirectionPanel;

class TReducerPage : public TDeviceKindPage {
    Q_OBJECT
public:
    explicit TReducerPage(QWidget* parent = nullptr);

    void Load(const TDevice& device) override;
    void Clear() override;
    const IDeviceKindValues* Values() override;
    bool ModelFromPage() const override { return true; }
    QString PageModel() const override { return m_character.Model(); }
    // The reducer dialog choosing a characteristic for installation.
    void Choose() override;
    // "Править": the reducer dialog changing the installed one.
    void EditCharacter();

    const TReducerCharacter& WorkingCopy() const { return m_character; }
    double LockPressure() const { return m_lockPressure; }
    QLabel* InfoLabel() const { return m_info; }
    QPushButton* EditButton() const { return m_edit; }
    TDirectionPanel* Direction() const { return m_direction; }

private:
    void RunDialog(int mode);
    // The information label and "Править" by whether a model is chosen.
    void ShowCharacter();

    TReducerCharacter m_character{2, 2};
    double m_lockPressure = 0;
    QLabel* m_info = nullptr;
    QPushButton* m_edit = nullptr;
    TDirectionPanel* m_direction = nullptr;
    TReducerValues m_values;
};
