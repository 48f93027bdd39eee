/*
 * Drives the main frame window through the fixture's Make, AddDoc and fake documents, and checks
 * what the user sees and what reaches documents and hooks. It covers the menu tree and its help
 * contexts, and the enabled, checked and caption rules that follow the active document's fields
 * after UpdateActions. It also covers how commands route to the document, to hooks and to
 * connected libraries, and how a busy document locks input, drops and requests from other programs
 * until it clears. The rest covers status panels, opening and deduplicating files, saving and
 * closing, recent files, the window list and the toolbar popup. Tree flattens a menu into text
 * lines, so a whole menu can be compared against one literal.
 */
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeLibraries.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/HangBound.h"

#include "app/common/Help.h"
#include "app/dde/DdeServer.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainActions.h"
#include "model/settings/Config.h"

#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <vector>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>

namespace {

// The visible menu tree: captions, keys after a tab, "-" for separators,
// submenus indented.
QStringList Tree(const QList<QAction*>& actions, int depth = 0)
{
    // Output format, two spaces of indent per depth: a hidden action is skipped, a separator is
    // "-", a submenu is its caption plus " >" followed by its children one level deeper, and a
    // leaf may have its key after a tab. For example, Open at depth 1 becomes "
    // &Открыть...\tCtrl+O".
    QStringList lines;
    const QString indent(depth * 2, u' ');
    for (QAction* a : actions) {
        // Hidden actions are left out, so a key carried only by an invisible action never shows in
        // the tree.
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            lines << indent + u'-';
        } else if (a->menu()) {
            lines << indent + a->text() + QStringLiteral(" >");
            lines += Tree(a->menu()->actions(), depth + 1);
        } else {
            QString line = indent + a->text();
            if (!a->shortcut().isEmpty())
                line += u'\t' + a->shortcut().toString(QKeySequence::PortableText);
            lines << line;
        }
    }
    return lines;
}

QStringList Lines(const char* text)
{
    // SkipEmptyParts drops blank lines, but leading spaces stay, so the indentation inside the raw
    // literals must match Tree's two spaces per level.
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

class MainForm : public FrameFixture {};

TEST_F(MainForm, MenuTreeWithoutDocument)
{
    Make();
    EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Тарнувель"));
    EXPECT_EQ(OwnHelpContext(Frame.get()), 14);
    // Every action in the frame's table is created, even the ones that no visible menu shows.
    EXPECT_EQ(Frame->Actions().size(), TMainForm::ActionCount);
    // Two "-" lines in a row under the service menu are expected as written, since Tree keeps each
    // visible separator.
    const QStringList expected = Lines(R"(&Файл >
  &Создать
  &Открыть...	Ctrl+O
  Последние с&еансы >
  -
  &Сохранить	Ctrl+S
  Сохранить &как...
  Сохранить &все
  &Закрыть
  З&акрыть все
  -
  &Импорт...
  &Экпорт...
  -
  &Печать...	Ctrl+P
  -
  &Выход
&Правка >
  &Редактор	F2
  -
  &Вырезать
  &Копировать
  В&ставить
  -
  &Найти...	Ctrl+F
&Вид >
  &Фильтр >
    Все &узлы
    &Поверхностные узлы
    -
    Все &ветви
    &Инцидентные ветви
  &Сортировка >
    &Узлы >
      По номерам	Ctrl+0
      По координате X
      По координате Y
      По координате Z
    &Выработки >
      По номерам	Ctrl+1
      По начальным узлам	Ctrl+2
      По конечным узлам	Ctrl+3
      По длине
      По углу
      По заметкам
      -
      По диаметрам труб
      По толщине стенок труб
      По коэффициентам сопротивлений
    -
    Участки &трубопровода >
      По номерам
      По начальным узлам
      По конечным узлам
      По длине
      По коэффициентам
      По расчетной длине
      По углу
      По расходам
      По скоростям
      По диаметрам
      По величине 100i
      По сопротивлениям
      По перепадам высот
      По давлениям в нач. узлам
      По давлениям в кон. узлах
      По заметках
    &Дроссельные шайбы >
      По номерам
      По давлению
      По расчетному диаметру
      По фактическому диаметру
    &Недостача давления >
      По номерам
      По давлению
  -
  &Анализ результатов	Ctrl+Shift+A
  -
  &Цветовая подстветка >
    &Стандартная	Ctrl+Shift+S
    По &пластам	Ctrl+Shift+L
    По по&зициям ПЛА
  -
  &Панель оборудования	Ctrl+Shift+E
  Панели &инструментов >
    &Стандартная
    &Редактирование
    &Шахта
    -
    &Сбросить
&Шахта >
  &Узлы >
    &Добавить узел
    &Удалить узел
    П&оверхностный узел
  &Ветви >
    &Добавить ветвь
    &Удалить ветвь
  Тру&бопровод >
    &Трубопровод...	Ctrl+E
    &Все оборудование...
    -
    Добавить оборудование...
    Править оборудование...
    Удалить оборудование
    -
    Насосы...
    Гидроредукторы...
  &Пласты...	Ctrl+L
  По&зиции ПЛА...
  -
  &Топологическая схема	F8
  Т&ехнологическая схема	F7
  -
  &Проверить топологию
  -
  Информация о шахте
  -
  &Свойства...
&Расчет >
  Проверить т&рубопровод	Ctrl+F9
  -
  Учитывать проектируемые трубы
С&ервис >
  &Трансформация узлов...	Ctrl+R
  &Разбить ветвь...	Ctrl+B
  -
  &Диаметр труб и толщина стенок...	Ctrl+W
  Цвета диаметров...
  Перенумеровать оборудование...
  -
  Объединить шахты...
  -
  &Свободные номера	Ctrl+N
  -
  -
  &Параметры...
&Окно >
  &Каскад
  &Горизонтально
  &Вертикально
  &Свернуть все
  Выстроить &значки
&Справка >
  &Справка по Тарнувелю
  -
  &О программе...)");
    EXPECT_EQ(Tree(Frame->menuBar()->actions()), expected);

    // Each top menu carries its own help context; the calculation menu's is 0.
    const struct { const char* menu; int help; } contexts[] = {
        {"mnuFile", 4}, {"mnuEdit", 5}, {"mnuView", 6}, {"mnuMine", 7}, {"mnuCalc", 0},
        {"mnuService", 8}, {"mnuWindow", 9}, {"mnuHelp", 10},
    };
    for (const auto& c : contexts)
        EXPECT_EQ(OwnHelpContext(Frame->Menu(QString::fromLatin1(c.menu))), c.help) << c.menu;
}

TEST_F(MainForm, ViewMenuWithADocumentOnItsTopologyPage)
{
    Make();
    TFakeFrameDocument* doc = AddDoc();
    // With the message panel on, the message toggle should come up checked.
    doc->MessagePanel = true;
    Frame->UpdateActions();
    const QStringList view = Tree(Frame->Menu(QStringLiteral("mnuView"))->actions());
    // indexOf gives -1 when the item is missing, so the assert both checks that it is present and
    // leaves room for the three lines above it; on failure it prints the whole view menu.
    const int analysis = int(view.indexOf(QStringLiteral("&Анализ результатов\tCtrl+Shift+A")));
    ASSERT_GE(analysis, 3) << view.join(u'\n').toStdString();
    // These are the three lines directly above the analysis item, which the topology page with a
    // document adds to the view menu.
    EXPECT_EQ(view.mid(analysis - 3, 3),
              (QStringList{"Таблица &узлов", "Таблица &ветвей", "&Сообщения\tCtrl+Shift+M"}));
    EXPECT_TRUE(A("actMessageView")->isChecked());
    // On the results page the grid items go and the washer grid comes.
    doc->Page = TDocumentPage::Results;
    Frame->UpdateActions();
    const QStringList results = Tree(Frame->Menu(QStringLiteral("mnuView"))->actions());
    EXPECT_FALSE(results.contains(QStringLiteral("Таблица &узлов")));
    EXPECT_TRUE(results.contains(QStringLiteral("Диаметры дроссельных шайб")));
}

TEST_F(MainForm, HintsKeysAndHelpContextsOfTheTable)
{
    Make();
    // For each action, its tooltip, status-bar hint and the integer help context stored in its
    // "helpContext" property.
    const struct { const char* name; const char* tip; const char* status; int help; } cases[] = {
        {"actFileNew", "Создать", "Создание нового файла", 4},
        {"actExport", "Экспорт", "Сохранение файла в формат других программ", 4},
        {"actGoto", "Найти", "Найти", 5},
        {"actUzelsByX", "Узлы по координате X", "Узлы по координате X", 6},
        {"actBranchesByKoef", "Ветви по коэффициентам местн. сопротивлений",
         "Ветви по коэффициентам местн. сопротивлений", 6},
        {"actViewMineBar", "Панель \"Шахта\"", "Панель \"Шахта\"", 6},
        {"actCheckWaterPipes", "Проверить трубопровод", "Проверка сети трубопровода", 7},
        {"actTransform", "Трансформация узлов", "Трансформация узлов", 5},
        {"actFreeNumbers", "Свободные номера", "Свободные номера", 8},
        {"actWinHorizTile", "Выровнить горизонтально", "Выровнить горизонтально", 9},
        {"actHelpAbout", "О программе", "Информация о программе и разработчиках", 10},
    };
    for (const auto& c : cases) {
        QAction* a = A(c.name);
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.tip)) << c.name;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(a->property("helpContext").toInt(), c.help) << c.name;
    }
    EXPECT_EQ(A("actStdColors")->statusTip(), QString());
    // Keys of actions that no visible menu item shows.
    EXPECT_EQ(A("actWaterAccount")->shortcut(), QKeySequence(QStringLiteral("F9")));
    EXPECT_FALSE(A("actWaterAccount")->isVisible());
    EXPECT_EQ(A("actCutToClipboard")->text(), QStringLiteral("&Вырезать"));
    // Tags follow the sort keys.
    EXPECT_EQ(A("actWashersByFactD")->data().toInt(), 6);
    EXPECT_EQ(A("actHBranchesByRemark")->data().toInt(), 15);
    EXPECT_EQ(A("actViewMineBar")->data().toInt(), 4);
}

TEST_F(MainForm, WithoutDocumentOnlyTheNamedActionsAreEnabled)
{
    Make();
    // With no document, only these actions may be enabled.
    QStringList expected = {"actFileNew", "actFileOpen", "actImport", "actExit", "actHelpTopics", "actHelpAbout",
                            "actParams", "actEditPumpDB", "actEditRedDB", "actDeviceView", "actViewStdBar",
                            "actViewEditBar", "actViewUzelBar", "actViewBranchesBar", "actViewMineBar",
                            "actResetBars",
                            // in no menu, and without a rule of its own
                            "actDiamColors"};
    // Sorted so the list can be written in any order and still compare against EnabledActions().
    expected.sort();
    EXPECT_EQ(EnabledActions(), expected);
    EXPECT_TRUE(A("actDeviceView")->isChecked());
    EXPECT_TRUE(A("actViewEditBar")->isChecked());
}

TEST_F(MainForm, RulesFollowTheActiveDocument)
{
    Make();
    TFakeFrameDocument* doc = AddDoc();
    // A fresh unmodified document allows Save As but not Save; commands that need nodes, a
    // selection or a results page stay off.
    EXPECT_TRUE(A("actFileSaveAs")->isEnabled());
    EXPECT_FALSE(A("actFileSave")->isEnabled());
    EXPECT_FALSE(A("actDelUzel")->isEnabled());
    EXPECT_TRUE(A("actAddUzel")->isEnabled());
    EXPECT_FALSE(A("actCopyToClipboard")->isEnabled());
    EXPECT_FALSE(A("actEditorMode")->isEnabled());
    EXPECT_FALSE(A("actHBranchesByNum")->isEnabled());
    EXPECT_TRUE(A("actMineIntegrate")->isEnabled());

    // All of these fields are read only when UpdateActions runs below.
    doc->IsModified = true;
    doc->Nodes = 3;
    doc->Branches = 2;
    doc->Grid = TDocumentGrid::Nodes;
    doc->ShownNodes = 3;
    doc->SelectedNodes = 0;
    doc->Editing = true;
    doc->SurfaceNode = true;
    doc->NodesFilter = TNodeFilter::Surface;
    doc->ColorMode = TBranchColorMode::ByLayer;
    Frame->UpdateActions();
    for (const char* n : {"actFileSave", "actDelUzel", "actDelBranch", "actTransform", "actBranchBreak",
                          "actAutoSetWallWidth", "actEditDiamColors", "actRenumDevices", "actAddDevice",
                          "actAllDevices", "actEditPipe", "actEditorMode", "actCopyToClipboard"})
        EXPECT_TRUE(A(n)->isEnabled()) << n;
    EXPECT_TRUE(A("actEditorMode")->isChecked());
    EXPECT_TRUE(A("actSurfacedUzel")->isChecked());
    EXPECT_TRUE(A("actFilterSurfUzels")->isChecked());
    EXPECT_FALSE(A("actFilterAllUzels")->isChecked());
    EXPECT_TRUE(A("actLayerColors")->isChecked());
    EXPECT_FALSE(A("actStdColors")->isChecked());
    // With the nodes grid active, the copy and cut captions name the kind and a count, and cut
    // gains Ctrl+X.
    EXPECT_EQ(A("actCopyToClipboard")->text(), QStringLiteral("&Копировать узлы (1)"));
    EXPECT_EQ(A("actCutToClipboard")->text(), QStringLiteral("&Вырезать узлы (1)"));
    EXPECT_EQ(A("actCutToClipboard")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));

    doc->Grid = TDocumentGrid::Branches;
    doc->ShownBranches = 2;
    doc->SelectedBranches = 2;
    Frame->UpdateActions();
    // Switching to the branch grid with two selected branches makes the copy caption name branches
    // and count 2.
    EXPECT_EQ(A("actCopyToClipboard")->text(), QStringLiteral("&Копировать ветви (2)"));

    // The grid toggles: each may hide its grid only while the other shows.
    doc->BranchGrid = false;
    Frame->UpdateActions();
    EXPECT_FALSE(A("actUzelGrid")->isEnabled());
    EXPECT_TRUE(A("actBranchGrid")->isEnabled());
    EXPECT_FALSE(A("actBranchGrid")->isChecked());

    // The results page: topology rules off; pipe editor only with the schema window active.
    TFakeLibraries libraries;
    // A reference into the fake libraries, so setting it later changes what the connected
    // libraries report without reconnecting.
    bool& schemaActive = libraries.SchemaActive;
    Frame->Hooks().Libraries = libraries.Connected();
    doc->Page = TDocumentPage::Results;
    Frame->UpdateActions();
    for (const char* n : {"actDelUzel", "actCopyToClipboard", "actFilterAllUzels", "actUzelsByX", "actGoto",
                          "actEditPipe", "actTransform", "actMessageView"})
        EXPECT_FALSE(A(n)->isEnabled()) << n;
    // Off the topology page the copy caption loses its kind and count, and the key is dropped with
    // it.
    EXPECT_EQ(A("actCopyToClipboard")->text(), QStringLiteral("&Копировать"));
    EXPECT_TRUE(A("actCopyToClipboard")->shortcut().isEmpty());
    EXPECT_TRUE(A("actAllDevices")->isEnabled());
    EXPECT_TRUE(A("actWashersView")->isEnabled());
    // The pipe editor needs both the schema window active and results present.
    schemaActive = true;
    doc->Results = true;
    Frame->UpdateActions();
    EXPECT_TRUE(A("actEditPipe")->isEnabled());
    EXPECT_TRUE(A("actGoto")->isEnabled());
    EXPECT_TRUE(A("actHBranchesByNum")->isEnabled());
    // The analysis view stays disabled here.
    EXPECT_FALSE(A("actAnalizeView")->isEnabled());
}

TEST_F(MainForm, PasteCaptionNamesTheClipboardKind)
{
    Make();
    AddDoc();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct { const char* mime; const char* caption; bool enabled; } cases[] = {
        {"text/plain", "В&ставить", false},
        {"application/x-qt-windows-mime;value=\"Tarnuvelle Uzels\"", "В&ставить узлы", true},
        {"application/x-qt-windows-mime;value=\"Tarnuvelle Branches\"", "В&ставить ветви", true},
    };
    for (const auto& c : cases) {
        // setMimeData takes ownership of the data, so the loop allocates afresh on each pass.
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(c.mime), QByteArray("x"));
        clipboard->setMimeData(mime);
        Frame->UpdateActions();
        EXPECT_EQ(A("actPasteFromClipboard")->text(), QString::fromUtf8(c.caption)) << c.mime;
        EXPECT_EQ(A("actPasteFromClipboard")->isEnabled(), c.enabled) << c.mime;
        // A paste key is bound only while paste is possible.
        EXPECT_EQ(A("actPasteFromClipboard")->shortcut().isEmpty(), !c.enabled) << c.mime;
    }
    // Clearing the system clipboard keeps this data from reaching later tests.
    clipboard->clear();
}

TEST_F(MainForm, CommandsReachTheActiveDocumentAndTheHooks)
{
    TFrameHooks hooks = BaseHooks();
    QStringList called;
    hooks.Statistics = [&](TMainForm&, IFrameDocument&) { called << "Statistics"; };
    // The pump database editor's call, as the hook recorded it.
    struct TPumpDBEditor : IEditors {
        QStringList& Called;
        explicit TPumpDBEditor(QStringList& called) : Called(called) {}
        void EditPumpDB(IFrameWindow&) override { Called << "PumpDB"; }
    } editors(called);
    hooks.Libraries.Editors = &editors;
    Make(hooks);
    TFakeFrameDocument* doc = AddDoc();
    doc->Nodes = 2;
    doc->Branches = 1;
    Frame->UpdateActions();
    for (const char* n : {"actUzelsByY", "actBranchesByKoef", "actLayerColors", "actFilterIncidBranches",
                          "actCheckTopology", "actCheckWaterPipes", "actFreeNumbers", "actSurfacedUzel",
                          "actUseProjectedPipes", "actStatistica", "actEditPumpDB"})
        A(n)->trigger();
    // Eleven triggers give nine document calls, in trigger order, plus two hook calls. The sort
    // and colour calls carry the number stored on the triggered action.
    EXPECT_EQ(doc->Calls, (QStringList{"SortNodes 2", "SortBranches 8", "ColorMode 1", "BranchFilter Incident",
                                       "CheckTopology", "CheckWaterPipes", "FindFreeNumbers", "ToggleSurfaceNode",
                                       "UseProjectedPipes 1"}));
    EXPECT_EQ(called, (QStringList{"Statistics", "PumpDB"}));

    // The menu item with a caption of its own runs its action.
    doc->Calls.clear();
    QMenu* sortBranches = Frame->Menu(QStringLiteral("mnuSortBranches"));
    // The last item of the branch sort submenu has its own caption, yet triggers the same sort as
    // actBranchesByKoef.
    sortBranches->actions().constLast()->trigger();
    EXPECT_EQ(doc->Calls, QStringList{"SortBranches 8"});

    // Toolbar toggles act on the toolbar of their tag.
    A("actViewUzelBar")->trigger();
    // The node bar toggle hides toolbar 2, while its check state follows only after UpdateActions.
    EXPECT_TRUE(Frame->ToolBar(2)->isHidden());
    Frame->UpdateActions();
    EXPECT_FALSE(A("actViewUzelBar")->isChecked());
    A("actDeviceView")->trigger();
    Frame->UpdateActions();
    EXPECT_TRUE(Frame->RightPanel()->isHidden());
    EXPECT_FALSE(A("actDeviceView")->isChecked());
}

TEST_F(MainForm, LibraryCommandsReachTheirLibraryOnlyOnceConnected)
{
    Make();
    TFakeFrameDocument* doc = AddDoc();
    TFakeDocumentWindow window;
    doc->Window = &window;
    doc->Nodes = 2;
    doc->Branches = 1;
    // Adds a device and selects it, so the edit and delete device commands have a target.
    Frame->DevBox()->addItem(QStringLiteral("Задвижка"));
    Frame->DevBox()->setCurrentRow(0);
    Frame->UpdateActions();
    const struct {
        const char* action;
        const char* call;
        bool onDocument;
    } cases[] = {
        {"actFilePrint", "Printing.Print", true},
        {"actTopologyChema", "Scene3D.TopologySchema", true},
        {"actTechnoChema", "Schema.TechnoSchema", true},
        {"actEditPipe", "Editors.EditPipe", true},
        {"actAllDevices", "Editors.AllDevices", true},
        {"actAddDevice", "Editors.AddDevice", true},
        {"actEditDevice", "Editors.EditDevice", true},
        {"actDelDevice", "Editors.DeleteDevice", true},
        {"actEditLayers", "Editors.EditLayers", true},
        {"actEditPLF", "Editors.EditPLF", true},
        {"actTransform", "Editors.Transform", true},
        {"actBranchBreak", "Editors.BranchBreak", true},
        {"actAutoSetWallWidth", "Editors.AutoSetWallWidth", true},
        {"actEditDiamColors", "Editors.EditDiamColors", true},
        {"actRenumDevices", "Editors.RenumDevices", true},
        {"actEditPumpDB", "Editors.EditPumpDB", false},
        {"actEditRedDB", "Editors.EditReducerDB", false},
        {"actMineIntegrate", "Editors.MineIntegrate", false},
    };
    // Not connected: the items are there and enabled as before, and do nothing.
    TFakeLibraries libraries;
    for (const auto& c : cases) {
        ASSERT_TRUE(A(c.action)->isEnabled()) << c.action;
        A(c.action)->trigger();
    }
    EXPECT_TRUE(doc->Calls.isEmpty());

    Frame->Hooks().Libraries = libraries.Connected();
    for (const auto& c : cases) {
        // Both recorders are cleared before each trigger, so each case sees only its own call.
        libraries.Calls.clear();
        libraries.Documents.clear();
        A(c.action)->trigger();
        EXPECT_EQ(libraries.Calls, QStringList{QString::fromLatin1(c.call)}) << c.action;
        // The frame hands the libraries the document's window.
        // As vectors: QList's == hands memcmp a null pointer for two empty lists.
        EXPECT_EQ(std::vector<IDocumentWindow*>(libraries.Documents.begin(), libraries.Documents.end()),
                  c.onDocument ? std::vector<IDocumentWindow*>{&window} : std::vector<IDocumentWindow*>{})
            << c.action;
    }
    // A document that gives the libraries no window gets no library command.
    doc->Window = nullptr;
    libraries.Calls.clear();
    A("actEditPipe")->trigger();
    EXPECT_TRUE(libraries.Calls.isEmpty());
    EXPECT_TRUE(doc->Calls.isEmpty());
    // libraries is a local whose state the connection reads, so the frame's hooks are cleared
    // before it goes out of scope.
    Frame->Hooks().Libraries = {};
}

TEST_F(MainForm, BusyDocumentLocksEverythingButTheMessageView)
{
    TFrameHooks hooks = BaseHooks();
    int openDialogs = 0;
    // Counts file-open dialogs, so the test can show that Ctrl+O is swallowed while busy.
    hooks.ChooseOpenFiles = [&](QWidget*, const QString&) {
        ++openDialogs;
        return QStringList();
    };
    Make(hooks);
    // The frame is shown and active, so the key clicks below reach its shortcuts.
    ShowActive();
    TFakeFrameDocument* doc = AddDoc();
    // A busy document that is not the active one still locks the whole frame.
    AddDoc()->Busy = 1; // a check runs in a document that is not the active one
    Frame->ActivateDocument(doc);
    Frame->UpdateActions();
    // Only the message view stays usable, so the user can still watch the messages of the running
    // check.
    EXPECT_EQ(EnabledActions(), QStringList{"actMessageView"});

    QTest::keyClick(Frame.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openDialogs, 0);
    QTest::keyClick(Frame.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+M reaches the active document even while busy.
    EXPECT_EQ(doc->Calls, QStringList{"ToggleMessagePanel"});

    // Every document must drop Busy before the frame unlocks.
    for (auto& created : Frame->DocumentWindows())
        static_cast<TFakeFrameDocument*>(created)->Busy = 0;
    QTest::keyClick(Frame.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openDialogs, 1);
    EXPECT_TRUE(A("actFileOpen")->isEnabled());
    EXPECT_TRUE(A("actHelpAbout")->isEnabled());
}

TEST_F(MainForm, WhileBusyNoInputReachesDocumentsToolWindowsOrDrops)
{
    Make();
    ShowActive();
    TFakeFrameDocument* doc = AddDoc();
    // A line edit inside the document and a separate top-level tool window show that both kinds of
    // input are blocked.
    auto* edit = new QLineEdit(doc);
    edit->show();
    QWidget tool;
    auto* button = new QPushButton(QStringLiteral("x"), &tool);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    tool.show();

    doc->Busy = 1;
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(clicks, 0);

    // A drop waits until the check is over.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.tnv"))});
    // A drag-enter followed by a drop of one local file is sent straight to the frame.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame.get(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame.get(), &drop);
    // After the wait the drop is queued as one pending request, and no document has been created
    // yet.
    QTest::qWait(250);
    EXPECT_EQ(Frame->PendingOpenRequests(), 1);
    EXPECT_EQ(Created.size(), 0);
    doc->Busy = 0;
    // The queued open runs without any further input once Busy clears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Created.size() == 1; }, HangBoundMs));
    ASSERT_TRUE(Created[0]);
    EXPECT_EQ(Created[0]->Calls, QStringList{"OpenFile /tmp/a.tnv"});
    // The drop events do not own the mime data, so the test deletes it.
    delete mime;

    // Once the document is no longer busy, the same input reaches both the edit and the button.
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(MainForm, RequestsOfOtherProgramsWaitForTheCheck)
{
    Make();
    TFakeFrameDocument* doc = AddDoc();
    TDdeServer server;
    // A random suffix gives each run its own service name and socket.
    server.setServiceName(QStringLiteral("tnvframe-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    // A 20 ms poll makes the server notice the busy state clearing soon after it does.
    server.setBusyPollInterval(20);
    Frame->AttachDdeServer(&server);
    QSignalSpy started(&server, &TDdeServer::startFinished);
    server.start();
    ASSERT_TRUE(started.wait(3000));
    // The test goes on only if the server is actually listening.
    ASSERT_EQ(started.at(0).at(0).value<TDdeServer::TStartResult>(), TDdeServer::TStartResult::Listening);

    doc->Busy = 1;
    QLocalSocket client;
    client.connectToServer(server.socketPath());
    ASSERT_TRUE(client.waitForConnected(HangBoundMs));
    // One request line holds a topic, a tab and a bracketed open command, and ends with a newline.
    client.write("System\t[open(\"/tmp/b.tnv\")]\n");
    client.flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.pendingCount() == 1; }, HangBoundMs));
    // The extra 100 ms shows that the queued request is still held while the document is busy.
    QTest::qWait(100);
    EXPECT_TRUE(Created.isEmpty());
    doc->Busy = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Created.size() == 1; }, HangBoundMs));
    ASSERT_TRUE(Created[0]);
    EXPECT_EQ(Created[0]->Calls, QStringList{"OpenFile /tmp/b.tnv"});
}

TEST_F(MainForm, StatusPanelsShowTheActiveDocument)
{
    Make();
    TFakeFrameDocument* doc = new TFakeFrameDocument;
    doc->Mine = QStringLiteral("Шахта «Северная»");
    doc->Nodes = 5;
    doc->NodeRow = 2;
    doc->Branches = 0;
    doc->BranchRow = 1;
    Frame->AddDocument(doc);
    const TFrameStatusBar* bar = Frame->StatusPanels();
    EXPECT_EQ(bar->PanelText(0), doc->Mine);
    // Panel 1 shows row over count: NodeRow 2 of Nodes 5 gives "2/5".
    EXPECT_EQ(bar->PanelText(1), QStringLiteral("2/5"));
    // With no branches the panel shows "0/0", even though BranchRow is 1.
    EXPECT_EQ(bar->PanelText(2), QStringLiteral("0/0"));
    EXPECT_EQ(bar->PanelText(3), QString());
    doc->IsModified = true;
    // The modified mark appears only once the frame is told through DocumentChanged.
    Frame->DocumentChanged(doc);
    EXPECT_EQ(bar->PanelText(3), QStringLiteral("Изменен"));
    Frame->CloseDocumentWindow(doc);
    // The short wait lets the window finish closing before panel 0 is expected to be empty.
    QTest::qWait(10);
    EXPECT_EQ(bar->PanelText(0), QString());
}

TEST_F(MainForm, OpeningStopsAtAnUnknownFormatAndFindsOpenFiles)
{
    Make();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tnv"), b = dir.filePath("b.tnv"), c = dir.filePath("c.tnv");
    // Three empty files exist on disk, so the frame can find them.
    for (const QString& f : {a, b, c}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Frame->OpenFiles({a});
    ASSERT_EQ(Created.size(), 1);
    // The same file by another spelling of its path only comes to the front.
    Frame->OpenFiles({dir.path() + QStringLiteral("/./a.tnv")});
    EXPECT_EQ(Created.size(), 1);

    // Every open from here on fails as an unknown format.
    NextOpenResult = TOpenResult::UnknownFormat;
    Frame->OpenFiles({b, c});
    QTest::qWait(10);
    // Opening stops at b's failure, so c is never tried and only one more document is created.
    EXPECT_EQ(Created.size(), 2);         // c was never tried
    // The created entry reads as null because b's window was closed after the failure.
    EXPECT_FALSE(Created[1]);             // b's window closed
    EXPECT_EQ(Frame->DocumentCount(), 1);
}

TEST_F(MainForm, SaveAllClosingAndShutdownAskEveryDocument)
{
    Make();
    TFakeFrameDocument* first = AddDoc();
    TFakeFrameDocument* second = AddDoc();
    // The frame's order puts the document activated last first.
    EXPECT_EQ(Frame->DocumentWindows(), (QList<IFrameDocument*>{second, first}));
    Frame->ActivateDocument(first);
    EXPECT_EQ(Frame->DocumentWindows(), (QList<IFrameDocument*>{first, second}));
    EXPECT_EQ(Frame->GetActiveChild(), first);
    A("actFileSaveAll")->trigger();
    // Save All calls Save on every document, modified or not.
    EXPECT_EQ(first->Calls, QStringList{"Save"}); // unmodified documents are written too
    EXPECT_EQ(second->Calls, QStringList{"Save"});

    // A refusing document stops the shutdown; so does a busy one.
    second->AgreeToClose = false;
    // Closing asks every document, and one refusal keeps the frame open.
    EXPECT_FALSE(Frame->close());
    second->AgreeToClose = true;
    first->Busy = 1;
    // A busy document also keeps the frame from closing.
    EXPECT_FALSE(Frame->close());
    first->Busy = 0;

    TConfig config;
    // The frame reads the global Config when it shuts down, so the test points it at a local one
    // and resets it afterwards.
    Config = &config;
    config.WasOpened = false;
    first->File = true;
    EXPECT_TRUE(Frame->close());
    // Because first has a file, the shutdown marks the session as opened in the config.
    EXPECT_TRUE(config.WasOpened);
    Config = nullptr;
}

TEST_F(MainForm, RecentFilesAndWindowMenu)
{
    TConfig config;
    config.Files = {QStringLiteral("/data/a.tnv"), QStringLiteral("/data/R&D.tnv")};
    Config = &config;
    Make();
    QStringList items;
    for (QAction* a : Frame->Menu(QStringLiteral("mnuRecent"))->actions())
        items << a->text();
    // Recent items are numbered from 0, and an "&" in a path is doubled so it shows literally
    // instead of marking a key.
    EXPECT_EQ(items, (QStringList{"&0 /data/a.tnv", "&1 /data/R&&D.tnv"}));
    EXPECT_EQ(Frame->RecentButtonMenu()->actions().size(), 2);
    Frame->Menu(QStringLiteral("mnuRecent"))->actions().at(1)->trigger();
    ASSERT_EQ(Created.size(), 1);
    // Triggering a recent item opens the path as stored, with its "&" undoubled.
    EXPECT_EQ(Created[0]->Calls, QStringList{"OpenFile /data/R&D.tnv"});
    Config = nullptr;

    QMenu* window = Frame->Menu(QStringLiteral("mnuWindow"));
    // The window list is built when the menu is about to show, so the signal is emitted by hand
    // first.
    Q_EMIT window->aboutToShow();
    QStringList lines = Tree(window->actions());
    // After the five arrange items come a separator and one line per document, numbered from 1 and
    // showing only the file name.
    EXPECT_EQ(lines.mid(5), (QStringList{"-", "&1 R&&D.tnv"}));
}

TEST_F(MainForm, ToolbarPopupMirrorsTheToolbarsSubmenu)
{
    Make();
    // createPopupMenu hands the menu to the caller, so unique_ptr deletes it.
    std::unique_ptr<QMenu> popup(Frame->createPopupMenu());
    EXPECT_EQ(Tree(popup->actions()), Lines("&Стандартная\n&Редактирование\n&Шахта\n-\n&Сбросить"));
    // The popup reuses the frame's own action objects rather than copies.
    EXPECT_EQ(popup->actions().first(), A("actViewStdBar"));
}

} // namespace
