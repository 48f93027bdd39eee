#pragma once
// What the frame window's equipment panel does: the seam and plan-position
// boxes that assign a seam or position to the selected workings and set the
// document's defaults, their lock buttons, the device filter, the drawn
// device list and the panel's popup menu. The controls are the frame's; the
// document window fills them through the operations below.
#include "model/base/Types.h"

#include <QObject>
#include <QPointer>

class QComboBox;
class QMenu;
class QPoint;
class QWidget;
class TBranch;
class TDevice;
class TGridDocument;
class TMainForm;
class TMine;

class TEquipmentPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int DeviceRowHeight = 13;

    explicit TEquipmentPanel(TMainForm& frame);
    ~TEquipmentPanel() override;

    // The active document's side for the grids; null when none.
    TGridDocument* Document() const;

    // ---- what the document window calls ---------------------------------------------
    // "Не определен", then the mine's seams (plan positions) with their colours.
    void FillLayerAndPLFCombos(const TMine& mine);
    // The working's devices (through the kind filter) and its seam and plan
    // position; null or a page without rows: empty.
    void ShowBranchDevices(TGridDocument& doc, TBranch* working);
    // The controls are enabled while the shown page has rows.
    void UpdateRightPanel(bool pageHasRows);

    // The working whose devices the list shows (the current one of the
    // active document), and the device of a row.
    TBranch* ShownWorking() const;
    TDevice* DeviceAt(int row) const;

    // ---- the user's choices (also the boxes' own handlers) ------------------------------
    void LayerChosen(int index);
    void PLFChosen(int index);
    void LockLayerToggled(bool pressed);
    void LockPLFToggled(bool pressed);
    void FilterChanged();
    // The documents of the frame changed: without documents the panel is
    // emptied and disabled.
    void DocumentsChanged();

    QMenu* PopupMenu() const { return m_menu; }
    // Shows the popup for the control it was opened over.
    void PreparePopup(QWidget* over);

    // The default seam (plan position) of the active document + 1: the row
    // the box marks.
    int MarkedRow(const QComboBox* box) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GroupChosen(bool layer, int index);
    void LockToggled(bool layer, bool pressed);
    void FillDevices(const TBranch* working);
    void PaintComboFace(QComboBox* box);

    TMainForm& m_frame;
    QMenu* m_menu = nullptr;
};

// The panel's popup items by object name (actions of the frame).
QStringList EquipmentPopupItems();
