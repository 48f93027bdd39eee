#pragma once
// "Насосы": the pump database dialog. In editor mode it adds, renames, copies
// and deletes pump models and edits their ranges and base points; in
// selection mode the user picks a model and places two operating points on
// its curve, which give the two-point characteristic of a pump device.
#include "editors/catalogues/PumpGraph.h"

#include <QDialog>
#include <QString>

#include <functional>

class IInputService;
class IMessageService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTableWidget;
class TPumpStore;

// Q1, H1, Q2, H2 (m3/h, m) and A, B of H = A - B*(Q/3600)^2.
using TPumpCharacteristic = TPumpOperatingPoints;

struct TPumpDialogServices {
    IMessageService* Messages = nullptr; // the program's boxes by default
    IInputService* Inputs = nullptr; // the program's input box by default
    // The error box; the application's by default.
    std::function<void(const QString&)> ReportError;
};

// Runs the dialog on the database folder of the settings. Result null: editor
// mode. Otherwise selection mode: true only when the user pressed
// "&Вставить"; Model then holds the pump's name and *Result its
// characteristic. Both are left alone otherwise.
bool ShowPumpDialog(QString& Model, TPumpCharacteristic* Result, TPumpDialogServices Services = {},
                    QWidget* Parent = nullptr);

class TEditPumpForm : public QDialog {
    Q_OBJECT
public:
    enum { CloseResult = 1, InsertResult = 6 };

    TEditPumpForm(bool selectMode, TPumpDialogServices services, QWidget* parent = nullptr);
    ~TEditPumpForm() override;

    bool SelectMode() const { return m_selectMode; }
    bool Modified() const { return m_modified; }
    // The pump shown, or null.
    TPumpStore* Current() const;
    const TPumpOperatingPoints& Operating() const { return m_op; }
    // The operating points are usable (two different flows).
    bool HasCharacteristic() const;
    TPumpGraphScale Scale() const;
    TPumpGraphView View() const;

    QListWidget* PumpBox() const { return m_pumpBox; }
    QPushButton* AddPumpBtn() const { return m_addBtn; }
    QPushButton* NameBtn() const { return m_nameBtn; }
    QPushButton* DelPumpBtn() const { return m_delBtn; }
    QPushButton* CopyPumpBtn() const { return m_copyBtn; }
    QTableWidget* PointGrid() const { return m_grid; }
    QSpinBox* MinQEdit() const { return m_minQ; }
    QSpinBox* MaxQEdit() const { return m_maxQ; }
    QSpinBox* MinHEdit() const { return m_minH; }
    QSpinBox* MaxHEdit() const { return m_maxH; }
    QLineEdit* Q1Edit() const { return m_q1; }
    QLineEdit* Q2Edit() const { return m_q2; }
    QLineEdit* H1Edit() const { return m_h1; }
    QLineEdit* H2Edit() const { return m_h2; }
    QLineEdit* AEdit() const { return m_a; }
    QLineEdit* BEdit() const { return m_b; }
    QScrollBar* Point1Bar() const { return m_bar1; }
    QScrollBar* Point2Bar() const { return m_bar2; }
    TPumpGraphBox* GraphBox() const { return m_graph; }
    QLabel* CoordLabel() const { return m_coord; }
    QCheckBox* CbEditor() const { return m_cbEditor; }
    QPushButton* CloseBtn() const { return m_closeBtn; }
    QPushButton* InsertBtn() const { return m_insertBtn; }
    QPushButton* CancelBtn() const { return m_cancelBtn; }
    QMenu* GraphMenu() const { return m_menu; }
    QAction* AddPointItem() const { return m_addPoint; }
    QAction* DelPointItem() const { return m_delPoint; }

    // Shows the graph's popup as it would be at the last mouse point;
    // returns false when the popup is not offered (selection mode, no pump).
    bool PrepareGraphMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPumpPointDelegate;

    void BuildForm();
    void FillPumpBox(int select);
    void ApplyEnabling();
    void ShowPump();
    // Showing a pump gives the grid one row per point; every other refresh
    // keeps its rows.
    enum class TGridRows { OnePerPoint, Kept };
    void FillGrid(TGridRows rows);
    void RangeChanged(QSpinBox* edit);
    void ComputeOperating();
    void ShowOperating();
    void QEditLeft(QLineEdit* edit);
    void AddPump(bool rename);
    void CopyPump();
    void DeletePump();
    void DeletePoint();
    bool CommitCell(int row, int column, const QString& text);
    void GraphPressed(QMouseEvent* event);
    void GraphMoved(QMouseEvent* event);
    void GraphReleased(QMouseEvent* event);
    void GraphMenuAsked(QContextMenuEvent* event);
    void AddPointAtMouse();
    void DeleteActivePoint();
    void CloseWith(int result);
    void SetCurrentRow(int row);
    void Repaint();
    // Runs a step; a refused one is reported and gives false.
    template<class F> bool Guard(F&& step);
    void Report(const QString& text);

    bool m_selectMode;
    bool m_selectionDialog;
    TPumpDialogServices m_services;
    IMessageService* m_messages = nullptr;
    IInputService* m_inputs = nullptr;

    QPoint m_mouse;
    QPointF m_mouseData;
    bool m_loading = false;
    TPumpOperatingPoints m_op;
    bool m_popup = false;
    int m_active = -1;
    bool m_mouseDown = false;
    bool m_dragging = false;
    int m_barDragged = -1;
    bool m_modified = false;

    QListWidget* m_pumpBox = nullptr;
    QPushButton* m_addBtn = nullptr;
    QPushButton* m_nameBtn = nullptr;
    QPushButton* m_delBtn = nullptr;
    QPushButton* m_copyBtn = nullptr;
    QTableWidget* m_grid = nullptr;
    QSpinBox* m_minQ = nullptr;
    QSpinBox* m_maxQ = nullptr;
    QSpinBox* m_minH = nullptr;
    QSpinBox* m_maxH = nullptr;
    QList<QWidget*> m_rangeLabels;
    QList<QWidget*> m_pointLabels;
    QLineEdit* m_q1 = nullptr;
    QLineEdit* m_q2 = nullptr;
    QLineEdit* m_h1 = nullptr;
    QLineEdit* m_h2 = nullptr;
    QLineEdit* m_a = nullptr;
    QLineEdit* m_b = nullptr;
    QScrollBar* m_bar1 = nullptr;
    QScrollBar* m_bar2 = nullptr;
    TPumpGraphBox* m_graph = nullptr;
    QLabel* m_coord = nullptr;
    QCheckBox* m_cbEditor = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QPushButton* m_insertBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPushButton* m_helpBtn = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_addPoint = nullptr;
    QAction* m_delPoint = nullptr;
};
