#pragma once
// The window "Топология шахты": one document's mine in 3D, with its tool bar,
// scroll bars, seam and plan-position menus and an information panel. A
// left click picks a working or a node and moves the document's grid rows
// to it. Other windows reach it only through TopologyWindows.h.
#include "app/common/ActionRows.h"
#include "app/ports/PortPointer.h"
#include "model/document/DocumentState.h"
#include "model/mine/ObjectLife.h"
#include "model/scene3d/Scene3DRules.h"
#include "model/scene3d/TopologyRules.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolBar;
class QToolButton;
class TBranch;
class IDocumentWindow;
class TMineObject;
class TOpenGLCtrl;
class TScene3DRenderer;

// In the order of the window's commands.
enum class TTopologyAction {
    PlaneXY,
    PlaneYZ,
    PlaneXZ,
    PipeNone,
    PipeFire,
    PipeDrain,
    PipeAir,
    PipeGas,
    ShowDevices,
    OnlyPipes,
    Volumetric,
    UzelNums,
    BranchNums,
    ColorStandard,
    ColorLayers,
    ColorPLF,
    ColorPressure,
    ShowGrid,
    ShowUzels,
    Info,
    Count
};

// What the command rules read of the window, gathered once per update.
struct TTopologyCommandState {
    TScene3DState Scene;
    TPlane3D Plane = TPlane3D::None;
    bool InfoShown = false;
    int LayerCount = 0;
    int PLFCount = 0;
};
using TTopologyActionRow = TActionRow<TTopologyAction, TTopologyCommandState>;

class TTopolChemaForm : public QWidget, private IDocumentObserver {
    Q_OBJECT
public:
    // The drawing panel's context for the whole window: the frame's number
    // would open the frame's page from here.
    static constexpr int PanelHelpContext = 131;
    static constexpr int HelpContext = PanelHelpContext;
    static constexpr int InfoPanelWidth = 150;

    // Made only by CreateTopologyWindow (TopologyWindows.h): the view's
    // context is set up right after construction.
    TTopolChemaForm();
    ~TTopolChemaForm() override;
    // The rendering context; EOpenGLInitError when it cannot be had.
    void InitView(bool doubleBuffer);

    // The document shown; set once.
    void SetDocument(IDocumentWindow* child);
    IDocumentWindow* ChildForm() const;

    TOpenGLCtrl& GLCtrl() const { return *m_glCtrl; }
    // The scene once a document is bound; null before.
    TScene3DRenderer* Scene() const { return m_scene.get(); }
    // The display state (the scene's).
    TScene3DState& State();
    const TScene3DState& State() const;
    bool Syncing() const { return m_syncing; }
    int Z0Ref() const { return m_z0Ref; }

    // The view's left-button click.
    void PickAt(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // What a pick of the selection name does (0: empty space).
    void PickName(std::uint32_t name, bool ctrl);
    void SelectBranch(int index);
    void SelectNode(int index);
    void ShowInfo(const TMineObject* object);
    // The panel anew for the object it describes, or empty when that object
    // is no longer at its place in the mine (deleted).
    void RefreshInfo();
    QString InfoText() const;

    // Shown, drawn with the view still empty, then the scene built with the
    // frame's progress: a big mine's build takes long, and the window is
    // there meanwhile. Waits a moment for the window system to show it.
    void ShowThenBuild();
    // The scene is stale: rebuilt and drawn once at the next frame.
    void RepaintView();
    // The next frame, without rebuilding.
    void RefreshView();
    // The working's midpoint becomes the rotation centre at the next zoom
    // or rotation change.
    void CentreOnBranch(TBranch& working);

    // Enabling and checks of the commands, from the state and the mine.
    void UpdateCommands();
    // One item per seam (plan position), and the buttons' enabling.
    void RebuildLayerMenus();

    QAction* Action(TTopologyAction id) const { return m_actions.Action(id); }
    QToolButton* PipeButton() const { return m_pipeButton; }
    QToolButton* ColorButton() const { return m_colorButton; }
    QToolButton* LayersButton() const { return m_layersButton; }
    QToolButton* PLFButton() const { return m_plfButton; }
    QToolButton* CentreButton() const { return m_centreButton; }
    QToolButton* AutoZoomButton() const { return m_autoZoomButton; }
    QMenu* LayersMenu() const { return m_layersMenu; }
    QMenu* PLFMenu() const { return m_plfMenu; }
    QScrollBar* ZoomBar() const { return m_zoomBar; }
    QScrollBar* XAngleBar() const { return m_xAngleBar; }
    QScrollBar* ZAngleBar() const { return m_zAngleBar; }
    QScrollBar* Z0Bar() const { return m_z0Bar; }
    QLabel* ZoomBox() const { return m_zoomBox; }
    QLabel* XAngleBox() const { return m_xAngleBox; }
    QLabel* ZAngleBox() const { return m_zAngleBox; }
    QWidget* InfoPanel() const { return m_infoPanel; }
    QWidget* DrawingPanel() const { return m_drawingPanel; }
    QToolBar* ToolBar() const { return m_toolBar; }
    bool InfoShown() const;
    void SetInfoShown(bool shown);

    // The keyboard as the window reads it when its state changes or a close
    // arrives (Shift: all windows of the document). Tests put their own.
    std::function<Qt::KeyboardModifiers()> ReadModifiers;
    // Drops a seam menu down again under its button after a click.
    std::function<void(QToolButton*)> DropDownAgain;
    // The window's maximum size from the view's maximum viewport.
    void ApplyMaximumSize();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    // The rows of the window's commands, in the order of TTopologyAction.
    std::vector<TTopologyActionRow> ActionTable();
    TTopologyCommandState CommandState() const;
    void Activated();
    void SetPipeKind(int kind);
    void SetColorMode(int mode);
    void Toggle(bool TScene3DState::*field);
    void SetPlane(int plane);
    void Centre();
    void SetAutoZoom(bool down);
    void ViewZoomed();
    void ViewRotated();
    void BarMoved(int kind, int position);
    void Z0Moved(int position);
    void FillLayerMenu(QMenu* menu, bool plf);
    void LayerClicked(bool plf, int index);
    void KeepSettings();

    // IDocumentObserver
    void ViewsChanged(unsigned changes) override;
    void CurrentBranchChanged(TBranch* working) override;
    void BranchOnSchemaChanged(bool add, TBranch* working, bool redraw) override;
    // The information panel reads its object again once the change is over.
    void MineEdited() override;

    TDocumentPointer m_child;
    TDocumentObservation m_observation;
    TOpenGLCtrl* m_glCtrl = nullptr;
    std::unique_ptr<TScene3DRenderer> m_scene;
    // Until a document is bound.
    TScene3DState m_state;
    int m_z0Ref = 0;
    bool m_syncing = false;
    // What the information panel describes: node or working, index from 1.
    const TMineObject* m_infoObject = nullptr;
    // Null once that object is freed, even when another takes its address.
    TMineObjectRef m_infoRef;
    QTimer m_infoRefresh;
    bool m_infoNode = false;
    int m_infoIndex = 0;
    bool m_settingBars = false;
    bool m_closing = false;
    bool m_maxSizeApplied = false;

    TActionSet<TTopologyAction, TTopologyCommandState> m_actions;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_pipeButton = nullptr;
    QToolButton* m_colorButton = nullptr;
    QToolButton* m_layersButton = nullptr;
    QToolButton* m_plfButton = nullptr;
    QToolButton* m_centreButton = nullptr;
    QToolButton* m_autoZoomButton = nullptr;
    QMenu* m_pipeMenu = nullptr;
    QMenu* m_colorMenu = nullptr;
    QMenu* m_layersMenu = nullptr;
    QMenu* m_plfMenu = nullptr;
    QScrollBar* m_zoomBar = nullptr;
    QScrollBar* m_xAngleBar = nullptr;
    QScrollBar* m_zAngleBar = nullptr;
    QScrollBar* m_z0Bar = nullptr;
    QLabel* m_zoomBox = nullptr;
    QLabel* m_xAngleBox = nullptr;
    QLabel* m_zAngleBox = nullptr;
    QLabel* m_infoLabel = nullptr;
    QWidget* m_infoPanel = nullptr;
    QWidget* m_drawingPanel = nullptr;
    QWidget* m_rightPanel = nullptr;
    QWidget* m_bottomPanel = nullptr;
    // No end-of-move or end-of-resize event on X11: the view refreshes
    // when the moves stop for a moment.
    QTimer m_settleTimer;
};
