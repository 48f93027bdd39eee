#pragma once
// "Все оборудование": the equipment of a document in one modal window. On
// the left the mine's workings, filtered by seam and plan position, whose
// marks choose the workings listed; on the right their devices filtered by
// pipe, kind and the kind's own conditions. Marks are the mine's selection,
// so marking here marks everywhere. From here devices are added, edited,
// deleted, found in the document or on the schema, printed, and the gates,
// cranes, pumps or reducers of the whole mine switched at once.
#include "model/mine/DeviceKind.h"
#include "model/operations/EquipmentList.h"

#include <QDialog>
#include <QRect>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class TAllDevGrid;
class TBranch;
class IDocumentWindow;
class TDevice;
class TInfoBranchList;
class TInfoDeviceList;
class TPipe;
class TColumnInfo;

// What the window keeps for the rest of the run.
struct TDevListSession {
    int KindIndex = 0;
    bool OnlyClosed = false;
    bool OnlyConsumers = false;
    int PipeIndex = 0;
    int DeviceRow = 1;
    // Empty until the first window closes: that one opens centred.
    QRect Bounds;
};
TDevListSession& DevListSession();

// The window's ways out; tests put recorders.
struct TAllDevServices {
    // The device dialog (EditDevice's arguments); EditDevice by default.
    std::function<bool(TBranch* branch, TDevice*& device, int kindHint, TPipe* pipe,
                       IDocumentWindow* document)>
        EditDevice;
    // The device list printout; ExecutePrintDevicesForm by default.
    std::function<void(const TDevicePrintout&)> PrintDevices;
};

class TAllDevForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 82;
    static constexpr int DesignedWidth = 1100;
    static constexpr int DesignedHeight = 560;
    // The kind list after its first item, every kind: the water kinds, in
    // code order.
    static std::span<const TDeviceKind> ListedKinds() { return WaterDeviceKinds; }

    explicit TAllDevForm(IDocumentWindow& document, TAllDevServices services = {}, QWidget* parent = nullptr);
    ~TAllDevForm() override;

    IDocumentWindow& Document() const { return m_document; }
    TInfoBranchList& ShownBranches() const { return *m_shownBranches; }
    TInfoDeviceList& ShownDevices() const { return *m_shownDevices; }
    TDevSort SortCompare() const { return m_sortCompare; }
    void SetSortCompare(TDevSort sort) { m_sortCompare = sort; }
    int PressedCol() const { return m_pressedCol; }
    int PressedRow() const { return m_pressedRow; }
    const TAllDevGrid* PressedGrid() const { return m_pressedGrid; }

    // What ShowAllDevForm and ShowAllDevFormForDevices do before showing.
    void PrepareForDocument();
    void PrepareForDevices(const std::vector<TDevice*>& devices);

    // ---- filters ----------------------------------------------------------------------
    int Kind() const;
    TDeviceFilter Filter() const;
    // After a change of a filter box: the sub-filter page, the workings
    // for a seam or position change, the devices, the grid and the buttons.
    void FilterRefresh(bool branchesToo);
    void FilterBranches();
    void FilterDevices();
    void UpdateDevGrid(bool columnReset);
    void UpdateButtons();

    // ---- cells -------------------------------------------------------------------------
    QString GetDevCellText(int col, int row) const;
    QString GetBranchCellText(int col, int row) const;
    TBranch* BranchAt(int row) const;
    TDevice* DeviceAt(int row) const;
    TDevice* CurrentDevice() const;
    // The field of a device grid column in the layout last reset.
    const TDevColumn* DevColumn(int col) const;

    // ---- marks and sorting --------------------------------------------------------------
    void ToggleBranchMark(int row);
    void ToggleDeviceMark(int row);
    void ToggleAllBranches();
    void ToggleAllDevices();
    void SortBranches(int col);
    void SortDevicesBy(int col);

    // ---- commands -------------------------------------------------------------------------
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ToTableClick();
    void ToSchemaClick();
    void PrintClick();
    void MassActionClick(TMassAction action);
    // What the print button hands over.
    TDevicePrintout BuildPrintout() const;

    // ---- controls --------------------------------------------------------------------------
    TAllDevGrid* BranchGrid() const { return m_branchGrid; }
    TAllDevGrid* DevGrid() const { return m_devGrid; }
    QGroupBox* FilterGroup() const { return m_filterGroup; }
    QComboBox* PipeBox() const { return m_pipeBox; }
    QComboBox* LayerBox() const { return m_layerBox; }
    QComboBox* PLFBox() const { return m_plfBox; }
    QComboBox* KindBox() const { return m_kindBox; }
    QStackedWidget* SubFilterPages() const { return m_pages; }
    QCheckBox* PumpsOnBox() const { return m_pumpsOn; }
    QCheckBox* PumpsOffBox() const { return m_pumpsOff; }
    QCheckBox* ReducersOnBox() const { return m_reducersOn; }
    QCheckBox* ReducersOffBox() const { return m_reducersOff; }
    QCheckBox* OnlyClosedBox() const { return m_onlyClosed; }
    QCheckBox* OnlyConsumersBox() const { return m_onlyConsumers; }
    QCheckBox* WithoutBypassBox() const { return m_withoutBypass; }
    QCheckBox* WithBypassBox() const { return m_withBypass; }
    QPushButton* PumpsOffAllButton() const { return m_pumpsOffAll; }
    QPushButton* ReducersOffAllButton() const { return m_reducersOffAll; }
    QPushButton* OpenAllButton() const { return m_openAll; }
    QPushButton* CloseAllButton() const { return m_closeAll; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* ToTableButton() const { return m_toTable; }
    QPushButton* ToSchemaButton() const { return m_toSchema; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* CloseButton() const { return m_close; }

protected:
    void done(int result) override;

private:
    friend class TAllDevGrid;
    friend class TAllDevCellDelegate;
    friend class TAllDevHeader;

    void BuildControls();
    void CopyFrameBox(QComboBox* box, bool layers);
    // The grids' events.
    void PaintCell(const TAllDevGrid& grid, QPainter& painter, const QRect& rect, int col, int row) const;
    void CellPressed(TAllDevGrid& grid, int col, int row);
    void CellReleased(TAllDevGrid& grid, int col, int row, bool over);
    void CellDoubleClicked(TAllDevGrid& grid, int col, int row);
    bool GridKey(TAllDevGrid& grid, QKeyEvent* event);
    void GridCurrentChanged(TAllDevGrid& grid);
    void GridResized(TAllDevGrid& grid);
    void BranchMarksChanged();
    void FitLastDevColumn();
    // The working the commands act on.
    TBranch* CommandBranch() const;
    // After a device was added, edited or deleted.
    // `changes`: what else the edit changed (TViewChange bits).
    void DevicesEdited(TBranch* working, unsigned changes = 0);
    // Hidden, the hourglass, then `jump`, and the window closes.
    void Jump(const std::function<void(IDocumentWindow&, TDevice&)>& jump);
    const TColumnInfo* BranchColumnRecord(int col) const;

    IDocumentWindow& m_document;
    TAllDevServices m_services;
    std::unique_ptr<TInfoBranchList> m_shownBranches;
    std::unique_ptr<TInfoDeviceList> m_shownDevices;
    TDevSort m_sortCompare = TDevSort::Number;
    int m_layoutKind = -1;
    int m_pressedCol = -1;
    int m_pressedRow = -1;
    TAllDevGrid* m_pressedGrid = nullptr;
    bool m_refreshing = false;

    TAllDevGrid* m_branchGrid = nullptr;
    TAllDevGrid* m_devGrid = nullptr;
    QGroupBox* m_filterGroup = nullptr;
    QComboBox* m_pipeBox = nullptr;
    QComboBox* m_layerBox = nullptr;
    QComboBox* m_plfBox = nullptr;
    QComboBox* m_kindBox = nullptr;
    QStackedWidget* m_pages = nullptr;
    QCheckBox* m_pumpsOn = nullptr;
    QCheckBox* m_pumpsOff = nullptr;
    QCheckBox* m_reducersOn = nullptr;
    QCheckBox* m_reducersOff = nullptr;
    QCheckBox* m_onlyClosed = nullptr;
    QCheckBox* m_onlyConsumers = nullptr;
    QCheckBox* m_withoutBypass = nullptr;
    QCheckBox* m_withBypass = nullptr;
    QPushButton* m_pumpsOffAll = nullptr;
    QPushButton* m_reducersOffAll = nullptr;
    QPushButton* m_openAll = nullptr;
    QPushButton* m_closeAll = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_toTable = nullptr;
    QPushButton* m_toSchema = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

// The window for the document, modally; its result.
int ShowAllDevForm(IDocumentWindow& document, TAllDevServices services = {});
// The same for the given devices: every filter at its first item, the
// mine's marks of workings and devices cleared, each device and its working
// marked.
int ShowAllDevFormForDevices(IDocumentWindow& document, const std::vector<TDevice*>& devices,
                             TAllDevServices services = {});

// The hand-off to the device list printout: the document's printing
// library prints it; without one it is kept (the last printout, empty
// before any).
void ExecutePrintDevicesForm(IDocumentWindow& document, const TDevicePrintout& printout);
void ExecutePrintDevicesForm(const TDevicePrintout& printout);
const TDevicePrintout& LastDevicePrintout();
int DevicePrintoutCount();
