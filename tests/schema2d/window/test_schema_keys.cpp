// Keys of the schema window against the frame's: while the schema window is
// active its own commands take their keys, the frame's take them in the
// frame and its documents, and no key reaches two enabled commands of one
// window. A document window closes with Ctrl+F4; Ctrl+W is the frame's.
#include "tests/schema2d/window/Schema2DFixture.h"
#include "tests/support/ShortcutProbe.h"

#include "app/document/ChildUnit.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "schema2d/commands/SchemaActions.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class SchemaKeys : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        doc = Open(QStringLiteral("Клавиши.tnv"));
        ASSERT_TRUE(doc);
        F7();
        ASSERT_TRUE(Shema2DForm);
        // Every key of the table enabled in both windows: the editor on and a
        // working selected on the schema.
        Form().ActEditor()->setChecked(true);
        auto* w = static_cast<TBranch*>(doc->Mine().Branches()[0]);
        w->SetSelected(true);
        w->BeginNode()->SetSelected(true);
        Form().Actions().UpdateActions();
        frame->UpdateActions();
    }
    // The frame active with the keyboard in the document's working grid.
    void FocusDocument()
    {
        frame->activateWindow();
        QApplication::setActiveWindow(frame.get());
        frame->ActivateDocument(doc);
        doc->BranchGridPart().Widget()->setFocus();
        QApplication::processEvents();
        frame->UpdateActions();
    }
    TChildForm* doc = nullptr;
};

TEST_F(SchemaKeys, EachWindowTakesItsOwnKeys)
{
    struct TCase {
        const char* key;
        const char* schema;
        const char* frame;
    } cases[] = {
        {"F8", "ActGrid", "actTopologyChema"},
        {"Ctrl+C", "ActFront", "actCopyToClipboard"},
        {"Ctrl+B", "ActBack", "actBranchBreak"},
        {"Ctrl+P", "ActPrintShema", "actFilePrint"},
        {"Ctrl+F", "ActFind", "actGoto"},
        {"Ctrl+O", "ActOptions", "actFileOpen"},
        {"Ctrl+R", "ActBrNum", "actTransform"},
        {"Ctrl+N", "ActBranchNapr", "actFreeNumbers"},
        {"F7", "ActToMainWindow", "actTechnoChema"},
        {"F2", "ActEditor", "actEditorMode"},
        {"Ctrl+W", "", "actAutoSetWallWidth"},
    };
    TShortcutProbe probe;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        const QKeySequence key(QString::fromLatin1(c.key));
        // The schema's own command, not the frame's, in the schema window
        // (with the keyboard in the paint box or in the zoom box).
        Form().activateWindow();
        QApplication::setActiveWindow(&Form());
        for (QWidget* focus : {Form().ShemaBox(), static_cast<QWidget*>(Form().ScaleComboBox())}) {
            // The zoom box's edit copies its own text.
            if (focus == Form().ScaleComboBox() && key == QKeySequence::Copy)
                continue;
            focus->setFocus();
            QApplication::processEvents();
            Form().Actions().UpdateActions();
            EXPECT_EQ(probe.Reached(&Form(), key), QString::fromLatin1(c.schema))
                << focus->objectName().toStdString();
        }
        FocusDocument();
        EXPECT_EQ(probe.Reached(frame.get(), key), QString::fromLatin1(c.frame));
    }
}

TEST_F(SchemaKeys, F8SwitchesTheGridAndOpensNoTopology)
{
    QAction* topology = frame->Action(TFrameAction::TopologyChema);
    QSignalSpy opened(topology, &QAction::triggered);
    QAction* grid = Form().Actions().Action(TSchemaAction::Grid);
    const bool before = grid->isChecked();
    TShortcutProbe probe(false);
    Form().ShemaBox()->setFocus();
    probe.Press(&Form(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(grid->isChecked(), !before);
    EXPECT_EQ(opened.count(), 0);

    // In the frame the same key is the topology command's.
    FocusDocument();
    probe.SetBlocking(true);
    EXPECT_EQ(probe.Reached(frame.get(), QKeySequence(Qt::Key_F8)), QStringLiteral("actTopologyChema"));
    EXPECT_EQ(grid->isChecked(), !before);
}

TEST_F(SchemaKeys, NoKeyReachesTwoCommandsOfOneWindow)
{
    TShortcutProbe probe;
    const QList<QKeySequence> keys = ProgramShortcutKeys();
    ASSERT_GT(keys.size(), 30);
    for (const QKeySequence& key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        Form().ShemaBox()->setFocus();
        for (const TShortcutProbe::TDelivery& d : probe.Press(&Form(), key))
            EXPECT_FALSE(d.Ambiguous) << "schema window: " << d.Name.toStdString();
        FocusDocument();
        for (const TShortcutProbe::TDelivery& d : probe.Press(frame.get(), key))
            EXPECT_FALSE(d.Ambiguous) << "document: " << d.Name.toStdString();
    }
}

TEST_F(SchemaKeys, ADocumentClosesWithCtrlF4)
{
    QMdiSubWindow* sub = frame->SubWindowOf(doc);
    ASSERT_TRUE(sub);
    for (QAction* a : sub->systemMenu()->actions())
        EXPECT_FALSE(a->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+W"))))
            << a->text().toStdString();
    FocusDocument();
    TShortcutProbe probe(false);
    probe.Press(frame.get(), QKeySequence(QStringLiteral("Ctrl+F4")));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->DocumentCount(), 0);
    // The schema window went with its document.
    EXPECT_EQ(Shema2DForm, nullptr);
}

} // namespace
