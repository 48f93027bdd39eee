/*
 * Tests for the main frame's actions: each TFrameAction id yields its own named QAction with a
 * distinct shortcut, one UpdateActions pass reads only the active document's state, and
 * table-driven cases check enabled, visible and checked flags against a fake document's state.
 * ApplyActionState tests check that a locked action while busy is only disabled, and that fields a
 * state leaves unset keep the action's old values. TActionHandler tests show plain and tagged
 * handlers called the same way. Fixture tests call Make before touching Frame, then AddDoc to add
 * documents.
 */
#include "tests/support/FrameFixture.h"

#include "app/frame/MainActions.h"

#include <QAction>
#include <QListWidget>
#include <QSet>

#include <functional>

namespace {

class FrameActions : public FrameFixture { };

using Id = TFrameAction;

TEST_F(FrameActions, EveryIdNamesItsOwnActionWithADistinctKey)
{
    Make();
    QSet<QAction*> actions;
    QSet<QString> names;
    QSet<QString> keys;
    // Ids are looked up by casting each integer from 0 to FrameActionCount - 1, so every id in
    // that range must resolve to an action.
    for (int i = 0; i < FrameActionCount; ++i) {
        QAction* a = Frame->Action(TFrameAction(i));
        ASSERT_NE(a, nullptr) << i;
        actions << a;
        names << a->objectName();
        // Lookup by object name must return the same pointer as lookup by id, so names and ids
        // stay interchangeable.
        EXPECT_EQ(Frame->Action(a->objectName()), a) << i;
        EXPECT_TRUE(a->objectName().startsWith(QLatin1String("act"))) << i;
        // Two actions on one key would leave the key to neither.
        if (!a->shortcut().isEmpty()) {
            // PortableText gives the same string on every platform, so two equal shortcuts always
            // compare equal here.
            const QString key = a->shortcut().toString(QKeySequence::PortableText);
            EXPECT_FALSE(keys.contains(key)) << key.toStdString();
            keys << key;
        }
    }
    // The sets drop duplicates, so both sizes reach FrameActionCount only if no two ids share an
    // action or a name.
    EXPECT_EQ(actions.size(), FrameActionCount);
    EXPECT_EQ(names.size(), FrameActionCount);
    EXPECT_EQ(Frame->Action(Id::FileNew)->objectName(), QStringLiteral("actFileNew"));
    EXPECT_EQ(Frame->Action(Id::HelpAbout)->objectName(), QStringLiteral("actHelpAbout"));
}

TEST_F(FrameActions, OneUpdateReadsTheActiveDocumentOnce)
{
    Make();
    TFakeFrameDocument* active = AddDoc();
    TFakeFrameDocument* other = AddDoc();
    Frame->ActivateDocument(active);
    // Counters are reset after adding and activating, so only reads made by the one update are
    // counted.
    active->StateReads = other->StateReads = 0;
    Frame->UpdateActions();
    EXPECT_EQ(active->StateReads, 1);
    EXPECT_EQ(other->StateReads, 0);
}

// Rules the frame's other tests leave out, each over one document state.
TEST_F(FrameActions, RulesOverTheSnapshot)
{
    struct TCase {
        const char* what;
        std::function<void(TFakeFrameDocument&)> setup;
        Id action;
        bool enabled;
        // 1 expects checked, 0 expects unchecked.
        int checked; // -1: not looked at
        // Defaults to true, so only cases that expect a hidden action pass it.
        bool visible = true;
    };
    // Each case starts from a new fake document and changes only the fields its setup sets; cases
    // that leave Page unset describe the topology page.
    const TCase cases[] = {
        {"find on the results page needs results", [](auto& d) { d.Page = TDocumentPage::Results; }, Id::Goto,
         false, -1},
        {"results rows sort only with results",
         [](auto& d) {
             d.Page = TDocumentPage::Results;
             d.Results = true;
         },
         Id::LowerByP, true, -1},
        {"no result sorts on the topology page", [](auto& d) { d.Results = true; }, Id::WashersByNum, false,
         -1},
        {"washer grid checked on the results page",
         [](auto& d) {
             d.Page = TDocumentPage::Results;
             d.WashersGrid = true;
         },
         Id::WashersView, true, 1},
        {"washer grid hidden on the topology page", [](auto& d) { d.WashersGrid = true; }, Id::WashersView,
         false, 0, false},
        {"message view hidden on the results page",
         [](auto& d) {
             d.Page = TDocumentPage::Results;
             d.MessagePanel = true;
         },
         Id::MessageView, false, 0, false},
        {"projected pipes follow the document", [](auto& d) { d.ProjectedPipes = true; },
         Id::UseProjectedPipes, true, 1},
        {"branch colours on the results page",
         [](auto& d) {
             d.Page = TDocumentPage::Results;
             d.ColorMode = TBranchColorMode::ByPLF;
         },
         Id::PLFColors, false, 1},
        {"surface flag needs nodes", [](auto& d) { d.SurfaceNode = true; }, Id::SurfacedUzel, false, 0},
        {"incident filter checked", [](auto& d) { d.BranchesFilter = TBranchFilter::Incident; },
         Id::FilterIncidBranches, true, 1},
        {"editor mode outside the grids", [](auto& d) { d.Grid = TDocumentGrid::Other; }, Id::EditorMode,
         false, -1},
        {"branch editor on the topology page", [](auto& d) { d.Branches = 1; }, Id::EditPipe, true, -1},
        {"calculation never shows", [](auto&) {}, Id::WaterAccount, false, -1, false},
        {"analysis not there yet", [](auto&) {}, Id::AnalizeView, false, 0},
        {"nothing to cut in an empty grid", [](auto& d) { d.Grid = TDocumentGrid::Branches; },
         Id::CutToClipboard, false, -1},
    };
    Make();
    for (const TCase& c : cases) {
        TFakeFrameDocument* doc = AddDoc();
        c.setup(*doc);
        // The setup changes the document directly, so the actions must be refreshed before they
        // are read.
        Frame->UpdateActions();
        QAction* a = Frame->Action(c.action);
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(a->isVisible(), c.visible) << c.what;
        if (c.checked >= 0) {
            EXPECT_EQ(a->isChecked(), c.checked == 1) << c.what;
        }
        // Closing the window leaves the next case's document as the only one.
        Frame->CloseDocumentWindow(doc);
    }
}

TEST_F(FrameActions, DeviceCommandsFollowTheEquipmentList)
{
    Make();
    AddDoc();
    EXPECT_FALSE(Frame->Action(Id::EditDevice)->isEnabled());
    Frame->DevBox()->addItem(QStringLiteral("Задвижка 1"));
    Frame->DevBox()->setCurrentRow(0);
    // Adding a row and selecting it does not refresh the actions by itself; only after this call
    // do the device commands turn on.
    Frame->UpdateActions();
    EXPECT_TRUE(Frame->Action(Id::EditDevice)->isEnabled());
    EXPECT_TRUE(Frame->Action(Id::DelDevice)->isEnabled());
}

TEST(ActionState, ALockedActionWhileBusyIsOnlyDisabled)
{
    struct TCase {
        bool locked, busy;
        bool applied; // else only disabled
    };
    // Only locked and busy together withhold the state; then the action is disabled and keeps its
    // old visibility, check, text and shortcut.
    const TCase cases[] = {
        {true, false, true},
        {false, false, true},
        {false, true, true},
        {true, true, false},
    };
    TActionState state;
    state.Enabled = true;
    state.Visible = true;
    state.Checked = true;
    state.Text = QStringLiteral("after");
    state.Keys = QKeySequence(QStringLiteral("Ctrl+K"));
    for (const TCase& c : cases) {
        // Each action starts opposite to the state (hidden, unchecked, no shortcut, text
        // "before"), so every field that gets applied shows a change.
        QAction a(QStringLiteral("before"));
        a.setCheckable(true);
        a.setVisible(false);
        ApplyActionState(a, state, c.locked, c.busy);
        EXPECT_EQ(a.isEnabled(), c.applied) << c.locked << c.busy;
        EXPECT_EQ(a.isVisible(), c.applied) << c.locked << c.busy;
        EXPECT_EQ(a.isChecked(), c.applied) << c.locked << c.busy;
        EXPECT_EQ(a.text(), c.applied ? QStringLiteral("after") : QStringLiteral("before"))
            << c.locked << c.busy;
        EXPECT_EQ(a.shortcut().isEmpty(), !c.applied) << c.locked << c.busy;
    }
}

TEST(ActionState, WhatARuleLeavesUnsetStays)
{
    QAction a(QStringLiteral("Caption"));
    a.setCheckable(true);
    a.setChecked(true);
    a.setShortcut(QKeySequence(QStringLiteral("F2")));
    // An empty state with locked set only disables the action; visibility, check, text and
    // shortcut keep their earlier values.
    ApplyActionState(a, TActionState{}, true, false);
    EXPECT_FALSE(a.isEnabled());
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(a.isChecked());
    EXPECT_EQ(a.text(), QStringLiteral("Caption"));
    EXPECT_EQ(a.shortcut(), QKeySequence(QStringLiteral("F2")));
}

TEST(ActionHandler, PlainAndTaggedHandlersRunWithTheTag)
{
    QStringList runs;
    const TActionHandler plain = [&] { runs << QStringLiteral("plain"); };
    const TActionHandler tagged = [&](int tag) { runs << QStringLiteral("tag %1").arg(tag); };
    const TActionHandler none;
    // The plain handler ignores the tag, and calling an empty handler does nothing; it converts to
    // false.
    plain(3);
    tagged(3);
    none(3);
    EXPECT_EQ(runs, (QStringList{"plain", "tag 3"}));
    EXPECT_TRUE(plain);
    EXPECT_FALSE(none);
}

} // namespace
