// The modal dialogs opened from the tool windows stand in front of them: the
// device editor from the pipe editor ("&Добавить", "&Правка") and from the
// working window ("&Редактировать..."), the node window from the working
// window's "...", and "Трансформация" from the frame while the pipe editor
// is open.
#include "tests/app/support/ModalSupport.h"
#include "tests/editors/pipes/PipeEditorFixture.h"
#include "tests/support/WindowStacking.h"

#include "editors/devices/EditDeviceUnit.h"
#include "editors/operations/TransformUnit.h"
#include "editors/properties/BranchPropForm.h"
#include "editors/properties/UzelPropForm.h"

#include <QAction>
#include <QImage>
#include <QPainter>

namespace {

class DialogRoads : public PipeEditorFixture {
protected:
    void SetUp() override
    {
        PipeEditorFixture::SetUp();
        // The program's own device editor, not the fixture's script.
        SetPipeEditorServices({});
        SetBranchPropServices({});
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        CloseBranchPropForm();
        PipeEditorFixture::TearDown();
    }

    // The dialog of class T that `open` shows, looked at and rejected.
    template<class T> ::testing::AssertionResult FrontOf(QWidget* caller, const std::function<void()>& open)
    {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "no dialog";
        OnModal<T>([&](T& dialog) {
            result = StandsInFrontOf(&dialog, caller);
            if (!qEnvironmentVariableIsEmpty("TNV_SHOTS"))
                Grab(caller, &dialog);
            dialog.reject();
        });
        open();
        return result;
    }
    // The caller with the dialog over it, as a screen shows them.
    static void Grab(QWidget* caller, QWidget* dialog)
    {
        QWidget* under = caller->window();
        const QRect all = under->frameGeometry().united(dialog->frameGeometry());
        QImage shot(all.size(), QImage::Format_RGB32);
        shot.fill(QColor(128, 128, 128));
        QPainter p(&shot);
        for (QWidget* w : {under, dialog})
            p.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
        p.end();
        shot.save(qEnvironmentVariable("TNV_SHOTS") + "/" + under->objectName() + "-" + dialog->objectName() +
                  ".png");
    }
};

TEST_F(DialogRoads, DeviceEditorFromThePipeEditorsAddAndEdit)
{
    TEditPipeForm* form = Open(1);
    ASSERT_TRUE(form);
    EXPECT_TRUE(FrontOf<TEditDeviceForm>(form, [&] { QTest::mouseClick(form->AddButton(), Qt::LeftButton); }));
    form->DeviceList()->setCurrentRow(0);
    ASSERT_TRUE(form->EditButton()->isEnabled());
    // The user's click on "&Правка" makes the pipe editor the active window.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_TRUE(FrontOf<TEditDeviceForm>(form, [&] { QTest::mouseClick(form->EditButton(), Qt::LeftButton); }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(DialogRoads, DeviceEditorAndNodeWindowFromTheWorkingWindow)
{
    ShowBranchPropForm(W(1), doc);
    TBranchPropForm* props = BranchPropForm();
    ASSERT_TRUE(props);
    // The frame's tool window, over the frame only.
    EXPECT_TRUE(StaysOverItsOwner(props, frame.get()));
    QApplication::setActiveWindow(props);
    ASSERT_TRUE(QTest::qWaitForWindowActive(props));
    props->DeviceList()->setCurrentRow(0);
    ASSERT_TRUE(props->EditDeviceButton()->isEnabled());
    EXPECT_TRUE(
        FrontOf<TEditDeviceForm>(props, [&] { QTest::mouseClick(props->EditDeviceButton(), Qt::LeftButton); }));
    QApplication::setActiveWindow(props);
    ASSERT_TRUE(QTest::qWaitForWindowActive(props));
    EXPECT_TRUE(FrontOf<TUzelPropForm>(props, [&] { QTest::mouseClick(props->BeginButton(), Qt::LeftButton); }));
    EXPECT_TRUE(UzelPropFormClosed());
}

TEST_F(DialogRoads, TransformFromTheFrameWhileThePipeEditorIsOpen)
{
    TEditPipeForm* form = Open(1);
    ASSERT_TRUE(form && form->isVisible());
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->UpdateActions();
    QAction* transform = frame->Action(QStringLiteral("actTransform"));
    ASSERT_TRUE(transform && transform->isEnabled());
    EXPECT_TRUE(FrontOf<TTransForm>(frame.get(), [&] { transform->trigger(); }));
    EXPECT_TRUE(form->isVisible());
}

} // namespace
