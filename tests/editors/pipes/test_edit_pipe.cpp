// "Трубопровод": one tool window following the current working, its pipe
// list, location and fields committed at once with their refusals, the
// device list and the parts strip.
#include "tests/editors/pipes/PipeEditorFixture.h"
#include "tests/support/TypedNumbers.h"

#include "app/frame/MainUnit.h"
#include "model/base/Numbers.h"
#include "model/canvas/Canvas.h"
#include "model/mine/DiamColors.h"
#include "model/operations/PipeEdit.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace {

using PipeEditor = PipeEditorFixture;

// Checks that only one pipe editor exists at a time: showing it on another working rebinds the
// same window, ShowEditPipeForm with two nulls closes it, a new one reopens with the bounds the
// last one closed with, and closing the last document leaves no editor.
TEST_F(PipeEditor, OneToolWindowThatNullFreesAndTheLastDocumentCloses)
{
    // SetUp never opens the editor, so none exists before the first Open.
    EXPECT_EQ(EditPipeForm(), nullptr);
    TEditPipeForm* form = Open(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Трубопровод"));
    const Qt::WindowFlags flags = form->windowFlags();
    // The flags mix a window type with hint bits, so only the type bits are masked out and
    // compared with Qt::Tool.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    // In front of the frame as its tool window, not of every window: the
    // dialogs opened over it stand in front of it.
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Only the close button is offered; neither the minimize nor the maximize button is.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // A second show on another working keeps the same window and only changes the bound working.
    ShowEditPipeForm(W(2), doc);
    EXPECT_EQ(EditPipeForm(), form);
    EXPECT_EQ(form->Branch(), W(2));

    // Later creations take the bounds the last one closed with.
    const QRect moved(form->x() + 17, form->y() + 9, form->width() + 20, form->height() + 10);
    // Moved 17 and 9 pixels and grown 20 by 10, so the bounds differ from the ones it opened with.
    form->setGeometry(moved);
    QApplication::processEvents();
    // The bounds are read back after the events run, so the comparison uses what the window really
    // took and not what was asked.
    const QRect kept = form->geometry();
    // Closing here is what records the bounds the next creation takes.
    ShowEditPipeForm(nullptr, nullptr);
    EXPECT_EQ(EditPipeForm(), nullptr);
    ShowEditPipeForm(W(1), doc);
    ASSERT_NE(EditPipeForm(), nullptr);
    EXPECT_EQ(EditPipeForm()->geometry(), kept);

    // The frame's command opens it on the current working; closing the
    // last document closes it.
    ShowEditPipeForm(nullptr, nullptr);
    doc->GotoBranch(W(2), false);
    // The frame's actions are refreshed after the current working moved to 2, so the command below
    // opens on W(2) and not on W(1).
    frame->UpdateActions();
    frame->Action(QStringLiteral("actEditPipe"))->trigger();
    ASSERT_NE(EditPipeForm(), nullptr);
    EXPECT_EQ(EditPipeForm()->Branch(), W(2));
    // Both the document and the mine are marked unmodified, so the close has no unsaved changes to
    // handle.
    doc->SetModified(false);
    Mine().SetModified(false, 0);
    doc->close();
    // The close finishes once queued events run; only then is the editor checked to be gone.
    QApplication::processEvents();
    EXPECT_EQ(EditPipeForm(), nullptr);
}

// The sample's longest device model reads whole in the device list: the
// list scrolls sideways to it, and each entry's tip holds all of it.
TEST_F(PipeEditor, ALongDeviceEntryReadsWhole)
{
    const QString model = QStringLiteral("Установка автоматического пожаротушения УАП-1");
    // Devices()[0] is the gate at 0.2, so the gate's entry becomes the long one.
    W(1)->Pipes().Water(pkFire)->Devices()[0]->SetModel(model);
    TEditPipeForm* form = Open(1);
    QListWidget* list = form->DeviceList();
    ASSERT_GE(list->count(), 1);
    int longest = -1;
    for (int row = 0; row < list->count(); ++row) {
        // Every entry's tip is its whole text, whatever its width.
        EXPECT_EQ(list->item(row)->toolTip(), list->item(row)->text());
        if (list->item(row)->text().contains(model))
            longest = row;
    }
    ASSERT_GE(longest, 0);
    // The entry's width in pixels, measured with the list's own font.
    const int textWidth = list->fontMetrics().horizontalAdvance(list->item(longest)->text());
    // Precondition: if the list were wide enough, the sideways scrolling checked below would prove
    // nothing.
    ASSERT_LT(list->viewport()->width(), textWidth) << "the list is narrower than the entry";
    // The list works out its scroll range when events run, so they are processed before the range
    // is read.
    QApplication::processEvents();
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    // Scrolling fully right shows the viewport's width past the maximum, so this sum reaching the
    // text width means the end of the entry can be reached.
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), textWidth);
}

// Moving the grid's current working rebinds the open editor; the diameter box and the pipe list
// then follow the new working.
TEST_F(PipeEditor, FollowsTheGridsCurrentWorking)
{
    TEditPipeForm* form = Open(1);
    doc->GotoBranch(W(4), false);
    doc->BranchGridClick();
    EXPECT_EQ(form->Branch(), W(4));
    // The diameters of the table ascending.
    QStringList diameters;
    std::vector<int> table;
    // The expected diameters come from the mine's colour table, sorted here because the box lists
    // them ascending.
    for (int i = 0; i < Mine().DiamColors().Count(); ++i)
        table.push_back(Mine().DiamColors().Item(i).Diameter());
    std::sort(table.begin(), table.end());
    for (int d : table)
        diameters << QString::number(d);
    EXPECT_EQ(Items(form->DiameterBox()), diameters);
    EXPECT_EQ(Items(form->PipesBox()), (QStringList{"Пожарно-оросительный", "Водоотливный", "Воздухопровод",
                                                    "Газопровод №2", "Газопровод №5"}));
    // Rows 3 and 4 are the two gas pipes: always ticked, enabled, but not user-checkable, so the
    // list cannot untick them.
    for (int row : {3, 4}) {
        const QListWidgetItem* item = form->PipesBox()->item(row);
        EXPECT_EQ(item->checkState(), Qt::Checked);
        EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);
        EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);
    }
    // From the fifth pipe to a working of three: the air pipe.
    form->PipesBox()->setCurrentRow(4);
    doc->GotoBranch(W(2), false);
    doc->BranchGridClick();
    EXPECT_EQ(form->Branch(), W(2));
    EXPECT_EQ(form->PipeIndex(), pkAir);
    EXPECT_EQ(form->PipesBox()->count(), 3);
    // Another document activated: none of its workings yet.
}

// Ticking a water pipe lays it, selects it and repaints the grid; unticking removes it and
// disables its location, diameter and wall fields.
TEST_F(PipeEditor, TickingAWaterPipeLaysItAndRepaintsTheGrid)
{
    TEditPipeForm* form = Open(1);
    QListWidgetItem* drainage = form->PipesBox()->item(pkDrainage);
    EXPECT_EQ(drainage->checkState(), Qt::Unchecked);
    drainage->setCheckState(Qt::Checked);
    EXPECT_TRUE(W(1)->Pipes().Water(pkDrainage)->Present());
    EXPECT_EQ(form->PipeIndex(), pkDrainage);
    EXPECT_GT(gridRepaints, 0);
    EXPECT_TRUE(form->LocationBox()->isEnabled());
    drainage->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(W(1)->Pipes().Water(pkDrainage)->Present());
    EXPECT_FALSE(form->LocationBox()->isEnabled());
    EXPECT_FALSE(form->DiameterBox()->isEnabled());
    EXPECT_FALSE(form->WallEdit()->isEnabled());
}

// Each location choice is applied through the pipe's extent, checked case by case.
TEST_F(PipeEditor, LocationGoesThroughTheExtentAndKeepsTheDevices)
{
    struct Case {
        int working, location;
        double begin, end;
        bool lengthEnabled;
    };
    // In order, each from the state the one before left.
    const Case cases[] = {
        {2, plFromBegin, 0, 0.3, true}, {2, plFromEnd, 0.3, 1, true},
        {2, plThrough, 0, 1, false},    {1, plFromBegin, 0, 1, false}, // nothing to cut: stays through
        {3, plFromEnd, 0, 1, false},
    };
    // The inner end is kept while switching: [0.3, 1] from the begin gives [0, 0.3], and [0, 0.3]
    // from the end gives [0.3, 1] again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.working << " " << c.location);
        TEditPipeForm* form = Open(c.working);
        // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand to
        // act as the user's choice.
        form->LocationBox()->setCurrentIndex(c.location);
        Q_EMIT form->LocationBox()->activated(c.location);
        EXPECT_DOUBLE_EQ(Fire(c.working)->Begin(), c.begin);
        EXPECT_DOUBLE_EQ(Fire(c.working)->End(), c.end);
        // The length field is enabled only while the pipe covers part of the working; through
        // pipes and zero-length workings leave it off.
        EXPECT_EQ(form->LengthEdit()->isEnabled(), c.lengthEnabled);
        // Every location change redraws the schema without re-fitting its extents.
        EXPECT_TRUE(SchemaRedrawnAsItWas());
    }
    // The devices hold the ends: [0.3, 1] cut from the begin stops at the pump.
    Fire(1)->SetExtent(1, 0.1);
    TEditPipeForm* form = Open(1);
    Q_EMIT form->LocationBox()->activated(plFromBegin);
    EXPECT_DOUBLE_EQ(Fire(1)->Begin(), 0);
    // Cut from the begin, the end would be 0.1, but the gate at 0.2 and the pump at 0.6 must stay
    // on the pipe, so the end stops at 0.6.
    EXPECT_DOUBLE_EQ(Fire(1)->End(), 0.6);
    // A zero-length working never offers the length.
    Fire(3)->SetExtent(1, 0.5);
    form = Open(3);
    // All three locations are tried on working 3, whose length is 0.
    for (int location : {int(plFromEnd), int(plFromBegin), int(plThrough)}) {
        Q_EMIT form->LocationBox()->activated(location);
        EXPECT_FALSE(form->LengthEdit()->isEnabled()) << location;
        EXPECT_FALSE(form->LengthLabel()->isEnabled());
    }
}

// Each field commits on Enter, on focus moving to another field and on the window losing
// activation, with no error and a grid repaint.
TEST_F(PipeEditor, FieldsCommitOnLeavingOnEnterAndOnDeactivation)
{
    struct Case {
        const char* name;
        QLineEdit* (TEditPipeForm::*edit)() const;
        const char* text;
        int how; // 0 Enter, 1 focus to another field, 2 window deactivated
        std::function<double(const TWaterPipe&)> read;
        double want;
    };
    // Diameter 102.5 lies halfway between 102 and 103 and rounds to the even neighbour, 102.
    // Length 40 on working 2 (100 m, laid from the end since it begins at 0.3) moves the begin to
    // 1 - 40/100 = 0.6.
    const Case cases[] = {
        {"diameter rounded to even", &TEditPipeForm::DiameterEdit, "102,5", 0,
         [](const TWaterPipe& p) { return double(p.Diameter()); }, 102},
        {"coefficient", &TEditPipeForm::KoefEdit, "1,5", 1, [](const TWaterPipe& p) { return p.KoefR(); },
         1.5},
        {"wall", &TEditPipeForm::WallEdit, "8", 2, [](const TWaterPipe& p) { return double(p.Wall()); }, 8},
        {"length from the end node", &TEditPipeForm::LengthEdit, "40", 0,
         [](const TWaterPipe& p) { return p.Begin(); }, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditPipeForm* form = Open(2);
        // Calls the getter through the member pointer to reach this case's edit.
        QLineEdit* edit = (form->*c.edit)();
        Type(edit, QString::fromUtf8(c.text));
        if (c.how == 0)
            Enter(edit);
        else if (c.how == 1)
            form->LengthEdit() == edit ? form->WallEdit()->setFocus() : form->LengthEdit()->setFocus();
        else {
            // Activating the frame deactivates the editor, the third way of committing.
            QApplication::setActiveWindow(frame.get());
            QApplication::processEvents();
        }
        EXPECT_DOUBLE_EQ(c.read(*Fire(2)), c.want);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        EXPECT_GT(gridRepaints, 0);
    }
    // The shown length of the committed pipe.
    TEditPipeForm* form = Open(2);
    // The committed length shows with one decimal and the fixture's decimal comma.
    EXPECT_EQ(form->LengthEdit()->text(), QStringLiteral("40,0"));
    // Leaving an untouched field writes nothing.
    Mine().SetModified(false, 0);
    form->KoefEdit()->setFocus();
    form->WallEdit()->setFocus();
    EXPECT_FALSE(Mine().Modified());
}

// Each refused text, whether left by Enter, by focus or by deactivation, shows exactly one
// message, keeps the focus on its field, writes nothing, and keeps the editor from closing.
TEST_F(PipeEditor, ARefusedFieldKeepsTheFocusAndShowsOneBox)
{
    struct Case {
        QLineEdit* (TEditPipeForm::*edit)() const;
        int working, pipe;
        const char* text;
        const char* message;
    };
    // Rows 0 on working 2 are the fire pipe; row 3 on working 4 is gas pipe 2, whose flow and
    // concentration are checked. A lone comma is not a number.
    const Case cases[] = {
        {&TEditPipeForm::DiameterEdit, 2, 0, "0", "Диаметр должен быть больше 0"},
        {&TEditPipeForm::KoefEdit, 2, 0, "2,5",
         "Коэффициент местных сопротивлений может принимать значения от 1 до 2"},
        {&TEditPipeForm::LengthEdit, 2, 0, "0", "Длина трубопровода должна быть больше 0"},
        {&TEditPipeForm::WallEdit, 2, 0, ",", "Неверно указано число"},
        {&TEditPipeForm::FlowEdit, 4, 3, "0", "Расход и концентрация смеси должны быть больше 0"},
        {&TEditPipeForm::ConcentrationEdit, 4, 3, "0", "Расход и концентрация смеси должны быть больше 0"},
    };
    // The box steals the activation, as a real one does: no second box.
    SetExceptionReporter([this](const QString& text) {
        // The reporter moves activation to the frame and back to the editor, as a modal box would;
        // a commit on that deactivation would add a second message, which the exact list below
        // rules out.
        errors << text;
        QApplication::setActiveWindow(frame.get());
        QApplication::processEvents();
        QApplication::setActiveWindow(EditPipeForm());
        QApplication::processEvents();
    });
    for (const Case& c : cases) {
        for (int how : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.text << " " << how);
            // A fresh editor each round, closed at its end, so no refusal carries from one round
            // to the next.
            TEditPipeForm* form = Open(c.working, c.pipe);
            Mine().SetModified(false, 0);
            errors.clear();
            QLineEdit* edit = (form->*c.edit)();
            Type(edit, QString::fromUtf8(c.text));
            if (how == 0)
                Enter(edit);
            else if (how == 1)
                form->PipesBox()->setFocus();
            else {
                QApplication::setActiveWindow(frame.get());
                QApplication::processEvents();
            }
            EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)});
            // KeyTarget is compared because the diameter's edit hands its focus to its box's
            // proxy.
            EXPECT_EQ(form->focusWidget(), KeyTarget(edit));
            EXPECT_FALSE(Mine().Modified());
            // Not closed while it refuses.
            errors.clear();
            // While the text stands refused, closing is refused again with one more message.
            EXPECT_FALSE(form->TryClose());
            EXPECT_EQ(EditPipeForm(), form);
            EXPECT_EQ(errors.size(), 1);
            ShowEditPipeForm(nullptr, nullptr);
        }
    }
}

// A pasted number passes the key filter: beyond what the field holds it is
// refused, and the field and the pipe keep what they had.
TEST_F(PipeEditor, APastedNumberBeyondTheFieldIsRefused)
{
    // Six characters fit the diameter's field and three the wall's; these
    // stand for more.
    struct Case {
        QLineEdit* (TEditPipeForm::*edit)() const;
        const char* pasted;
    };
    // Each pasted text holds a number too long for its field: the diameter's field fits six
    // characters and the wall's three.
    const Case cases[] = {
        {&TEditPipeForm::DiameterEdit, "1e300"},
        {&TEditPipeForm::DiameterEdit, "1e6"},
        {&TEditPipeForm::WallEdit, "1e3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        TEditPipeForm* form = Open(2);
        Mine().SetModified(false, 0);
        errors.clear();
        const int diameter = Fire(2)->Diameter();
        const int wall = Fire(2)->Wall();
        QLineEdit* edit = (form->*c.edit)();
        const QString before = edit->text();
        edit->setFocus();
        edit->selectAll();
        // Pasting through the clipboard skips the key filter, so the whole text reaches the edit.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        edit->paste();
        // Precondition: the paste must land whole, or the refusal below would test nothing.
        ASSERT_EQ(edit->text(), QString::fromUtf8(c.pasted));
        Enter(edit);
        EXPECT_EQ(errors, QStringList{QStringLiteral("Неверно указано число")});
        EXPECT_FALSE(Mine().Modified());
        EXPECT_EQ(Fire(2)->Diameter(), diameter);
        EXPECT_EQ(Fire(2)->Wall(), wall);
        // Left as pasted until it is put right.
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.pasted));
        // Typing back the old text and pressing Enter is accepted and leaves the field as it was.
        Type(edit, before);
        Enter(edit);
        EXPECT_EQ(edit->text(), before);
        ShowEditPipeForm(nullptr, nullptr);
    }
}

// Rebinding with a pending refused text reports it once if not yet reported, and never twice.
TEST_F(PipeEditor, RebindingDropsARefusedTextAfterOneBox)
{
    TEditPipeForm* form = Open(2);
    Type(form->DiameterEdit(), QStringLiteral("0"));
    // Unreported yet: rebinding reports it once and binds anyway.
    form->SetBranch(W(1), doc);
    // The diameter 0 had only been typed, so rebinding reports it now and still binds to W(1).
    EXPECT_EQ(errors, QStringList{"Диаметр должен быть больше 0"});
    EXPECT_EQ(form->Branch(), W(1));
    // The field is refilled from W(1)'s fire pipe, dropping the refused text.
    EXPECT_EQ(form->DiameterEdit()->text(), QStringLiteral("150"));
    // Reported already (Enter): rebinding drops it quietly.
    errors.clear();
    Type(form->KoefEdit(), QStringLiteral("3"));
    Enter(form->KoefEdit());
    EXPECT_EQ(errors.size(), 1);
    form->SetBranch(W(2), doc);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(form->Branch(), W(2));
    // The refused 3 never reached W(1)'s pipe, whose coefficient stays 1.05.
    EXPECT_DOUBLE_EQ(Fire(1)->KoefR(), 1.05);
}

// Controls are enabled by the pipe's kind (water or gas), its resistance mode, fixed flow and
// diameter type.
TEST_F(PipeEditor, EnablingFollowsTheKindTheModesAndTheDiameterType)
{
    TEditPipeForm* form = Open(2);
    EXPECT_EQ(form->ParamsBook()->currentIndex(), 0);
    EXPECT_FALSE(form->GasDeleteButton()->isEnabled());
    EXPECT_FALSE(form->GasAddButton()->isEnabled());
    EXPECT_TRUE(form->OldPipesBox()->isEnabled());
    EXPECT_FALSE(form->FixedEdit()->isEnabled());
    // The fixed button switches the resistance mode to 1, which swaps the old-pipes box off and
    // the fixed edit on.
    form->FixedButton()->click();
    EXPECT_EQ(Fire(2)->ResistanceMode(), 1);
    EXPECT_FALSE(form->OldPipesBox()->isEnabled());
    EXPECT_TRUE(form->FixedEdit()->isEnabled());
    Type(form->FixedEdit(), QStringLiteral("0,75"));
    Enter(form->FixedEdit());
    EXPECT_DOUBLE_EQ(Fire(2)->FixedResistance(), 0.75);
    form->ProjectedBox()->click();
    EXPECT_TRUE(Fire(2)->Projected());
    // Marking the pipe projected also notifies the 3D view.
    EXPECT_TRUE(views->All() & vc3D);

    // A gas pipe.
    form = Open(4, 3);
    // Pipes()[3] is gas pipe 2, the first gas pipe SetUp added to working 4.
    auto* gas = static_cast<TGasPipe*>(W(4)->Pipes()[3]);
    EXPECT_EQ(form->ParamsBook()->currentIndex(), 1);
    EXPECT_TRUE(form->GasDeleteButton()->isEnabled());
    EXPECT_FALSE(form->GasAddButton()->isEnabled());
    EXPECT_EQ(form->FlowEdit()->text(), QStringLiteral("10,0"));
    // Diameter type 2 shows a diameter of 0 and disables the diameter box and label.
    Q_EMIT form->DiamTypeBox()->activated(2);
    EXPECT_EQ(gas->DiameterType(), 2);
    EXPECT_EQ(form->DiameterEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->DiameterBox()->isEnabled());
    EXPECT_FALSE(form->DiameterLabel()->isEnabled());
    // Fixed flow resets the diameter type to 0 and disables the type box, so the diameter box is
    // enabled again.
    form->FixedFlowBox()->click();
    EXPECT_TRUE(gas->FixedFlow());
    EXPECT_EQ(gas->DiameterType(), 0);
    EXPECT_FALSE(form->DiamTypeBox()->isEnabled());
    EXPECT_TRUE(form->DiameterBox()->isEnabled());
    // Negative temperatures pass; the number renames the item.
    Type(form->TemperatureEdit(), QStringLiteral("-12,5"));
    Enter(form->TemperatureEdit());
    EXPECT_DOUBLE_EQ(gas->Temperature(), -12.5);
    EXPECT_TRUE(errors.isEmpty());
    // The spin box writes the number at once and renames the pipe's list item.
    form->NumberEdit()->setValue(8);
    EXPECT_EQ(gas->Number(), 8);
    EXPECT_EQ(form->PipesBox()->item(3)->text(), QStringLiteral("Газопровод №8"));
    // A minus is refused by the flow's key filter.
    Type(form->FlowEdit(), QStringLiteral("-3"));
    // The flow filter drops the minus, so only "3" stays.
    EXPECT_EQ(form->FlowEdit()->text(), QStringLiteral("3"));
}

// Deleting a gas pipe asks first: No keeps all five pipes, Yes removes gas pipe 2, leaving four.
TEST_F(PipeEditor, GasPipeIsDeletedAfterTheQuestion)
{
    TEditPipeForm* form = Open(4, 3);
    for (bool yes : {false, true}) {
        messages.Answers.push_back(yes ? TMessageAnswer::Yes : TMessageAnswer::No);
        form->GasDeleteButton()->click();
        ASSERT_FALSE(messages.Asked.empty());
        EXPECT_EQ(messages.Asked.back().Caption, QStringLiteral("Подтверждение"));
        EXPECT_EQ(messages.Asked.back().Text, QStringLiteral("Удалить дегазационную трубу №2?"));
        EXPECT_EQ(W(4)->Pipes().Count(), yes ? 4 : 5);
    }
    // With gas pipe 2 gone, row 3 now holds gas pipe 5 and stays selected on the gas page.
    EXPECT_EQ(Items(form->PipesBox()).last(), QStringLiteral("Газопровод №5"));
    EXPECT_EQ(form->PipeIndex(), 3);
    EXPECT_EQ(form->ParamsBook()->currentIndex(), 1);
}

TEST_F(PipeEditor, DeviceListWithFilterAndItsActions)
{
    TEditPipeForm* form = Open(1);
    EXPECT_EQ(Items(form->FilterBox()), (QStringList{"Все устройства", "Насосы", "Гидроредукторы", "Задвижки",
                                                     "Краны", "Резервуары (БРС)", "Дегазационная скважина"}));
    QStringList lines;
    // The expected lines come from the document's own fill with no kind filter, so the list must
    // match it entry for entry.
    doc->FillPipeDeviceList(*W(1), std::nullopt, true, lines, 0);
    EXPECT_EQ(Items(form->DeviceList()), lines);
    EXPECT_EQ(form->ShownDevices()->Count(), 2);
    EXPECT_FALSE(form->EditButton()->isEnabled());
    EXPECT_FALSE(form->DeleteButton()->isEnabled());

    struct Case {
        int filter, kind, count;
    };
    // Each filter index maps to a device kind: Add passes that kind as the hint, with no device
    // and the fire pipe. Working 1 has one pump, one gate, no crane and no slit.
    for (const Case& c : {Case{1, dkPump, 1}, Case{3, dkGate, 1}, Case{4, dkCrane, 0}, Case{6, dkSlit, 0}}) {
        form->FilterBox()->setCurrentIndex(c.filter);
        Q_EMIT form->FilterBox()->activated(c.filter);
        EXPECT_EQ(form->DeviceList()->count(), c.count) << c.filter;
        EXPECT_EQ(form->ShownDevices()->Count(), c.count);
        deviceCalls.clear();
        form->AddButton()->click();
        ASSERT_EQ(deviceCalls.size(), 1u);
        EXPECT_EQ(deviceCalls[0].Hint, c.kind);
        EXPECT_EQ(deviceCalls[0].Device, nullptr);
        EXPECT_EQ(deviceCalls[0].Pipe, Fire(1));
    }
    form->FilterBox()->setCurrentIndex(0);
    Q_EMIT form->FilterBox()->activated(0);

    // "Правка" and a double click open the selected device.
    form->DeviceList()->setCurrentRow(1);
    EXPECT_TRUE(form->EditButton()->isEnabled());
    TDevice* second = form->ShownDevices()->GetItem(1);
    deviceCalls.clear();
    // "Правка" and the double click each open the dialog once, both with the second device and
    // hint 0.
    form->EditButton()->click();
    Q_EMIT form->DeviceList()->itemDoubleClicked(form->DeviceList()->item(1));
    ASSERT_EQ(deviceCalls.size(), 2u);
    for (const TDeviceCall& call : deviceCalls) {
        EXPECT_EQ(call.Device, second);
        EXPECT_EQ(call.Hint, 0);
    }
    EXPECT_EQ(form->DeviceList()->currentRow(), 1);

    // A device added by the dialog is selected.
    deviceStep = [this](TDevice*& d) {
        d = new TGate(W(1), Fire(1));
        d->SetNumber(9);
        d->SetPosition(0.9);
    };
    form->AddButton()->click();
    // Cleared so later dialog calls leave the device alone.
    deviceStep = {};
    EXPECT_EQ(form->ShownDevices()->Count(), 3);
    EXPECT_EQ(form->DeviceList()->currentRow(), 2);

    // Deleting asks with the model, or the number without one.
    struct Delete {
        int row;
        const char* question;
        TMessageAnswer answer;
        int left;
    };
    // The No answer keeps three; the gate with a model is named by its model in quotes; the pump
    // has none and is named by its number. Gate 9 is left.
    const Delete deletes[] = {
        {0, "Удалить Задвижка \"ЗКЛ-150\"?", TMessageAnswer::No, 3},
        {0, "Удалить Задвижка \"ЗКЛ-150\"?", TMessageAnswer::Yes, 2},
        {0, "Удалить Насос 3?", TMessageAnswer::Yes, 1},
    };
    for (const Delete& d : deletes) {
        form->DeviceList()->setCurrentRow(d.row);
        messages.Answers.push_back(d.answer);
        form->DeleteButton()->click();
        EXPECT_EQ(messages.Asked.back().Text, QString::fromUtf8(d.question));
        EXPECT_EQ(messages.Asked.back().Caption, QStringLiteral("Подтверждение"));
        EXPECT_EQ(Fire(1)->Devices().Count(), d.left);
        EXPECT_EQ(form->DeviceList()->count(), d.left);
    }
}

// Deleting a listed device, or the working itself, outside the editor must leave it doing nothing
// on any button or repaint.
TEST_F(PipeEditor, FreedDevicesAndWorkingsAreNeverTouched)
{
    TEditPipeForm* form = Open(1);
    // A listed device deleted elsewhere (the equipment panel).
    form->DeviceList()->setCurrentRow(0);
    // The form notices the deletion: the freed device reads back as null, and Edit and Delete then
    // call no dialog and ask nothing.
    delete form->ShownDevice(0);
    EXPECT_EQ(form->ShownDevice(0), nullptr);
    form->EditButton()->click();
    form->DeleteButton()->click();
    form->PartsBox()->repaint();
    EXPECT_TRUE(deviceCalls.empty());
    EXPECT_TRUE(messages.Asked.isEmpty());

    // The working itself freed: whatever is clicked does nothing.
    form->DeviceList()->setCurrentRow(1);
    // Deleting the working unbinds the form and drops its shown devices.
    delete W(1);
    EXPECT_EQ(form->Branch(), nullptr);
    EXPECT_EQ(form->ShownDevice(1), nullptr);
    form->PipesBox()->setCurrentRow(1);
    Q_EMIT form->LocationBox()->activated(plThrough);
    form->AddButton()->click();
    form->EditButton()->click();
    form->ProjectedBox()->click();
    form->ColorButton()->click();
    form->PartsBox()->repaint();
    EXPECT_TRUE(deviceCalls.empty());
    EXPECT_TRUE(paletteAsked.empty());
    // The user coming back finds it bound to nothing, until bound again.
    QApplication::setActiveWindow(frame.get());
    QApplication::processEvents();
    EXPECT_FALSE(form->LocationBox()->isEnabled());
    EXPECT_FALSE(form->DiameterBox()->isEnabled());
    EXPECT_FALSE(form->AddButton()->isEnabled());
    EXPECT_EQ(form->PipesBox()->count(), 0);
    EXPECT_TRUE(form->CloseButton()->isEnabled());
    // Binding again to working 2 restores its three pipes and the location box.
    form->SetBranch(W(2), doc);
    EXPECT_TRUE(form->LocationBox()->isEnabled());
    EXPECT_EQ(form->PipesBox()->count(), 3);
}

// The colour button opens the palette at the pipe's colour and applies the answer with a schema
// redraw; the colours button runs the diameter colour editor once.
TEST_F(PipeEditor, ColourButtonRecoloursTheDiameter)
{
    TEditPipeForm* form = Open(2);
    const TColor before = Fire(2)->Color();
    paletteAnswers.push_back(TColor(0x00336699));
    form->ColorButton()->click();
    ASSERT_EQ(paletteAsked.size(), 1u);
    EXPECT_EQ(paletteAsked[0].Start, before);
    EXPECT_EQ(Fire(2)->Color(), TColor(0x00336699));
    EXPECT_TRUE(SchemaRedrawnAsItWas());
    form->ColorsButton()->click();
    EXPECT_EQ(colourEditorCalls, 1);
}

// ---- the parts strip --------------------------------------------------------------------------

TEST_F(PipeEditor, StripDrawsTheBarPartsAndMarker)
{
    TEditPipeForm* form = Open(1);
    const QImage strip = Strip(form);
    const int w = form->PartsBox()->width();
    const int mid = form->PartsBox()->height() / 2;
    const QColor colour = ColorToQColor(Fire(1)->Color());
    // PipeStripX maps a fraction of the working to a pixel of the strip; at 0.4 the middle row is
    // the laid fire pipe's colour.
    EXPECT_EQ(strip.pixelColor(PipeStripX(0.4, w), mid), colour);
    // The part dimension lines above the bar and the pipe's below, in
    // their colours.
    auto anyOf = [&](int x1, int x2, int y1, int y2, QColor c) {
        // True if any pixel in the inclusive rectangle has the colour.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (strip.pixelColor(x, y) == c)
                    return true;
        return false;
    };
    const QColor shadow = ColorToQColor(clBtnShadow);
    // The parts' lines run in button shadow 19 to 22 pixels above the middle; the pipe's run in
    // black as far below it.
    EXPECT_TRUE(anyOf(PipeStripX(0.05, w), PipeStripX(0.15, w), mid - 22, mid - 19, shadow));
    EXPECT_TRUE(anyOf(PipeStripX(0.3, w), PipeStripX(0.5, w), mid + 19, mid + 22, QColor(Qt::black)));
    // Through pipe: no marker. From the begin node: at the end, only while active.
    EXPECT_TRUE(form->PartsBox()->MarkerRect().isNull());
    // SetExtent(2, 0.8) sets the end, making the pipe [0, 0.8], laid from the begin, with its
    // marker on the end.
    Fire(1)->SetExtent(2, 0.8);
    form->PartsBox()->repaint();
    const QRect marker = form->PartsBox()->MarkerRect();
    ASSERT_FALSE(marker.isNull());
    EXPECT_EQ(marker.center().x(), PipeStripX(0.8, w));
    // The marker's raised frame shows only while the window is active.
    const QPoint frameProbe(marker.left(), mid - 12);
    EXPECT_EQ(Strip(form).pixelColor(frameProbe), QColor(Qt::white));
    QApplication::setActiveWindow(frame.get());
    QApplication::processEvents();
    EXPECT_EQ(Strip(form).pixelColor(frameProbe), ColorToQColor(clBtnFace));
}

// A projected pipe's bar alternates white and its colour; an unlaid pipe's track shows its text
// instead of a bar.
TEST_F(PipeEditor, StripStripesProjectedPipesAndNamesAbsentOnes)
{
    TEditPipeForm* form = Open(2);
    const int w = form->PartsBox()->width();
    const int mid = form->PartsBox()->height() / 2;
    Fire(2)->SetProjected(true);
    const QImage striped = Strip(form);
    const int x0 = PipeStripX(0.3, w);
    int white = 0, coloured = 0;
    // Over 48 pixels from just inside the begin at 0.3, more than 4 white and more than 30
    // coloured pixels mean stripes, not a plain bar.
    for (int x = x0 + 2; x < x0 + 50; ++x) {
        const QColor c = striped.pixelColor(x, mid);
        white += c == QColor(Qt::white);
        coloured += c == ColorToQColor(Fire(2)->Color());
    }
    EXPECT_GT(white, 4);
    EXPECT_GT(coloured, 30);
    // Not laid: the pipe's text in the track, no bar.
    form->PipesBox()->setCurrentRow(pkAir);
    const QImage absent = Strip(form);
    int dark = 0;
    // Pixels with lightness under 100 inside the 15-pixel margins come from the drawn text.
    for (int x = 15; x < w - 15; ++x)
        dark += absent.pixelColor(x, mid).lightness() < 100;
    EXPECT_GT(dark, 20);
}

// Dragging the marker moves the free end of the pipe but never past a device, which would leave it
// off the pipe.
TEST_F(PipeEditor, DraggingTheMarkerStopsAtTheDevices)
{
    struct Case {
        double begin, end, to;
        int end_;
        double want;
    };
    // Working 1 has devices at 0.2 and 0.6.
    const Case cases[] = {
        {0, 0.8, 0.9, 2, 0.9},
        {0, 0.8, 0.3, 2, 0.6},
        {0.1, 1, 0.15, 1, 0.15},
        {0.1, 1, 0.5, 1, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to);
        // The extent is first widened to [0, 1], then the end and begin are set, so each case
        // starts from a known extent whatever the last left.
        Fire(1)->SetExtent(1, 0);
        Fire(1)->SetExtent(2, 1);
        Fire(1)->SetExtent(2, c.end);
        Fire(1)->SetExtent(1, c.begin);
        TEditPipeForm* form = Open(1);
        TPipePartsBox* box = form->PartsBox();
        const QRect marker = box->MarkerRect();
        ASSERT_FALSE(marker.isNull());
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, marker.center());
        EXPECT_TRUE(box->Dragging());
        // The strip keeps 15-pixel margins on both sides; for a 430-pixel box, 0.3 gives 15 +
        // round(400 × 0.3) = 135.
        const int x = 15 + RoundInt((box->width() - 30) * c.to);
        QTest::mouseMove(box, QPoint(x, marker.center().y()));
        // QTest::mouseMove sends no held buttons, so a move with the left button held is sent
        // directly for the drag to see it.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, marker.center().y()), box->mapToGlobal(QPointF(x, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(x, marker.center().y()));
        EXPECT_FALSE(box->Dragging());
        // End 1 reads the begin and end 2 the end; 0.01 allows for the pixel-to-fraction rounding.
        EXPECT_NEAR(c.end_ == 1 ? Fire(1)->Begin() : Fire(1)->End(), c.want, 0.01);
        EXPECT_TRUE(SchemaRedrawnAsItWas());
    }
}

// At full zoom, selecting a device scrolls the strip so the device is in view.
TEST_F(PipeEditor, SelectingADeviceScrollsTheZoomedStrip)
{
    TEditPipeForm* form = Open(1);
    EXPECT_FALSE(form->OffsetBar()->isEnabled());
    // Zoomed to the largest size, the strip outgrows its clip and the offset bar turns on.
    form->SizeBar()->setValue(form->SizeBar()->maximum());
    EXPECT_TRUE(form->OffsetBar()->isEnabled());
    EXPECT_EQ(form->PartsBox()->width(), form->SizeBar()->maximum());
    form->DeviceList()->setCurrentRow(1); // the pump at 0.6
    const int v = RoundInt((form->PartsBox()->width() - 30) * 0.6);
    const int client = form->PartsClip()->width();
    // The offset puts the pump 30 pixels inside the clip's right edge, limited by the bar's
    // maximum.
    EXPECT_EQ(form->OffsetBar()->value(), std::min(form->OffsetBar()->maximum(), v - client + 30));
    // The strip sits 2 pixels in from the clip's left, shifted left by the offset.
    EXPECT_EQ(form->PartsBox()->x(), 2 - form->OffsetBar()->value());
    form->DeviceList()->setCurrentRow(0); // the gate at 0.2, left of the view
    // The gate lies left of the view, so the offset becomes its own position and brings it to the
    // left margin.
    EXPECT_EQ(form->OffsetBar()->value(), RoundInt((form->PartsBox()->width() - 30) * 0.2));
}

} // namespace

TEST_F(PipeEditor, ChangesRedrawTheSchemaKeepingItsExtents)
{
    // The probe notices when the schema measures its extents again.
    TSchemaRangeProbe schema(*doc);
    TEditPipeForm* form = Open(1);
    ASSERT_TRUE(schema.Arm());
    Q_EMIT form->LocationBox()->activated(plFromBegin);
    form->ProjectedBox()->click();
    EXPECT_TRUE(SchemaRedrawnAsItWas());
    // Neither editor change made the schema measure again.
    EXPECT_FALSE(schema.Remeasured());
    // A direct extents notification does remeasure, showing the probe can see it.
    doc->State().NotifyViewsChanged(vcSchemaExtents);
    EXPECT_TRUE(schema.Remeasured());
}

// Flow and its refusals behave the same in every locale the number tests cover.
TEST_F(PipeEditor, GasValuesAndLengthsReadAsEveryWindow)
{
    const QString positive = QStringLiteral("Расход и концентрация смеси должны быть больше 0");
    auto* gas = static_cast<TGasPipe*>(W(4)->Pipes()[3]);
    for (const QLocale& locale : TypedNumberLocales()) {
        // The default locale is swapped for this scope, and restored when it ends.
        TDefaultLocale scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        const QString sign = NumberDecimalSign();
        gas->SetFlow(1500);
        TEditPipeForm* form = Open(4, 3);
        // "%.1f", no group separator: the shown text is taken back as it is.
        EXPECT_EQ(form->FlowEdit()->text(), QStringLiteral("1500") + sign + QStringLiteral("0"));
        for (const TTypedNumber& c : TypedNumbers()) {
            errors.clear();
            gas->SetFlow(10);
            form = Open(4, 3);
            form->FlowEdit()->setFocus();
            // setText puts the text in without the key filter, as a paste would.
            form->FlowEdit()->setText(c.Text); // pasted: no key filter
            Enter(form->FlowEdit());
            // No value is an unreadable number, a value of zero or less is refused as
            // non-positive, and any other is stored; both refusals leave the flow at 10.
            if (!c.Value) {
                EXPECT_EQ(errors, QStringList{QStringLiteral("Неверно указано число")}) << c.Text.toStdString();
            } else if (*c.Value <= 0) {
                EXPECT_EQ(errors, QStringList{positive}) << c.Text.toStdString();
            } else {
                EXPECT_TRUE(errors.isEmpty()) << c.Text.toStdString() << errors.join(u'|').toStdString();
                EXPECT_DOUBLE_EQ(gas->Flow(), *c.Value) << c.Text.toStdString();
            }
            if (!c.Value || *c.Value <= 0) {
                EXPECT_EQ(gas->Flow(), 10);
            }
            ShowEditPipeForm(nullptr, nullptr);
        }
        // Typed keys: "," and "." both give the locale's sign.
        form = Open(4, 3);
        // Typing either "," or "." shows the locale's decimal sign, and both commit 2.5.
        for (const char* typed : {"2,5", "2.5"}) {
            Type(form->FlowEdit(), QString::fromLatin1(typed));
            EXPECT_EQ(form->FlowEdit()->text(), QStringLiteral("2") + sign + QStringLiteral("5"));
            Enter(form->FlowEdit());
            EXPECT_DOUBLE_EQ(gas->Flow(), 2.5);
        }
        ShowEditPipeForm(nullptr, nullptr);
    }
}

TEST_F(PipeEditor, AOneAndAHalfKilometrePipeEditedDigitByDigit)
{
    // Working 2 made 1600 m long, its fire pipe laid over the last 1500 m.
    Mine().FindUzel(3)->SetX(1700);
    Fire(2)->SetExtent(1, 0.0625);
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        const QString sign = NumberDecimalSign();
        TEditPipeForm* form = Open(2);
        QLineEdit* edit = form->LengthEdit();
        // The length shows one decimal with the locale's sign.
        ASSERT_EQ(edit->text(), QStringLiteral("1500") + sign + QStringLiteral("0"));
        auto key = [&](Qt::Key k) { QTest::keyClick(KeyTarget(edit), k); };
        auto type = [&](const char* text) {
            for (const char* c = text; *c; ++c)
                QTest::sendKeyEvent(QTest::KeyAction::Click, KeyTarget(edit), Qt::Key_unknown,
                                    QString(QLatin1Char(*c)), Qt::NoModifier);
        };
        // Typed afresh, digit by digit.
        edit->setFocus();
        edit->selectAll();
        QString expected;
        // A typed "." always comes out as the locale's sign.
        for (const char* c : {"1", "5", "0", "0", ".", "5"}) {
            type(c);
            expected += *c == '.' ? QString(sign) : QString::fromLatin1(c);
            ASSERT_EQ(edit->text(), expected);
        }
        Enter(edit);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        // 0.01 allows for the length going through the begin fraction.
        EXPECT_NEAR(Fire(2)->Length(), 1500.5, 0.01);
        EXPECT_EQ(edit->text(), QStringLiteral("1500") + sign + QStringLiteral("5"));
        // The shown text changed a digit at a time, each change committed.
        struct Step {
            std::vector<Qt::Key> keys;
            const char* typed;
            const char* shown; // the sign as "."
            double length;
        };
        // Traced from "1500.5": End, Backspace, "0" gives 1500.0; End and three Backspaces from
        // "1500.0" leave "150", and "2" gives 1502; End, Left, Left stands before the sign,
        // Backspace drops the 2, and "1" gives 1501; Home, Delete gives 501; Home and "1" give
        // 1501 again.
        const Step steps[] = {
            {{Qt::Key_End, Qt::Key_Backspace}, "0", "1500.0", 1500},
            {{Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}, "2", "1502.0", 1502},
            {{Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Backspace}, "1", "1501.0", 1501},
            {{Qt::Key_Home, Qt::Key_Delete}, "", "501.0", 501},
            {{Qt::Key_Home}, "1", "1501.0", 1501},
        };
        for (const Step& st : steps) {
            errors.clear();
            for (Qt::Key k : st.keys)
                key(k);
            type(st.typed);
            Enter(edit);
            const QString shown = QString::fromLatin1(st.shown).replace(u'.', sign);
            EXPECT_TRUE(errors.isEmpty()) << shown.toStdString() << errors.join(u'|').toStdString();
            EXPECT_NEAR(Fire(2)->Length(), st.length, 0.01) << shown.toStdString();
            EXPECT_EQ(edit->text(), shown);
        }
        // Restores the 1500 m pipe, so the next locale starts from the same text.
        Fire(2)->SetExtent(1, 0.0625);
        ShowEditPipeForm(nullptr, nullptr);
    }
}
