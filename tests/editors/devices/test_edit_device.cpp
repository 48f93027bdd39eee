/*
 * Exercises the device editor dialog and the frame's device commands through the DeviceEditor and
 * DeviceCommands fixtures: opening on a working or a device, the locked lists, number and position
 * entry, duplicating and stepping to neighbours, dragging and zooming the position strip, the
 * unsupported page for gas pipes, and the remembered bounds. Most tests open a form with Form(),
 * drive its widgets directly or by simulated keys, then check the form, the pipes' device lists,
 * the recorded Errors and the view notifications counted by Told. Modal paths register an OnModal
 * handler first and only then call the entry EditDevice, which shows the dialog.
 */
#include "tests/editors/devices/DeviceEditorFixture.h"
#include "tests/support/SchemaRangeProbe.h"
#include "tests/support/TypedNumbers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPainter>
#include <QListWidget>
#include <QScreen>

namespace {

// Shows the widget and makes it the active window, recording a fatal failure if activation never
// arrives; the focus and key checks below depend on an active window.
void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Every entry text of the combo box in list order, so a whole list compares in one EXPECT_EQ.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Add mode on working 6: the lists are filled and the number field already holds a number before
// any user action.
TEST_F(DeviceEditor, AddingShowsTheListsAndTheFirstFreeNumberAtOnce)
{
    auto f = Form(W(6));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Оборудование (** добавление)"));
    EXPECT_EQ(Items(f->KindBox()), (QStringList{"Насос", "Гидроредуктор", "Задвижка", "Кран",
                                                "Резервуар (БРС)", "Пожарная машина"}));
    EXPECT_EQ(Items(f->PipesBox()),
              (QStringList{"Пожарно-оросительный", "Водоотлив", "Воздухопровод", "Газопровод №2"}));
    EXPECT_TRUE(f->KindBox()->isEnabled());
    EXPECT_TRUE(f->BranchBox()->isEnabled());
    // Index 5 is working 6 in the mine's list, so the box opens on the working the form was given.
    EXPECT_EQ(f->BranchBox()->currentIndex(), 5);
    // Nodes 1 to 6 are taken: the first free number without a popup.
    EXPECT_EQ(f->NumberEdit()->text(), QStringLiteral("7"));
    // One free-number lookup, flagged true; the Ctrl+Enter popup below records false, which tells
    // the two paths apart.
    EXPECT_EQ(FreeAsked, QList<bool>{true});
    // Field 3 is the step used by the duplicate buttons; labels 0 and 1 name the nodes the
    // position is counted from.
    EXPECT_EQ(f->PositionEdit(3)->text(), QStringLiteral("50,0 м"));
    EXPECT_EQ(f->PositionLabel(0)->text(), QStringLiteral("от узла 1"));
    EXPECT_EQ(f->PositionLabel(1)->text(), QStringLiteral("от узла 3"));

    // Another working: its pipes and ends, and the document's grid follows.
    f->BranchBox()->setCurrentIndex(3);
    Q_EMIT f->BranchBox()->activated(3);
    EXPECT_EQ(f->Branch(), W(4));
    EXPECT_EQ(f->PipesBox()->count(), 3);
    // Working 4 has no begin node, so the label names the node by role instead of by number.
    EXPECT_EQ(f->PositionLabel(0)->text(), QStringLiteral("от начал. узла"));
    // The choice in the dialog also moves the document's current working.
    EXPECT_EQ(Doc->GetCurrentBranch(), W(4));

    // Editing: the kind and working lists are locked.
    TGate* g = Gate(2, 40, 0.5);
    auto e = Form(W(2), g);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Оборудование (** редактирование)"));
    EXPECT_FALSE(e->KindBox()->isEnabled());
    EXPECT_FALSE(e->BranchBox()->isEnabled());
    EXPECT_EQ(e->KindBox()->currentText(), QStringLiteral("Задвижка"));
    EXPECT_EQ(e->NumberEdit()->text(), QStringLiteral("40"));
    EXPECT_EQ(PageCaption(*e), QStringLiteral("Задвижка"));
}

// The sample's longest comment reads whole: in the tip of the working box,
// whose edit part cuts it with an ellipsis, and in the drop-down list.
TEST_F(DeviceEditor, TheWorkingBoxShowsALongCommentWhole)
{
    // A remark long enough that the closed box must cut it.
    const QString remark = QStringLiteral("Квершлаг главный гор. -640 м (пл. Толмачевский - пл. Болдыревский)");
    W(2)->SetRemark(remark);
    auto f = Form(W(2));
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QComboBox* box = f->BranchBox();
    // The tip carries "№", the number, a spaced dash and the remark; the list row is measured as
    // number, tab and remark, and the drop-down must be at least that wide.
    const QString whole = QStringLiteral("№2  -  ") + remark;
    EXPECT_EQ(box->toolTip(), whole);
    ASSERT_LT(box->width(), box->fontMetrics().horizontalAdvance(whole)) << "the box cuts it";
    EXPECT_GE(box->view()->minimumWidth(), box->fontMetrics().horizontalAdvance(QStringLiteral("2\t") + remark));
    // Another working chosen: its own text.
    box->setCurrentIndex(W(1)->GetIndex());
    EXPECT_EQ(box->toolTip(), QStringLiteral("№1"));
}

// Four ways to reach a gas combination, each of which must land on the unsupported page with its
// message and every input button disabled.
TEST_F(DeviceEditor, GasPipesAndGasKindsOpenOnTheUnsupportedPage)
{
    auto* gasPipe = W(6)->Pipes()[3];
    TDevice* vacuum = CreateDevice(W(6), gasPipe, dkVacuumPump);
    vacuum->SetNumber(70);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TEditDeviceForm>()> open;
    };
    const Case cases[] = {
        {"adding on the gas pipe", [&] { return Form(W(6), nullptr, dkGate, 3); }},
        {"a gas kind hint", [&] { return Form(W(6), nullptr, dkVacuumPump, 0); }},
        {"a gas device", [&] { return Form(W(6), vacuum); }},
        // "&Выбрать" of the pump page has nothing to choose here.
        {"the pump page, then the gas pipe",
         [&] {
             // The pump page's choose button works on a water pipe; switching to the gas pipe
             // afterwards must still swap the page, not only at load.
             auto f = Form(W(6), nullptr, dkPump, 0);
             EXPECT_TRUE(f->ChooseButton()->isEnabled());
             f->SelectPipe(3);
             return f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = c.open();
        EXPECT_EQ(PageCaption(*f), QStringLiteral("Не поддерживается"));
        EXPECT_EQ(f->CurrentPage()->findChild<QLabel*>()->text(),
                  QStringLiteral("Выбранное устройство не поддерживается трубопроводом этого типа"));
        for (QWidget* w :
             {static_cast<QWidget*>(f->OkButton()), static_cast<QWidget*>(f->NumberEdit()),
              static_cast<QWidget*>(f->FreeNumberButton()), static_cast<QWidget*>(f->ChooseButton())})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // OK on this page neither applies nor reports an error.
        f->OkClick();
        EXPECT_TRUE(Errors.isEmpty());
    }
    // Only the vacuum pump created above; no case added a device, and no view was told to redraw.
    EXPECT_EQ(gasPipe->Devices().Count(), 1);
    EXPECT_EQ(Told(vc3D) + Told(vcSchema), 0);

    // Through the entry: looked at, closed, nothing applied.
    TDevice* edited = vacuum;
    // The handler presses Escape and rejects, so the entry returns false and leaves the caller's
    // device pointer as it was.
    OnModal<TEditDeviceForm>([](TEditDeviceForm& f) {
        QTest::keyClick(f.NumberEdit(), Qt::Key_Escape);
        f.reject();
    });
    EXPECT_FALSE(EditDevice(W(6), edited, 0, gasPipe, Doc));
    EXPECT_EQ(edited, vacuum);
}

// Add through the entry: one Return in the number field applies everything and closes the dialog.
TEST_F(DeviceEditor, TheApplyWritesOnceAndRemembersTheKind)
{
    TDevice* added = nullptr;
    OnModal<TEditDeviceForm>([this](TEditDeviceForm& f) {
        // Index 2 of the kind list is the gate.
        f.KindBox()->setCurrentIndex(2);
        Q_EMIT f.KindBox()->activated(2);
        // Working 2 is 50 m long, so 12,5 m from the begin node is 12.5 / 50 = 0.25 of it.
        Type(f, 0, QStringLiteral("12,5м"));
        EXPECT_DOUBLE_EQ(f.EditPosition(), 0.25);
        f.PPZEdit()->setText(QStringLiteral("  П-3 "));
        f.NumberEdit()->setFocus();
        QTest::keyClick(f.NumberEdit(), Qt::Key_Return);
    });
    // The pipe given to the entry receives the device; its pointer comes back through the
    // reference argument.
    ASSERT_TRUE(EditDevice(W(2), added, 0, W(2)->Pipes()[0], Doc));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetKind(), dkGate);
    // Nodes 1 to 6 are taken, so 7 is the first free number.
    EXPECT_EQ(added->Number(), 7);
    // The PPZ text is stored with its surrounding spaces trimmed.
    EXPECT_EQ(added->PPZNumber(), QStringLiteral("П-3"));
    EXPECT_DOUBLE_EQ(added->Position(), 0.25);
    // One apply: the 3D windows and the schema redraw, its extents kept.
    EXPECT_EQ(Views->Heard, (std::vector<unsigned>{vc3D | vcSchema}));
    // The chosen kind is remembered for the next add that comes without a kind hint.
    EXPECT_EQ(LastDeviceKindIndex(), 2);
    // The next add without a hint starts on the gate.
    EXPECT_EQ(Form(W(1))->KindBox()->currentText(), QStringLiteral("Задвижка"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
}

// Number validation on apply and the number field's own key handling.
TEST_F(DeviceEditor, NumberChecksAndKeysOfTheNumberField)
{
    auto f = Form(W(2), nullptr, dkGate);
    ShowActive(*f);
    // Zero is refused: one error, the focus moves back to the number field, nothing is created and
    // the dialog stays open.
    f->NumberEdit()->setText(QStringLiteral("0"));
    f->PPZEdit()->setFocus();
    f->OkButton()->click();
    EXPECT_EQ(Errors, QStringList{QStringLiteral("Указан неверный номер устройства")});
    EXPECT_TRUE(f->NumberEdit()->hasFocus());
    EXPECT_EQ(W(2)->Pipes()[0]->Devices().Count(), 0);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Told(vc3D), 0);

    // The field takes 0 to 1000000 only.
    f->NumberEdit()->clear();
    // Letters are dropped and the value may not pass 1000000: "12a3456789" keeps 123456, since a
    // seventh digit would give 1234567.
    QTest::keyClicks(f->NumberEdit(), QStringLiteral("12a3456789"));
    EXPECT_EQ(f->NumberEdit()->text(), QStringLiteral("123456"));

    // A node's number: the focus goes there and the apply goes on.
    f->NumberEdit()->setText(QStringLiteral("3"));
    f->PPZEdit()->setFocus();
    f->ApplyDevice();
    EXPECT_TRUE(f->NumberEdit()->hasFocus());
    ASSERT_NE(f->Device(), nullptr);
    EXPECT_EQ(f->Device()->Number(), 3);

    // Ctrl+Enter: the popup, and its choice.
    PopupAnswer = 321;
    FreeAsked.clear();
    QTest::keyClick(f->NumberEdit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(FreeAsked, QList<bool>{false});
    QPushButton* free = f->FreeNumberButton();
    // The popup opens at the free-number button's bottom-left corner in global coordinates.
    EXPECT_EQ(FreeAt, free->mapToGlobal(QPoint(0, free->height()))); // below the button
    EXPECT_EQ(f->NumberEdit()->text(), QStringLiteral("321"));
    EXPECT_TRUE(f->isVisible());
    // Escape in the number field closes the dialog with Rejected, even after the earlier apply.
    QTest::keyClick(f->NumberEdit(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Rejected);
}

// Each row gives a working, a typed step and the expected state of both duplicate buttons and of
// the step field.
TEST_F(DeviceEditor, DuplicateButtonsFollowTheStepAndTheWorking)
{
    struct Case {
        int working;
        QString step; // empty: the starting one
        bool left, right, stepEnabled;
    };
    // Working 1 is 30 m, so at 0.5 the device stands at 15 m: a 10 m step fits both ways, 15 m
    // reaches exactly 0 and 30 m, 16 m overshoots both ends and 50 m too.
    const Case cases[] = {
        {5, {}, false, false, false}, // no length
        {1, {}, false, false, true}, // 30 m with the starting 50 m
        {1, QStringLiteral("10"), true, true, true}, // at 0.5, pipe over the whole working
        {1, QStringLiteral("15,0 м"), true, true, true}, // exactly to both ends
        {1, QStringLiteral("16"), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.working << " " << c.step.toStdString());
        auto f = Form(W(c.working));
        ShowActive(*f);
        // Every case starts from the middle of the working so that only the step decides.
        f->SetEditPosition(0.5);
        if (!c.step.isEmpty())
            Type(*f, 3, c.step);
        EXPECT_EQ(f->DuplicateButton(-1)->isEnabled(), c.left);
        EXPECT_EQ(f->DuplicateButton(+1)->isEnabled(), c.right);
        EXPECT_EQ(f->PositionEdit(3)->isEnabled(), c.stepEnabled);
        EXPECT_EQ(f->PositionLabel(3)->isEnabled(), c.stepEnabled);
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
}

// A duplicate first applies the edits to the source, then creates a copy a step away and makes the
// copy the edited device.
TEST_F(DeviceEditor, ADuplicateIsAppliedCopiedAndEditedNext)
{
    TGate* source = Gate(2, 40, 0.5);
    TDevice* edited = source;
    OnModal<TEditDeviceForm>([this, source](TEditDeviceForm& f) {
        // Step 10 m on the 50 m working: 0.5 + 10 / 50 = 0.7 for the copy.
        Type(f, 3, QStringLiteral("10"));
        f.CurrentPage()->findChild<QCheckBox*>()->setChecked(true);
        f.ModelEdit()->setText(QStringLiteral("ЗКЛ-150"));
        f.DuplicateClick(+1);
        TDevice* copy = f.Device();
        ASSERT_NE(copy, source);
        // Both the source and the copy carry the checked box and the typed model.
        EXPECT_TRUE(source->Closed());
        EXPECT_TRUE(static_cast<TGate*>(copy)->Closed());
        EXPECT_EQ(copy->Model(), QStringLiteral("ЗКЛ-150"));
        EXPECT_DOUBLE_EQ(copy->Position(), 0.7);
        // The copy gets the first free number and the field shows it.
        EXPECT_EQ(copy->Number(), 7);
        EXPECT_EQ(f.NumberEdit()->text(), QStringLiteral("7"));
        // Once something has been written, the cancel button offers to close instead.
        EXPECT_EQ(f.CancelButton()->text(), QStringLiteral("Закрыть"));
        // A refused duplicate creates nothing.
        f.NumberEdit()->setText(QStringLiteral("0"));
        f.DuplicateClick(-1);
        EXPECT_EQ(Errors, QStringList{QStringLiteral("Указан неверный номер устройства")});
        EXPECT_EQ(f.Device(), copy);
        f.CancelButton()->click();
    });
    // Closing by that button still returns false, yet both devices stay on the pipe.
    EXPECT_FALSE(EditDevice(W(2), edited, 0, nullptr, Doc));
    EXPECT_EQ(W(2)->Pipes()[0]->Devices().Count(), 2);
}

// Next and previous apply the edits and then load the neighbour in the pipe's position order.
TEST_F(DeviceEditor, PreviousAndNextApplyAndStepAlongThePipe)
{
    // Three gates at 0.2, 0.5 and 0.8, so the middle one has a neighbour on each side.
    TGate* a = Gate(2, 41, 0.2);
    TGate* b = Gate(2, 42, 0.5);
    TGate* c = Gate(2, 43, 0.8);
    auto f = Form(W(2), b);
    EXPECT_TRUE(f->NeighbourButton(-1)->isEnabled());
    EXPECT_TRUE(f->NeighbourButton(+1)->isEnabled());
    f->ModelEdit()->setText(QStringLiteral("М-2"));
    // The model typed for b is written to b before c is loaded; c is last, so next is disabled.
    f->NeighbourClick(+1);
    EXPECT_EQ(b->Model(), QStringLiteral("М-2"));
    EXPECT_EQ(f->Device(), c);
    EXPECT_TRUE(f->NeighbourButton(-1)->isEnabled());
    EXPECT_FALSE(f->NeighbourButton(+1)->isEnabled());
    // Moved before the first: applying resorts, and the step follows the new order.
    f->SetEditPosition(0.1);
    f->NeighbourClick(+1);
    EXPECT_EQ(W(2)->Pipes()[0]->Devices()[0], c);
    EXPECT_EQ(f->Device(), a);
    f->NeighbourClick(-1);
    EXPECT_EQ(f->Device(), c);
    // Previous from the first device leaves the form on it.
    f->NeighbourClick(-1); // clamped to the list
    EXPECT_EQ(f->Device(), c);
    // Four neighbour clicks, four applies, each notifying 3D and schema together and never the
    // extents.
    EXPECT_EQ(Told(vc3D | vcSchema), 4); // one per apply
    EXPECT_EQ(Told(vcSchemaExtents), 0);
}

// How typed positions turn into the marker's fraction, per working.
TEST_F(DeviceEditor, TheStripReadsTypedPositions)
{
    // No begin node: percent, no elevation.
    auto open = Form(W(4));
    ShowActive(*open);
    EXPECT_EQ(open->PositionEdit(0)->text(), QStringLiteral("0,0 %"));
    EXPECT_EQ(open->PositionEdit(1)->text(), QStringLiteral("100,0 %"));
    EXPECT_TRUE(open->PositionEdit(2)->text().isEmpty());
    EXPECT_EQ(open->PositionLabel(0)->text(), QStringLiteral("от начал. узла"));
    // 30 % gives 0.3 and the other end then reads 70 %.
    Type(*open, 0, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(open->EditPosition(), 0.3);
    EXPECT_EQ(open->PositionEdit(1)->text(), QStringLiteral("70,0 %"));
    open->close();

    auto f = Form(W(2));
    ShowActive(*f);
    Type(*f, 0, QStringLiteral("12,5м"));
    EXPECT_DOUBLE_EQ(f->EditPosition(), 0.25);
    // The remaining length is 50 - 12.5 = 37.5 m.
    EXPECT_EQ(f->PositionEdit(1)->text(), QStringLiteral("37,5 м"));
    // 120 m is past the 50 m working and clamps to the end.
    Type(*f, 0, QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(f->EditPosition(), 1.0);
    EXPECT_FALSE(f->PositionEdit(2)->isEnabled()); // level working
    f->close();

    // Above both end nodes: the higher node's end.
    auto s = Form(W(3));
    ShowActive(*s);
    EXPECT_TRUE(s->PositionEdit(2)->isEnabled());
    Type(*s, 2, QStringLiteral("0"));
    // The marker goes to the higher node's end, and the field shows that end's level instead of
    // the typed value.
    EXPECT_DOUBLE_EQ(s->EditPosition(), 1.0);
    EXPECT_EQ(s->PositionEdit(2)->text(), QStringLiteral("-70,0 м"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
}

// Enter and Escape in a position field stay inside it instead of closing the dialog.
TEST_F(DeviceEditor, EnterAndEscStayInAPositionEdit)
{
    auto f = Form(W(2));
    ShowActive(*f);
    QLineEdit* e = f->PositionEdit(0);
    e->setFocus();
    const QString before = e->text();
    QTest::keyClicks(e, QStringLiteral("xyz"));
    // Escape restores the previous text and selects all of it.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(e->text(), before);
    EXPECT_EQ(e->selectedText(), before);
    EXPECT_TRUE(f->isVisible());
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("20"));
    // Return reads 20 m of 50 m as 0.4, keeps the focus and the dialog, and creates no device.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(e->hasFocus());
    EXPECT_DOUBLE_EQ(f->EditPosition(), 0.4);
    EXPECT_EQ(W(2)->Pipes()[0]->Devices().Count(), 0);
}

// Each unreadable entry gives exactly one error, whether it is left with Return or by clicking OK.
TEST_F(DeviceEditor, AnUnreadablePositionIsReportedOnce)
{
    struct Case {
        int working;
        const char* text;
        bool leaveForOk;
    };
    // Working 5 has no length, so even a metre value cannot be read there; "9q" is left by the OK
    // button.
    for (const Case& c :
         {Case{5, "5м", false}, Case{2, "%", false}, Case{2, "abc", false}, Case{2, "9q", true}}) {
        SCOPED_TRACE(c.text);
        Errors.clear();
        auto f = Form(W(c.working), nullptr, dkGate);
        ShowActive(*f);
        QLineEdit* e = f->PositionEdit(0);
        e->setFocus();
        e->selectAll();
        // Characters are sent one at a time as key events carrying their text.
        for (QChar ch : QString::fromUtf8(c.text))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        if (c.leaveForOk)
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        else
            QTest::keyClick(e, Qt::Key_Return);
        // Only one message, even when the OK click also leaves the field.
        EXPECT_EQ(Errors, QStringList{QStringLiteral("Неверно указано число")});
        // The field keeps the focus with its whole text selected, and nothing is created.
        EXPECT_TRUE(e->hasFocus());
        EXPECT_EQ(e->selectedText(), e->text());
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(W(c.working)->Pipes()[0]->Devices().Count(), 0);
    }
}

// The strip maps mouse x to the position inside a 10-pixel margin on each side.
TEST_F(DeviceEditor, DraggingTheMarker)
{
    auto f = Form(W(2));
    ShowActive(*f);
    TDevicePosBox* box = f->DevPosBox();
    // The inner width; x = 10 + w / 2 is the middle, read as 0.5 within one pixel's fraction.
    const int w = box->width() - 20;
    const int mid = box->height() / 2;
    // Outside the inner area nothing moves.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, mid));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, mid));
    EXPECT_DOUBLE_EQ(f->EditPosition(), 0.0);
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10 + w / 2, mid));
    EXPECT_NEAR(f->EditPosition(), 0.5, 1.0 / w);
    // A move far past the right edge while the button is held clamps to 1.0.
    QMouseEvent beyond(QEvent::MouseMove, QPointF(box->width() + 50, mid),
                       box->mapToGlobal(QPointF(box->width() + 50, mid)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(box, &beyond);
    EXPECT_DOUBLE_EQ(f->EditPosition(), 1.0);
    // Past the left edge clamps to 0.0.
    QMouseEvent before(QEvent::MouseMove, QPointF(-40, mid), box->mapToGlobal(QPointF(-40, mid)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &before);
    EXPECT_DOUBLE_EQ(f->EditPosition(), 0.0);
    // Release ends the drag and writes the position into the field.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-40, mid));
    EXPECT_FALSE(box->Dragging());
    EXPECT_EQ(f->PositionEdit(0)->text(), QStringLiteral("0,0 м"));
}

// Zooming the strip keeps the marker's screen place, and loading a device scrolls it into view.
TEST_F(DeviceEditor, ZoomKeepsTheMarkerInPlaceAndLoadingScrollsToIt)
{
    TGate* far = Gate(2, 40, 0.95);
    TGate* near = Gate(2, 41, 0.05);
    auto f = Form(W(2), near);
    ShowActive(*f);
    QScrollBar* size = f->SizeBar();
    // The zoom bar starts at its minimum and goes up to 7 times it; unzoomed, the scroll bar and
    // its label are disabled.
    EXPECT_EQ(size->value(), size->minimum());
    EXPECT_EQ(size->maximum(), 7 * size->minimum());
    EXPECT_FALSE(f->DeltaBar()->isEnabled());
    EXPECT_FALSE(f->DeltaLabel()->isEnabled());
    f->SetEditPosition(0.3);
    auto markerOnScreen = [&] {
        // Screen x of the marker: the box's offset plus its place inside the box's inner width.
        return f->DevPosBox()->x() + StripX(f->EditPosition(), f->DevPosBox()->width() - 20);
    };
    const int before = markerOnScreen();
    size->setFocus();
    // Zoom 4 times enables scrolling, and the marker moves by at most a pixel.
    size->setValue(4 * size->minimum());
    EXPECT_TRUE(f->DeltaBar()->isEnabled());
    EXPECT_TRUE(f->DeltaLabel()->isEnabled());
    EXPECT_NEAR(markerOnScreen(), before, 1);
    // The far device comes into view when loaded.
    f->NeighbourClick(+1);
    ASSERT_EQ(f->Device(), far);
    const int x = markerOnScreen();
    EXPECT_GE(x, 0);
    EXPECT_LT(x, f->DevPosPanel()->width());
}

// With neither a working nor a device the entry throws EDeviceInputError instead of opening.
TEST_F(DeviceEditor, TheEntryRefusesNoWorkingAndNoDevice)
{
    TDevice* none = nullptr;
    try {
        EditDevice(nullptr, none, 0, nullptr, Doc);
        ADD_FAILURE() << "opened";
    } catch (const EDeviceInputError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Параметры ABranch и ADevice не могут одновременно иметь значения nil"));
    }
}

// The first dialog is centred horizontally within 2 pixels; the next one takes the bounds the last
// one was left with.
TEST_F(DeviceEditor, TheFirstDialogIsCentredLaterOnesTakeTheLastBounds)
{
    auto first = Form(W(1));
    ShowActive(*first);
    const QRect screen = first->screen()->availableGeometry();
    EXPECT_NEAR(first->frameGeometry().center().x(), screen.center().x(), 2);
    first->move(first->x() + 40, first->y() + 30);
    const QRect kept = first->geometry();
    first->reject();
    auto second = Form(W(1));
    // Same geometry after moving and rejecting, while the step field starts over at 50 m.
    EXPECT_EQ(second->geometry(), kept);
    EXPECT_EQ(second->PositionEdit(3)->text(), QStringLiteral("50,0 м"));
}

// ---- the frame's commands ------------------------------------------------------------------

class DeviceCommands : public DeviceFrameEditor {
protected:
    // Selects the working and runs the grid click handler, so the frame's device list shows that
    // working's devices.
    void ShowWorking(int number)
    {
        Doc->GotoBranch(W(number), false);
        Doc->BranchGridClick();
    }
};

// The delete question names the kind and the quoted model when there is one, otherwise the number.
TEST_F(DeviceCommands, DeleteAsksWithTheKindAndModelOrNumber)
{
    TGate* named = Gate(2, 40, 0.3);
    named->SetModel(QStringLiteral("ЗКЛ-150"));
    TGate* plain = Gate(2, 41, 0.6);
    EXPECT_EQ(DeleteDeviceQuestion(*named), QStringLiteral("Удалить Задвижка \"ЗКЛ-150\"?"));
    EXPECT_EQ(DeleteDeviceQuestion(*plain), QStringLiteral("Удалить Задвижка 41?"));
    ShowWorking(2);
    QListWidget* list = Frame->DevBox();
    ASSERT_EQ(list->count(), 2);
    // Row 1 is the gate at 0.6; answering No keeps both devices.
    list->setCurrentRow(1);
    Messages.Answers = {TMessageAnswer::No};
    Editors.DeleteDevice(*Frame, *Doc);
    EXPECT_EQ(Messages.Asked.back().Caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(Messages.Asked.back().Text, QStringLiteral("Удалить Задвижка 41?"));
    EXPECT_EQ(W(2)->Pipes()[0]->Devices().Count(), 2);
    // Row 0 is the named gate at 0.3; Yes deletes it and the frame's list drops to one row.
    list->setCurrentRow(0);
    Messages.Answers = {TMessageAnswer::Yes};
    Editors.DeleteDevice(*Frame, *Doc);
    EXPECT_EQ(W(2)->Pipes()[0]->Devices().Count(), 1);
    EXPECT_EQ(W(2)->Pipes()[0]->Devices()[0], plain);
    EXPECT_EQ(list->count(), 1);
}

// Each command path opens the dialog in the expected mode and on the expected page; the handler
// only reads them and rejects.
TEST_F(DeviceCommands, EveryWayInOpensTheDialogOnTheRightDevice)
{
    TGate* gate = Gate(6, 40, 0.3);
    TDevice* vacuum = CreateDevice(W(6), W(6)->Pipes()[3], dkVacuumPump);
    vacuum->SetNumber(71);
    ShowWorking(6);
    struct Case {
        const char* what;
        std::function<void()> run;
        QString caption, page;
    };
    const Case cases[] = {
        {"add", [&] { Editors.AddDevice(*Frame, *Doc); }, QStringLiteral("Оборудование (** добавление)"),
         QStringLiteral("Насос")},
        {"add under a gas filter",
         [&] {
             // The frame's kind filter is set to the vacuum pump's row, so the add starts on a gas
             // kind and lands on the unsupported page.
             Frame->DevTypeBox()->setCurrentIndex(dkVacuumPump);
             Editors.AddDevice(*Frame, *Doc);
         },
         QStringLiteral("Оборудование (** добавление)"), QStringLiteral("Не поддерживается")},
        {"edit the chosen device",
         [&] {
             // Filter row 0 and the first listed device, the gate.
             Frame->DevTypeBox()->setCurrentIndex(0);
             Frame->DevBox()->setCurrentRow(0);
             Editors.EditDevice(*Frame, *Doc);
         },
         QStringLiteral("Оборудование (** редактирование)"), QStringLiteral("Задвижка")},
        {"the document's way in (find, messages) on a gas device", [&] { Doc->GotoDevice(vacuum); },
         QStringLiteral("Оборудование (** редактирование)"), QStringLiteral("Не поддерживается")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString caption, page;
        OnModal<TEditDeviceForm>([&](TEditDeviceForm& f) {
            caption = f.windowTitle();
            page = f.CurrentPage()->Caption();
            f.reject();
        });
        // The handler is armed before each path runs, since every path opens the modal dialog
        // inside the call.
        c.run();
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(page, c.page);
    }
    // Every dialog was rejected, so pipe 0 still holds the gate alone.
    EXPECT_EQ(W(6)->Pipes()[0]->Devices().Count(), 1);
    EXPECT_EQ(W(6)->Pipes()[0]->Devices()[0], gate);
}

// An apply redraws the schema without measuring its extents again.
TEST_F(DeviceEditor, AnApplyRedrawsTheSchemaKeepingItsExtents)
{
    TSchemaRangeProbe schema(*Doc);
    // Armed before the apply so that any remeasurement from then on is seen.
    ASSERT_TRUE(schema.Arm());
    TDevice* added = nullptr;
    OnModal<TEditDeviceForm>([](TEditDeviceForm& f) {
        f.KindBox()->setCurrentIndex(2);
        Q_EMIT f.KindBox()->activated(2);
        Type(f, 0, QStringLiteral("12,5м"));
        f.NumberEdit()->setFocus();
        QTest::keyClick(f.NumberEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(EditDevice(W(2), added, 0, W(2)->Pipes()[0], Doc));
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(schema.Remeasured());
    // The explicit extents notification is seen, so the probe's false reading above carries
    // weight.
    Doc->State().NotifyViewsChanged(vcSchemaExtents);
    EXPECT_TRUE(schema.Remeasured());
}

// On the unsupported page no path writes: not apply, duplicate or neighbour.
TEST_F(DeviceEditor, TheUnsupportedPageNeitherAppliesNorDuplicatesNorMoves)
{
    // Three gas-pipe devices: the middle one leaves room on both sides.
    auto* gasPipe = W(6)->Pipes()[3];
    std::vector<TDevice*> wells;
    for (int i = 0; i < 3; ++i) {
        // Three gas-pipe devices at 0.25, 0.5 and 0.75; the middle one has room on both sides.
        TDevice* d = CreateDevice(W(6), gasPipe, dkSlit);
        d->SetNumber(1028 + i);
        d->SetPosition(0.25 * (i + 1));
        wells.push_back(d);
    }
    auto f = Form(W(6), wells[1]);
    ShowActive(*f);
    ASSERT_EQ(PageCaption(*f), QStringLiteral("Не поддерживается"));
    for (int direction : {-1, +1}) {
        EXPECT_FALSE(f->DuplicateButton(direction)->isEnabled());
        EXPECT_FALSE(f->NeighbourButton(direction)->isEnabled());
    }
    // Moving the marker or typing a step enables nothing either.
    f->SetEditPosition(0.4);
    Type(*f, 3, QStringLiteral("5"));
    for (int direction : {-1, +1}) {
        EXPECT_FALSE(f->DuplicateButton(direction)->isEnabled());
        EXPECT_FALSE(f->NeighbourButton(direction)->isEnabled());
    }
    // Reached anyway (a shortcut, a stale click): nothing is written.
    Mine().SetModified(false, 0);
    f->ModelEdit()->setText(QStringLiteral("другая"));
    for (int direction : {-1, +1}) {
        // Called directly, as a shortcut or stale click would, while the buttons are disabled.
        f->DuplicateClick(direction);
        f->NeighbourClick(direction);
    }
    f->OkClick();
    // Still the same device at 0.5 with no model, the mine unmodified and no view told.
    EXPECT_EQ(f->Device(), wells[1]);
    EXPECT_EQ(gasPipe->Devices().Count(), 3);
    EXPECT_DOUBLE_EQ(wells[1]->Position(), 0.5);
    EXPECT_TRUE(wells[1]->Model().isEmpty());
    EXPECT_FALSE(Mine().Modified());
    EXPECT_EQ(Told(vc3D) + Told(vcSchema), 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    // A water pipe's device on the same working moves again.
    TGate* a = Gate(6, 41, 0.2);
    TGate* b = Gate(6, 42, 0.6);
    // Loading a water-pipe gate leaves the unsupported page and re-enables stepping.
    f->LoadDevice(a);
    EXPECT_NE(PageCaption(*f), QStringLiteral("Не поддерживается"));
    EXPECT_TRUE(f->NeighbourButton(+1)->isEnabled());
    f->NeighbourClick(+1);
    EXPECT_EQ(f->Device(), b);
}

// Position fields read the shared typed-number table under each test locale.
TEST_F(DeviceEditor, PositionEntriesReadNumbersAsEveryWindow)
{
    // Working 2 is 50 m long: metres give the fraction of it.
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        auto f = Form(W(2));
        ShowActive(*f);
        const QString sign = NumberDecimalSign();
        // The step shows the locale's decimal sign.
        EXPECT_EQ(f->PositionEdit(3)->text(), QStringLiteral("50") + sign + QStringLiteral("0 м"));
        for (const TTypedNumber& c : TypedNumbers()) {
            // A unit is part of an entry here; an empty entry types nothing.
            if (c.Text.endsWith(QString::fromUtf8(" м")) || c.Text.isEmpty())
                continue;
            Errors.clear();
            f->SetEditPosition(0.5);
            Type(*f, 0, c.Text);
            if (c.Value) {
                EXPECT_TRUE(Errors.isEmpty()) << c.Text.toStdString();
                // A readable value is metres on the 50 m working, clamped to the working: 25 gives
                // 0.5.
                EXPECT_DOUBLE_EQ(f->EditPosition(), std::clamp(*c.Value / 50, 0.0, 1.0)) << c.Text.toStdString();
            } else {
                EXPECT_EQ(Errors, QStringList{QStringLiteral("Неверно указано число")}) << c.Text.toStdString();
                EXPECT_DOUBLE_EQ(f->EditPosition(), 0.5);
                // After an unreadable entry the position stays at 0.5; Escape restores the field
                // before the next entry.
                QTest::keyClick(f->PositionEdit(0), Qt::Key_Escape);
            }
        }
        Errors.clear();
        // A point is read in every locale, and the remainder uses the locale's sign.
        Type(*f, 0, QString::fromUtf8("12.5 м"));
        EXPECT_DOUBLE_EQ(f->EditPosition(), 0.25);
        EXPECT_EQ(f->PositionEdit(1)->text(), QStringLiteral("37") + sign + QStringLiteral("5 м"));
        // 40 % typed into the end field is counted from the end node: 1 - 0.4 = 0.6.
        Type(*f, 1, QStringLiteral("40,0%"));
        EXPECT_DOUBLE_EQ(f->EditPosition(), 0.6);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
        f->close();
    }
}

// Paints a working row with the list's delegate and checks where the grey separator falls relative
// to the number and the comment.
TEST_F(DeviceEditor, WorkingRowsKeepTheCommentClearOfALongNumber)
{
    // A working with a nine-digit number, wide enough to reach the usual separator place.
    auto* wide = new TBranch(&Mine(), 123456789, 1, 2);
    wide->SetRemark(QStringLiteral("Штрек откаточный"));
    auto f = Form(W(2));
    QComboBox* box = f->BranchBox();
    const QColor separator(160, 160, 160);
    const int textLeft = 19;
    // The usual row keeps its separator 32 pixels into the text; a number
    // that reaches it moves the separator and the comment on.
    for (const TBranch* w : {static_cast<const TBranch*>(W(2)), static_cast<const TBranch*>(wide)}) {
        const int row = Mine().Branches().IndexOf(w);
        QStyleOptionViewItem option;
        option.initFrom(box->view());
        // A 400 by 18 row painted on white with the list's own font.
        option.rect = QRect(0, 0, 400, 18);
        option.font = box->view()->font();
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            box->view()->itemDelegate()->paint(&painter, option, box->model()->index(row, 0));
        }
        int line = -1;
        // The separator is the first column from the text's left where rows 2 and 14 both have the
        // separator grey.
        for (int x = textLeft; x < image.width() && line < 0; ++x)
            if (image.pixelColor(x, 2) == separator && image.pixelColor(x, 14) == separator)
                line = x;
        ASSERT_GT(line, 0) << w->Number();
        if (w == W(2)) {
            // The usual row puts it 32 pixels into the text, at x = 51.
            EXPECT_EQ(line, textLeft + 32);
        }
        // Dark pixels are counted on each side of the line, and any within one pixel of it.
        int before = 0, after = 0, touching = 0;
        for (int x = textLeft; x < image.width(); ++x)
            for (int y = 0; y < 17; ++y)
                if (image.pixelColor(x, y).lightness() < 128) {
                    (x < line ? before : after) += 1;
                    touching += std::abs(x - line) < 2;
                }
        EXPECT_GT(before, 3) << w->Number();
        EXPECT_GT(after, 20) << w->Number();
        // No dark pixel touches the line, so the long number pushed the separator on instead of
        // running into it.
        EXPECT_EQ(touching, 0) << w->Number();
    }
}
