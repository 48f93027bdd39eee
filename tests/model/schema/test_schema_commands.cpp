#include "model/schema/SchemaCommands.h"

#include "model/mine/MineLists.h"
#include "model/schema/SchemaSelection.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(SchemaCommandTable, CaptionsKeysTagsAndCategories)
{
    struct TRow {
        const char* name;
        const char* caption;
        const char* key;
        int tag;
    } expected[] = {
        {"ActSavePicture", "Экспорт...", "Ctrl+Shift+S", 15},
        {"ActPrintShema", "Печать...", "Ctrl+P", 11},
        {"ActRefresh", "Восстановить...", "F5", 0},
        {"ActOptions", "Настройки...", "Ctrl+O", 0},
        {"ActFind", "Найти...", "Ctrl+F", 0},
        {"ActArrow", "Манипулирование", "F3", 17},
        {"ActMove", "Перенос", "F4", 13},
        {"ActIncScale", "Увеличить", "", 9},
        {"ActDecScale", "Уменьшить", "", 7},
        {"ActIncScaleAuto", "Увеличить", "", 9},
        {"ActDecScaleAuto", "Уменьшить", "", 7},
        {"ActPageScale", "Схема целиком", "", 8},
        {"ActPreviousScale", "Предыдущий", "", 8},
        {"ActSelectionScale", "По выделению", "", 8},
        {"ActTextBlock", "Текстовый блок", "", 18},
        {"ActUpdateUzel", "Восстановить", "", 0},
        {"ActEditor", "Редактор", "F2", 10},
        {"ActSelectAll", "Выделить все", "", 15},
        {"ActShowHideNumUz", "Показать/убрать номер узла", "", 12},
        {"ActShowHideResUz", "Показать/убрать результат в узле", "", 15},
        {"ActShowHideNumBr", "Показать/убрать номер ветви", "", 11},
        {"ActShowHideResBr", "Показать/убрать результат в ветви", "", 10},
        {"ActShowHideDevRes", "Показать/убрать результат в устройстве", "", 16},
        {"ActFront", "Перенести на передний план", "Ctrl+C", 100},
        {"ActBack", "Перенести на задний план", "Ctrl+B", 101},
        {"ActForward", "Перенести на позицию вперед", "Ctrl+Shift+C", 102},
        {"ActBackvard", "Перенести на позицию назад", "Ctrl+Shift+B", 103},
        {"ActStandartColors", "Стандартная", "", 0},
        {"ActLayerColors", "По пластам", "Ctrl+Shift+L", 1},
        {"ActColorsFromP", "По давлениям", "Ctrl+Shift+H", 2},
        {"ActColorsPLF", "По позициям ПЛА", "Ctrl+Shift+P", 3},
        {"ActBranchNapr", "Направление ветви", "Ctrl+N", 11},
        {"ActThickBranch", "Толстая ветвь", "F6", 0},
        {"ActGrid", "Cетка", "F8", -1},
        {"ActTextBlocksVisible", "Текстовые блоки", "", -1},
        {"ActShemaPanel", "Панель \"Схема\"", "", 0},
        {"ActEditPanel", "Панель \"Правка\"", "", 1},
        {"ActViewPanel", "Панель \"Вид\"", "", 2},
        {"ActScalePanel", "Панель \"Масштабирование\"", "", 3},
        {"ActWindowPanel", "Панель \"Окно\"", "", 4},
        {"ActMinePanel", "Панель \"Шахта\"", "", 5},
        {"ActNoPanels", "Убрать все панели", "", 6},
        {"ActAllPanels", "Показать все панели", "", 7},
        {"ActUzelsNum", "Номера узлов", "Ctrl+U", 0},
        {"ActBrNum", "Номера ветвей", "Ctrl+R", 1},
        {"ActLen", "Длины ветвей", "", 2},
        {"ActAngle", "Углы наклона ветвей", "", 3},
        {"ActComment", "Комментарии", "Ctrl+D", 6},
        {"ActDevNums", "Номера устройств", "", 42},
        {"ActDevModels", "Модели устройств", "", 43},
        {"ActDevParams", "Параметры устройств", "", 44},
        {"ActDevPPZ", "Номера ППЗ устройств", "", 45},
        {"ActResults", "Результаты расчета", "", 0},
        {"ActQ", "Расход, м3/ч", "", 30},
        {"ActV", "Скорость, м/с", "", 31},
        {"ActR", "Сопротивление, с2/м5", "", 32},
        {"Act100i", "Гидравлический уклон, м вод.ст", "", 33},
        {"ActDP", "Перепад давлений, м", "", 34},
        {"ActDZ", "Перепад высот, м", "", 35},
        {"ActH", "Потери напора, м", "", 36},
        {"ActH1H2", "Давление в узлах, м", "", 37},
        {"ActManometer", "Манометр, м", "", 38},
        {"ActZ", "Высотная отметка, м", "", 39},
        {"ActNo", "Скрыть все", "", 38},
        {"ActAll", "Показать все", "", 40},
        {"ActPipe", "Трубопровод", "", 0},
        {"ActFirePipe", "Пожаро-оросительный трубопровод", "", 0},
        {"ActWaterPipe", "Водоотливный трубопровод", "", 1},
        {"ActAirPipe", "Воздухопровод", "", 2},
        {"ActDegazPipe", "Дегазационный трубопровод", "", 3},
        {"ActNonePipe", "Не показывать", "", -1},
        {"ActDevices", "Устройства", "Ctrl+M", 19},
        {"ActOnlyDuct", "Только трубы", "", 19},
        {"ActQArrow", "Направление воды", "Ctrl+Q", 40},
        {"ActAirNapr", "Направление движения воздуха", "", 0},
        {"ActBranchUzProperties", "Свойства...", "Ctrl+J", 4},
        {"ActToMainWindow", "Главное окно", "F7", -1},
        {"ActInfoWindow", "Панель информации", "Ctrl+I", 14},
        {"ActLegend", "Легенда", "", 0},
        {"ActMap", "Карта", "Ctrl+K", 6},
        {"ActDevicesWindow", "Оборудование...", "", 5},
        {"ActEditPipe", "Трубопровод...", "", 8},
        {"ActDevProp", "Изменить...", "", 0},
        {"ActHelpTechno", "Справка по технологичсекой схеме", "", 0},
        {"ActTBProp", "Свойства...", "", 0},
        {"ActTBDelete", "Удалить", "", 0},
        {"ActTBReset", "Восстановить", "", 0},
    };
    const auto table = SchemaActionTable();
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        const TSchemaActionRow& row = table[i];
        EXPECT_STREQ(row.Name, expected[i].name);
        EXPECT_EQ(QString::fromUtf8(row.Caption), QString::fromUtf8(expected[i].caption)) << row.Name;
        EXPECT_STREQ(row.Shortcut, expected[i].key) << row.Name;
        EXPECT_EQ(row.Tag, expected[i].tag) << row.Name;
        // Every hint has its short and its long text.
        EXPECT_EQ(QString::fromUtf8(row.Hint).count(u'|'), 1) << row.Name;
    }
    // Only the export owns Ctrl+Shift+S; the standard colouring shows it.
    EXPECT_STREQ(FindSchemaAction(QStringLiteral("ActStandartColors"))->ShownKey, "Ctrl+Shift+S");

    const std::map<QString, std::set<QString>> categories = {
        {QStringLiteral("Работа со схемой"),
         {"ActArrow", "ActMove", "ActIncScale", "ActDecScale", "ActIncScaleAuto", "ActDecScaleAuto",
          "ActPageScale", "ActPreviousScale", "ActSelectionScale", "ActTextBlock", "ActUpdateUzel"}},
        {QStringLiteral("Правка"),
         {"ActEditor", "ActSelectAll", "ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr",
          "ActShowHideResBr", "ActShowHideDevRes", "ActFront", "ActBack", "ActForward", "ActBackvard"}},
        {QStringLiteral("Вид"), {"ActBranchNapr", "ActThickBranch", "ActGrid", "ActTextBlocksVisible"}},
        {QStringLiteral("Вид/Цветовая подсветка"),
         {"ActStandartColors", "ActLayerColors", "ActColorsFromP", "ActColorsPLF"}},
        {QStringLiteral("Вид/Панели инстр"),
         {"ActShemaPanel", "ActEditPanel", "ActViewPanel", "ActScalePanel", "ActWindowPanel", "ActMinePanel",
          "ActNoPanels", "ActAllPanels"}},
        {QStringLiteral("Шахта/Инфо о ветви"),
         {"ActUzelsNum", "ActBrNum", "ActLen", "ActAngle", "ActComment"}},
        {QStringLiteral("Шахта/Инфо об устройствах"),
         {"ActDevNums", "ActDevModels", "ActDevParams", "ActDevPPZ"}},
        {QStringLiteral("Шахта/Результаты"),
         {"ActResults", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "ActH1H2",
          "ActManometer", "ActZ", "ActNo", "ActAll"}},
        {QStringLiteral("Шахта/Трубопровод"),
         {"ActPipe", "ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe", "ActNonePipe"}},
        {QStringLiteral("Шахта"),
         {"ActDevices", "ActOnlyDuct", "ActQArrow", "ActAirNapr", "ActBranchUzProperties"}},
        {QStringLiteral("Схема"), {"ActSavePicture", "ActPrintShema", "ActRefresh", "ActOptions", "ActFind"}},
        {QStringLiteral("Окно"),
         {"ActToMainWindow", "ActInfoWindow", "ActLegend", "ActMap", "ActDevicesWindow", "ActEditPipe"}},
    };
    for (const TSchemaActionRow& row : table) {
        const QString category = QString::fromUtf8(row.Category);
        if (category.isEmpty())
            continue;
        ASSERT_TRUE(categories.count(category)) << row.Name;
        EXPECT_TRUE(categories.at(category).count(QString::fromLatin1(row.Name))) << row.Name;
    }

    // The 22 that check themselves before their effect runs.
    std::set<QString> self;
    for (const TSchemaActionRow& row : table)
        if (row.SelfCheck)
            self.insert(QString::fromLatin1(row.Name));
    const std::set<QString> expectedSelf = {"ActEditor",     "ActTextBlock",
                                            "ActUzelsNum",   "ActComment",
                                            "ActQ",          "ActV",
                                            "ActR",          "Act100i",
                                            "ActDP",         "ActDZ",
                                            "ActH",          "ActH1H2",
                                            "ActManometer",  "ActZ",
                                            "ActDevices",    "ActOnlyDuct",
                                            "ActQArrow",     "ActAirNapr",
                                            "ActBranchNapr", "ActThickBranch",
                                            "ActGrid",       "ActTextBlocksVisible"};
    EXPECT_EQ(self, expectedSelf);
}

TSchemaActionUpdate Update(const char* name, const TSchemaCommandState& s)
{
    const TSchemaActionRow* row = FindSchemaAction(QString::fromLatin1(name));
    EXPECT_TRUE(row) << name;
    return row ? SchemaActionUpdate(*row, s) : TSchemaActionUpdate{};
}

TEST(SchemaCommandRules, EnablingCheckingAndCaptions)
{
    using S = TSchemaCommandState;
    struct TCase {
        const char* what;
        const char* action;
        std::function<void(S&)> set;
        bool enabled;
        int checked; // -1: the rule leaves the check mark
        const char* caption; // "": the caption stays
    } cases[] = {
        {"no working", "ActShowHideResBr", [](S&) {}, false, 0, "Показать результат в ветви"},
        {"working, no values shown", "ActShowHideResBr", [](S& s) { s.HasWorking = true; }, false, 0,
         "Показать результат в ветви"},
        {"working with its result", "ActShowHideResBr",
         [](S& s) { s.HasWorking = s.UzelResultsShown = s.WorkingResultShown = true; }, true, 1,
         "Убрать результат в ветви"},
        {"working numbers off", "ActShowHideNumBr",
         [](S& s) {
             s.HasWorking = true;
             s.VisibleObjects = 1;
         },
         false, 1, "Убрать номер ветви"},
        {"working number hidden", "ActShowHideNumBr",
         [](S& s) {
             s.HasWorking = s.WorkingLabelHidden = true;
             s.VisibleObjects = 2;
         },
         true, 0, "Показать номер ветви"},
        {"node number shown", "ActShowHideNumUz", [](S& s) { s.HasNode = true; }, true, 1,
         "Убрать номер узла"},
        {"node numbers off", "ActShowHideNumUz",
         [](S& s) {
             s.HasNode = true;
             s.VisibleObjects = 0;
         },
         false, 1, "Убрать номер узла"},
        {"node without values", "ActShowHideResUz", [](S& s) { s.HasNode = true; }, false, 0,
         "Показать результат в узле"},
        {"node result shown", "ActShowHideResUz",
         [](S& s) { s.HasNode = s.UzelResultsShown = s.NodeResultShown = true; }, true, 1,
         "Убрать результат в узле"},
        {"device without results", "ActShowHideDevRes", [](S& s) { s.HasDevice = s.UzelResultsShown = true; },
         false, 1, "Убрать результат в устройстве"},
        {"device label hidden", "ActShowHideDevRes",
         [](S& s) { s.HasDevice = s.UzelResultsShown = s.HasResults = s.DeviceLabelHidden = true; }, true, 0,
         "Показать результат в устройстве"},
        {"lengths shown", "ActLen",
         [](S& s) {
             s.VisibleObjects = 3;
             s.BranchInfo = 1;
         },
         true, 1, ""},
        {"numbers while lengths", "ActBrNum",
         [](S& s) {
             s.VisibleObjects = 3;
             s.BranchInfo = 1;
         },
         true, 0, ""},
        {"lengths while info off", "ActLen", [](S& s) { s.BranchInfo = 1; }, true, 0, ""},
        {"properties, nothing current", "ActBranchUzProperties", [](S&) {}, false, -1, ""},
        {"properties of a node", "ActBranchUzProperties", [](S& s) { s.HasNode = true; }, true, -1, ""},
        {"pipe editor needs a working", "ActEditPipe", [](S& s) { s.HasNode = true; }, false, -1, ""},
        {"fit ignores the working", "ActPageScale", [](S&) {}, true, -1, ""},
        {"map open", "ActMap", [](S& s) { s.MapShown = true; }, true, 1, ""},
        {"zoom tool", "ActIncScale", [](S& s) { s.Tool = 2; }, true, 1, ""},
        {"arrow off while panning", "ActArrow", [](S& s) { s.Tool = 1; }, true, 0, ""},
        {"pan tool", "ActMove", [](S& s) { s.Tool = 1; }, true, 1, ""},
        {"zoom-out tool", "ActDecScale", [](S& s) { s.Tool = 3; }, true, 1, ""},
        {"text block without editor", "ActTextBlock", [](S& s) { s.Tool = 4; }, false, 1, ""},
        {"text block in editor", "ActTextBlock", [](S& s) { s.Editor = true; }, true, 0, ""},
        {"info panel hidden", "ActInfoWindow", [](S& s) { s.InfoPanelVisible = false; }, true, 0, ""},
        {"devices without pipe", "ActDevices", [](S& s) { s.PipeKind = -1; }, false, -1, ""},
        {"only pipes on degassing", "ActOnlyDuct", [](S& s) { s.PipeKind = 3; }, true, -1, ""},
        {"water direction without results", "ActQArrow", [](S&) {}, false, -1, ""},
        {"device numbers", "ActDevNums", [](S& s) { s.DevInfo = 1; }, true, 1, ""},
        {"device numbers, devices off", "ActDevNums",
         [](S& s) {
             s.DevInfo = 1;
             s.DevicesChecked = false;
         },
         false, 0, ""},
        {"flow without results", "ActQ", [](S&) {}, false, 0, ""},
        {"node pressure without results", "ActH1H2", [](S&) {}, false, 0, ""},
        {"flow with results", "ActQ", [](S& s) { s.HasResults = true; }, true, -1, ""},
        {"flow on degassing", "ActQ",
         [](S& s) {
             s.HasResults = true;
             s.PipeKind = 3;
         },
         false, 0, ""},
        {"manometer always", "ActManometer", [](S&) {}, true, -1, ""},
        {"show all always", "ActAll", [](S&) {}, true, -1, ""},
        {"seam colouring without seams", "ActLayerColors", [](S& s) { s.ColorPaint = 1; }, false, 0, ""},
        {"seam colouring", "ActLayerColors",
         [](S& s) {
             s.ColorPaint = 1;
             s.MineHasSeams = true;
         },
         true, 1, ""},
        {"plan colouring without positions", "ActColorsPLF", [](S& s) { s.MineHasSeams = true; }, false, 0,
         ""},
        {"plan colouring", "ActColorsPLF",
         [](S& s) {
             s.MineHasPLF = true;
             s.ColorPaint = 3;
         },
         true, 1, ""},
        {"pressure colouring never", "ActColorsFromP", [](S& s) { s.ColorPaint = 2; }, false, 0, ""},
        {"standard colouring", "ActStandartColors", [](S&) {}, true, 1, ""},
        {"pipe kind drainage", "ActWaterPipe", [](S& s) { s.PipeKind = 1; }, true, 1, ""},
        {"no pipe", "ActNonePipe", [](S& s) { s.PipeKind = -1; }, true, 1, ""},
        {"fire pipe while none", "ActFirePipe", [](S& s) { s.PipeKind = -1; }, true, 0, ""},
        {"toolbar hidden", "ActViewPanel", [](S& s) { s.ToolBarVisible[2] = false; }, true, 0, ""},
        {"toolbar shown", "ActMinePanel", [](S&) {}, true, 1, ""},
        {"all panels never checked", "ActAllPanels", [](S&) {}, true, 0, ""},
        {"z-order needs the editor", "ActFront", [](S& s) { s.HasDocument = s.SelectionHasWorking = true; },
         false, -1, ""},
        {"z-order", "ActBackvard", [](S& s) { s.HasDocument = s.SelectionHasWorking = s.Editor = true; },
         true, -1, ""},
        {"z-order without a working", "ActBack", [](S& s) { s.HasDocument = s.Editor = true; }, false, -1,
         ""},
        {"editor keeps its own check", "ActEditor", [](S&) {}, true, -1, ""},
        {"export not captioned by Tag 15", "ActSavePicture", [](S& s) { s.HasNode = true; }, true, -1, ""},
    };
    for (const TCase& c : cases) {
        S s;
        c.set(s);
        const TSchemaActionUpdate u = Update(c.action, s);
        EXPECT_EQ(u.Enabled, c.enabled) << c.what;
        EXPECT_EQ(u.SetsChecked, c.checked >= 0) << c.what;
        if (c.checked >= 0) {
            EXPECT_EQ(u.Checked, c.checked == 1) << c.what;
        }
        EXPECT_EQ(u.Caption, QString::fromUtf8(c.caption)) << c.what;
    }
}

TEST(SchemaCommandRules, PipeAndColouringPictures)
{
    const std::pair<int, int> pipes[] = {{0, 16}, {1, 17}, {2, 18}, {3, 50}, {-1, 19}};
    for (auto [kind, image] : pipes) {
        TSchemaCommandState s;
        s.PipeKind = kind;
        EXPECT_EQ(Update("ActPipe", s).Image, image) << kind;
    }
    const std::pair<int, int> colours[] = {{0, 45}, {1, 0}, {2, 46}, {3, 21}};
    for (auto [paint, image] : colours)
        EXPECT_EQ(ColouringImage(paint), image);
    // The results submenu: never without results, and not for degassing.
    TSchemaCommandState s;
    EXPECT_FALSE(SchemaResultsEnabled(s));
    s.HasResults = true;
    EXPECT_TRUE(SchemaResultsEnabled(s));
    s.PipeKind = 3;
    EXPECT_FALSE(SchemaResultsEnabled(s));
}

TEST(SchemaCommandToggles, WorkingInfoDeviceInfoAndResults)
{
    struct TCase {
        TWorkingInfo before;
        int tag;
        TWorkingInfo after;
    } info[] = {
        {{1, 0}, 1, {3, 0}}, // numbers on
        {{3, 0}, 1, {1, 0}}, // numbers twice: off
        {{3, 0}, 2, {3, 1}}, // lengths after numbers
        {{1, 2}, 3, {3, 2}}, // angles while off
        {{19, 1}, 2, {17, 1}}, // the comments stay
    };
    for (const TCase& c : info)
        EXPECT_EQ(WorkingInfoAfter(c.before, c.tag), c.after) << c.tag;

    EXPECT_EQ(DevInfoAfter(0, 42), 1);
    EXPECT_EQ(DevInfoAfter(DevInfoAfter(0, 42), 42), 0);
    EXPECT_EQ(DevInfoAfter(1, 45), 4);

    EXPECT_EQ(AllResultBits(false), 0x300);
    EXPECT_FALSE(PartResultsShown(AllResultBits(false)));
    EXPECT_TRUE(UzelResultsShown(AllResultBits(false)));
    EXPECT_TRUE(PartResultsShown(AllResultBits(true)));
    EXPECT_FALSE(UzelResultsShown(0x7F));
}

struct SchemaZoomCommands : ::testing::Test {
    TScopedParams2D params;
    TDocumentState doc;
    TSchemaView view;

    void Bind(int nodes)
    {
        for (int i = 0; i < nodes; ++i)
            AddUzelAt(doc, i + 1, 100 + 400 * (i % 5), 100 + 300 * (i / 5));
        for (int i = 1; i < nodes; ++i)
            AddBranch(doc, i, i, i + 1);
        view.SetDocument(&doc);
        view.ClientWidth = 600;
        view.ClientHeight = 400;
        view.SetZoom(2);
        view.RecalcExtents();
        view.UpdateScrollBars();
        view.ScrollTo(150, 90);
    }
};

TEST_F(SchemaZoomCommands, FitPutsTheWholeSchemaInViewAndPreviousReturns)
{
    Bind(15);
    const TPoint start{view.ScrollX(), view.ScrollY()};
    ASSERT_NE(start.X, 0);
    FitWholeSchema(view);
    EXPECT_EQ(view.ScrollX(), 0);
    EXPECT_EQ(view.ScrollY(), 0);
    EXPECT_DOUBLE_EQ(view.PrevZoom(), 2);
    EXPECT_EQ(view.KeptScroll, start);
    EXPECT_LE(view.ContentWidth(), view.ClientWidth + 0.5);
    EXPECT_LE(view.ContentHeight(), view.ClientHeight + 0.5);
    const double fitted = view.Zoom();

    PreviousSchemaZoom(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), 2);
    EXPECT_EQ(view.ScrollX(), start.X);
    EXPECT_EQ(view.ScrollY(), start.Y);
    PreviousSchemaZoom(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), fitted);
    EXPECT_EQ(view.ScrollX(), 0);
    PreviousSchemaZoom(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), 2);
    EXPECT_EQ(view.ScrollX(), start.X);
}

TEST_F(SchemaZoomCommands, AnEmptySchemaDoesNotHangTheFit)
{
    view.SetDocument(&doc);
    view.ClientWidth = 600;
    view.ClientHeight = 400;
    view.SetZoom(1);
    view.RecalcExtents();
    FitWholeSchema(view);
    EXPECT_TRUE(std::isfinite(view.Zoom()));
    EXPECT_GT(view.Zoom(), 0);
    // A box too small for the margins gives the smallest zoom.
    view.ClientWidth = 10;
    Bind(3);
    view.ClientWidth = 10;
    FitWholeSchema(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), 0.01);
}

TEST_F(SchemaZoomCommands, SelectionBoxTakesOnlySelectedNodes)
{
    Bind(6);
    TFloatRect box;
    doc.Mine().Branches()[0]->SetSelected(true);
    EXPECT_FALSE(SelectedUzelBox(doc.Mine(), box));
    TMineObject* a = doc.Mine().Uzels()[1];
    TMineObject* b = doc.Mine().Uzels()[5];
    a->SetSelected(true);
    b->SetSelected(true);
    ASSERT_TRUE(SelectedUzelBox(doc.Mine(), box));
    // Node 2 lies right of node 6 and above it.
    EXPECT_EQ(box, (TFloatRect{b->GetX2D(), a->GetY2D(), a->GetX2D(), b->GetY2D()}));
}

TEST_F(SchemaZoomCommands, SelectAllByChoice)
{
    Bind(6);
    TMine& mine = doc.Mine();
    // A working without its end node is not selected.
    auto* loose = new TBranch(&mine, 50, 1, 99);
    doc.SetBranchOnSchema(true, loose, false);
    view.BuildVisibleBranches();
    struct TCase {
        int choice;
        int workings;
        int nodes;
        bool firstWorkingCurrent;
        bool firstNodeCurrent;
    } cases[] = {{0, 5, 6, true, true}, {1, 5, 0, true, false}, {2, 0, 6, false, true}};
    for (const TCase& c : cases) {
        mine.Selection().Clear();
        TSchemaCurrent current;
        SelectAllOnSchema(mine, view.VisibleBranches(), c.choice, current);
        EXPECT_EQ(mine.Selection().UzelCount(), c.nodes) << c.choice;
        EXPECT_EQ(mine.Selection().OtherCount(), c.workings) << c.choice;
        EXPECT_FALSE(loose->Selected());
        EXPECT_EQ(current.Branch != nullptr, c.firstWorkingCurrent) << c.choice;
        EXPECT_EQ(current.Uzel, c.firstNodeCurrent ? mine.Uzels()[0] : nullptr) << c.choice;
    }
    // Nodes alone keep what was selected and a current node.
    mine.Selection().Clear();
    mine.Branches()[2]->SetSelected(true);
    TSchemaCurrent current;
    current.Uzel = static_cast<TUzel*>(mine.Uzels()[3]);
    SelectAllOnSchema(mine, view.VisibleBranches(), 2, current);
    EXPECT_TRUE(mine.Branches()[2]->Selected());
    EXPECT_EQ(current.Uzel, mine.Uzels()[3]);
}

} // namespace
