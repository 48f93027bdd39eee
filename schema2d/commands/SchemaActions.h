#pragma once
// The schema window's commands: one QAction per row of the action table,
// placed in the window's menus, toolbars, drop-downs and context menus, with
// their effects and the update that enables, checks and captions them.
#include "app/common/ActionRows.h"
#include "model/schema/SchemaCommands.h"
#include "model/schema/SchemaImageExport.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class TShema2DForm;
class TSchemaPaint;
struct TSchemaPrintSource;
class IMessageService;
struct TRect;

// In the order of the window's actions.
enum class TSchemaAction {
    SavePicture,
    PrintSchema,
    Refresh,
    Options,
    Find,
    Arrow,
    Move,
    IncScale,
    DecScale,
    IncScaleAuto,
    DecScaleAuto,
    PageScale,
    PreviousScale,
    SelectionScale,
    TextBlock,
    UpdateUzel,
    Editor,
    SelectAll,
    ShowHideNumUz,
    ShowHideResUz,
    ShowHideNumBr,
    ShowHideResBr,
    ShowHideDevRes,
    Front,
    Back,
    Forward,
    Backvard,
    StandartColors,
    LayerColors,
    ColorsFromP,
    ColorsPLF,
    BranchNapr,
    ThickBranch,
    Grid,
    TextBlocksVisible,
    SchemaPanel,
    EditPanel,
    ViewPanel,
    ScalePanel,
    WindowPanel,
    MinePanel,
    NoPanels,
    AllPanels,
    UzelsNum,
    BrNum,
    Len,
    Angle,
    Comment,
    DevNums,
    DevModels,
    DevParams,
    DevPPZ,
    Results,
    Q,
    V,
    R,
    Hydro100i,
    DP,
    DZ,
    H,
    H1H2,
    Manometer,
    Z,
    No,
    All,
    Pipe,
    FirePipe,
    WaterPipe,
    AirPipe,
    DegazPipe,
    NonePipe,
    Devices,
    OnlyDuct,
    QArrow,
    AirNapr,
    BranchUzProperties,
    ToMainWindow,
    InfoWindow,
    Legend,
    Map,
    DevicesWindow,
    EditPipe,
    DevProp,
    HelpTechno,
    TBProp,
    TBDelete,
    TBReset,
    Count
};
using TSchemaActionRow = TActionRow<TSchemaAction, TSchemaCommandState>;
// A menu or toolbar entry: an action, or a separator when empty.
using TSchemaEntry = std::optional<TSchemaAction>;

class TSchemaActions : public QObject {
    Q_OBJECT
public:
    explicit TSchemaActions(TShema2DForm& form);
    ~TSchemaActions() override;

    QAction* Action(TSchemaAction id) const { return m_actions.Action(id); }
    const TSchemaActionRow& Row(TSchemaAction id) const { return m_actions.Row(id); }
    const QList<QAction*>& Actions() const { return m_actions.Actions(); }

    // The drop-downs of the toolbar buttons and their buttons.
    QMenu* ColoursMenu() const { return m_coloursMenu; }
    QMenu* InfoMenu() const { return m_infoMenu; }
    QMenu* ResultsMenu() const { return m_resultsMenu; }
    QMenu* PipeMenu() const { return m_pipeMenu; }
    QToolButton* ColoursButton() const { return m_coloursButton; }
    QToolButton* InfoButton() const { return m_infoButton; }
    QToolButton* ResultsButton() const { return m_resultsButton; }
    QToolButton* PipeButton() const { return m_pipeButton; }
    // "Результаты расчета" and "Информация об участках шахты" of the main menu.
    QMenu* ResultsSubmenu() const { return m_resultsSubmenu; }
    QMenu* InfoSubmenu() const { return m_infoSubmenu; }
    // The control bar's popup menu: panels, -, the six toolbars.
    QMenu* CreatePanelsMenu(QWidget* parent) const;

    // What the rules read of the window now.
    TSchemaCommandState State() const;
    // Every rule applied at once.
    void UpdateActions();
    // After a user event: the update runs once the event is done.
    void ScheduleUpdate();
    // Activation of the window.
    void FormActivate();
    // The pipe kind shown (-1 none), with "Устройства" and the pipe button.
    void SetPipeKind(TSchemaPipe kind);

    // The export's save dialog and its dialog; the program's by default.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& ext)>
        SaveFileName;
    // Where the export's save dialog opens: the folder of the file chosen
    // last; before any (empty), the user's own picture folder.
    QString ExportFolder;
    std::function<bool(const TSchemaPrintSource& source, const QString& fileName, const TRect& visibleRect,
                       const TRect& wholeRect, TImageKind kind, IMessageService& messages, QWidget* parent)>
        ExportDialog;
    // The restore choice (-1 cancelled) and the select-all choice (-1
    // cancelled); the schema's dialogs by default.
    std::function<int()> RestoreChoice;
    std::function<int(const QPoint& screenPoint)> SelectAllChoice;
    // The text-block editor at a screen point; whether it ended with OK.
    std::function<bool(const QPoint& screenPoint)> EditCurrentTextBlock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows of the window's actions, in the order of TSchemaAction.
    std::vector<TSchemaActionRow> ActionTable();
    void CreateActions();
    void BuildMenus();
    void BuildToolBars();
    void BuildContextMenus();
    void AddItems(QMenu* menu, std::initializer_list<TSchemaEntry> entries) const;
    QToolButton* DropDownButton(const char* name, QMenu*& menu, const char* menuName, bool instant);
    void ReopenAfter(QMenu* menu, QToolButton* button);
    IMessageService& Messages() const;
    // The action of each result value.
    QAction* ResultAction(TSchemaResult result) const { return Action(ResultActionOf(result)); }
    static constexpr TSchemaAction ResultActionOf(TSchemaResult result)
    {
        switch (result) {
        case TSchemaResult::Flow: return TSchemaAction::Q;
        case TSchemaResult::Velocity: return TSchemaAction::V;
        case TSchemaResult::Resistance: return TSchemaAction::R;
        case TSchemaResult::Gradient: return TSchemaAction::Hydro100i;
        case TSchemaResult::PressureDrop: return TSchemaAction::DP;
        case TSchemaResult::HeightDrop: return TSchemaAction::DZ;
        case TSchemaResult::HeadLoss: return TSchemaAction::H;
        case TSchemaResult::NodePressure: return TSchemaAction::H1H2;
        case TSchemaResult::Manometer: return TSchemaAction::Manometer;
        case TSchemaResult::Elevation: return TSchemaAction::Z;
        }
        return TSchemaAction::Count;
    }

    // The effects that are more than a line.
    void ToggleLabels(bool nodes, bool result);
    void SetColouring(TSchemaColouring colouring);
    void SetResultBit(TSchemaResult result, bool on);
    void SetResultBits(unsigned bits);
    void PageScale();
    void PreviousScale();
    void SelectionScale();
    void SelectAll();
    void Restore();
    void SavePicture();
    void PrintSchema();
    void UpdateUzel();
    void BranchUzProperties();
    void DevicesWindow();
    void EditPipe();
    void DevProp();
    void TBProp();
    void TBDelete();
    void TBReset();
    void RefreshResultsSubmenu();

    TShema2DForm& m_form;
    TActionSet<TSchemaAction, TSchemaCommandState> m_actions;
    QMenu* m_coloursMenu = nullptr;
    QMenu* m_infoMenu = nullptr;
    QMenu* m_resultsMenu = nullptr;
    QMenu* m_pipeMenu = nullptr;
    QToolButton* m_coloursButton = nullptr;
    QToolButton* m_infoButton = nullptr;
    QToolButton* m_resultsButton = nullptr;
    QToolButton* m_pipeButton = nullptr;
    QMenu* m_resultsSubmenu = nullptr;
    QMenu* m_infoSubmenu = nullptr;
    bool m_updatePending = false;
};
