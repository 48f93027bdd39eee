#pragma once
// The 2D technological schema: one window of the program that shows the
// active document and follows it. Paint box with two rulers and both scroll
// bars, the zoom box, the three-panel status bar and the info panel; the
// menus, the six toolbars, the tool bar and the context menus are frames
// that the schema commands and the mouse tools fill.
#include "app/ports/PortPointer.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/ObjectLife.h"
#include "model/printing/Legend.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "model/schema/SchemaWindowState.h"
#include "schema2d/tools/SchemaToolBox.h"
#include "schema2d/window/SchemaMenus.h"
#include "schema2d/window/SchemaToolHost.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class IFrameWindow;
class IMessageService;
class QComboBox;
class QDockWidget;
class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class ISchemaPrinting;
class TSchemaActions;
class TShema2DForm;
class TBranch;
class IDocumentWindow;
class TDevice;
class TMineObject;
class TUzel;
struct TLibraries;
class TShemaBox;
class TTextBlock2D;
class TSchemaZoomBox;

struct TSchema2DServices {
    // Error boxes of the zoom box; Qt's boxes when null.
    IMessageService* Messages = nullptr;
    // The other libraries (editors, printing) the schema's commands open;
    // owned by the program and outliving the window. Null: none connected.
    const TLibraries* Libraries = nullptr;
    // The schema's print dialog and legend; nothing happens without them.
    ISchemaPrinting* Printing = nullptr;
    // The window's commands (menus, toolbars, context menus), made once its
    // frames exist and owned by it; the schema library gives its own.
    std::function<TSchemaActions*(TShema2DForm&)> MakeCommands = nullptr;
    // The frame of the documents shown (its actions, progress bar and
    // documents); set from the first document shown.
    IFrameWindow* Frame = nullptr;
};

class TShema2DForm : public QMainWindow, public IDocumentObserver, public ILegendSchema {
    Q_OBJECT
public:
    static constexpr int HelpContext = 88;

    // Attached to the frame's active document unless `attach` is false
    // (the window is then shown first and attached afterwards).
    explicit TShema2DForm(TSchema2DServices services = {}, bool attach = true);
    ~TShema2DForm() override;

    // ---- the document ---------------------------------------------------------------
    IDocumentWindow* ChildForm() const;
    const TSchema2DServices& Services() const { return m_services; }
    // Null once the frame is gone.
    IFrameWindow* Frame() const { return m_frame; }
    // Null is ignored.
    void SetChildForm(IDocumentWindow* document);
    // Scale, grid step, caption, summary and layer menus of the document.
    void RefreshForDocument();
    // The document goes away: nothing of it is kept.
    void DetachDocument();

    // ---- drawing --------------------------------------------------------------------
    // Rulers, schema and overview map; repaints are coalesced into the next
    // paint of each box.
    void RedrawAll();
    // The schema alone.
    void Repaint();
    void BuildVisibleBranches();
    void ShowMineSummary();
    void BuildLayerMenus();
    // Extents and bars anew (unless KeepExtents), then RedrawAll.
    void UpdateSchema(bool keepExtents);

    // ---- the display settings (SchemaWindowSettings.cpp) -----------------------------------
    // The one value the window draws with: its screen, hit tests, exports,
    // prints and map take copies of it.
    const TSchemaSettings& Settings() const { return m_view.Settings; }
    const TParams2D& Params() const { return m_view.Settings.Params; }
    // Every change comes here (the options dialog, a toggle, a colour
    // profile, a restored default): the program's settings follow, which the
    // store writes at the end, and what derives from the value (scales,
    // margins, extents, bars) is recomputed before the next paint or hit
    // test. The callers redraw and tell the document as before.
    void SetSettings(const TSchemaSettings& settings);
    void SetParams(const TParams2D& params);
    void SetColors(const TColors2D& colors);
    template<class TEdit> void EditParams(TEdit&& edit)
    {
        TParams2D params = Params();
        edit(params);
        SetParams(params);
    }
    // The program's settings as they stand (the defaults without them): the
    // window's value at its creation.
    static TSchemaSettings ProgramSettings();

    // ---- scrolling and zoom ---------------------------------------------------------------
    TSchemaView& View() { return m_view; }
    // The back buffer, rulers, hint and the three paint entries.
    TSchemaPaint& Paint() { return m_paint; }
    void UpdateScrollBars();
    void ScrollBarScroll(bool horizontal, int position);
    void ScrollTo(int x, int y);
    // A typed or chosen zoom-box text: zooms about the visible centre, or
    // says why not and restores the text.
    bool ApplyZoomText(const QString& text);
    // The zoom box's next entry above (in) or below the zoom shown.
    void StepZoomEntry(bool in);
    // Marks the largest symbol size; with iterate the scales and margins
    // settle first.
    void RefreshZoomMarks(bool iterate);
    // Space on the zoom list's entry.
    void ChooseMaxSymbolScale(int index);

    // ---- status and info ---------------------------------------------------------------
    void HoverUpdate(int screenX, int screenY, const QString& defaultText, const TDevice* device,
                     const TBranch* working, const TUzel* node);
    void ShowObjectInfo(TMineObject* object);
    QString StatusText(int panel) const;

    // ---- labels, keys, docking ----------------------------------------------------------
    TSchemaLabelTarget LabelTarget;
    void ItemUpdateNumClick();
    int HeldKey() const { return m_heldKey; }
    // A drop of the floating info panel at x of the client area.
    void FormDockDrop(int x);
    Qt::DockWidgetArea InfoPanelArea() const;

    // ---- what is kept ---------------------------------------------------------------------
    // The remembered bounds (normal state only).
    const TSchemaBounds& Bounds() const { return m_bounds; }
    void LoadBounds();
    void SaveBounds();
    unsigned ResultBits = 0;
    // The printed legend's choice follows the pipe the schema shows.
    int LegendPipeKind() const override { return int(m_view.PipeKind); }
    bool AllShown = true;

    // ---- the parts, by the names the commands use ---------------------------------------------
    QWidget* ShemaBox() const;
    QWidget* TopBox() const { return m_topBox; }
    QWidget* LeftBox() const { return m_leftBox; }
    QScrollBar* BScrollBar() const { return m_bBar; }
    QScrollBar* RScrollBar() const { return m_rBar; }
    QComboBox* ScaleComboBox() const;
    QStatusBar* StatusBar() const { return m_statusBar; }
    QDockWidget* InfoPanel() const { return m_infoPanel; }
    QLabel* InfoLabel() const { return m_infoLabel; }
    QLabel* MineLabel() const { return m_mineLabel; }
    QLabel* LabelCm() const { return m_labelCm; }
    QToolButton* BtnLayers() const { return m_btnLayers; }
    QToolButton* BtnPLF() const { return m_btnPLF; }
    QMenu* LayersMenu() const { return m_layersMenu; }
    QMenu* ItemLayers() const { return m_itemLayers; }
    QMenu* ItemPLF() const { return m_itemPLF; }
    QMenu* MainMenu(TSchemaMenu menu) const { return m_menus[size_t(menu)]; }
    QToolBar* ToolBar(TSchemaToolBar bar) const { return m_toolBars[size_t(bar)]; }
    QMenu* ContextMenu(TSchemaContextMenu menu) const { return m_contextMenus[size_t(menu)]; }
    QAction* ActEditor() const { return m_actEditor; }
    // The schema commands: actions, drop-downs and their rules.
    TSchemaActions& Actions() const { return *m_actions; }
    int RepaintCount() const { return m_repaints; }

    // ---- the mouse tools (SchemaMouse.cpp) ----------------------------------------------------
    // What the overview map sees of the window.
    ISchemaMapHost& MapHost() { return m_host; }
    // The tool buttons' choice; see TSchemaToolBox::Select.
    void SelectTool(TSchemaToolKind kind);
    TSchemaToolKind ToolKind() const { return m_tools.Kind(); }
    TSchemaToolKind PreviousToolKind() const { return m_tools.PreviousKind(); }
    // Back to the tool before the text block, with the default cursor.
    void ReturnToPreviousTool() { m_tools.ReturnToPrevious(); }
    const TSchemaToolBox& Tools() const { return m_tools; }
    // The gesture under way ends where it is (its object is going).
    void EndGesture() { m_tools.Reset(); }
    TUzel* CurrentUzel() const;
    TBranch* CurrentBranch() const;
    TDevice* CurrentDevice() const;
    TTextBlock2D* CurrentTextBlock() const { return m_current.TextBlock; }
    TSchemaCurrentObjects& Current() { return m_current; }
    void ClearSelection(bool clearInfo, bool clearCurrentBranch);
    // What lies under a paint-box point, as the last paint left it.
    bool FindObjectAt(const QPoint& point, bool skip, TSchemaHit& hit);
    void ShemaBoxMouseDown(QMouseEvent* event);
    void ShemaBoxMouseMove(QMouseEvent* event);
    void ShemaBoxMouseUp(QMouseEvent* event);
    void ShemaBoxDoubleClick(QMouseEvent* event);
    // Opens the pipe editor on the current working.
    void ShemaBoxDblClick();
    // The schema cursor the paint box shows.
    TSchemaCursor BoxCursor() const { return m_host.BoxCursor(); }

    // ---- IDocumentObserver --------------------------------------------------------------------
    void BranchOnSchemaChanged(bool add, TBranch* working, bool redraw) override;
    void ViewsChanged(unsigned changes) override;
    void FileNameChanged(const QString& title) override;
    // A grid or editor changed a node's plan coordinates (it is placed
    // already) or a working's ends.
    void UzelCoordsChanged(TUzel* node, bool x, bool y) override;
    void BranchChanged(TBranch* working) override;
    // The info panel shows its object again, or nothing once it is freed,
    // and the mine's counts as they are now.
    void MineEdited() override;

Q_SIGNALS:
    // The window became the active one; the commands follow.
    void Activated();
    // The window started to go: whatever follows it lets go of it now, not
    // when its children go after the window's own members.
    void Destroying();

protected:
    // The control bar's popup menu: the panel commands.
    QMenu* createPopupMenu() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TShemaBox;
    friend class TSchemaZoomBox;
    friend class TSchemaToolHost;

    void CreateFrames();
    void CreatePaintArea();
    void CreateStatusBar();
    void CreateInfoPanel();
    void FillLayerMenu(QMenu* toolbarMenu, QMenu* mainMenu, bool seams);
    void ToggleLayerItem(bool seams, int index, QMenu* menu);
    // The paint event of the box: its rectangle of the back buffer redrawn
    // and copied.
    void PaintBox(const QRect& rect);
    // That rectangle of the back buffer redrawn; what hit testing reads is
    // measured anew.
    void PaintBackBuffer(const QRect& rect);
    // After a change of the settings: scales, margins, extents, bars.
    void SettingsChanged(const TParams2D& before);
    void PaintRuler(QWidget* box, bool horizontal);
    // The one call through which the overview map follows the window.
    void UpdateOverviewMap();
    void BoxResized();
    void ShowZoom(double zoom);
    void SetStatusText(int panel, const QString& text);
    void ClearHoverTexts();
    void ApplyColorPaintOnAttach();
    void RestoreZoomText();
    void KeepState();
    // Alt and Escape of the whole window, before its controls.
    bool PreviewKey(QObject* watched, QEvent* event);
    // A wheel turned over the window goes to the zoom box.
    bool RouteWheel(QObject* watched, QEvent* event);

    TSchemaCurrentObjects m_current;
    TSchemaToolHost m_host{*this};
    TSchemaToolBox m_tools{m_host};
    // Where the rulers draw the mouse line, in paint-box pixels.
    QPoint m_rulerMouse{-1, -1};

    TSchema2DServices m_services;
    TFramePointer m_frame;
    TDocumentPointer m_child;
    TDocumentObservation m_observation;
    QMetaObject::Connection m_childGone;
    TSchemaView m_view;
    TSchemaDrawMarks m_marks;
    TSchemaPaint m_paint;
    int m_repaints = 0;
    // The settings changed since the last paint measured the labels.
    bool m_paintStale = false;
    int m_heldKey = 0;
    TSchemaBounds m_bounds;
    bool m_destroying = false;
    bool m_scrollingTo = false;
    bool m_syncingBars = false;
    QString m_statusText[3];

    TShemaBox* m_box = nullptr;
    QWidget* m_topBox = nullptr;
    QWidget* m_leftBox = nullptr;
    QScrollBar* m_bBar = nullptr;
    QScrollBar* m_rBar = nullptr;
    QWidget* m_corner = nullptr;
    QLabel* m_labelCm = nullptr;
    TSchemaZoomBox* m_zoomBox = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panels[3] = {};
    QDockWidget* m_infoPanel = nullptr;
    QLabel* m_infoLabel = nullptr;
    // What the info panel shows, read again after a change of the mine.
    TMineObjectRef m_infoObject;
    bool m_infoShowsObject = false;
    QTimer m_infoRefresh;
    QLabel* m_mineLabel = nullptr;
    QToolButton* m_btnLayers = nullptr;
    QToolButton* m_btnPLF = nullptr;
    QMenu* m_layersMenu = nullptr;
    QMenu* m_plfMenu = nullptr;
    QMenu* m_itemLayers = nullptr;
    QMenu* m_itemPLF = nullptr;
    QAction* m_actEditor = nullptr;
    TSchemaActions* m_actions = nullptr;
    std::array<QMenu*, SchemaMenuCount> m_menus{};
    std::array<QToolBar*, SchemaToolBarCount> m_toolBars{};
    std::array<QMenu*, SchemaContextMenuCount> m_contextMenus{};
};

// ---- the unit's entry points: they do nothing while the window is closed ------------------
extern TShema2DForm* Shema2DForm;
// What the last window left for the next one of this run.
TKeptShemaState& KeptShemaState();
// Pixels per metre of the screen and the settings' scale, computed at start.
double& SchemaPixPerMetre();
void ShowShema2D(IDocumentWindow* document, bool show, TSchema2DServices services = {});
void AttachShema2D(IDocumentWindow* document);
void CloseShema2DFor(IDocumentWindow* document);
void UpdateShema2D(bool keepExtents);
// The start-up step of the unit: cursors, pixels per metre, the fire-engine
// pictures.
void StartShema2DUnit();
// Frees the fire-engine pictures.
void EndShema2DUnit();
