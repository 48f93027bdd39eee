#pragma once
// The frame window's equipment panel: the seam and plan-position boxes that
// assign a seam or position to the selected workings and set the document's
// defaults, their lock buttons, the device filter, the drawn device list and
// the panel's popup menu. The panel builds and owns these controls; the frame
// and the document window fill them through the operations below.
#include "model/base/Types.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QListWidget;
class QMenu;
class QPoint;
class QToolButton;
class TBranch;
class TDevice;
class TGridDocument;
class TMainForm;
class TMine;

class TEquipmentPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int DeviceRowHeight = 13;
    // A device row: the pipe's stroke, the kind's glyph centred at
    // DeviceGlyphCentre (at most 10 pixels to either side), the number from
    // DeviceTextLeft with a clear gap after the glyph.
    static constexpr int DeviceGlyphCentre = 17;
    static constexpr int DeviceTextLeft = DeviceGlyphCentre + 10 + 4;
    // A line longer than the row ends in an ellipsis this far from its edge.
    static constexpr int DeviceTextRightGap = 2;
    // A seam or plan-position row: the swatch up to GroupTextLeft - 2, then
    // the name, which stops GroupTextRightGap short of the row's end.
    static constexpr int GroupTextLeft = 32;
    static constexpr int GroupTextRightGap = 2;
    static constexpr int HelpContext = 25;

    explicit TEquipmentPanel(TMainForm& frame, QWidget* parent = nullptr);
    ~TEquipmentPanel() override;

    // The width at which every row of the panel gives its text the room of
    // the longest text the panel holds of its own (a device filter's item,
    // "Не определен"), in the panel's font and style: seam and position
    // names of that length, and device lines of a five-digit number and a
    // model name of that length, read whole.
    int DefaultWidth() const;

    QComboBox* LayerBox() const { return m_layerBox; }
    QComboBox* PLFBox() const { return m_plfBox; }
    QToolButton* LockLayerButton() const { return m_lockLayer; }
    QToolButton* LockPLFButton() const { return m_lockPLF; }
    QComboBox* DevTypeBox() const { return m_devTypeBox; }
    QListWidget* DevBox() const { return m_devBox; }

    // The active document's side for the grids; null when none.
    TGridDocument* Document() const;

    // ---- what the document window calls ---------------------------------------------
    // "Не определен", then the mine's seams (plan positions) with their colours.
    void FillLayerAndPLFCombos(const TMine& mine);
    // The working's devices (through the kind filter) and its seam and plan
    // position; null or a page without rows: empty.
    void ShowBranchDevices(TBranch* working, bool pageHasRows);
    // The controls and their labels are enabled while the shown page has rows.
    void UpdateRightPanel(bool pageHasRows);
    // The first document enables the controls with the whole device filter;
    // the last one to close disables and empties them.
    void EnableControls(bool enable);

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
    // The six controls, in the order of the panel.
    QList<QWidget*> Controls() const;
    void GroupChosen(bool layer, int index);
    void LockToggled(bool layer, bool pressed);
    void FillDevices(const TBranch* working);
    void PaintComboFace(QComboBox* box);

    TMainForm& m_frame;
    QComboBox* m_layerBox = nullptr;
    QComboBox* m_plfBox = nullptr;
    QToolButton* m_lockLayer = nullptr;
    QToolButton* m_lockPLF = nullptr;
    // The seam box's row, whose spacing the default width takes.
    QHBoxLayout* m_layerRow = nullptr;
    QComboBox* m_devTypeBox = nullptr;
    QListWidget* m_devBox = nullptr;
    // The labels, which grey out with their boxes.
    QList<QWidget*> m_labels;
    QMenu* m_menu = nullptr;
};
