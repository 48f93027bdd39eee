/*
 * Gives the list-dialog tests a shared base that sets the Russian locale, points the global Config
 * at the fixture's own config and collects reported exceptions, then builds workings, seams and
 * scripted dialog services on whatever window the derived fixture supplies through Doc().
 * ListsFixture supplies a fake window, while ListsFrameFixture builds a frame, opens a document
 * window in it and wraps its branch grid so repaints are counted. Derived SetUp must call
 * ListsBase::SetUp first and only then attach the view recorder, because the recorder needs the
 * document state. TearDown undoes this in reverse, dropping the recorder before the frame and the
 * frame before the base clears the globals.
 */
#pragma once
// A document window for the seam, diameter colour and wall dialogs: the fake
// over a real document state, scripted boxes, input and palette, what the
// views heard recorded. ListsFrameFixture puts a real frame around a real
// document window, its working grid's repaints counted, for the frame's
// commands and the editors that work through the frame.
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeInputService.h"
#include "tests/support/FakeLibraries.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SchemaRangeProbe.h"
#include "tests/support/ViewChangeRecorder.h"

#include "app/common/Application.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/EditorsLibrary.h"
#include "editors/lists/ListDialogServices.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

using THeard = std::vector<unsigned>;

class ListsBase : public ::testing::Test {
protected:
    // Only the reference is stored; the derived fixture's message service is not touched until
    // SetUp, by which time it exists.
    explicit ListsBase(TFakeMessageService& boxes) : messages(boxes) { }
    void SetUp() override
    {
        // Every test runs with Russian number and text formatting; TearDown puts back the C
        // locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Config = &config;
        // Exceptions the program reports land in errors instead of being shown; the lambda
        // captures this, so TearDown must clear the reporter before the fixture goes away.
        SetExceptionReporter([this](const QString& text) { errors << text; });
    }
    void TearDown() override
    {
        SetExceptionReporter({});
        Config = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // The window the dialogs work on.
    virtual IDocumentWindow& Doc() = 0;
    TMine& Mine() { return Doc().Mine(); }
    // Nodes 1 and 2 and a working per fire pipe (diameter, wall, laid),
    // numbered from 1, on the schema; nothing modified.
    void AddWorkings(std::initializer_list<std::tuple<int, int, bool>> fires)
    {
        TMine& mine = Mine();
        // The two nodes are made only on the first call, so later calls add branches between the
        // same nodes.
        if (!mine.FindUzel(1)) {
            new TUzel(&mine, 1);
            new TUzel(&mine, 2);
        }
        // Numbering continues after the existing branches: with five already present, the next
        // call starts at 6.
        int number = mine.Branches().Count() + 1;
        for (auto [diameter, wall, laid] : fires) {
            auto* w = new TBranch(&mine, number++, 1, 2);
            TWaterPipe* fire = w->Pipes().Water(pkFire);
            fire->SetDiameter(diameter);
            fire->SetWall(wall);
            fire->SetPresent(laid);
            // The branch is put on the schema; the recorder may hear this, which is why tests take
            // ViewCalls() before acting.
            Doc().State().SetBranchOnSchema(true, w, false);
        }
        // Runs before the modified flags are cleared, so a derived refresh of its grids cannot
        // leave the document looking changed.
        WorkingsAdded();
        // Both the window and the mine start unmodified, so a test sees only what the dialog
        // changed.
        Doc().SetModified(false);
        mine.SetModified(false, 0);
    }
    virtual void WorkingsAdded() { }
    TLayer* AddSeam(const QString& name, TColor colour)
    {
        auto* s = new TLayer(&Mine());
        s->SetName(name);
        s->SetColor(colour);
        return s;
    }
    TListDialogServices Services()
    {
        TListDialogServices s;
        s.Messages = &messages;
        s.Inputs = &inputs;
        // Each call is recorded, then the front of paletteAnswers decides the result. A colour is
        // written into the argument, popped and gives true; nullopt is popped and gives false with
        // the colour untouched; an empty queue gives false. With {nullopt, 0x00336699}, the first
        // call refuses and the second chooses.
        s.PickColor = [this](TColor& colour, const QPoint& at) {
            paletteAsked.push_back({colour, at});
            if (paletteAnswers.empty() || !paletteAnswers.front()) {
                if (!paletteAnswers.empty())
                    paletteAnswers.pop_front();
                return false;
            }
            colour = *paletteAnswers.front();
            paletteAnswers.pop_front();
            return true;
        };
        return s;
    }
    // What the document's views heard since the last look (TViewChange
    // bits, one entry per notification).
    THeard ViewCalls() { return views->Take(); }
    // How many notifications not yet looked at told the grids to repaint.
    int GridRepaintsTold() const
    {
        // Counts only the notifications ViewCalls() has not yet taken, so right after ViewCalls()
        // it is 0.
        return int(std::count_if(views->Heard.begin(), views->Heard.end(),
                                 [](unsigned c) { return (c & vcGrids) != 0; }));
    }

    TConfig config{TConfigEnvironment{}};
    TFakeMessageService& messages;
    TFakeInputService inputs;
    // Set by the derived SetUp once a document state exists; null before that.
    std::unique_ptr<TViewChangeRecorder> views;
    QStringList errors;
    // The colour the palette was opened with and the point it was asked to open at.
    struct TPaletteCall {
        TColor Start;
        QPoint At;
    };
    std::vector<TPaletteCall> paletteAsked;
    // A colour to choose, nullopt to close without a choice.
    std::deque<std::optional<TColor>> paletteAnswers;
};

class ListsFixture : public ListsBase {
protected:
    // The base binds to document.MessageBoxes before document is built, which is fine because the
    // base uses it only from SetUp on.
    ListsFixture() : ListsBase(document.MessageBoxes) { }
    void SetUp() override
    {
        ListsBase::SetUp();
        views = std::make_unique<TViewChangeRecorder>(document.State());
    }
    IDocumentWindow& Doc() override { return document; }

    TFakeDocumentWindow document;
    // Lets the tests write doc-> the same way as under the frame fixture.
    TFakeDocumentWindow* doc = &document;
};

// The program's working grid, counting its repaints.
class TCountingGrid : public IChildGrid {
public:
    // Every call is forwarded unchanged; only Repaint also bumps the counter, which lives in the
    // fixture and must outlive the grid.
    TCountingGrid(std::unique_ptr<IChildGrid> grid, int& repaints)
        : m_grid(std::move(grid)), m_repaints(repaints)
    {
    }
    QWidget* Widget() override { return m_grid->Widget(); }
    void ListChanged() override { m_grid->ListChanged(); }
    void Repaint() override
    {
        ++m_repaints;
        m_grid->Repaint();
    }
    int CurrentRow() const override { return m_grid->CurrentRow(); }
    void SetCurrentRow(int row) override { m_grid->SetCurrentRow(row); }
    void GridClick() override { m_grid->GridClick(); }
    bool Editing() const override { return m_grid->Editing(); }
    void ToggleEditorMode() override { m_grid->ToggleEditorMode(); }
    void CommitEdit() override { m_grid->CommitEdit(); }
    void ApplyColumns() override { m_grid->ApplyColumns(); }
    void ReadColumnWidths() override { m_grid->ReadColumnWidths(); }
    void ApplySettings() override { m_grid->ApplySettings(); }
    int ColumnsWidth() const override { return m_grid->ColumnsWidth(); }

private:
    std::unique_ptr<IChildGrid> m_grid;
    int& m_repaints;
};

// A real document window in a real frame.
class ListsFrameFixture : public ListsBase {
protected:
    ListsFrameFixture() : ListsBase(frameMessages) { }
    void SetUp() override
    {
        ListsBase::SetUp();
        TLibraries libraries = fakes.Connected();
        // The fake libraries all stay connected except Editors, which is the real library, so
        // frame commands reach real editors.
        libraries.Editors = &editors;
        TDocumentHookServices services;
        services.Child.Messages = &messages;
        services.Child.Libraries = libraries;
        services.Child.Parts.CreateGrid = [this](TChildForm& form,
                                                 TChildGridKind kind) -> std::unique_ptr<IChildGrid> {
            auto grid = CreateMineGridPart(form, kind);
            // Only the branch grid is wrapped; the other grid kinds come back exactly as the
            // program builds them.
            if (kind == TChildGridKind::Branches)
                return std::make_unique<TCountingGrid>(std::move(grid), gridRepaints);
            return grid;
        };
        TFrameHooks hooks;
        hooks.Messages = &messages;
        // No external program is ever found.
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries = libraries;
        // The hooks are installed before the frame is built, and the frame takes its own copy of
        // them.
        InstallDocumentHooks(hooks, std::move(services));
        frame = std::make_unique<TMainForm>(std::move(hooks));
        doc = dynamic_cast<TChildForm*>(frame->NewDocumentWindow());
        // If the new window is not a TChildForm, SetUp stops here, doc stays null and views is
        // never made.
        ASSERT_TRUE(doc);
        views = std::make_unique<TViewChangeRecorder>(doc->State());
    }
    void TearDown() override
    {
        // The recorder watches the state of a window the frame created, so it goes first, then the
        // frame, then the globals in the base.
        views.reset();
        frame.reset();
        ListsBase::TearDown();
    }
    IDocumentWindow& Doc() override { return *doc; }
    // The new branches are not in the frame's grids until those grids hear that their lists
    // changed.
    void WorkingsAdded() override
    {
        doc->NodeGrid().ListChanged();
        doc->BranchGridPart().ListChanged();
    }

    TFakeMessageService frameMessages;
    TFakeLibraries fakes;
    TEditorsLibrary editors;
    std::unique_ptr<TMainForm> frame;
    TChildForm* doc = nullptr;
    // Repaint calls on the branch grid only.
    int gridRepaints = 0;
};
