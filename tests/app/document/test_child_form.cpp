// The document window in the real frame: new documents, the road of
// opening, saving and closing, the command line, drops and the Kromvital
// exchange.
#include "tests/support/FakeLibraries.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"
#include "tests/support/HangBound.h"

#include "app/common/Application.h"
#include "app/document/ChildMessages.h"
#include "app/document/ChildUnit.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "model/files/ImpExpKromvital.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/MineLists.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultLists.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"
#include "program/ProgramRun.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QDropEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Readable texts in the failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// One call of the save-file chooser: the name it was offered and the filter index it received.
struct TSaveAsked {
    QString Preset;
    int Filter;
};

// Runs each test against a real main frame with fake messages and fake libraries. The file dialogs
// are replaced by hooks that answer from the fixture's fields.
class ChildForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global Config points at this fixture's settings for the test. The recent-file list
        // starts empty.
        Config = &config;
        config.Files.clear();
        TDocumentHookServices services;
        services.Child.Messages = &messages;
        services.Child.Libraries = libraries.Connected();
        services.Child.ChooseSaveFile = [this](QWidget*, const QString& filter, const QString& preset,
                                               int& index) {
            EXPECT_EQ(filter, BuildSaveFilter());
            saveAsked.append({preset, index});
            // An empty queue answers with an empty path, which acts as Cancel in the dialog.
            if (saveAnswers.empty())
                return QString();
            auto [path, chosen] = saveAnswers.front();
            saveAnswers.pop_front();
            index = chosen;
            return path;
        };
        services.ChooseExportFile = [this](QWidget*) { return exportPath; };
        TFrameHooks hooks;
        hooks.Messages = &messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.ChooseOpenFiles = [this](QWidget*, const QString&) { return openAnswer; };
        hooks.ChooseImportFile = [this](QWidget*) { return importPath; };
        // The document hooks are installed before the frame is built from the remaining hooks.
        InstallDocumentHooks(hooks, std::move(services));
        frame = std::make_unique<TMainForm>(std::move(hooks));
    }
    void TearDown() override
    {
        // The frame is destroyed while Config still points at this fixture's settings.
        frame.reset();
        Config = nullptr;
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Writes a sample mine with the given number of workings and format version, and returns its
    // path.
    QString Sample(const char* name, int workings = 20, int version = 17)
    {
        const QString p = Path(name);
        EXPECT_TRUE(WriteSampleMine(p, workings, version));
        return p;
    }
    QList<TChildForm*> Documents() const
    {
        QList<TChildForm*> docs;
        // Creation order makes the document order match the order of opening, which several tests
        // compare.
        for (QMdiSubWindow* sub : frame->DocumentArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* child = dynamic_cast<TChildForm*>(sub->widget()))
                docs << child;
        return docs;
    }
    TChildForm* New() { return dynamic_cast<TChildForm*>(frame->NewDocumentWindow()); }
    QString Panel(int i) const { return frame->StatusPanels()->PanelText(i); }
    static int FileVersion(const QString& path)
    {
        QFile f(path);
        // Reads the first 16 bytes and asks FindFormatVersion for the version; -1 if the file
        // cannot be opened.
        return f.open(QIODevice::ReadOnly) ? FindFormatVersion(f.read(16)) : -1;
    }
    // A short wait lets queued events, such as deferred window closing, run before the checks.
    void Settle() { QTest::qWait(20); }

    QTemporaryDir dir;
    TConfig config;
    TFakeMessageService messages;
    TFakeLibraries libraries;
    std::unique_ptr<TMainForm> frame;
    QList<TSaveAsked> saveAsked;
    std::deque<std::pair<QString, int>> saveAnswers;
    QStringList openAnswer;
    QString importPath, exportPath;
};

// A new document is untitled, unmodified and in format 17. Any edit marks it modified and shows
// that in panel 3. A remark edit keeps the results, while a coordinate edit outdates and drops
// them.
TEST_F(ChildForm, NewDocumentAndTheChangeFlow)
{
    frame->Action("actFileNew")->trigger();
    ASSERT_EQ(Documents().size(), 1);
    TChildForm* doc = Documents()[0];
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Без названия.tnv"));
    EXPECT_EQ(frame->SubWindowOf(doc)->windowTitle(), QStringLiteral("Без названия.tnv"));
    EXPECT_EQ(doc->FormatVersion(), 17);
    EXPECT_EQ(doc->MineName(), QStringLiteral("(без названия)"));
    EXPECT_FALSE(doc->Modified());
    EXPECT_FALSE(doc->HasFile());
    EXPECT_EQ(Panel(3), QString());
    EXPECT_EQ(Panel(2), QStringLiteral("0/0"));

    auto* node = new TUzel(&doc->Mine(), 1);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(Panel(3), QStringLiteral("Изменен"));
    // A comment keeps the results; a coordinate discards them.
    auto* working = new TBranch(&doc->Mine(), 1, 1, 2);
    // Marks the results current and gives them an empty hydro list, so HasResults is true before
    // the edits.
    doc->SetResultsOutdated(false);
    doc->Results().SetHydroBranches(std::make_unique<THydroBranchList>());
    ASSERT_TRUE(doc->HasResults());
    working->SetRemark(QStringLiteral("100%"));
    EXPECT_FALSE(doc->ResultsOutdated());
    EXPECT_TRUE(doc->HasResults());
    node->SetX(5);
    EXPECT_TRUE(doc->ResultsOutdated());
    EXPECT_FALSE(doc->HasResults());

    QStringList lines;
    doc->FillBranchList(lines, true, false);
    // The working list shows number and remark.
    EXPECT_EQ(lines, QStringList{QStringLiteral("1 - 100%")});
    auto* gate = new TGate(working, working->Pipes()[0]);
    gate->SetNumber(11);
    gate->SetModel(QStringLiteral("ЗКС-100"));
    new TGate(working, working->Pipes()[1]);
    // The working's device list quotes the model when there is one and shows the bare kind
    // otherwise.
    doc->FillBranchDeviceList(*working, std::nullopt, lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Задвижка \"ЗКС-100\""), QStringLiteral("Задвижка")}));
    // Listing gates on pipe 0 shows the number and the quoted model, separated by two spaces.
    // Listing cranes gives nothing, since the working has none.
    doc->FillPipeDeviceList(*working, dkGate, true, lines, 0);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Задвижка  11  \"ЗКС-100\"")});
    doc->FillPipeDeviceList(*working, dkCrane, true, lines, 0);
    EXPECT_TRUE(lines.isEmpty());

    // No to the save question closes the modified document without saving.
    messages.Answers = {TMessageAnswer::No};
    frame->Action("actFileClose")->trigger();
    Settle();
    EXPECT_TRUE(Documents().isEmpty());
    // Closing the last document empties the device type box and disables it.
    EXPECT_FALSE(frame->DevTypeBox()->isEnabled()); // the last one empties the panel
    EXPECT_EQ(frame->DevTypeBox()->currentIndex(), -1);
}

// A successful open fills the window, the status panels, the recent list and the frame's boxes.
// Each failure after that shows how the open behaves for a file that does not exist, a foreign
// extension, a cut-short body and an unknown signature.
TEST_F(ChildForm, OpeningReadsOnceAndEveryFailureKeepsOrClosesTheWindow)
{
    const QString a = Sample("a.tnv", 30);
    frame->OpenFiles({a});
    ASSERT_EQ(Documents().size(), 1);
    TChildForm* doc = Documents()[0];
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("a.tnv"));
    EXPECT_EQ(doc->FileName(), a);
    EXPECT_TRUE(doc->HasFile());
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(doc->BranchCount(), 30);
    EXPECT_EQ(doc->ShownNodeCount(), 31);
    EXPECT_EQ(Panel(0), QStringLiteral("Шахта «Северная»"));
    EXPECT_EQ(Panel(1), QStringLiteral("1/31"));
    EXPECT_EQ(Panel(3), QString());
    EXPECT_EQ(config.Files, QStringList{a});
    EXPECT_EQ(frame->Menu(QStringLiteral("mnuRecent"))->actions().size(), 1);
    EXPECT_EQ(frame->LayerBox()->count(), 2); // "Не определен" and the seam
    EXPECT_EQ(frame->LayerBox()->currentText(), QStringLiteral("Пласт k5"));
    EXPECT_EQ(frame->DevBox()->count(), 1);     // the first working's gate valve
    EXPECT_TRUE(frame->DevTypeBox()->isEnabled());

    // Again, by another spelling: only brought to the front.
    frame->OpenFiles({dir.path() + QStringLiteral("/./a.tnv")});
    EXPECT_EQ(Documents().size(), 1);

    // Missing: the message with the full path, an untitled window, the
    // entry dropped again.
    const QString missing = Path("missing.tnv");
    frame->OpenFiles({missing});
    ASSERT_EQ(Documents().size(), 2);
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Файл %1 не найден").arg(missing));
    EXPECT_EQ(messages.Asked.last().Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(Documents()[1]->windowTitle(), QStringLiteral("Без названия.tnv"));
    EXPECT_EQ(config.Files, QStringList{a});

    // Another extension: silently not read, the entry stays.
    const QString other = Path("b.dat");
    QFile::copy(a, other);
    messages.Asked.clear();
    frame->OpenFiles({other});
    EXPECT_TRUE(messages.Asked.isEmpty());
    EXPECT_FALSE(Documents().last()->HasFile());
    EXPECT_EQ(config.Files.first(), other);

    // Cut short inside the mine stream: the read error, the window stays
    // untitled, the entry stays.
    const QString cut = Path("cut.tnv");
    {
        TDocumentState state;
        FillSampleMine(state, 30);
        QByteArray body = BuildModelBody(state, 17);
        body.chop(body.size() / 2);
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PackModelFile(17, body));
    }
    frame->OpenFiles({cut});
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Ошибка при чтении данных из файла cut.tnv"));
    TChildForm* damaged = Documents().last();
    EXPECT_EQ(damaged->windowTitle(), QStringLiteral("Без названия.tnv"));
    EXPECT_FALSE(damaged->HasFile());
    // Everything read before the break stays in the window and is shown.
    EXPECT_GT(damaged->NodeCount(), 0); // what was read is shown
    EXPECT_EQ(damaged->ShownNodeCount(), damaged->NodeCount());
    EXPECT_EQ(config.Files.first(), cut);

    // An unknown signature closes its window and ends the request.
    const QString unknown = Path("unknown.tnv");
    {
        QFile f(unknown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'x'));
    }
    const QString after = Sample("after.tnv");
    const int before = int(Documents().size());
    // The unknown file comes first. Its window closes and the request stops, so after.tnv is never
    // opened and the window count stays as before.
    frame->OpenFiles({unknown, after});
    Settle();
    EXPECT_EQ(messages.Texts().last(),
              QStringLiteral("Файл unknown.tnv имеет неизвестный программе формат или поврежден"));
    EXPECT_EQ(Documents().size(), before);
    for (TChildForm* d : Documents())
        EXPECT_NE(d->FileName(), after);
}

// Startup rules. Explicit files open in the given order. With the DDE switch nothing opens here.
// Without files, the first recent entry (a) is reopened only when both RememberLastFile and
// WasOpened are set.
TEST_F(ChildForm, CommandLineAtTheFirstShowing)
{
    const QString a = Sample("a.tnv"), b = Sample("b.tnv");
    struct TCase {
        QStringList files;
        bool dde;
        bool remember, wasOpened;
        QStringList opened; // file names of the documents, in creation order
    };
    const TCase cases[] = {
        {{b, a}, false, true, true, {"b.tnv", "a.tnv"}},
        {{b, a}, true, true, true, {}},
        {{}, false, true, true, {"a.tnv"}},
        {{}, false, false, true, {}},
        {{}, false, true, false, {}},
        // Started by the desktop with the switch alone: its files follow
        // through the socket, the last one is not reopened.
        {{}, true, true, true, {}},
    };
    for (const TCase& c : cases) {
        // Each case gets a fresh frame and fresh hooks.
        TearDown();
        SetUp();
        config.Files = {a, b};
        config.RememberLastFile = c.remember;
        config.WasOpened = c.wasOpened;
        frame->OpenAtStartup(c.files, c.dde);
        QStringList opened;
        for (TChildForm* d : Documents())
            opened << d->windowTitle();
        EXPECT_EQ(opened, c.opened) << c.files.join(u' ').toStdString() << c.dde;
    }
    // Relative parameters are taken from the folder the program started in.
    TCommandLine line = TCommandLine::Parse({"a.tnv", "-x", "/abs/b.tnv", "-DDE"});
    EXPECT_EQ(line.FilesFrom(dir.path()), (QStringList{a, "-x", "/abs/b.tnv"}));
}

// Saving an untitled document asks for a name. Filter 1 writes format 17, and filter 2 writes
// format 1.16 only after a warning is confirmed.
TEST_F(ChildForm, SavingAsksForTheNameAndTheFormat)
{
    TChildForm* doc = New();
    new TUzel(&doc->Mine(), 1);
    ASSERT_TRUE(doc->Modified());

    // Cancel in the dialog: nothing changes.
    EXPECT_FALSE(doc->Save(false));
    ASSERT_EQ(saveAsked.size(), 1);
    EXPECT_EQ(saveAsked[0].Preset, QStringLiteral("Без названия"));
    // The dialog is offered filter index 1 for a new document.
    EXPECT_EQ(saveAsked[0].Filter, 1);

    const QString first = Path("first.tnv");
    saveAnswers = {{first, 1}};
    EXPECT_TRUE(doc->Save(false));
    EXPECT_EQ(FileVersion(first), 17);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("first.tnv"));
    EXPECT_TRUE(doc->HasFile());
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(Panel(3), QString());
    EXPECT_EQ(config.Files, QStringList{first});

    // Save As 1.16: the warning; No writes nothing and keeps the name.
    const QString old = Path("old.tnv");
    saveAnswers = {{old, 2}};
    messages.Answers = {TMessageAnswer::No};
    EXPECT_FALSE(doc->Save(true));
    // Save As offers the current path without ".tnv".
    EXPECT_EQ(saveAsked.last().Preset, first.chopped(4));
    EXPECT_EQ(messages.Asked.last().Text,
              QStringLiteral("При сохранении данных в файл устаревшей версии (1.16) часть информации\r\n"
                             "может быть потеряна. Вы хотите продолжить?"));
    EXPECT_EQ(messages.Asked.last().Caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(messages.Asked.last().Icon, TMessageIcon::Warning);
    EXPECT_EQ(messages.Asked.last().Buttons, TMessageButtons::YesNo);
    // Answering No to the warning writes nothing and leaves the file name and the recent list as
    // they were.
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_EQ(doc->FileName(), first);
    EXPECT_EQ(config.Files, QStringList{first});
}

// A file of an old format is saved without a dialog but with a three-way question. Cancel writes
// nothing, No writes 1.16, and Yes writes 1.17 and moves the document to 17.
TEST_F(ChildForm, PlainSaveOfAnOldFormatAsksThreeWays)
{
    const QString v10 = Sample("v10.tnv", 5, 10);
    frame->OpenFiles({v10});
    TChildForm* doc = Documents()[0];
    ASSERT_EQ(doc->FormatVersion(), 10);
    const QString threeWay = QStringLiteral(
        "При сохранении данных в файл раннего формата часть информации\r\nможет быть потеряна. Вы хотите "
        "сохранить файл в новом формате\r\n(файл нельзя будет открыть в предыдущих версиях программы)?\r\n\r\n"
        "  \"Да\" - сохранить файл в новом формате (версия 1.17);\r\n  \"Нет\" - сохранить в старом формате "
        "(версия 1.16);\r\n  \"Отмена\" - отменить операцию сохранения.");

    messages.Answers = {TMessageAnswer::Cancel};
    EXPECT_FALSE(doc->Save(false));
    EXPECT_TRUE(saveAsked.isEmpty()); // a document with a file needs no dialog
    EXPECT_EQ(messages.Asked.last().Text, threeWay);
    EXPECT_EQ(messages.Asked.last().Buttons, TMessageButtons::YesNoCancel);
    EXPECT_EQ(FileVersion(v10), 10);

    messages.Answers = {TMessageAnswer::No};
    EXPECT_TRUE(doc->Save(false));
    EXPECT_EQ(FileVersion(v10), 16);
    messages.Answers = {TMessageAnswer::Yes};
    EXPECT_TRUE(doc->Save(false));
    EXPECT_EQ(FileVersion(v10), 17);
    EXPECT_EQ(doc->FormatVersion(), 17);
}

// A Save As into a folder that does not exist reports the file name. The document keeps its name,
// caption, recent list and modified flag.
TEST_F(ChildForm, AFailedSaveKeepsNameCaptionAndRecentList)
{
    const QString a = Sample("a.tnv");
    frame->OpenFiles({a});
    TChildForm* doc = Documents()[0];
    doc->SetModified(true);
    const QStringList recent = config.Files;

    // Save As into a folder that does not exist.
    saveAnswers = {{Path("no/such/b.tnv"), 1}};
    EXPECT_FALSE(doc->Save(true));
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Ошибка при создании файла b.tnv"));
    EXPECT_EQ(doc->FileName(), a);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("a.tnv"));
    EXPECT_EQ(config.Files, recent);
    EXPECT_TRUE(doc->Modified());
    // The document lost its file: the next plain save asks for a name.
    EXPECT_FALSE(doc->HasFile());
    EXPECT_FALSE(doc->Save(false));
    EXPECT_EQ(saveAsked.size(), 2);
}

// A busy document refuses to close without a question. Otherwise the save question decides: Cancel
// keeps the document, No closes it. Closing the frame asks each modified document and stops at the
// first Cancel.
TEST_F(ChildForm, ClosingAsksAndShutdownStopsAtTheFirstCancel)
{
    TChildForm* busy = New();
    busy->SetModified(true);
    busy->BusyCounter() = 1;
    EXPECT_FALSE(frame->CloseDocumentWindow(busy));
    EXPECT_TRUE(messages.Asked.isEmpty()); // refused silently
    busy->BusyCounter() = 0;
    messages.Answers = {TMessageAnswer::Cancel};
    EXPECT_FALSE(frame->CloseDocumentWindow(busy));
    EXPECT_EQ(messages.Asked.last().Text, QStringLiteral("Сохранить изменения в файле Без названия.tnv?"));
    EXPECT_EQ(messages.Asked.last().Icon, TMessageIcon::Question);
    EXPECT_EQ(messages.Asked.last().Buttons, TMessageButtons::YesNoCancel);
    messages.Answers = {TMessageAnswer::No};
    EXPECT_TRUE(frame->CloseDocumentWindow(busy));
    Settle();
    EXPECT_TRUE(Documents().isEmpty());

    // Three modified documents; the frame asks them in its order.
    QStringList files;
    for (const char* name : {"1.tnv", "2.tnv", "3.tnv"})
        files << Sample(name);
    frame->OpenFiles(files);
    ASSERT_EQ(Documents().size(), 3);
    for (TChildForm* d : Documents())
        d->SetModified(true);
    messages.Asked.clear();
    // Yes saves the first, Cancel on the second stops everything.
    messages.Answers = {TMessageAnswer::Yes, TMessageAnswer::Cancel};
    // Yes saves the first document and Cancel stops at the second, so the third is never asked and
    // two remain modified.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(messages.Asked.size(), 2);
    EXPECT_EQ(Documents().size(), 3);
    int modified = 0;
    for (TChildForm* d : Documents())
        modified += d->Modified() ? 1 : 0;
    EXPECT_EQ(modified, 2);

    // A running check refuses the end without any question.
    messages.Asked.clear();
    // Any busy document makes the frame refuse to close before any question is asked.
    Documents()[2]->BusyCounter() = 1;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(messages.Asked.isEmpty());
    Documents()[2]->BusyCounter() = 0;

    // Only two documents are still modified, so two answers suffice.
    messages.Answers = {TMessageAnswer::No, TMessageAnswer::No};
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(config.WasOpened);
}

// The frame's IFrameWindow port and each document's window port answer with the real frame
// objects. NewDocument makes the new window active.
TEST_F(ChildForm, ThePortsAnswerFromTheFrameAndTheWindow)
{
    frame->show();
    TChildForm* first = New();
    TChildForm* second = New();
    IFrameWindow& port = *frame;
    EXPECT_EQ(first->FrameWindow(), &port);
    EXPECT_EQ(first->DialogParent(), first);
    EXPECT_EQ(port.FrameWidget(), frame.get());
    EXPECT_EQ(port.FrameAction(TFrameAction::FileSave), frame->Action(QStringLiteral("actFileSave")));
    EXPECT_EQ(port.ActiveDocument(), static_cast<IDocumentWindow*>(second));
    // second, which is active, comes before first.
    EXPECT_EQ(port.Documents(), (QList<IDocumentWindow*>{second, first}));
    // A new one comes active.
    IDocumentWindow* third = port.NewDocument();
    ASSERT_TRUE(third);
    EXPECT_EQ(port.ActiveDocument(), third);
    EXPECT_EQ(port.Documents().size(), 3);

    // The panel's seam and plan-position lines are the frame's boxes.
    for (bool layers : {true, false}) {
        const QComboBox* box = layers ? frame->LayerBox() : frame->PLFBox();
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // -2 is never a combo index, so the equality proves PanelChoices wrote it.
        int current = -2;
        EXPECT_EQ(third->PanelChoices(layers, current), shown);
        EXPECT_EQ(current, box->currentIndex());
    }
    EXPECT_EQ(third->ChosenDevice(), nullptr);

    // A mine filled from outside reaches the schema list in mine order.
    TMine& mine = third->Mine();
    new TUzel(&mine, 1);
    new TUzel(&mine, 2);
    auto* a = new TBranch(&mine, 7, 1, 2);
    auto* b = new TBranch(&mine, 3, 2, 1);
    // MineEntered rebuilds the schema list in mine order. Working 7 stays before working 3, so the
    // list is not sorted by number.
    third->MineEntered();
    const TInfoBranchList& onSchema = third->State().SchemaBranches();
    ASSERT_EQ(onSchema.Count(), 2);
    EXPECT_EQ(onSchema.Items(0), a);
    EXPECT_EQ(onSchema.Items(1), b);

    // A working about to go leaves the current node's workings.
    auto* child = static_cast<TChildForm*>(third);
    ASSERT_TRUE(child->GotoUzel(mine.FindUzel(1)));
    child->FillIncidentBranches();
    ASSERT_GE(child->IncidentBranches().IndexOf(a), 0);
    // BranchFreed removes only the named working from the current node's incident list.
    child->BranchFreed(a);
    EXPECT_LT(child->IncidentBranches().IndexOf(a), 0);
    EXPECT_GE(child->IncidentBranches().IndexOf(b), 0);
}

// The working grid's colouring takes the three modes only; the page is the
// tab set's.
TEST_F(ChildForm, ColourModeAndPage)
{
    TChildForm* doc = New();
    EXPECT_EQ(doc->BranchColorMode(), TBranchColorMode::None);
    using M = TBranchColorMode;
    const struct {
        M Asked, Kept;
    } cases[] = {{M::ByLayer, M::ByLayer},
                 {M(3), M::ByLayer},
                 {M::ByPLF, M::ByPLF},
                 {M(255), M::ByPLF},
                 {M::None, M::None}};
    for (const auto& c : cases) {
        doc->SetBranchColorMode(c.Asked);
        EXPECT_EQ(doc->BranchColorMode(), c.Kept) << int(c.Asked);
        EXPECT_EQ(doc->State().BranchColorMode(), c.Kept) << int(c.Asked);
    }
    // The page follows the tab set's current index.
    EXPECT_EQ(doc->PageIndex(), TDocumentPage::Topology);
    doc->TabSet()->setCurrentIndex(1);
    EXPECT_EQ(doc->PageIndex(), TDocumentPage::Results);
    doc->TabSet()->setCurrentIndex(0);
    EXPECT_EQ(doc->PageIndex(), TDocumentPage::Topology);
}

// Each activation notifies the three libraries in the order Schema, Scene3D, Editors. ShowOnSchema
// and GotoDevice reach a library only with a real object. Closing tells each library whether it is
// the last document.
TEST_F(ChildForm, TheLibrariesFollowActivationAndClosingAndOpenOnObjects)
{
    frame->show();
    TChildForm* first = New();
    TChildForm* second = New();
    ASSERT_EQ(frame->GetActiveChild(), second);
    const QStringList activated = {"Schema.DocumentActivated", "Scene3D.DocumentActivated",
                                   "Editors.DocumentActivated"};
    EXPECT_EQ(libraries.Calls, activated + activated);
    EXPECT_EQ(libraries.Documents, (QList<IDocumentWindow*>{first, first, first, second, second, second}));

    // Only an object goes on the schema; the device editor opens on a device.
    auto* node = new TUzel(&first->Mine(), 1);
    auto* working = new TBranch(&first->Mine(), 1, 1, 2);
    auto* gate = new TGate(working, working->Pipes()[0]);
    // Each case clears the fake's logs, runs one call and expects either no call or exactly the
    // listed ones, all for the first document.
    const struct {
        std::function<void()> call;
        QStringList calls;
    } cases[] = {
        {[&] { first->ShowOnSchema(nullptr, TSchemaObjectKind::Uzel); }, {}},
        {[&] { first->ShowOnSchema(node, TSchemaObjectKind::Uzel); }, {"Schema.ShowOnSchema 1"}},
        {[&] { first->ShowOnSchema(working, TSchemaObjectKind::Branch); }, {"Schema.ShowOnSchema 2"}},
        {[&] { first->GotoDevice(nullptr); }, {}},
        {[&] { first->GotoDevice(gate); }, {"Editors.ShowDeviceEditor"}},
    };
    for (const auto& c : cases) {
        libraries.Calls.clear();
        libraries.Documents.clear();
        c.call();
        EXPECT_EQ(libraries.Calls, c.calls);
        // As vectors: QList's == hands memcmp a null pointer for two empty lists.
        EXPECT_EQ(std::vector<IDocumentWindow*>(libraries.Documents.begin(), libraries.Documents.end()),
                  std::vector<IDocumentWindow*>(c.calls.size(), first));
    }

    // Closing tells whether another document stays.
    const QStringList closing = {"Schema.DocumentClosing", "Scene3D.DocumentClosing",
                                 "Editors.DocumentClosing"};
    const QStringList closingLast = {"Schema.DocumentClosing last", "Scene3D.DocumentClosing last",
                                     "Editors.DocumentClosing last"};
    libraries.Calls.clear();
    second->SetModified(false);
    ASSERT_TRUE(frame->CloseDocumentWindow(second));
    Settle();
    // With the first document still open, the first three calls are the closing notices without
    // "last".
    EXPECT_EQ(libraries.Calls.mid(0, 3), closing);
    libraries.Calls.clear();
    first->SetModified(false);
    ASSERT_TRUE(frame->CloseDocumentWindow(first));
    Settle();
    // Closing the final document marks every notice as last.
    EXPECT_EQ(libraries.Calls, closingLast);
}

// Dropping three file URLs on the frame opens them asynchronously, in URL order rather than name
// order.
TEST_F(ChildForm, DroppedFilesOpenInDropOrder)
{
    const QString a = Sample("a.tnv"), b = Sample("b.tnv"), c = Sample("c.tnv");
    frame->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(c), QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event comes first so the frame accepts the drag before the drop arrives.
    QApplication::sendEvent(frame.get(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Documents().size() == 3; }, HangBoundMs));
    QStringList opened;
    for (TChildForm* d : Documents())
        opened << d->windowTitle();
    EXPECT_EQ(opened, (QStringList{"c.tnv", "a.tnv", "b.tnv"}));
}

// Export writes the active document to the chosen path. Import creates an untitled, unmodified
// document named after the file with ".tnv". A file shortened by one byte raises an error that
// goes to the exception reporter, and the half-made window is closed.
TEST_F(ChildForm, ImportMakesAnUntitledDocumentAndExportWritesTheActiveOne)
{
    frame->OpenFiles({Sample("a.tnv", 12)});
    exportPath = Path("out.mdf");
    frame->Action("actExport")->trigger();
    ASSERT_TRUE(QFile::exists(exportPath));

    importPath = exportPath;
    frame->Action("actImport")->trigger();
    ASSERT_EQ(Documents().size(), 2);
    TChildForm* imported = Documents()[1];
    EXPECT_EQ(imported->windowTitle(), QStringLiteral("out.tnv"));
    EXPECT_FALSE(imported->HasFile());
    EXPECT_FALSE(imported->Modified());
    EXPECT_EQ(imported->BranchCount(), 12);
    EXPECT_EQ(imported->ShownBranchCount(), 12);

    // A damaged file: the error reaches the caller, the new window is gone.
    QFile f(exportPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 1);
    f.close();
    QStringList reported;
    // Collects reported texts during the failing import. The reporter is reset right after.
    SetExceptionReporter([&](const QString& text) { reported << text; });
    frame->Action("actImport")->trigger();
    SetExceptionReporter({});
    Settle();
    EXPECT_EQ(reported, QStringList{SiblingStructureErrorText()});
    EXPECT_EQ(Documents().size(), 2);
}

} // namespace

namespace {

// A duplicate node number makes the topology check report errors, which shows the message panel.
// Going to a node line's source widens the node filter to All and selects that node. Clearing the
// panel disables the go-to action.
TEST_F(ChildForm, ChecksWriteIntoTheMessagePanelAndLeadToTheObjects)
{
    frame->show();
    TChildForm* doc = New();
    TMine& mine = doc->Mine();
    new TUzel(&mine, 1);
    new TUzel(&mine, 2);
    new TUzel(&mine, 2); // a number twice
    new TBranch(&mine, 1, 1, 2);
    // The Surface filter makes the jump to a node have to change the filter.
    doc->SetNodeFilter(TNodeFilter::Surface);
    auto* panel = dynamic_cast<TChildMessagePanel*>(&doc->Checks());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(doc->MessagePanelVisible());

    frame->Action("actCheckTopology")->trigger();
    // The check runs to completion inside trigger(), so nothing is busy afterwards.
    EXPECT_EQ(doc->BusyCount(), 0);
    ASSERT_GT(panel->Lines().ErrorCount(), 0);
    EXPECT_TRUE(doc->MessagePanelVisible()); // shown for the faults found

    // The first line about a node leads to it, switching the node filter.
    int row = -1;
    for (int i = 0; i < panel->Lines().Count() && row < 0; ++i)
        if (panel->Lines().Message(i) && panel->Lines().Message(i)->Kind == mkUzel)
            row = i;
    ASSERT_GE(row, 0);
    // The go-to actions are updated after the selection so their enabled state follows the chosen
    // line.
    panel->SelectMessageLine(row);
    panel->UpdateGotoActions();
    QAction* source = panel->Action(QStringLiteral("actGotoSource"));
    ASSERT_TRUE(source->isEnabled());
    // The popup names the key "Enter", as it is written on the keyboard.
    EXPECT_EQ(source->text().section(u'\t', 1), QStringLiteral("Enter"));
    EXPECT_FALSE(source->text().contains(QStringLiteral("Return")));
    source->trigger();
    EXPECT_EQ(doc->NodeFilter(), TNodeFilter::All);
    EXPECT_EQ(doc->GetCurrentUzel(), panel->Lines().Message(row)->Obj.Get());

    panel->Action(QStringLiteral("actClearAll"))->trigger();
    EXPECT_EQ(panel->Lines().Count(), 0);
    EXPECT_FALSE(source->isEnabled());
}

// The button at the panel's left edge is seen before it is hovered (an
// auto-raise button draws nothing but its icon), and it hides the panel.
TEST_F(ChildForm, TheMessagePanelsHideButtonIsSeenAndHidesThePanel)
{
    frame->show();
    TChildForm* doc = New();
    frame->Action("actMessageView")->trigger();
    ASSERT_TRUE(doc->MessagePanelVisible());
    auto* button = doc->Checks().Widget()->findChild<QToolButton*>(QStringLiteral("SmallBtn"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_FALSE(button->icon().isNull() && button->text().isEmpty());
    const QImage picture = button->grab().toImage();
    // The top-left pixel is taken as the button face. A pixel counts as ink when it is more than
    // 60 grey levels darker than the face.
    const QRgb face = picture.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) + 60 < qGray(face);
    EXPECT_GE(ink, 10) << "dark pixels in the button";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(doc->MessagePanelVisible());
}

// While the busy counter is non-zero, Down does not move the working grid's row. Once the counter
// is back at 0, the same key moves it from row 1 to 2.
TEST_F(ChildForm, WhileACheckRunsTheGridsTakeNoInput)
{
    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->OpenFiles({Sample("a.tnv", 10)});
    TChildForm* doc = Documents()[0];
    QWidget* grid = doc->BranchGridPart().Widget();
    grid->setFocus();
    ASSERT_EQ(doc->BranchGridRow(), 1);
    doc->BusyCounter() = 1;
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(doc->BranchGridRow(), 1);
    doc->BusyCounter() = 0;
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(doc->BranchGridRow(), 2);
}

} // namespace

namespace {

// Calls back on every paint of a widget: repaints during a long operation
// are synchronous, so this sees the program while the operation runs.
class TPaintWatch : public QObject {
public:
    // Installs itself as an event filter on the widget, so m_onPaint runs before each paint.
    TPaintWatch(QWidget* widget, std::function<void()> onPaint) : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        // Returning false lets every paint go on as usual.
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

// Saving a 12000-working mine repaints the progress bar several times. Each paint records the busy
// count, the wait cursor, the copy action's state and the percentage. Afterwards the lock, the bar
// and the cursor are all gone, and reading the file back gives the same node count.
TEST_F(ChildForm, SavingALargeMineShowsItsShareWithTheWaitCursorAndTheBusyLock)
{
    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->OpenFiles({Sample("large.tnv", 12000)});
    TChildForm* doc = Documents()[0];
    // The added node marks the document modified and is later looked for in the reloaded count.
    new TUzel(&doc->Mine(), 99999);
    TProgressBar* bar = frame->StatusPanels()->ProgressBar();
    struct TSeen {
        int Busy;
        bool Waiting;
        bool CopyEnabled;
        int Percent;
    };
    std::vector<TSeen> seen;
    TPaintWatch watch(bar, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.push_back({doc->BusyCount(), cursor && cursor->shape() == Qt::WaitCursor,
                        frame->Action("actCopyToClipboard")->isEnabled(), bar->Percent()});
    });
    EXPECT_TRUE(doc->Save(false));
    ASSERT_GE(seen.size(), 2u);
    for (const TSeen& s : seen) {
        EXPECT_EQ(s.Busy, 1);
        EXPECT_TRUE(s.Waiting);
        EXPECT_FALSE(s.CopyEnabled) << "input is held as during a check";
    }
    // The percentage seen grows between the first paint and the last.
    EXPECT_GT(seen.back().Percent, seen.front().Percent);
    // Afterwards: unlocked, the bar gone, the cursor back.
    EXPECT_EQ(doc->BusyCount(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(doc->Modified());
    TDocumentState read;
    ASSERT_EQ(LoadFromFile(read, doc->FileName(), messages, TSchemaScale{}), TLoadResult::Loaded);
    EXPECT_EQ(read.Mine().Uzels().Count(), doc->Mine().Uzels().Count());
}

// Focus moving from a grid to the keyboard-opened Edit menu keeps that grid as the active one, so
// the edit actions stay enabled with their shortcuts. Focus moving to the message list forgets the
// grid.
TEST_F(ChildForm, AMenuOpenedFromTheKeyboardKeepsTheGridForTheEditCommands)
{
    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->OpenFiles({Sample("a.tnv", 10)});
    TChildForm* doc = Documents()[0];
    for (IChildGrid* grid : {&doc->NodeGrid(), &doc->BranchGridPart()}) {
        grid->Widget()->setFocus();
        Settle();
        const TDocumentGrid was = doc->ActiveGrid();
        ASSERT_NE(was, TDocumentGrid::None);
        // Alt gives the menu bar the keyboard focus, then the Edit menu opens.
        frame->menuBar()->setFocus(Qt::MenuBarFocusReason);
        QMenu* edit = frame->Menu(QStringLiteral("mnuEdit"));
        ASSERT_NE(edit, nullptr);
        edit->popup(frame->mapToGlobal(QPoint(10, 10)));
        Settle();
        ASSERT_FALSE(grid->Widget()->hasFocus());
        // The actions are recomputed while the grid lacks focus, so they reflect the remembered
        // grid.
        frame->UpdateActions();
        EXPECT_EQ(doc->ActiveGrid(), was);
        EXPECT_TRUE(frame->Action("actCopyToClipboard")->isEnabled());
        EXPECT_TRUE(frame->Action("actCutToClipboard")->isEnabled());
        EXPECT_TRUE(frame->Action("actEditorMode")->isEnabled());
        EXPECT_EQ(frame->Action("actCopyToClipboard")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        edit->hide();
        Settle();
    }
    // A move to another part of the same window still forgets the grid.
    doc->NodeGrid().Widget()->setFocus();
    Settle();
    QWidget* list = doc->Checks().Widget()->findChild<QWidget*>(QStringLiteral("MsgBox"));
    ASSERT_NE(list, nullptr);
    list->setFocus();
    Settle();
    EXPECT_EQ(doc->ActiveGrid(), TDocumentGrid::None);
}

} // namespace

namespace {

// Hiding and showing the working grid sets the splitter's first pane to the node grid's column
// width plus 5, whatever size it was dragged to before.
TEST_F(ChildForm, ShowingTheWorkingGridAgainSetsTheNodeGridToItsColumns)
{
    frame->resize(1100, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->OpenFiles({Sample("a.tnv", 10)});
    TChildForm* doc = Documents()[0];
    // Maximised so the splitter has room for both panes.
    frame->DocumentArea()->activeSubWindow()->showMaximized();
    Settle();
    auto* split = doc->findChild<QSplitter*>(QStringLiteral("HSplitter"));
    ASSERT_NE(split, nullptr);
    // Dragged somewhere else, hidden and shown again.
    split->setSizes({400, 400});
    doc->ToggleBranchGrid();
    doc->ToggleBranchGrid();
    Settle();
    const int columns = doc->NodeGrid().ColumnsWidth();
    ASSERT_GT(columns, 100);
    EXPECT_EQ(split->sizes().value(0), columns + 5);
}

} // namespace
