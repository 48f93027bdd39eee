#pragma once
// "Узел № %d": one node read-only, its coordinates, surface flag and the
// workings meeting there. At most one exists; the schema keeps it in step
// with the node the user points at.
#include "app/ports/MineEditWatch.h"
#include "model/mine/ObjectLife.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDocumentState;
class TUzel;

class TUzelPropForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 102;

    explicit TUzelPropForm(QWidget* parent = nullptr);

    void FillUzelProps(const TUzel* node);
    // Caption and fields for the node; with its document the window follows
    // the node's changes and empties itself once the node is freed.
    void ShowNode(const TUzel* node, TDocumentState* document);
    // Null for none or a node freed meanwhile.
    const TUzel* Node() const;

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
    void Refill();

    TMineObjectRef m_node;
    TMineEditWatch m_mineEdits{[this] { Refill(); }};
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QLineEdit* m_z = nullptr;
    QCheckBox* m_surface = nullptr;
    QLineEdit* m_incident = nullptr;
    QLineEdit* m_pressure = nullptr;
    QLabel* m_pressureLabel = nullptr;
};

// `document`: the node's, whose changes the window follows.
void ShowUzelPropForm(const TUzel* node, TDocumentState* document = nullptr);
// Only while the window exists; null shows "Свойства узла".
void UpdateUzelPropForm(const TUzel* node, TDocumentState* document = nullptr);
// Modal; the window is freed when it ends.
void ShowUzelPropModal(const TUzel* node);
bool UzelPropFormClosed();
void CloseUzelPropForm();
TUzelPropForm* UzelPropForm();
