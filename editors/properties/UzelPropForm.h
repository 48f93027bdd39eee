#pragma once
// "Узел № %d": one node read-only, its coordinates, surface flag and the
// workings meeting there. At most one exists; the schema keeps it in step
// with the node the user points at.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class TUzel;

class TUzelPropForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 102;

    explicit TUzelPropForm(QWidget* parent = nullptr);

    void FillUzelProps(const TUzel* node);

    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QLineEdit* ZEdit() const { return m_z; }
    QCheckBox* SurfaceBox() const { return m_surface; }
    QLineEdit* IncidentEdit() const { return m_incident; }
    QLineEdit* PressureEdit() const { return m_pressure; }
    QLabel* PressureLabel() const { return m_pressureLabel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QLineEdit* m_z = nullptr;
    QCheckBox* m_surface = nullptr;
    QLineEdit* m_incident = nullptr;
    QLineEdit* m_pressure = nullptr;
    QLabel* m_pressureLabel = nullptr;
};

void ShowUzelPropForm(const TUzel* node);
// Only while the window exists; null shows "Свойства узла".
void UpdateUzelPropForm(const TUzel* node);
// Modal; the window is freed when it ends.
void ShowUzelPropModal(const TUzel* node);
bool UzelPropFormClosed();
void CloseUzelPropForm();
TUzelPropForm* UzelPropForm();
