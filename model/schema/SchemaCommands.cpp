#include "model/schema/SchemaCommands.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaSelection.h"
#include "model/schema/SchemaView.h"

#include <cmath>

namespace {

using R = TSchemaRule;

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

// The export stands before the standard colouring: Ctrl+Shift+S is its key.
const TSchemaActionRow Table[] = {
    {"ActSavePicture", "Экспорт...", "Ctrl+Shift+S", 15, cSchema, "Экспорт|Экспорт схемы в графический файл",
     false, R::None},
    {"ActPrintShema", "Печать...", "Ctrl+P", 11, cSchema, "Печать|Печать технологической схемы", false,
     R::None},
    {"ActRefresh", "Восстановить...", "F5", 0, cSchema, "Восстановить|Восстановление данных схемы", false,
     R::None},
    {"ActOptions", "Настройки...", "Ctrl+O", 0, cSchema, "Настройки|Настройки отображения схемы", false,
     R::None},
    {"ActFind", "Найти...", "Ctrl+F", 0, cSchema, "Найти|Поиск объекта на схеме", false, R::None},

    {"ActArrow", "Манипулирование", "F3", 17, cWork, "Манипулирование|Выбор и перемещение объектов", false,
     R::ByTag},
    {"ActMove", "Перенос", "F4", 13, cWork, "Перенос|Перемещение схемы мышью", false, R::ByTag},
    {"ActIncScale", "Увеличить", "", 9, cWork, "Увеличить|Увеличение выделенной рамкой области", false,
     R::ByTag},
    {"ActDecScale", "Уменьшить", "", 7, cWork, "Уменьшить|Уменьшение масштаба щелчком мыши", false, R::ByTag},
    {"ActIncScaleAuto", "Увеличить", "", 9, cWork, "Увеличить|Увеличение масштаба на один шаг", false,
     R::None},
    {"ActDecScaleAuto", "Уменьшить", "", 7, cWork, "Уменьшить|Уменьшение масштаба на один шаг", false,
     R::None},
    {"ActPageScale", "Схема целиком", "", 8, cWork, "Схема целиком|Показать всю схему в окне", false,
     R::None},
    {"ActPreviousScale", "Предыдущий", "", 8, cWork, "Предыдущий|Вернуться к предыдущему масштабу", false,
     R::None},
    {"ActSelectionScale", "По выделению", "", 8, cWork, "По выделению|Показать выделенные узлы в окне", false,
     R::None},
    {"ActTextBlock", "Текстовый блок", "", 18, cWork, "Текстовый блок|Добавить текстовый блок на схему", true,
     R::ByTag},
    {"ActUpdateUzel", "Восстановить", "", 0, cWork, "Восстановить|Вернуть узел на место по координатам",
     false, R::None},

    {"ActEditor", "Редактор", "F2", 10, cEdit, "Редактор|Режим редактирования схемы", true, R::None},
    {"ActSelectAll", "Выделить все", "", 15, cEdit, "Выделить все|Выделить ветви и (или) узлы схемы", false,
     R::None},
    {"ActShowHideNumUz", "Показать/убрать номер узла", "", 12, cEdit,
     "Показать/убрать номер узла|Показать/убрать номер узла", false, R::ByTag},
    {"ActShowHideResUz", "Показать/убрать результат в узле", "", 15, cEdit,
     "Показать/убрать результат в узле|Показать/убрать результат в узле", false, R::ByTag},
    {"ActShowHideNumBr", "Показать/убрать номер ветви", "", 11, cEdit,
     "Показать/убрать номер ветви|Показать/убрать номер ветви", false, R::ByTag},
    {"ActShowHideResBr", "Показать/убрать результат в ветви", "", 10, cEdit,
     "Показать/убрать результат в ветви|Показать/убрать результат в ветви", false, R::ByTag},
    {"ActShowHideDevRes", "Показать/убрать результат в устройстве", "", 16, cEdit,
     "Показать/убрать результат в устройстве|Показать/убрать результат в устройстве", false, R::ByTag},
    {"ActFront", "Перенести на передний план", "Ctrl+C", 100, cEdit,
     "На передний план|Перенести выделенные ветви на передний план", false, R::ZOrder},
    {"ActBack", "Перенести на задний план", "Ctrl+B", 101, cEdit,
     "На задний план|Перенести выделенные ветви на задний план", false, R::ZOrder},
    {"ActForward", "Перенести на позицию вперед", "Ctrl+Shift+C", 102, cEdit,
     "На позицию вперед|Перенести выделенные ветви на позицию вперед", false, R::ZOrder},
    {"ActBackvard", "Перенести на позицию назад", "Ctrl+Shift+B", 103, cEdit,
     "На позицию назад|Перенести выделенные ветви на позицию назад", false, R::ZOrder},

    {"ActStandartColors", "Стандартная", "", 0, cColours, "Стандартная|Стандартная цветовая подсветка", false,
     R::Colouring, "Ctrl+Shift+S"},
    {"ActLayerColors", "По пластам", "Ctrl+Shift+L", 1, cColours, "По пластам|Подсветка ветвей по пластам",
     false, R::Colouring},
    {"ActColorsFromP", "По давлениям", "Ctrl+Shift+H", 2, cColours,
     "По давлениям|Подсветка трубопроводов по давлениям", false, R::Colouring},
    {"ActColorsPLF", "По позициям ПЛА", "Ctrl+Shift+P", 3, cColours,
     "По позициям ПЛА|Подсветка ветвей по позициям ПЛА", false, R::Colouring},
    {"ActBranchNapr", "Направление ветви", "Ctrl+N", 11, cView,
     "Направление ветви|Показать направление ветвей", true, R::None},
    {"ActThickBranch", "Толстая ветвь", "F6", 0, cView, "Толстая ветвь|Ветви линиями или толстыми полосами",
     true, R::None},
    {"ActGrid", "Cетка", "F8", -1, cView, "Сетка|Показать сетку", true, R::None},
    {"ActTextBlocksVisible", "Текстовые блоки", "", -1, cView, "Текстовые блоки|Показать текстовые блоки",
     true, R::None},
    {"ActShemaPanel", "Панель \"Схема\"", "", 0, cPanels, "Панель \"Схема\"|Показать/скрыть панель \"Схема\"",
     false, R::Panel},
    {"ActEditPanel", "Панель \"Правка\"", "", 1, cPanels,
     "Панель \"Правка\"|Показать/скрыть панель \"Правка\"", false, R::Panel},
    {"ActViewPanel", "Панель \"Вид\"", "", 2, cPanels, "Панель \"Вид\"|Показать/скрыть панель \"Вид\"", false,
     R::Panel},
    {"ActScalePanel", "Панель \"Масштабирование\"", "", 3, cPanels,
     "Панель \"Масштабирование\"|Показать/скрыть панель \"Масштабирование\"", false, R::Panel},
    {"ActWindowPanel", "Панель \"Окно\"", "", 4, cPanels, "Панель \"Окно\"|Показать/скрыть панель \"Окно\"",
     false, R::Panel},
    {"ActMinePanel", "Панель \"Шахта\"", "", 5, cPanels, "Панель \"Шахта\"|Показать/скрыть панель \"Шахта\"",
     false, R::Panel},
    {"ActNoPanels", "Убрать все панели", "", 6, cPanels, "Убрать все панели|Скрыть все панели инструментов",
     false, R::Panel},
    {"ActAllPanels", "Показать все панели", "", 7, cPanels,
     "Показать все панели|Показать все панели инструментов", false, R::Panel},

    {"ActUzelsNum", "Номера узлов", "Ctrl+U", 0, cBranchInfo, "Номера узлов|Показать номера узлов", true,
     R::None},
    {"ActBrNum", "Номера ветвей", "Ctrl+R", 1, cBranchInfo, "Номера ветвей|Показать номера ветвей", false,
     R::ByTag},
    {"ActLen", "Длины ветвей", "", 2, cBranchInfo, "Длины ветвей|Показать длины ветвей", false, R::ByTag},
    {"ActAngle", "Углы наклона ветвей", "", 3, cBranchInfo,
     "Углы наклона ветвей|Показать углы наклона ветвей", false, R::ByTag},
    {"ActComment", "Комментарии", "Ctrl+D", 6, cBranchInfo, "Комментарии|Показать комментарии к ветвям", true,
     R::None},
    {"ActDevNums", "Номера устройств", "", 42, cDevInfo, "Номера устройств|Показать номера устройств", false,
     R::ByTag},
    {"ActDevModels", "Модели устройств", "", 43, cDevInfo, "Модели устройств|Показать модели устройств",
     false, R::ByTag},
    {"ActDevParams", "Параметры устройств", "", 44, cDevInfo,
     "Параметры устройств|Показать параметры устройств", false, R::ByTag},
    {"ActDevPPZ", "Номера ППЗ устройств", "", 45, cDevInfo, "Номера ППЗ|Показать номера ППЗ устройств", false,
     R::ByTag},
    {"ActResults", "Результаты расчета", "", 0, cResults, "Результаты расчета|Результаты расчета на схеме",
     false, R::None},
    {"ActQ", "Расход, м3/ч", "", 30, cResults, "Расход|Расход, м3/ч", true, R::ResultValue},
    {"ActV", "Скорость, м/с", "", 31, cResults, "Скорость|Скорость, м/с", true, R::ResultValue},
    {"ActR", "Сопротивление, с2/м5", "", 32, cResults, "Сопротивление|Сопротивление, с2/м5", true,
     R::ResultValue},
    {"Act100i", "Гидравлический уклон, м вод.ст", "", 33, cResults,
     "Гидравлический уклон|Гидравлический уклон, м вод.ст", true, R::ResultValue},
    {"ActDP", "Перепад давлений, м", "", 34, cResults, "Перепад давлений|Перепад давлений, м", true,
     R::ResultValue},
    {"ActDZ", "Перепад высот, м", "", 35, cResults, "Перепад высот|Перепад высот, м", true, R::ResultValue},
    {"ActH", "Потери напора, м", "", 36, cResults, "Потери напора|Потери напора, м", true, R::ResultValue},
    {"ActH1H2", "Давление в узлах, м", "", 37, cResults, "Давление в узлах|Давление в узлах, м", true,
     R::ResultValue},
    {"ActManometer", "Манометр, м", "", 38, cResults, "Манометр|Показания манометров, м", true, R::None},
    {"ActZ", "Высотная отметка, м", "", 39, cResults, "Высотная отметка|Высотные отметки узлов, м", true,
     R::None},
    {"ActNo", "Скрыть все", "", 38, cResults, "Скрыть все|Скрыть все результаты", false, R::None},
    {"ActAll", "Показать все", "", 40, cResults, "Показать все|Показать все результаты", false, R::None},
    {"ActPipe", "Трубопровод", "", 0, cPipe, "Трубопровод|Трубопровод, показанный на схеме", false,
     R::PipeButton},
    {"ActFirePipe", "Пожаро-оросительный трубопровод", "", 0, cPipe,
     "Пожаро-оросительный|Пожаро-оросительный трубопровод", false, R::PipeKind},
    {"ActWaterPipe", "Водоотливный трубопровод", "", 1, cPipe, "Водоотливный|Водоотливный трубопровод", false,
     R::PipeKind},
    {"ActAirPipe", "Воздухопровод", "", 2, cPipe, "Воздухопровод|Воздухопровод", false, R::PipeKind},
    {"ActDegazPipe", "Дегазационный трубопровод", "", 3, cPipe, "Дегазационный|Дегазационный трубопровод",
     false, R::PipeKind},
    {"ActNonePipe", "Не показывать", "", -1, cPipe, "Не показывать|Не показывать трубопроводы", false,
     R::PipeKind},
    {"ActDevices", "Устройства", "Ctrl+M", 19, cMine, "Устройства|Показать устройства", true, R::ByTag},
    {"ActOnlyDuct", "Только трубы", "", 19, cMine, "Только трубы|Показать только ветви с трубами", true,
     R::ByTag},
    {"ActQArrow", "Направление воды", "Ctrl+Q", 40, cMine, "Направление воды|Показать направление воды", true,
     R::ByTag},
    {"ActAirNapr", "Направление движения воздуха", "", 0, cMine,
     "Направление воздуха|Показать направление движения воздуха", true, R::None},
    {"ActBranchUzProperties", "Свойства...", "Ctrl+J", 4, cMine, "Свойства|Свойства ветви или узла", false,
     R::ByTag},

    {"ActToMainWindow", "Главное окно", "F7", -1, cWindow, "Главное окно|Перейти в главное окно программы",
     false, R::None},
    {"ActInfoWindow", "Панель информации", "Ctrl+I", 14, cWindow,
     "Информация|Показать/скрыть панель информации", false, R::ByTag},
    {"ActLegend", "Легенда", "", 0, cWindow, "Легенда|Условные обозначения", false, R::None},
    {"ActMap", "Карта", "Ctrl+K", 6, cWindow, "Карта|Показать/скрыть карту схемы", false, R::ByTag},
    {"ActDevicesWindow", "Оборудование...", "", 5, cWindow, "Оборудование|Список оборудования", false,
     R::None},
    {"ActEditPipe", "Трубопровод...", "", 8, cWindow, "Трубопровод|Редактор трубопроводов ветви", false,
     R::ByTag},
    {"ActDevProp", "Изменить...", "", 0, "", "Изменить|Изменить параметры устройства", false, R::None},
    {"ActHelpTechno", "Справка по технологичсекой схеме", "", 0, "",
     "Справка|Справка по технологической схеме", false, R::None},
    {"ActTBProp", "Свойства...", "", 0, "", "Свойства|Свойства текстового блока", false, R::None},
    {"ActTBDelete", "Удалить", "", 0, "", "Удалить|Удалить текстовый блок", false, R::None},
    {"ActTBReset", "Восстановить", "", 0, "", "Восстановить|Стиль текстового блока по умолчанию", false,
     R::None},
};

TSchemaActionUpdate Flagged(bool Enabled, bool Checked, bool Shown, const char* Hide, const char* Show)
{
    TSchemaActionUpdate u;
    u.Enabled = Enabled;
    u.SetsChecked = true;
    u.Checked = Checked;
    u.Caption = QString::fromUtf8(Shown ? Hide : Show);
    return u;
}

TSchemaActionUpdate ByTag(int Tag, const TSchemaCommandState& S)
{
    TSchemaActionUpdate u;
    auto check = [&u](bool c) {
        u.SetsChecked = true;
        u.Checked = c;
    };
    const bool branchInfo = S.VisibleObjects & 2;
    switch (Tag) {
    case 1:
    case 2:
    case 3:
        check(branchInfo && S.BranchInfo == Tag - 1);
        break;
    case 4:
        u.Enabled = S.HasWorking || S.HasNode;
        break;
    case 6:
        check(S.MapShown);
        break;
    case 7:
        check(S.Tool == 3);
        break;
    case 9:
        check(S.Tool == 2);
        break;
    case 13:
        check(S.Tool == 1);
        break;
    case 17:
        check(S.Tool == 0);
        break;
    case 8:
        u.Enabled = S.HasWorking;
        break;
    case 10: {
        const bool c = S.HasWorking && S.WorkingResultShown;
        return Flagged(S.HasWorking && (S.PartResultsShown || S.UzelResultsShown), c, c,
                       "Убрать результат в ветви", "Показать результат в ветви");
    }
    case 11: {
        const bool c = S.HasWorking && !S.WorkingLabelHidden;
        return Flagged(S.HasWorking && branchInfo, c, c, "Убрать номер ветви", "Показать номер ветви");
    }
    case 12: {
        const bool c = S.HasNode && !S.NodeLabelHidden;
        return Flagged(S.HasNode && (S.VisibleObjects & 1), c, c, "Убрать номер узла", "Показать номер узла");
    }
    case 14:
        check(S.InfoPanelVisible);
        break;
    case 15: {
        const bool c = S.HasNode && S.NodeResultShown;
        return Flagged(S.HasNode && S.UzelResultsShown, c, c, "Убрать результат в узле",
                       "Показать результат в узле");
    }
    case 16: {
        const bool c = S.HasDevice && !S.DeviceLabelHidden;
        return Flagged(S.HasDevice && S.UzelResultsShown && S.HasResults, c, c,
                       "Убрать результат в устройстве", "Показать результат в устройстве");
    }
    case 18:
        u.Enabled = S.Editor;
        check(S.Tool == 4);
        break;
    case 19:
        u.Enabled = S.PipeKind != -1;
        break;
    case 40:
        u.Enabled = SchemaResultsEnabled(S);
        break;
    case 42:
    case 43:
    case 44:
    case 45:
        u.Enabled = S.DevicesChecked;
        check(u.Enabled && S.DevInfo == Tag - 41);
        break;
    default:
        break;
    }
    return u;
}

} // namespace

std::span<const TSchemaActionRow> SchemaActionTable()
{
    return Table;
}

const TSchemaActionRow* FindSchemaAction(const QString& Name)
{
    for (const TSchemaActionRow& row : Table)
        if (Name == QLatin1String(row.Name))
            return &row;
    return nullptr;
}

bool SchemaResultsEnabled(const TSchemaCommandState& State)
{
    return State.HasResults && State.PipeKind <= 2;
}

int PipeKindImage(int PipeKind)
{
    switch (PipeKind) {
    case 0:
        return 16;
    case 1:
        return 17;
    case 2:
        return 18;
    case 3:
        return 50;
    default:
        return 19;
    }
}

int ColouringImage(int ColorPaint)
{
    static const int images[] = {45, 0, 46, 21};
    return ColorPaint >= 0 && ColorPaint < 4 ? images[ColorPaint] : 45;
}

TSchemaActionUpdate SchemaActionUpdate(const TSchemaActionRow& Row, const TSchemaCommandState& S)
{
    TSchemaActionUpdate u;
    switch (Row.Rule) {
    case R::None:
        break;
    case R::ByTag:
        return ByTag(Row.Tag, S);
    case R::ResultValue:
        u.Enabled = S.HasResults && S.PipeKind < 3;
        if (!u.Enabled) {
            u.SetsChecked = true;
            u.Checked = false;
        }
        break;
    case R::Colouring:
        u.Enabled = Row.Tag == 0 || (Row.Tag == 1 && S.MineHasSeams) || (Row.Tag == 2 && S.HasResults) ||
                    (Row.Tag == 3 && S.MineHasPLF);
        u.SetsChecked = true;
        u.Checked = u.Enabled && S.ColorPaint == Row.Tag;
        break;
    case R::PipeKind:
        u.SetsChecked = true;
        u.Checked = Row.Tag == S.PipeKind;
        break;
    case R::PipeButton:
        u.Image = PipeKindImage(S.PipeKind);
        break;
    case R::Panel:
        u.SetsChecked = true;
        u.Checked = Row.Tag >= 0 && Row.Tag < 6 && S.ToolBarVisible[Row.Tag];
        break;
    case R::ZOrder:
        u.Enabled = S.HasDocument && S.SelectionHasWorking && S.Editor;
        break;
    }
    return u;
}

// ---- the toggles -------------------------------------------------------------------------------

TWorkingInfo WorkingInfoAfter(TWorkingInfo Before, int Tag)
{
    TWorkingInfo after = Before;
    const bool shown = Before.VisibleObjects & 2;
    if (!shown || Before.BranchInfo != Tag - 1) {
        after.BranchInfo = std::uint8_t(Tag - 1);
        after.VisibleObjects |= 2;
    } else {
        after.VisibleObjects &= std::uint8_t(~2u);
    }
    return after;
}

std::uint8_t DevInfoAfter(std::uint8_t DevInfo, int Tag)
{
    const int value = Tag - 41;
    return DevInfo == value ? 0 : std::uint8_t(value);
}

std::uint16_t AllResultBits(bool HasResults)
{
    return HasResults ? 0x3FF : 0x300;
}

bool PartResultsShown(unsigned ResultBits)
{
    return (ResultBits & 0x7F) != 0;
}

bool UzelResultsShown(unsigned ResultBits)
{
    return (ResultBits & 0x380) != 0;
}

// ---- zoom commands -----------------------------------------------------------------------------

void FitWholeSchema(TSchemaView& View)
{
    const double before = View.Zoom();
    const TPoint scroll{View.ScrollX(), View.ScrollY()};
    const int vbar = View.VBar().Visible ? View.VBarWidth : 0;
    const int hbar = View.HBar().Visible ? View.HBarHeight : 0;
    // The margins grow with the symbol scale, which follows the zoom.
    for (int round = 0; round < 20; ++round) {
        const double margins = View.LeadMargin() + View.TrailMargin();
        const double zx = (View.ClientWidth - margins - vbar) / (View.ShemaWidth() + View.LabelOverhangX());
        const double zy = (View.ClientHeight - margins - hbar) / (View.ShemaHeight() + View.LabelOverhangY());
        double z = std::min(zx, zy);
        if (!std::isfinite(z) || z <= 0)
            z = 0.01;
        View.SetZoom(z);
        if (std::abs(View.LeadMargin() + View.TrailMargin() - margins) < 0.001)
            break;
    }
    View.SetPrevZoom(before);
    View.KeptScroll = scroll;
    View.UpdateScrollBars();
    View.ScrollTo(0, 0);
}

void PreviousSchemaZoom(TSchemaView& View)
{
    View.SetZoom(View.PrevZoom());
    const TPoint kept = View.KeptScroll;
    View.KeptScroll = TPoint{View.ScrollX(), View.ScrollY()};
    View.UpdateScrollBars();
    View.ScrollTo(kept.X, kept.Y);
}

bool SelectedUzelBox(const TMine& Mine, TFloatRect& Box)
{
    bool any = false;
    for (TMineObject* o : Mine.Selection()) {
        const auto* u = dynamic_cast<const TUzel*>(o);
        if (!u)
            continue;
        const double x = u->GetX2D(), y = u->GetY2D();
        if (!any)
            Box = {x, y, x, y};
        else
            Box = {std::min(Box.Left, x), std::min(Box.Top, y), std::max(Box.Right, x),
                   std::max(Box.Bottom, y)};
        any = true;
    }
    return any;
}

// ---- select all --------------------------------------------------------------------------------

void SelectAllOnSchema(TMine& Mine, const std::vector<TBranch*>& Visible, int Choice, TSchemaCurrent& Current)
{
    if (Choice == 0 || Choice == 1) {
        Mine.Selection().Clear();
        Current = {};
        for (TBranch* w : Visible)
            if (w && w->BeginNode() && w->EndNode()) {
                w->SetSelected(true);
                if (!Current.Branch)
                    Current.Branch = w;
            }
        Current.Uzel = nullptr;
    }
    if (Choice == 0 || Choice == 2) {
        for (TMineObject* o : Mine.Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            u->SetSelected(true);
            if (!Current.Uzel)
                Current.Uzel = u;
        }
    }
}
