// What each schema command does when it runs.
#include "schema2d/commands/SchemaActions.h"

#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/WaitCursor.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/Progress.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/document/DocumentState.h"
#include "model/schema/BranchOrder.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaSelection.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/OptionsCommand.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/commands/SchemaIcons.h"
#include "schema2d/map/MapForm.h"
#include "schema2d/window/Shema2DForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// A display switch changed: the document tells its views, and this window
// and its map redraw as they hear it; without a document the window redraws
// itself.
void TellSettingsChanged(TShema2DForm& Form, unsigned Changes)
{
    // With a document window open, the change bits go to its document state, which passes them on
    // to the views. Without one, only this form redraws, and UpdateSchema gets the negation of the
    // vcSchemaExtents bit. For example, Changes holding vcSchemaExtents gives UpdateSchema(false).
    if (IDocumentWindow* child = Form.ChildForm())
        child->State().NotifyViewsChanged(Changes);
    else
        Form.UpdateSchema(!(Changes & vcSchemaExtents));
}

using S = TSchemaAction;

// These are category paths for the rows' Category field. Each path with a slash starts with the
// text of a plain category defined here; for example, cColours and cPanels start with cView's
// text.
constexpr const char* cWork = "Работа со схемой";
constexpr const char* cEdit = "Правка";
constexpr const char* cView = "Вид";
constexpr const char* cColours = "Вид/Цветовая подсветка";
constexpr const char* cPanels = "Вид/Панели инстр";
constexpr const char* cMine = "Шахта";
constexpr const char* cBranchInfo = "Шахта/Инфо о ветви";
constexpr const char* cDevInfo = "Шахта/Инфо об устройствах";
constexpr const char* cResults = "Шахта/Результаты";
constexpr const char* cPipe = "Шахта/Трубопровод";
constexpr const char* cSchema = "Схема";
constexpr const char* cWindow = "Окно";

} // namespace

// The export stands before the standard colouring: Ctrl+Shift+S is its key.
std::vector<TSchemaActionRow> TSchemaActions::ActionTable()
{
    // Functors that capture &f reach the form object itself, and functors that capture this reach
    // these actions. A Run taken from this table is valid only while both still exist.
    TShema2DForm& f = m_form;
    // Reports vcSchemaExtents rather than vcSchema. When no document is open, the form's own
    // redraw then gets UpdateSchema(false).
    auto redraw = [&f] { TellSettingsChanged(f, vcSchemaExtents); };
    // The commands of a family: each row names its member.
    auto zoomStep = [&f](bool in) {
        return [&f, in] {
            // The step is centred on the middle of the visible area, so that point stays in view
            // after the zoom.
            f.View().ZoomStepAt(in, f.View().VisibleCentre());
            // Scroll bars are updated before the redraw, because a zoom step changes the schema's
            // size on screen and so the scroll ranges.
            f.UpdateScrollBars();
            f.RedrawAll();
        };
    };
    // Every z-order row shares this maker. Only the TZOrderCommand differs, and RunZOrderCommand
    // does the work on the form.
    auto zorder = [&f](TZOrderCommand command) { return [&f, command] { RunZOrderCommand(f, command); }; };
    // The functor calls SetColouring, which also checks the matching action and updates the colour
    // button's icon.
    auto colouring = [this](TSchemaColouring c) { return [this, c] { SetColouring(c); }; };
    // Checkable Run functors receive an int, which every row here ignores, and the new checked
    // state. This functor shows the named tool bar when checked and hides it when unchecked.
    auto panel = [&f](TSchemaToolBar bar) {
        return [&f, bar](int, bool checked) { f.ToolBar(bar)->setVisible(checked); };
    };
    // Shows or hides every schema tool bar in one pass. The caller's tool-bar actions are not
    // touched here.
    auto allPanels = [&f](bool show) {
        return [&f, show] {
            // The index is cast to TSchemaToolBar, so every value from 0 to SchemaPanelCount-1 has
            // to name a bar that ToolBar returns.
            for (int bar = 0; bar < SchemaPanelCount; ++bar)
                f.ToolBar(TSchemaToolBar(bar))->setVisible(show);
        };
    };
    // Branch-info kinds are not plain bits. WorkingInfoAfter takes the VisibleObjects and
    // BranchInfo values together and returns a new pair, so switching one kind can change both
    // fields.
    auto workingInfo = [&f, redraw](TWorkingInfoKind kind) {
        return [&f, redraw, kind] {
            // The pair is read and written inside one EditParams call. This keeps VisibleObjects
            // and BranchInfo consistent with each other.
            f.EditParams([kind](TParams2D& p) {
                const TWorkingInfo after = WorkingInfoAfter({p.VisibleObjects, p.BranchInfo}, kind);
                p.VisibleObjects = after.VisibleObjects;
                p.BranchInfo = after.BranchInfo;
            });
            // The change is reported as an extents change, unlike the device-info rows, which
            // report vcSchema.
            redraw();
        };
    };
    // DevInfoAfter computes the new DevInfo from the old value and the chosen kind. The new value
    // is stored, and then only vcSchema is reported.
    auto devInfo = [&f](TDeviceInfoKind kind) {
        return [&f, kind] {
            f.EditParams([kind](TParams2D& p) { p.DevInfo = DevInfoAfter(p.DevInfo, kind); });
            TellSettingsChanged(f, vcSchema);
        };
    };
    // The checked state goes to SetResultBit. That call sets or clears one result bit and then
    // resynchronises every result action from the full bit set.
    auto resultValue = [this](TSchemaResult result) {
        return [this, result](int, bool checked) { SetResultBit(result, checked); };
    };
    // Every pipe row calls SetPipeKind with its own kind. That call also changes device visibility
    // and the Pipe button's icon.
    auto pipeKind = [this](TSchemaPipe pipe) { return [this, pipe] { SetPipeKind(pipe); }; };

    // Each row's Hint holds a short and a long text separated by '|'. The Results and Pipe rows
    // carry no Run, and the rows from DevProp onward have no Category. StandartColors lists
    // Ctrl+Shift+S only in ShownKey, while SavePicture has the same key in Keys.
    return {
        {.Id = S::SavePicture,
         .Name = "ActSavePicture",
         .Caption = "Экспорт...",
         .Keys = "Ctrl+Shift+S",
         .Hint = "Экспорт|Экспорт схемы в графический файл",
         .Category = cSchema,
         .Rule = SchemaAlways,
         .Run = [this] { SavePicture(); }},
        {.Id = S::PrintSchema,
         .Name = "ActPrintShema",
         .Caption = "Печать...",
         .Keys = "Ctrl+P",
         .Hint = "Печать|Печать технологической схемы",
         .Category = cSchema,
         .Rule = SchemaAlways,
         .Run = [this] { PrintSchema(); }},
        {.Id = S::Refresh,
         .Name = "ActRefresh",
         .Caption = "Восстановить...",
         .Keys = "F5",
         .Hint = "Восстановить|Восстановление данных схемы",
         .Category = cSchema,
         .Rule = SchemaAlways,
         .Run = [this] { Restore(); }},
        {.Id = S::Options,
         .Name = "ActOptions",
         .Caption = "Настройки...",
         .Keys = "Ctrl+O",
         .Hint = "Настройки|Настройки отображения схемы",
         .Category = cSchema,
         .Rule = SchemaAlways,
         .Run = [&f] { RunOptionsCommand(f); }},
        {.Id = S::Find,
         .Name = "ActFind",
         .Caption = "Найти...",
         .Keys = "Ctrl+F",
         .Hint = "Найти|Поиск объекта на схеме",
         .Category = cSchema,
         .Rule = SchemaAlways,
         .Run = [&f] { RunFindCommand(f); }},
        {.Id = S::Arrow,
         .Name = "ActArrow",
         .Caption = "Манипулирование",
         .Keys = "F3",
         .Hint = "Манипулирование|Выбор и перемещение объектов",
         .Checkable = true,
         .Category = cWork,
         .Rule = SchemaToolChosen<TSchemaToolKind::Arrow>,
         .Run = [&f] { f.SelectTool(TSchemaToolKind::Arrow); }},
        {.Id = S::Move,
         .Name = "ActMove",
         .Caption = "Перенос",
         .Keys = "F4",
         .Hint = "Перенос|Перемещение схемы мышью",
         .Checkable = true,
         .Category = cWork,
         .Rule = SchemaToolChosen<TSchemaToolKind::Pan>,
         .Run = [&f] { f.SelectTool(TSchemaToolKind::Pan); }},
        {.Id = S::IncScale,
         .Name = "ActIncScale",
         .Caption = "Увеличить",
         .Hint = "Увеличить|Увеличение выделенной рамкой области",
         .Checkable = true,
         .Category = cWork,
         .Rule = SchemaToolChosen<TSchemaToolKind::ZoomIn>,
         .Run = [&f] { f.SelectTool(TSchemaToolKind::ZoomIn); }},
        {.Id = S::DecScale,
         .Name = "ActDecScale",
         .Caption = "Уменьшить",
         .Hint = "Уменьшить|Уменьшение масштаба щелчком мыши",
         .Checkable = true,
         .Category = cWork,
         .Rule = SchemaToolChosen<TSchemaToolKind::ZoomOut>,
         .Run = [&f] { f.SelectTool(TSchemaToolKind::ZoomOut); }},
        {.Id = S::IncScaleAuto,
         .Name = "ActIncScaleAuto",
         .Caption = "Увеличить",
         .Hint = "Увеличить|Увеличение масштаба на один шаг",
         .Category = cWork,
         .Rule = SchemaAlways,
         .Run = zoomStep(true)},
        {.Id = S::DecScaleAuto,
         .Name = "ActDecScaleAuto",
         .Caption = "Уменьшить",
         .Hint = "Уменьшить|Уменьшение масштаба на один шаг",
         .Category = cWork,
         .Rule = SchemaAlways,
         .Run = zoomStep(false)},
        {.Id = S::PageScale,
         .Name = "ActPageScale",
         .Caption = "Схема целиком",
         .Hint = "Схема целиком|Показать всю схему в окне",
         .Category = cWork,
         .Rule = SchemaAlways,
         .Run = [this] { PageScale(); }},
        {.Id = S::PreviousScale,
         .Name = "ActPreviousScale",
         .Caption = "Предыдущий",
         .Hint = "Предыдущий|Вернуться к предыдущему масштабу",
         .Category = cWork,
         .Rule = SchemaAlways,
         .Run = [this] { PreviousScale(); }},
        {.Id = S::SelectionScale,
         .Name = "ActSelectionScale",
         .Caption = "По выделению",
         .Hint = "По выделению|Показать выделенные узлы в окне",
         .Category = cWork,
         .Rule = SchemaAlways,
         .Run = [this] { SelectionScale(); }},
        {.Id = S::TextBlock,
         .Name = "ActTextBlock",
         .Caption = "Текстовый блок",
         .Hint = "Текстовый блок|Добавить текстовый блок на схему",
         .Checkable = true,
         .Category = cWork,
         .Rule = SchemaTextBlockTool,
         .Run =
             [&f](int, bool checked) {
                 // Checking enters the text-block tool. Unchecking goes back to whichever tool
                 // ReturnToPreviousTool restores, rather than to a fixed tool.
                 if (checked)
                     f.SelectTool(TSchemaToolKind::TextBlock);
                 else
                     f.ReturnToPreviousTool();
             }},
        {.Id = S::UpdateUzel,
         .Name = "ActUpdateUzel",
         .Caption = "Восстановить",
         .Hint = "Восстановить|Вернуть узел на место по координатам",
         .Category = cWork,
         .Rule = SchemaAlways,
         .Run = [this] { UpdateUzel(); }},
        {.Id = S::Editor,
         .Name = "ActEditor",
         .Caption = "Редактор",
         .Keys = "F2",
         .Hint = "Редактор|Режим редактирования схемы",
         .Checkable = true,
         .Category = cEdit,
         .Rule = SchemaAlways,
         .Run = [&f] { f.Repaint(); }},
        {.Id = S::SelectAll,
         .Name = "ActSelectAll",
         .Caption = "Выделить все",
         .Hint = "Выделить все|Выделить ветви и (или) узлы схемы",
         .Category = cEdit,
         .Rule = SchemaAlways,
         .Run = [this] { SelectAll(); }},
        {.Id = S::ShowHideNumUz,
         .Name = "ActShowHideNumUz",
         .Caption = "Показать/убрать номер узла",
         .Hint = "Показать/убрать номер узла|Показать/убрать номер узла",
         .Checkable = true,
         .Category = cEdit,
         .Rule = SchemaNodeNumberLabel,
         .Run = [this] { ToggleLabels(true, false); }},
        {.Id = S::ShowHideResUz,
         .Name = "ActShowHideResUz",
         .Caption = "Показать/убрать результат в узле",
         .Hint = "Показать/убрать результат в узле|Показать/убрать результат в узле",
         .Checkable = true,
         .Category = cEdit,
         .Rule = SchemaNodeResultLabel,
         .Run = [this] { ToggleLabels(true, true); }},
        {.Id = S::ShowHideNumBr,
         .Name = "ActShowHideNumBr",
         .Caption = "Показать/убрать номер ветви",
         .Hint = "Показать/убрать номер ветви|Показать/убрать номер ветви",
         .Checkable = true,
         .Category = cEdit,
         .Rule = SchemaWorkingNumberLabel,
         .Run = [this] { ToggleLabels(false, false); }},
        {.Id = S::ShowHideResBr,
         .Name = "ActShowHideResBr",
         .Caption = "Показать/убрать результат в ветви",
         .Hint = "Показать/убрать результат в ветви|Показать/убрать результат в ветви",
         .Checkable = true,
         .Category = cEdit,
         .Rule = SchemaWorkingResultLabel,
         .Run = [this] { ToggleLabels(false, true); }},
        {.Id = S::ShowHideDevRes,
         .Name = "ActShowHideDevRes",
         .Caption = "Показать/убрать результат в устройстве",
         .Hint = "Показать/убрать результат в устройстве|Показать/убрать результат в устройстве",
         .Checkable = true,
         .Category = cEdit,
         .Rule = SchemaDeviceResultLabel,
         .Run =
             [&f] {
                 // Acts only on the current device and does nothing when there is none. Unlike
                 // ToggleLabels, the new flag is not copied to the other selected objects.
                 if (TDevice* d = f.CurrentDevice()) {
                     // LabelHidden is stored as 0 or 1, so the flip maps 0 to 1 and any nonzero
                     // value to 0.
                     d->SetLabelHidden(d->LabelHidden() ? 0 : 1);
                     f.UpdateSchema(false);
                 }
             }},
        {.Id = S::Front,
         .Name = "ActFront",
         .Caption = "Перенести на передний план",
         .Keys = "Ctrl+C",
         .Hint = "На передний план|Перенести выделенные ветви на передний план",
         .Category = cEdit,
         .Rule = SchemaZOrder,
         .Run = zorder(zoToTop)},
        {.Id = S::Back,
         .Name = "ActBack",
         .Caption = "Перенести на задний план",
         .Keys = "Ctrl+B",
         .Hint = "На задний план|Перенести выделенные ветви на задний план",
         .Category = cEdit,
         .Rule = SchemaZOrder,
         .Run = zorder(zoToBottom)},
        {.Id = S::Forward,
         .Name = "ActForward",
         .Caption = "Перенести на позицию вперед",
         .Keys = "Ctrl+Shift+C",
         .Hint = "На позицию вперед|Перенести выделенные ветви на позицию вперед",
         .Category = cEdit,
         .Rule = SchemaZOrder,
         .Run = zorder(zoStepUp)},
        {.Id = S::Backvard,
         .Name = "ActBackvard",
         .Caption = "Перенести на позицию назад",
         .Keys = "Ctrl+Shift+B",
         .Hint = "На позицию назад|Перенести выделенные ветви на позицию назад",
         .Category = cEdit,
         .Rule = SchemaZOrder,
         .Run = zorder(zoStepDown)},
        {.Id = S::StandartColors,
         .Name = "ActStandartColors",
         .Caption = "Стандартная",
         .Hint = "Стандартная|Стандартная цветовая подсветка",
         .Checkable = true,
         .Category = cColours,
         .ShownKey = "Ctrl+Shift+S",
         .Rule = SchemaColouringChosen<TSchemaColouring::Standard>,
         .Run = colouring(TSchemaColouring::Standard)},
        {.Id = S::LayerColors,
         .Name = "ActLayerColors",
         .Caption = "По пластам",
         .Keys = "Ctrl+Shift+L",
         .Hint = "По пластам|Подсветка ветвей по пластам",
         .Checkable = true,
         .Category = cColours,
         .Rule = SchemaColouringChosen<TSchemaColouring::Seams>,
         .Run = colouring(TSchemaColouring::Seams)},
        {.Id = S::ColorsFromP,
         .Name = "ActColorsFromP",
         .Caption = "По давлениям",
         .Keys = "Ctrl+Shift+H",
         .Hint = "По давлениям|Подсветка трубопроводов по давлениям",
         .Checkable = true,
         .Category = cColours,
         .Rule = SchemaColouringChosen<TSchemaColouring::Pressures>,
         .Run = colouring(TSchemaColouring::Pressures)},
        {.Id = S::ColorsPLF,
         .Name = "ActColorsPLF",
         .Caption = "По позициям ПЛА",
         .Keys = "Ctrl+Shift+P",
         .Hint = "По позициям ПЛА|Подсветка ветвей по позициям ПЛА",
         .Checkable = true,
         .Category = cColours,
         .Rule = SchemaColouringChosen<TSchemaColouring::PLFPositions>,
         .Run = colouring(TSchemaColouring::PLFPositions)},
        {.Id = S::BranchNapr,
         .Name = "ActBranchNapr",
         .Caption = "Направление ветви",
         .Keys = "Ctrl+N",
         .Hint = "Направление ветви|Показать направление ветвей",
         .Checkable = true,
         .Category = cView,
         .Rule = SchemaSettingOn<&TParams2D::BranchArrowVisible>,
         .Run =
             [&f](int, bool checked) {
                 // The setting follows the checked state directly, and vcSchema is reported
                 // because the schema's size is unchanged.
                 f.EditParams([checked](TParams2D& p) { p.BranchArrowVisible = checked; });
                 TellSettingsChanged(f, vcSchema);
             }},
        {.Id = S::ThickBranch,
         .Name = "ActThickBranch",
         .Caption = "Толстая ветвь",
         .Keys = "F6",
         .Hint = "Толстая ветвь|Ветви линиями или толстыми полосами",
         .Checkable = true,
         .Category = cView,
         .Rule = SchemaSettingOff<&TParams2D::ThickBranch>,
         .Run =
             [&f](int, bool checked) {
                 // The action's sense is inverted: checking stores ThickBranch = false. This
                 // matches its SchemaSettingOff rule, under which the action shows checked while
                 // ThickBranch is off.
                 f.EditParams([checked](TParams2D& p) { p.ThickBranch = !checked; });
                 TellSettingsChanged(f, vcSchema);
             }},
        {.Id = S::Grid,
         .Name = "ActGrid",
         .Caption = "Cетка",
         .Keys = "F8",
         .Hint = "Сетка|Показать сетку",
         .Checkable = true,
         .Category = cView,
         .Rule = SchemaSettingOn<&TParams2D::GridVisible>,
         .Run =
             [&f](int, bool checked) {
                 // GridVisible copies the checked state and is reported as vcSchema, like the
                 // other plain view switches.
                 f.EditParams([checked](TParams2D& p) { p.GridVisible = checked; });
                 TellSettingsChanged(f, vcSchema);
             }},
        {.Id = S::TextBlocksVisible,
         .Name = "ActTextBlocksVisible",
         .Caption = "Текстовые блоки",
         .Hint = "Текстовые блоки|Показать текстовые блоки",
         .Checkable = true,
         .Category = cView,
         .Rule = SchemaSettingOn<&TParams2D::TextBlockVisible>,
         .Run =
             [&f](int, bool checked) {
                 // TextBlockVisible copies the checked state.
                 f.EditParams([checked](TParams2D& p) { p.TextBlockVisible = checked; });
                 // This is the only view switch here that reports vcSchemaExtents. With no
                 // document open, the form then redraws with UpdateSchema(false).
                 TellSettingsChanged(f, vcSchemaExtents);
             }},
        {.Id = S::SchemaPanel,
         .Name = "ActShemaPanel",
         .Caption = "Панель \"Схема\"",
         .Hint = "Панель \"Схема\"|Показать/скрыть панель \"Схема\"",
         .Checkable = true,
         .Category = cPanels,
         .Rule = SchemaPanelShown<TSchemaToolBar::File>,
         .Run = panel(TSchemaToolBar::File)},
        {.Id = S::EditPanel,
         .Name = "ActEditPanel",
         .Caption = "Панель \"Правка\"",
         .Hint = "Панель \"Правка\"|Показать/скрыть панель \"Правка\"",
         .Checkable = true,
         .Category = cPanels,
         .Rule = SchemaPanelShown<TSchemaToolBar::Edit>,
         .Run = panel(TSchemaToolBar::Edit)},
        {.Id = S::ViewPanel,
         .Name = "ActViewPanel",
         .Caption = "Панель \"Вид\"",
         .Hint = "Панель \"Вид\"|Показать/скрыть панель \"Вид\"",
         .Checkable = true,
         .Category = cPanels,
         .Rule = SchemaPanelShown<TSchemaToolBar::View>,
         .Run = panel(TSchemaToolBar::View)},
        {.Id = S::ScalePanel,
         .Name = "ActScalePanel",
         .Caption = "Панель \"Масштабирование\"",
         .Hint = "Панель \"Масштабирование\"|Показать/скрыть панель \"Масштабирование\"",
         .Checkable = true,
         .Category = cPanels,
         .Rule = SchemaPanelShown<TSchemaToolBar::Scale>,
         .Run = panel(TSchemaToolBar::Scale)},
        {.Id = S::WindowPanel,
         .Name = "ActWindowPanel",
         .Caption = "Панель \"Окно\"",
         .Hint = "Панель \"Окно\"|Показать/скрыть панель \"Окно\"",
         .Checkable = true,
         .Category = cPanels,
         .Rule = SchemaPanelShown<TSchemaToolBar::Window>,
         .Run = panel(TSchemaToolBar::Window)},
        {.Id = S::MinePanel,
         .Name = "ActMinePanel",
         .Caption = "Панель \"Шахта\"",
         .Hint = "Панель \"Шахта\"|Показать/скрыть панель \"Шахта\"",
         .Checkable = true,
         .Category = cPanels,
         .Rule = SchemaPanelShown<TSchemaToolBar::Mine>,
         .Run = panel(TSchemaToolBar::Mine)},
        {.Id = S::NoPanels,
         .Name = "ActNoPanels",
         .Caption = "Убрать все панели",
         .Hint = "Убрать все панели|Скрыть все панели инструментов",
         .Category = cPanels,
         .Rule = SchemaAllPanels,
         .Run = allPanels(false)},
        {.Id = S::AllPanels,
         .Name = "ActAllPanels",
         .Caption = "Показать все панели",
         .Hint = "Показать все панели|Показать все панели инструментов",
         .Category = cPanels,
         .Rule = SchemaAllPanels,
         .Run = allPanels(true)},
        {.Id = S::UzelsNum,
         .Name = "ActUzelsNum",
         .Caption = "Номера узлов",
         .Keys = "Ctrl+U",
         .Hint = "Номера узлов|Показать номера узлов",
         .Checkable = true,
         .Category = cBranchInfo,
         .Rule = SchemaObjectsShown<TParams2D::VisibleUzelNumbers>,
         .Run =
             [&f, redraw](int, bool checked) {
                 // Only the VisibleUzelNumbers bit changes. For example, VisibleObjects 0b0110
                 // with a bit 0b0001 becomes 0b0111 when checked, and 0b0110 & ~0b0001 = 0b0110
                 // when unchecked.
                 f.EditParams([checked](TParams2D& p) {
                     p.VisibleObjects = checked ? p.VisibleObjects | TParams2D::VisibleUzelNumbers
                                                : p.VisibleObjects & ~TParams2D::VisibleUzelNumbers;
                 });
                 // Reported as an extents change through redraw, the same as the working-info rows
                 // in this category.
                 redraw();
             }},
        {.Id = S::BrNum,
         .Name = "ActBrNum",
         .Caption = "Номера ветвей",
         .Keys = "Ctrl+R",
         .Hint = "Номера ветвей|Показать номера ветвей",
         .Checkable = true,
         .Category = cBranchInfo,
         .Rule = SchemaWorkingInfo<TWorkingInfoKind::Numbers>,
         .Run = workingInfo(TWorkingInfoKind::Numbers)},
        {.Id = S::Len,
         .Name = "ActLen",
         .Caption = "Длины ветвей",
         .Hint = "Длины ветвей|Показать длины ветвей",
         .Checkable = true,
         .Category = cBranchInfo,
         .Rule = SchemaWorkingInfo<TWorkingInfoKind::Lengths>,
         .Run = workingInfo(TWorkingInfoKind::Lengths)},
        {.Id = S::Angle,
         .Name = "ActAngle",
         .Caption = "Углы наклона ветвей",
         .Hint = "Углы наклона ветвей|Показать углы наклона ветвей",
         .Checkable = true,
         .Category = cBranchInfo,
         .Rule = SchemaWorkingInfo<TWorkingInfoKind::Angles>,
         .Run = workingInfo(TWorkingInfoKind::Angles)},
        {.Id = S::Comment,
         .Name = "ActComment",
         .Caption = "Комментарии",
         .Keys = "Ctrl+D",
         .Hint = "Комментарии|Показать комментарии к ветвям",
         .Checkable = true,
         .Category = cBranchInfo,
         .Rule = SchemaObjectsShown<TParams2D::VisibleComments>,
         .Run =
             [&f, redraw](int, bool checked) {
                 // Sets or clears only the VisibleComments bit in VisibleObjects, leaving the
                 // node-number bit and all other bits as they were.
                 f.EditParams([checked](TParams2D& p) {
                     p.VisibleObjects = checked ? p.VisibleObjects | TParams2D::VisibleComments
                                                : p.VisibleObjects & ~TParams2D::VisibleComments;
                 });
                 // Reported as vcSchemaExtents, so with no document open the form calls
                 // UpdateSchema(false).
                 redraw();
             }},
        {.Id = S::DevNums,
         .Name = "ActDevNums",
         .Caption = "Номера устройств",
         .Hint = "Номера устройств|Показать номера устройств",
         .Checkable = true,
         .Category = cDevInfo,
         .Rule = SchemaDeviceInfo<TDeviceInfoKind::Numbers>,
         .Run = devInfo(TDeviceInfoKind::Numbers)},
        {.Id = S::DevModels,
         .Name = "ActDevModels",
         .Caption = "Модели устройств",
         .Hint = "Модели устройств|Показать модели устройств",
         .Checkable = true,
         .Category = cDevInfo,
         .Rule = SchemaDeviceInfo<TDeviceInfoKind::Models>,
         .Run = devInfo(TDeviceInfoKind::Models)},
        {.Id = S::DevParams,
         .Name = "ActDevParams",
         .Caption = "Параметры устройств",
         .Hint = "Параметры устройств|Показать параметры устройств",
         .Checkable = true,
         .Category = cDevInfo,
         .Rule = SchemaDeviceInfo<TDeviceInfoKind::Parameters>,
         .Run = devInfo(TDeviceInfoKind::Parameters)},
        {.Id = S::DevPPZ,
         .Name = "ActDevPPZ",
         .Caption = "Номера ППЗ устройств",
         .Hint = "Номера ППЗ|Показать номера ППЗ устройств",
         .Checkable = true,
         .Category = cDevInfo,
         .Rule = SchemaDeviceInfo<TDeviceInfoKind::PPZNumbers>,
         .Run = devInfo(TDeviceInfoKind::PPZNumbers)},
        {.Id = S::Results,
         .Name = "ActResults",
         .Caption = "Результаты расчета",
         .Hint = "Результаты расчета|Результаты расчета на схеме",
         .Category = cResults,
         .Rule = SchemaAlways},
        {.Id = S::Q,
         .Name = "ActQ",
         .Caption = "Расход, м3/ч",
         .Hint = "Расход|Расход, м3/ч",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::Flow)},
        {.Id = S::V,
         .Name = "ActV",
         .Caption = "Скорость, м/с",
         .Hint = "Скорость|Скорость, м/с",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::Velocity)},
        {.Id = S::R,
         .Name = "ActR",
         .Caption = "Сопротивление, с2/м5",
         .Hint = "Сопротивление|Сопротивление, с2/м5",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::Resistance)},
        {.Id = S::Hydro100i,
         .Name = "Act100i",
         .Caption = "Гидравлический уклон, м вод.ст",
         .Hint = "Гидравлический уклон|Гидравлический уклон, м вод.ст",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::Gradient)},
        {.Id = S::DP,
         .Name = "ActDP",
         .Caption = "Перепад давлений, м",
         .Hint = "Перепад давлений|Перепад давлений, м",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::PressureDrop)},
        {.Id = S::DZ,
         .Name = "ActDZ",
         .Caption = "Перепад высот, м",
         .Hint = "Перепад высот|Перепад высот, м",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::HeightDrop)},
        {.Id = S::H,
         .Name = "ActH",
         .Caption = "Потери напора, м",
         .Hint = "Потери напора|Потери напора, м",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::HeadLoss)},
        {.Id = S::H1H2,
         .Name = "ActH1H2",
         .Caption = "Давление в узлах, м",
         .Hint = "Давление в узлах|Давление в узлах, м",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaResultValue,
         .Run = resultValue(TSchemaResult::NodePressure)},
        {.Id = S::Manometer,
         .Name = "ActManometer",
         .Caption = "Манометр, м",
         .Hint = "Манометр|Показания манометров, м",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaAlways,
         .Run = resultValue(TSchemaResult::Manometer)},
        {.Id = S::Z,
         .Name = "ActZ",
         .Caption = "Высотная отметка, м",
         .Hint = "Высотная отметка|Высотные отметки узлов, м",
         .Checkable = true,
         .Category = cResults,
         .Rule = SchemaAlways,
         .Run = resultValue(TSchemaResult::Elevation)},
        {.Id = S::No,
         .Name = "ActNo",
         .Caption = "Скрыть все",
         .Hint = "Скрыть все|Скрыть все результаты",
         .Category = cResults,
         .Rule = SchemaAlways,
         .Run = [this] { SetResultBits(0); }},
        {.Id = S::All,
         .Name = "ActAll",
         .Caption = "Показать все",
         .Hint = "Показать все|Показать все результаты",
         .Category = cResults,
         .Rule = SchemaAlways,
         .Run = [this, &f] { SetResultBits(AllResultBits(f.ChildForm() && f.ChildForm()->HasResults())); }},
        {.Id = S::Pipe,
         .Name = "ActPipe",
         .Caption = "Трубопровод",
         .Hint = "Трубопровод|Трубопровод, показанный на схеме",
         .Category = cPipe,
         .Rule = SchemaPipeButton},
        {.Id = S::FirePipe,
         .Name = "ActFirePipe",
         .Caption = "Пожаро-оросительный трубопровод",
         .Hint = "Пожаро-оросительный|Пожаро-оросительный трубопровод",
         .Checkable = true,
         .Category = cPipe,
         .Rule = SchemaPipeShown<TSchemaPipe::Fire>,
         .Run = pipeKind(TSchemaPipe::Fire)},
        {.Id = S::WaterPipe,
         .Name = "ActWaterPipe",
         .Caption = "Водоотливный трубопровод",
         .Hint = "Водоотливный|Водоотливный трубопровод",
         .Checkable = true,
         .Category = cPipe,
         .Rule = SchemaPipeShown<TSchemaPipe::Water>,
         .Run = pipeKind(TSchemaPipe::Water)},
        {.Id = S::AirPipe,
         .Name = "ActAirPipe",
         .Caption = "Воздухопровод",
         .Hint = "Воздухопровод|Воздухопровод",
         .Checkable = true,
         .Category = cPipe,
         .Rule = SchemaPipeShown<TSchemaPipe::Air>,
         .Run = pipeKind(TSchemaPipe::Air)},
        {.Id = S::DegazPipe,
         .Name = "ActDegazPipe",
         .Caption = "Дегазационный трубопровод",
         .Hint = "Дегазационный|Дегазационный трубопровод",
         .Checkable = true,
         .Category = cPipe,
         .Rule = SchemaPipeShown<TSchemaPipe::Degassing>,
         .Run = pipeKind(TSchemaPipe::Degassing)},
        {.Id = S::NonePipe,
         .Name = "ActNonePipe",
         .Caption = "Не показывать",
         .Hint = "Не показывать|Не показывать трубопроводы",
         .Checkable = true,
         .Category = cPipe,
         .Rule = SchemaPipeShown<TSchemaPipe::None>,
         .Run = pipeKind(TSchemaPipe::None)},
        {.Id = S::Devices,
         .Name = "ActDevices",
         .Caption = "Устройства",
         .Keys = "Ctrl+M",
         .Hint = "Устройства|Показать устройства",
         .Checkable = true,
         .Category = cMine,
         .Rule = SchemaDevicesShown,
         .Run =
             [&f](int, bool checked) {
                 // DevVisible is also written by SetPipeKind. Choosing a pipe kind can therefore
                 // change this setting and this action's check mark.
                 f.EditParams([checked](TParams2D& p) { p.DevVisible = checked; });
                 TellSettingsChanged(f, vcSchema);
             }},
        {.Id = S::OnlyDuct,
         .Name = "ActOnlyDuct",
         .Caption = "Только трубы",
         .Hint = "Только трубы|Показать только ветви с трубами",
         .Checkable = true,
         .Category = cMine,
         .Rule = SchemaOnlyDuct,
         .Run =
             [&f](int, bool checked) {
                 // OnlyDuct copies the checked state and is reported as vcSchema.
                 f.EditParams([checked](TParams2D& p) { p.OnlyDuct = checked; });
                 TellSettingsChanged(f, vcSchema);
             }},
        {.Id = S::QArrow,
         .Name = "ActQArrow",
         .Caption = "Направление воды",
         .Keys = "Ctrl+Q",
         .Hint = "Направление воды|Показать направление воды",
         .Checkable = true,
         .Category = cMine,
         .Rule = SchemaWaterDirection,
         .Run =
             [&f](int, bool checked) {
                 // Only the view's WaterArrows field changes. There is no EditParams call and no
                 // notification, so only this form repaints and other views are not told.
                 f.View().WaterArrows = checked;
                 f.Repaint();
             }},
        {.Id = S::AirNapr,
         .Name = "ActAirNapr",
         .Caption = "Направление движения воздуха",
         .Hint = "Направление воздуха|Показать направление движения воздуха",
         .Checkable = true,
         .Category = cMine,
         .Rule = SchemaSettingOn<&TParams2D::QArrow>,
         .Run =
             [&f](int, bool checked) {
                 // QArrow copies the checked state and is reported as vcSchema.
                 f.EditParams([checked](TParams2D& p) { p.QArrow = checked; });
                 TellSettingsChanged(f, vcSchema);
             }},
        {.Id = S::BranchUzProperties,
         .Name = "ActBranchUzProperties",
         .Caption = "Свойства...",
         .Keys = "Ctrl+J",
         .Hint = "Свойства|Свойства ветви или узла",
         .Category = cMine,
         .Rule = SchemaCurrentObject,
         .Run = [this] { BranchUzProperties(); }},
        {.Id = S::ToMainWindow,
         .Name = "ActToMainWindow",
         .Caption = "Главное окно",
         .Keys = "F7",
         .Hint = "Главное окно|Перейти в главное окно программы",
         .Category = cWindow,
         .Rule = SchemaAlways,
         .Run =
             [&f] {
                 // Does nothing when the form has no frame.
                 if (IFrameWindow* frame = f.Frame()) {
                     // The main window is shown first, then raised and activated, so a hidden or
                     // minimised frame comes to the front with focus.
                     frame->FrameWidget()->show();
                     frame->FrameWidget()->raise();
                     frame->FrameWidget()->activateWindow();
                 }
             }},
        {.Id = S::InfoWindow,
         .Name = "ActInfoWindow",
         .Caption = "Панель информации",
         .Keys = "Ctrl+I",
         .Hint = "Информация|Показать/скрыть панель информации",
         .Checkable = true,
         .Category = cWindow,
         .Rule = SchemaInfoPanelShown,
         .Run =
             [&f] {
                 // The toggle reads visibility relative to the form, so a hidden form does not
                 // make the panel read as hidden.
                 QDockWidget* panel = f.InfoPanel();
                 panel->setVisible(!panel->isVisibleTo(&f));
                 // The state is read back after setVisible rather than taken as the negation
                 // computed above. InfoPanelVisible therefore stores what the widget actually
                 // reports.
                 const bool visible = panel->isVisibleTo(&f);
                 f.EditParams([visible](TParams2D& p) { p.InfoPanelVisible = visible; });
             }},
        {.Id = S::Legend,
         .Name = "ActLegend",
         .Caption = "Легенда",
         .Hint = "Легенда|Условные обозначения",
         .Category = cWindow,
         .Rule = SchemaAlways,
         .Run =
             [&f] {
                 // Runs only when a printing service is present. The legend gets the same print
                 // source as printing, built from the current window size.
                 if (ISchemaPrinting* printing = f.Services().Printing)
                     printing->ShowLegend(SchemaPrintSource(f), &f);
             }},
        {.Id = S::Map,
         .Name = "ActMap",
         .Caption = "Карта",
         .Keys = "Ctrl+K",
         .Hint = "Карта|Показать/скрыть карту схемы",
         .Checkable = true,
         .Category = cWindow,
         .Rule = SchemaMapShown,
         .Run =
             [&f] {
                 // The map form's state is kept outside this form: one press closes a map that is
                 // shown, and the next opens it on this form's MapHost.
                 if (MapFormShown())
                     CloseMapForm();
                 else
                     ShowMapForm(f.MapHost());
             }},
        {.Id = S::DevicesWindow,
         .Name = "ActDevicesWindow",
         .Caption = "Оборудование...",
         .Hint = "Оборудование|Список оборудования",
         .Category = cWindow,
         .Rule = SchemaAlways,
         .Run = [this] { DevicesWindow(); }},
        {.Id = S::EditPipe,
         .Name = "ActEditPipe",
         .Caption = "Трубопровод...",
         .Hint = "Трубопровод|Редактор трубопроводов ветви",
         .Category = cWindow,
         .Rule = SchemaCurrentWorking,
         .Run = [this] { EditPipe(); }},
        {.Id = S::DevProp,
         .Name = "ActDevProp",
         .Caption = "Изменить...",
         .Hint = "Изменить|Изменить параметры устройства",
         .Rule = SchemaAlways,
         .Run = [this] { DevProp(); }},
        {.Id = S::HelpTechno,
         .Name = "ActHelpTechno",
         .Caption = "Справка по технологичсекой схеме",
         .Hint = "Справка|Справка по технологической схеме",
         .Rule = SchemaAlways,
         .Run = [] { ShowHelp(TShema2DForm::HelpContext); }},
        {.Id = S::TBProp,
         .Name = "ActTBProp",
         .Caption = "Свойства...",
         .Hint = "Свойства|Свойства текстового блока",
         .Rule = SchemaAlways,
         .Run = [this] { TBProp(); }},
        {.Id = S::TBDelete,
         .Name = "ActTBDelete",
         .Caption = "Удалить",
         .Hint = "Удалить|Удалить текстовый блок",
         .Rule = SchemaAlways,
         .Run = [this] { TBDelete(); }},
        {.Id = S::TBReset,
         .Name = "ActTBReset",
         .Caption = "Восстановить",
         .Hint = "Восстановить|Стиль текстового блока по умолчанию",
         .Rule = SchemaAlways,
         .Run = [this] { TBReset(); }},
    };
}

// ---- tools and zoom --------------------------------------------------------------------------------------

void TSchemaActions::PageScale()
{
    // Does nothing without a document, because there is nothing to fit.
    if (!m_form.View().Document())
        return;
    // Scroll bars are updated for the fitted size before scrolling to the origin, so ScrollTo
    // works within the new ranges.
    FitWholeSchema(m_form.View());
    m_form.UpdateScrollBars();
    m_form.ScrollTo(0, 0);
}

// Returns to the zoom held before the last recorded change and restores the scroll position kept
// with it.
void TSchemaActions::PreviousScale()
{
    if (!m_form.View().Document())
        return;
    // KeptScroll is read before PreviousSchemaZoom runs, so the position restored is the one held
    // before that call, whatever the call does to it.
    const TPoint kept = m_form.View().KeptScroll;
    PreviousSchemaZoom(m_form.View());
    m_form.UpdateScrollBars();
    // Scrolling comes after UpdateScrollBars, because the old position may lie outside the scroll
    // ranges of the current zoom.
    m_form.ScrollTo(kept.X, kept.Y);
}

void TSchemaActions::SelectionScale()
{
    TDocumentState* doc = m_form.View().Document();
    TFloatRect box;
    // Returns when there is no document or when SelectedUzelBox finds no box, so an empty
    // selection leaves the zoom unchanged.
    if (!doc || !SelectedUzelBox(doc->Mine(), box))
        return;
    // The current zoom is stored through SetPrevZoom before ZoomToRect changes it.
    m_form.View().SetPrevZoom(m_form.View().Zoom());
    // After zooming to the box, the scroll bars are recomputed and everything is redrawn, because
    // the schema's size and visible area have both changed.
    m_form.View().ZoomToRect(box);
    m_form.UpdateScrollBars();
    m_form.RedrawAll();
}

void TSchemaActions::UpdateUzel()
{
    TDocumentState* doc = m_form.View().Document();
    TUzel* node = m_form.CurrentUzel();
    // Needs both a document and a current node. Otherwise nothing is changed.
    if (!doc || !node)
        return;
    // The flag is cleared first, so PlaceUzelOnSchema runs with it already false for this node.
    node->SetMovedOnSchema(false);
    // The node is placed again using the schema scale from SchemaPixPerMetre. The view is then
    // told that the node has moved, so attached drawing follows it.
    PlaceUzelOnSchema(*doc, node, true, true, SchemaPixPerMetre());
    m_form.View().UzelMoved(node);
    UpdateShema2D(false);
}

// ---- edit ------------------------------------------------------------------------------------------------

void TSchemaActions::SelectAll()
{
    TDocumentState* doc = m_form.View().Document();
    if (!doc)
        return;
    // The pop-up opens at the cursor by default. When the Edit tool bar has a button for
    // SelectAll, it opens at that button's bottom-right corner, in global coordinates.
    QPoint at = QCursor::pos();
    if (QToolBar* bar = m_form.ToolBar(TSchemaToolBar::Edit))
        if (QWidget* button = bar->widgetForAction(Action(S::SelectAll)))
            at = button->mapToGlobal(QPoint(button->width(), button->height()));
    // SelectAllChoice returns the option picked. Any value outside 0 to 2 is treated as cancel and
    // changes nothing.
    const int choice = SelectAllChoice(at);
    if (choice < 0 || choice > 2)
        return;
    // Choices 0 and 1 clear the current selection first. Choice 2 adds to the existing selection.
    if (choice != 2)
        m_form.ClearSelection(false, true);
    // The current node, branch and device go in by value, and SelectAllOnSchema may replace them.
    // Only the branch and node are written back afterwards.
    TSchemaCurrent current{m_form.CurrentUzel(), m_form.CurrentBranch(), m_form.CurrentDevice()};
    SelectAllOnSchema(doc->Mine(), m_form.View().VisibleBranches(), choice, current);
    // The current objects are stored as weak references, and a null current object becomes an
    // empty reference.
    m_form.Current().Branch = current.Branch ? current.Branch->WeakRef() : TMineObjectRef{};
    m_form.Current().Uzel = current.Uzel ? current.Uzel->WeakRef() : TMineObjectRef{};
    m_form.Repaint();
}

// The first flag picks nodes or branches; the second picks the result label or the number label.
void TSchemaActions::ToggleLabels(bool nodes, bool result)
{
    TDocumentState* doc = m_form.View().Document();
    if (!doc)
        return;
    TMine& mine = doc->Mine();
    // The current object is toggled first. Each selected object of the same type then copies its
    // new state, so the selection ends up uniform instead of each object flipping separately. For
    // example, if the current node goes from 0 to 1, a selected node that was already 1 stays 1.
    if (nodes) {
        TUzel* u = m_form.CurrentUzel();
        // With no current node nothing changes, even if other nodes are selected.
        if (!u)
            return;
        if (result)
            u->SetResultShown(!u->ResultShown());
        else
            u->SetLabelHidden(u->LabelHidden() ? 0 : 1);
        // Objects in the selection that are not nodes are skipped by the dynamic_cast.
        for (TMineObject* o : mine.Selection())
            if (auto* s = dynamic_cast<TUzel*>(o)) {
                if (result)
                    s->SetResultShown(u->ResultShown());
                else
                    s->SetLabelHidden(u->LabelHidden());
            }
    } else {
        // The branch case mirrors the node case: without a current branch, nothing changes.
        TBranch* w = m_form.CurrentBranch();
        if (!w)
            return;
        if (result)
            w->SetResultShown(!w->ResultShown());
        else
            w->SetLabelHidden(w->LabelHidden() ? 0 : 1);
        // Only selected objects that cast to TBranch take the current branch's state.
        for (TMineObject* o : mine.Selection())
            if (auto* s = dynamic_cast<TBranch*>(o)) {
                if (result)
                    s->SetResultShown(w->ResultShown());
                else
                    s->SetLabelHidden(w->LabelHidden());
            }
    }
    // A single UpdateSchema(false) call follows all the changes.
    m_form.UpdateSchema(false);
}

// ---- view ------------------------------------------------------------------------------------------------

void TSchemaActions::SetColouring(TSchemaColouring colouring)
{
    // The colouring's integer value serves both as ColorPaint and as an index into ids. The enum
    // values therefore have to run from 0 to 3 in the same order as the four actions listed below.
    const int paint = int(colouring);
    m_form.EditParams([paint](TParams2D& p) { p.ColorPaint = std::uint8_t(paint); });
    const TSchemaAction ids[] = {S::StandartColors, S::LayerColors, S::ColorsFromP, S::ColorsPLF};
    // Checking the action here keeps the check mark in step when colouring is set other than
    // through that action.
    Action(ids[paint])->setChecked(true);
    // The button stores the image index in its "Image" property as well as receiving the icon.
    m_coloursButton->setProperty("Image", ColouringImage(paint));
    m_coloursButton->setIcon(SchemaImage(ColouringImage(paint)));
    // Layer and PLF-position colouring depend on the layers and positions. The other two
    // colourings do not.
    const bool byLayers = colouring == TSchemaColouring::Seams || colouring == TSchemaColouring::PLFPositions;
    IDocumentWindow* child = m_form.ChildForm();
    // AllShown is true when there is no document, or when the colouring is Standard or Pressures.
    // Otherwise it takes the result of AllLayersAndPositionsShown for the document's mine.
    m_form.AllShown = !child || !byLayers || AllLayersAndPositionsShown(child->Mine());
    TellSettingsChanged(m_form, vcSchema);
}

// ---- mine information
// --------------------------------------------------------------------------------------

void TSchemaActions::SetResultBit(TSchemaResult result, bool on)
{
    // Changes one bit and keeps the rest. For example, ResultBits 0b0101 with mask 0b0010 gives
    // 0b0111 when on, and 0b0101 & ~0b0010 = 0b0101 when off.
    const unsigned mask = SchemaResultBit(result);
    SetResultBits(on ? m_form.ResultBits | mask : m_form.ResultBits & ~mask);
}

// Used for single bits, for "hide all" with 0, and for "show all". The check marks, view flags and
// redraw follow from the full mask in one place.
void TSchemaActions::SetResultBits(unsigned bits)
{
    m_form.ResultBits = bits;
    // Each result action's check mark is set to whether its bit is present. The masked value
    // converts to bool, so any nonzero result checks the action.
    for (int r = 0; r < SchemaResultCount; ++r)
        ResultAction(TSchemaResult(r))->setChecked(bits & SchemaResultBit(TSchemaResult(r)));
    // The view's two flags are recomputed from the whole mask each time, so they never keep a
    // value from an earlier mask.
    m_form.View().PartResultsShown = PartResultsShown(bits);
    m_form.View().UzelResultsShown = UzelResultsShown(bits);
    m_form.UpdateSchema(false);
}

void TSchemaActions::SetPipeKind(TSchemaPipe kind)
{
    // The kind is stored in the view, and its integer value goes into PipeIndex in the params.
    m_form.View().PipeKind = kind;
    // Any kind other than None shows devices, and None hides them.
    const bool shown = kind != TSchemaPipe::None;
    m_form.EditParams([kind, shown](TParams2D& p) {
        p.PipeIndex = int(kind);
        p.DevVisible = shown;
    });
    // The Devices action's check mark follows DevVisible here, because this call changes that
    // setting without going through the Devices action.
    Action(S::Devices)->setChecked(shown);
    // The Pipe button's icon follows the kind, and the results submenu is rebuilt for the new kind
    // before views are told.
    Action(S::Pipe)->setIcon(SchemaImage(PipeKindImage(int(kind))));
    RefreshResultsSubmenu();
    TellSettingsChanged(m_form, vcSchema);
}

void TSchemaActions::BranchUzProperties()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    // Returns without a document window, libraries or an editors service.
    if (!child || !libraries || !libraries->Editors)
        return;
    // A current branch takes precedence. Node properties open only when there is no current
    // branch.
    if (TBranch* w = m_form.CurrentBranch())
        libraries->Editors->ShowBranchProps(*child, w);
    else if (TUzel* u = m_form.CurrentUzel())
        libraries->Editors->ShowUzelProps(*child, u);
}

// ---- schema
// ------------------------------------------------------------------------------------------------

void TSchemaActions::SavePicture()
{
    // Export needs a document.
    if (!m_form.View().Document())
        return;
    // The filter lists description and pattern pairs separated by '|', and the default extension
    // is bmp.
    const QString file = SaveFileName(&m_form, QStringLiteral("Экспорт технологической схемы в файл"),
                                      QStringLiteral("Windows Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|"
                                                     "Windows Metafile (*.emf)|*.emf"),
                                      QStringLiteral("bmp"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    // The folder is remembered as soon as a name is chosen, even if the check below then rejects
    // the file's type.
    ExportFolder = QFileInfo(file).absolutePath();
    TImageKind kind;
    // ImageKindOfFile decides the image format from the file name. When it fails, no export
    // happens.
    if (!ImageKindOfFile(file, kind))
        return;
    const TSchemaView& v = m_form.View();
    // The visible area is the schema box less any visible scroll bar. For example, a box of
    // 800×600 with only the vertical bar shown and VBarWidth 17 gives 783×600.
    const TRect visible{0, 0,
                        m_form.ShemaBox()->width() - (m_form.RScrollBar()->isVisible() ? v.VBarWidth : 0),
                        m_form.ShemaBox()->height() - (m_form.BScrollBar()->isVisible() ? v.HBarHeight : 0)};
    // The whole area is the schema's size plus the overhang of labels beyond it on each axis,
    // rounded to whole pixels.
    const TRect whole{0, 0, RoundInt(v.ShemaWidth() + v.LabelOverhangX()),
                      RoundInt(v.ShemaHeight() + v.LabelOverhangY())};
    ExportDialog(PrintSourceOf(m_form.Paint(), {}), file, visible, whole, kind, Messages(), &m_form);
}

// Builds the source used by printing and the legend. Its size is the visible schema box minus any
// visible scroll bar, computed the same way as in SavePicture but kept as doubles.
TSchemaPrintSource SchemaPrintSource(TShema2DForm& form)
{
    const TSchemaView& v = form.View();
    const double w = form.ShemaBox()->width() - (form.RScrollBar()->isVisible() ? v.VBarWidth : 0);
    const double h = form.ShemaBox()->height() - (form.BScrollBar()->isVisible() ? v.HBarHeight : 0);
    TSchemaPrintSource source = PrintSourceOf(form.Paint(), TSchemaExtents::Sized(w, h));
    // The whole and selection extents are filled in only when there is a document. Otherwise they
    // keep whatever PrintSourceOf set.
    if (v.Document()) {
        source.Whole = form.View().CalcExtents(TSchemaView::emAll);
        source.Selection = form.View().CalcExtents(TSchemaView::emSelection);
    }
    return source;
}

void TSchemaActions::PrintSchema()
{
    ISchemaPrinting* printing = m_form.Services().Printing;
    // Printing needs both the printing service and a document, and does nothing silently without
    // either.
    if (!printing || !m_form.View().Document())
        return;
    printing->PrintSchema(SchemaPrintSource(m_form), &m_form);
}

void TSchemaActions::Restore()
{
    TDocumentState* doc = m_form.View().Document();
    if (!doc)
        return;
    // Options 0 to 2 are accepted; any other value is treated as cancel. Option 0 runs every step
    // below, option 1 only rebuilds branch order, and option 2 only resets label offsets.
    const int choice = RestoreChoice();
    if (choice < 0 || choice > 2)
        return;
    {
        // The wait cursor lasts only for the enclosed block, so it is gone before UpdateSchema
        // redraws.
        TWaitCursor wait;
        TSchemaView& v = m_form.View();
        if (choice == 0) {
            // The text blocks stay where they are.
            ResetUzelPositions(*doc, SchemaPixPerMetre());
            // The view is told after positions are reset, so that the branch order rebuilt next
            // uses the new points.
            v.PointsChanged();
        }
        if (choice == 0 || choice == 1) {
            // The document is busy meanwhile: the frame takes no commands
            // while pending paints are let through.
            TBranchOrderRun run;
            // The progress display and busy counter are optional: each is set only when the frame
            // or document window exists.
            if (IFrameWindow* frame = m_form.Frame())
                run.Progress = &frame->FrameProgress();
            if (IDocumentWindow* child = m_form.ChildForm())
                run.BusyCounter = &child->BusyCounter();
            // Passes through pending events other than user input while the order is rebuilt, so
            // the window can repaint but clicks and keys wait.
            run.ProcessEvents = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
            RebuildBranchOrder(v, run);
        }
        if (choice == 0 || choice == 2)
            ResetLabelOffsets(doc->Mine(), true, m_form.Params());
        // The visible branches are rebuilt only after the full reset, because only that option
        // moves the nodes.
        if (choice == 0)
            m_form.BuildVisibleBranches();
    }
    m_form.UpdateSchema(false);
}

// ---- windows
// -----------------------------------------------------------------------------------------------

void TSchemaActions::DevicesWindow()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    if (!child || !libraries || !libraries->Editors)
        return;
    // Only selected objects that are devices are collected, so other selected objects do not
    // count.
    std::vector<TDevice*> selected;
    for (TMineObject* o : child->Mine().Selection())
        if (auto* d = dynamic_cast<TDevice*>(o))
            selected.push_back(d);
    // Selected devices open the list for just those devices. With none selected, the full list
    // opens, which needs a frame; without a frame nothing opens.
    if (!selected.empty())
        libraries->Editors->AllDevicesFor(*child, selected);
    else if (IFrameWindow* frame = m_form.Frame())
        libraries->Editors->AllDevices(*frame, *child);
}

void TSchemaActions::EditPipe()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    TBranch* w = m_form.CurrentBranch();
    // Needs a document window, a current branch, the libraries and an editors service.
    if (!child || !w || !libraries || !libraries->Editors)
        return;
    // The pipe editor is created only when a frame exists and no editor exists yet. It is then
    // bound to the current branch either way, so repeated use rebinds one editor.
    if (IFrameWindow* frame = m_form.Frame(); frame && !libraries->Editors->PipeEditorExists())
        libraries->Editors->EditPipe(*frame, *child);
    libraries->Editors->BindPipeEditor(*child, w);
}

void TSchemaActions::DevProp()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    TDevice* d = m_form.CurrentDevice();
    // The current device must also be selected. A current device that is not selected opens no
    // editor.
    if (child && d && d->Selected() && libraries && libraries->Editors)
        libraries->Editors->ShowDeviceEditor(*child, *d);
}

void TSchemaActions::TBProp()
{
    TTextBlock2D* block = m_form.CurrentTextBlock();
    // Returns when there is no current block or when EditCurrentTextBlock reports false.
    if (!block || !EditCurrentTextBlock(QCursor::pos()))
        return;
    // The editor may have been closed with the window's document gone.
    if ((block = m_form.CurrentTextBlock())) {
        // After editing, the block is measured on the back buffer's canvas before repainting,
        // because its text or style may have changed its size.
        block->Measure(m_form.Paint().BackBuffer.Canvas());
        m_form.Repaint();
    }
}

void TSchemaActions::TBDelete()
{
    TTextBlock2D* block = m_form.CurrentTextBlock();
    TDocumentState* doc = m_form.View().Document();
    if (!block || !doc)
        return;
    // Deleting needs a yes answer. The question shows the block's text.
    if (!Messages().AskYesNo(ProgramCaption(),
                             QStringLiteral("Удалить текстовый блок \"%1\"?").arg(block->Text())))
        return;
    TTextBlock2DList& list = doc->Mine().TextBlocks();
    // A block not found in the document's list is left alone.
    const int index = list.IndexOf(block);
    if (index < 0)
        return;
    // Forgotten before it is freed: the next click must not reach it.
    m_form.Current().TextBlock = nullptr;
    // Any gesture in progress ends before the block is freed.
    m_form.EndGesture();
    // Either path frees the block exactly once: Delete frees it when the list owns its objects;
    // otherwise Extract removes it and it is deleted here.
    if (list.OwnsObjects()) {
        list.Delete(index);
    } else {
        list.Extract(block);
        delete block;
    }
    // The document is marked modified, and the extents are recomputed before the scroll bars,
    // since removing a block can shrink the schema's area.
    doc->SetModified(true);
    m_form.View().RecalcExtents();
    m_form.UpdateScrollBars();
    m_form.Repaint();
}

void TSchemaActions::TBReset()
{
    TTextBlock2D* block = m_form.CurrentTextBlock();
    if (!block)
        return;
    // The style is reset and then the block is measured again, because the new style can change
    // its size. Extents and scroll bars then follow the new size.
    block->ResetStyle();
    block->Measure(m_form.Paint().BackBuffer.Canvas());
    m_form.View().RecalcExtents();
    m_form.UpdateScrollBars();
    m_form.Repaint();
}

// ---- changes reported by the grids and editors ---------------------------------------------------------

void TShema2DForm::UzelCoordsChanged(TUzel* node, bool, bool)
{
    // The two bool arguments are ignored. Any coordinate change is handled the same way.
    if (!m_view.Document() || !node)
        return;
    // The view updates for the moved node first. Extents are then recomputed and scroll bars
    // updated before the full redraw, since a moved node can change the schema's bounds.
    m_view.UzelMoved(node);
    m_view.RecalcExtents();
    UpdateScrollBars();
    RedrawAll();
}

void TShema2DForm::BranchChanged(TBranch* working)
{
    // Runs only when the branch has both a begin and an end node, because the view's update works
    // from both ends.
    if (!m_view.Document() || !working || !working->BeginNode() || !working->EndNode())
        return;
    m_view.BranchChanged(working);
    // Only the scroll bars are updated here. There is no RedrawAll call, unlike the node handler
    // above.
    UpdateScrollBars();
}
