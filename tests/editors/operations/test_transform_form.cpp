// "Трансформация": the dialog's start, its check boxes, the angle edit and the
// dial under keys and mouse, refused numbers and the dial's look on a fake
// document window; the frame's command with OK and Cancel and the grid's
// filter on a real one.
#include "editors/operations/TransformUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/support/EditorsFrame.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SchemaRangeProbe.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "app/grids/MineGrids.h"
#include "editors/EditorsLibrary.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// What the views hear of the document.
struct ViewCalls : IDocumentObserver {
    // Number of ViewsChanged calls.
    int Views = 0;
    // Every change flag heard, ORed together.
    unsigned Changes = 0;
    int ModifiedTold = 0;
    void ViewsChanged(unsigned changes) override
    {
        ++Views;
        Changes |= changes;
    }
    void ModifiedChanged(bool) override { ++ModifiedTold; }
};

// Shared test body for two fixtures. The subclass supplies the document window through Doc, its
// setup through Open, Listed and Close, and the message service the messages reference binds to.
class TransformBase : public ::testing::Test {
protected:
    explicit TransformBase(TFakeMessageService& boxes) : messages(boxes) { }
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Config = &config;
        // Open may fail fatally. Then no mine is built and observed stays false, so TearDown does
        // not remove an observer it never added.
        Open();
        if (HasFatalFailure())
            return;
        IDocumentWindow* doc = &Doc();
        // Three nodes on a line, two workings between them.
        TMine& mine = doc->Mine();
        // Nodes 1, 2 and 3 sit at X 5, 105 and 205, with Y 7 and Z -300.
        for (int i = 0; i < 3; ++i) {
            auto* u = new TUzel(&mine, i + 1);
            u->SetX(5 + 100 * i);
            u->SetY(7);
            u->SetZ(-300);
        }
        for (int i = 0; i < 2; ++i)
            doc->State().SetBranchOnSchema(true, new TBranch(&mine, i + 1, i + 1, i + 2), false);
        // Hook for the subclass once the mine is filled.
        Listed();
        // Modified is cleared and the observer added only after the mine is built, so building it
        // counts as neither a change nor a notification.
        doc->SetModified(false);
        doc->State().AddObserver(&views);
        observed = true;
    }
    void TearDown() override
    {
        if (observed)
            Doc().State().RemoveObserver(&views);
        Close();
        Config = nullptr;
        QLocale::setDefault(QLocale::c());
    }
    // The window the dialog works on, made before the mine is filled in.
    virtual IDocumentWindow& Doc() = 0;
    virtual void Open() { }
    virtual void Listed() { }
    virtual void Close() { }
    // A non-modal dialog on Doc, shown and waited for until exposed. The caller owns it, and it
    // closes when the pointer goes.
    std::unique_ptr<TTransForm> Form()
    {
        auto form = std::make_unique<TTransForm>(Doc());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    TUzel* Node(int number) { return Doc().Mine().FindUzel(number); }
    // Replaces the text key by key, so the edit's validator and handlers see typing rather than a
    // setText.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Keys reach the angle edit through its spin box, as they do a user's.
    static void Type(TTransAngleEdit* angle, const QString& text)
    {
        angle->setFocus();
        angle->selectAll();
        QTest::keyClick(angle, Qt::Key_Backspace);
        QTest::keyClicks(angle, text);
    }
    // A point `radius` pixels from the dial's centre at `degrees`
    // counter-clockwise from straight up.
    static QPoint DialPoint(TTransDial* dial, double degrees, double radius = 50)
    {
        // Up is 0 degrees and angles grow counter-clockwise. For example, 90 degrees at radius 50
        // on a 140-pixel dial gives (20, 70), left of the centre.
        const double a = degrees * M_PI / 180;
        const QPointF c = QRectF(dial->rect()).center();
        return QPoint(int(std::lround(c.x() - radius * std::sin(a))),
                      int(std::lround(c.y() - radius * std::cos(a))));
    }

    TConfig config;
    TFakeMessageService& messages;
    ViewCalls views;
    bool observed = false;
};

using Transform = TOnFakeDocument<TransformBase>;
// The frame's command and the grids on a real document window.
using TransformInFrame = TInEditorsFrame<TransformBase>;

// First in the file: the page and bounds are remembered for the run.
TEST_F(Transform, FirstOpeningCentredOnTheFirstPageThenAsLeft)
{
    {
        auto form = Form();
        EXPECT_EQ(form->Pages()->currentIndex(), TTransForm::MoveScalePage);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(std::abs(form->frameGeometry().center().x() - screen.center().x()), 2);
        form->Pages()->setCurrentIndex(TTransForm::RotatePage);
        form->move(form->pos() + QPoint(40, 30));
        // Lets the move settle before the dialog closes, so the moved placement is what gets
        // remembered.
        QTest::qWait(20);
        form->reject();
    }
    // The page the first dialog closed on is the one the second opens on.
    const auto again = Form();
    EXPECT_EQ(again->Pages()->currentIndex(), TTransForm::RotatePage);
    // Set back before closing so that later dialogs start on the move/scale page.
    again->Pages()->setCurrentIndex(TTransForm::MoveScalePage);
    again->reject();
}

// The selected area is preset only while the node grid is active. The count is 2 selected nodes in
// that area and all 3 in the whole mine; the selected working does not count.
TEST_F(Transform, StartsOnTheAreaOfTheActiveGridWithItsCount)
{
    Node(1)->SetSelected(true);
    Node(3)->SetSelected(true);
    doc->Mine().Branches()[0]->SetSelected(true);
    for (TDocumentGrid grid : {TDocumentGrid::Nodes, TDocumentGrid::Branches, TDocumentGrid::None}) {
        const bool nodes = grid == TDocumentGrid::Nodes;
        // Which grid the fake document reports as active.
        doc->NodeGridActive_ = nodes;
        const auto form = Form();
        EXPECT_EQ(form->SelectedButton()->isChecked(), nodes);
        EXPECT_EQ(form->CountLabel()->text(), nodes ? QStringLiteral("Трансформируемых узлов: 2")
                                                    : QStringLiteral("Трансформируемых узлов: 3"));
        form->reject();
    }
    const auto form = Form();
    // The area's group, and the radio buttons in it.
    auto* area = qobject_cast<QGroupBox*>(form->SelectedButton()->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->title(), QStringLiteral("Область"));
    EXPECT_EQ(form->WholeMineButton()->parentWidget(), area);
    form->SelectedButton()->click();
    EXPECT_EQ(form->CountLabel()->text(), QStringLiteral("Трансформируемых узлов: 2"));
    Node(1)->SetSelected(false);
    Node(3)->SetSelected(false);
    // Going to the whole mine and back makes the label count again after the selection changed.
    // With no node selected it counts 1, the grid's current node.
    form->WholeMineButton()->click();
    form->SelectedButton()->click();
    EXPECT_EQ(form->CountLabel()->text(), QStringLiteral("Трансформируемых узлов: 1"));
    // The texts the fields start with.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->ScaleEdit(i)->text(), QStringLiteral("1"));
        EXPECT_EQ(form->ShiftEdit(i)->text(), QStringLiteral("0"));
    }
    // The Russian locale gives a comma.
    EXPECT_EQ(form->AngleEdit()->Edit()->text(), QStringLiteral("0,0"));
    EXPECT_TRUE(form->Dial()->Valid());
}

// One form, four box combinations: each box enables its three edits, and OK needs at least one box
// checked.
TEST_F(Transform, EachCheckBoxEnablesItsEditsAndOkNeedsOne)
{
    const auto form = Form();
    struct {
        bool Scale, Shift;
    } const cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        form->ScaleBox()->setChecked(c.Scale);
        form->ShiftBox()->setChecked(c.Shift);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(form->ScaleEdit(i)->isEnabled(), c.Scale);
            EXPECT_EQ(form->ShiftEdit(i)->isEnabled(), c.Shift);
        }
        EXPECT_EQ(form->OkButton()->isEnabled(), c.Scale || c.Shift);
    }
}

// An unchecked box reads as identity whatever its edits hold: scale 1 or offset 0. Q is always the
// schema's pixels per metre at the current scale.
TEST_F(Transform, UncheckedBoxesReadAsIdentity)
{
    const auto form = Form();
    form->ScaleEdit(0)->setText(QStringLiteral("2"));
    form->ShiftEdit(0)->setText(QStringLiteral("10"));
    form->ScaleBox()->setChecked(false);
    ASSERT_TRUE(form->ReadParams());
    EXPECT_EQ(form->Params().SX, 1);
    EXPECT_EQ(form->Params().OX, 10);
    form->ScaleBox()->setChecked(true);
    form->ShiftBox()->setChecked(false);
    ASSERT_TRUE(form->ReadParams());
    EXPECT_EQ(form->Params().SX, 2);
    EXPECT_EQ(form->Params().OX, 0);
    EXPECT_DOUBLE_EQ(form->Params().Q, SchemaPixelsPerMetre(TSchemaScale::Current()));
}

TEST_F(Transform, TypedAnglesStepsAndKeys)
{
    const auto form = Form();
    form->Pages()->setCurrentIndex(TTransForm::RotatePage);
    QLineEdit* edit = form->AngleEdit()->Edit();
    // The lone "-" below is accepted as typing but is no number, so the dial turns invalid until a
    // readable angle comes back.
    Type(form->AngleEdit(), QStringLiteral("4x5"));
    EXPECT_EQ(edit->text(), QStringLiteral("45")); // letters never get in
    EXPECT_TRUE(form->Dial()->Valid());
    EXPECT_DOUBLE_EQ(form->Dial()->Angle(), 45);
    Type(form->AngleEdit(), QStringLiteral("-"));
    EXPECT_FALSE(form->Dial()->Valid());
    Type(form->AngleEdit(), QStringLiteral("-12,5"));
    EXPECT_TRUE(form->Dial()->Valid());
    EXPECT_DOUBLE_EQ(form->Dial()->Angle(), -12.5);

    struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
    } const keys[] = {
        {Qt::Key_Up, Qt::NoModifier, "-11,5"},
        {Qt::Key_Up, Qt::ControlModifier, "-11,4"},
        {Qt::Key_Down, Qt::ControlModifier, "-11,5"},
        {Qt::Key_Down, Qt::NoModifier, "-12,5"},
    };
    // Up and Down step by 1, and with Ctrl by 0.1. From -12,5 the keys give -11,5, then -11,4,
    // -11,5 and -12,5.
    for (const auto& k : keys) {
        QTest::keyClick(form->AngleEdit(), k.Key, k.Modifiers);
        EXPECT_EQ(edit->text(), QString::fromUtf8(k.Text));
    }
    EXPECT_DOUBLE_EQ(form->Dial()->Angle(), -12.5);

    // The up-down button by the mouse, plain and with Ctrl.
    Type(form->AngleEdit(), QStringLiteral("0"));
    // The style is asked for the arrow rectangles with an option shaped like the spin box's own,
    // so the clicks hit the arrows under any style.
    QStyleOptionSpinBox option;
    option.initFrom(form->AngleEdit());
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = form->AngleEdit()->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                                QStyle::SC_SpinBoxUp, form->AngleEdit());
    const QRect down = form->AngleEdit()->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                                  QStyle::SC_SpinBoxDown, form->AngleEdit());
    // From 0, the up arrow gives 1; then Ctrl on the down arrow subtracts 0.1, giving 0,9.
    QTest::mouseClick(form->AngleEdit(), Qt::LeftButton, Qt::NoModifier, up.center());
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    QTest::mouseClick(form->AngleEdit(), Qt::LeftButton, Qt::ControlModifier, down.center());
    EXPECT_EQ(edit->text(), QStringLiteral("0,9"));
}

TEST_F(Transform, DraggingOnTheDial)
{
    const auto form = Form();
    form->Pages()->setCurrentIndex(TTransForm::RotatePage);
    TTransDial* dial = form->Dial();
    // A fixed size makes the pixel positions below meaningful.
    dial->setFixedSize(140, 140);
    QLineEdit* edit = form->AngleEdit()->Edit();
    const int changes = form->AngleTextChanges();
    const QPointF c = QRectF(dial->rect()).center();
    struct {
        QPoint At;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
    } const cases[] = {
        {QPoint(int(c.x()), 10), Qt::NoModifier, "0,00"},
        {QPoint(int(c.x()), 130), Qt::NoModifier, "180,00"},
        {QPoint(10, int(c.y())), Qt::NoModifier, "90,00"},
        {QPoint(130, int(c.y())), Qt::NoModifier, "-90,00"},
        {DialPoint(dial, 7), Qt::ControlModifier, "10,00"},
        {DialPoint(dial, 6), Qt::ControlModifier, "5,00"},
        {DialPoint(dial, 2), Qt::ControlModifier, "5,00"},
        {DialPoint(dial, -3), Qt::ControlModifier, "-5,00"},
        {DialPoint(dial, 121), Qt::ControlModifier, "120,00"},
    };
    // Each click sets the angle from the point: top 0, bottom 180, left 90 and right -90. With
    // Ctrl the result lands on a multiple of 5 degrees; the dial shows two decimals.
    for (const auto& k : cases) {
        QTest::mousePress(dial, Qt::LeftButton, k.Modifiers, k.At);
        QTest::mouseRelease(dial, Qt::LeftButton, k.Modifiers, k.At);
        EXPECT_EQ(edit->text(), QString::fromUtf8(k.Text)) << k.At.x() << "," << k.At.y();
    }
    // Shown without going through the edit's own change handling.
    EXPECT_EQ(form->AngleTextChanges(), changes);
    EXPECT_DOUBLE_EQ(dial->Angle(), 120);

    // A drag follows the mouse until the button is let go.
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, QPoint(10, int(c.y())));
    QTest::mouseMove(dial, QPoint(130, int(c.y())));
    EXPECT_EQ(edit->text(), QStringLiteral("-90,00"));
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, QPoint(130, int(c.y())));
    QTest::mouseMove(dial, QPoint(10, int(c.y())));
    EXPECT_EQ(edit->text(), QStringLiteral("-90,00"));

    // The run reads the angle in radians.
    ASSERT_TRUE(form->ReadParams());
    EXPECT_EQ(form->Params().Kind, TTransformKind::Rotate);
    EXPECT_NEAR(form->Params().Angle, -M_PI / 2, 1e-12);
}

// The centre button copies the mine's central point 1 and 2 into the X and Y centre edits. On the
// rotate page ReadParams returns them as OX and OY.
TEST_F(Transform, CentreButtonFillsTheMinesCentralPoint)
{
    doc->Mine().SetCentralPoint(1, 150);
    doc->Mine().SetCentralPoint(2, -30);
    const auto form = Form();
    form->Pages()->setCurrentIndex(TTransForm::RotatePage);
    form->CentreButton()->click();
    EXPECT_EQ(form->CentreEdit(0)->text(), QStringLiteral("150"));
    EXPECT_EQ(form->CentreEdit(1)->text(), QStringLiteral("-30"));
    ASSERT_TRUE(form->ReadParams());
    EXPECT_EQ(form->Params().OX, 150);
    EXPECT_EQ(form->Params().OY, -30);
}

TEST_F(Transform, UnreadableNumbersOnOkKeepTheDialogAndChangeNothing)
{
    struct {
        int Page;
        const char* Edit;
        const char* Text;
    } const cases[] = {
        {TTransForm::MoveScalePage, "ScaleY", ""},    {TTransForm::MoveScalePage, "ShiftZ", "-"},
        {TTransForm::MoveScalePage, "ScaleX", "1-2"}, {TTransForm::RotatePage, "CentreX", "--1"},
        {TTransForm::RotatePage, "CentreY", ","},
    };
    // Each case gets a fresh dialog, with its edit found by object name. OK must show exactly one
    // error, keep the dialog open and put the focus on the offending edit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edit);
        const auto form = Form();
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(c.Edit));
        ASSERT_TRUE(edit);
        form->Pages()->setCurrentIndex(c.Page);
        edit->setText(QString::fromUtf8(c.Text));
        messages.Asked.clear();
        form->OkButton()->setFocus();
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Events were processed first, so the focus change and any closing have happened by now.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Неверно указано число")});
        EXPECT_EQ(QApplication::focusWidget(), edit);
        form->reject();
    }
    // The angle too.
    const auto form = Form();
    form->Pages()->setCurrentIndex(TTransForm::RotatePage);
    form->AngleEdit()->Edit()->setText(QStringLiteral("-"));
    messages.Asked.clear();
    form->OkButton()->click();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Неверно указано число")});
    EXPECT_TRUE(form->AngleEdit()->hasFocus());
    form->reject();
    // After all the refused runs the document is still unmodified and node 1 is still at X 5.
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(Node(1)->GetX(), 5);
}

// Leaving a centre edit with Tab checks it. An unreadable number gives one error and keeps the
// focus; a readable one passes without a message.
TEST_F(Transform, LeavingACentreEditWithAnUnreadableNumberKeepsTheFocus)
{
    const auto form = Form();
    form->Pages()->setCurrentIndex(TTransForm::RotatePage);
    TTransNumberEdit* x = form->CentreEdit(0);
    Type(x, QStringLiteral("1-"));
    messages.Asked.clear();
    QTest::keyClick(x, Qt::Key_Tab);
    // Gives deferred focus handling time to act before the checks.
    QTest::qWait(10);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Неверно указано число")});
    EXPECT_TRUE(x->hasFocus());
    // A readable one lets it go.
    Type(x, QStringLiteral("-1,5"));
    messages.Asked.clear();
    QTest::keyClick(x, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_FALSE(x->hasFocus());
}

TEST_F(TransformInFrame, TheFramesCommandRunsOnOkAndNotOnCancel)
{
    QAction* action = frame->Action(QStringLiteral("actTransform"));
    ASSERT_TRUE(action);
    frame->UpdateActions();
    ASSERT_TRUE(action->isEnabled());

    // Registered before the trigger, so the handler acts on the modal dialog the command opens.
    // Cancel leaves the mine, the flag and the views untouched.
    OnModal<TTransForm>([](TTransForm& f) { f.CancelButton()->click(); });
    action->trigger();
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(views.Views, 0);
    EXPECT_EQ(Node(1)->GetX(), 5);

    // Scale 2 and offset 10 in X over the whole mine.
    const float x2d = Node(2)->GetX2D();
    // New X is 2·X + 10: node 1 goes from 5 to 20 and node 2 from 105 to 220, while Y stays as it
    // was. The schema X follows with the 10 metres turned into pixels.
    OnModal<TTransForm>([](TTransForm& f) {
        f.Pages()->setCurrentIndex(TTransForm::MoveScalePage);
        f.WholeMineButton()->click();
        f.ScaleEdit(0)->setText(QStringLiteral("2"));
        f.ShiftEdit(0)->setText(QStringLiteral("10"));
        f.OkButton()->click();
    });
    action->trigger();
    EXPECT_EQ(Node(1)->GetX(), 20);
    EXPECT_EQ(Node(2)->GetX(), 220);
    EXPECT_EQ(Node(3)->GetY(), 7);
    EXPECT_FLOAT_EQ(Node(2)->GetX2D(), float(2 * x2d + 10 * SchemaPixelsPerMetre(TSchemaScale::Current())));
    EXPECT_TRUE(doc->Modified());
    // One ModifiedChanged and a single ViewsChanged carrying all the flags, not one call per node.
    EXPECT_EQ(views.ModifiedTold, 1);
    EXPECT_EQ(views.Views, 1);
    // The nodes moved: the schema measures itself again, the grids repaint.
    EXPECT_EQ(views.Changes, unsigned(vcGrids | vcSchemaExtents | vc3D));
}

// Moved to negative five-digit coordinates, every X of the node grid is
// written in full: the column widens, and the file keeps its width.
TEST_F(TransformInFrame, FarCoordinatesShowInFullInTheNodeGrid)
{
    auto* grid = qobject_cast<TMineGrid*>(doc->NodeGrid().Widget());
    ASSERT_NE(grid, nullptr);
    const int x = grid->ColumnOfParam(upX);
    const int before = grid->ColumnWidth(x);
    // A shift of -54321,5 puts node 3 at -54321,5 + 205 = -54116,5.
    OnModal<TTransForm>([](TTransForm& f) {
        f.Pages()->setCurrentIndex(TTransForm::MoveScalePage);
        f.WholeMineButton()->click();
        f.ShiftEdit(0)->setText(QStringLiteral("-54321,5"));
        f.OkButton()->click();
    });
    frame->UpdateActions();
    frame->Action(QStringLiteral("actTransform"))->trigger();
    ASSERT_EQ(Node(3)->GetX(), -54321.5 + 205);
    const TTextWidthFunc width = GridTextWidth();
    for (int r = 1; r <= 3; ++r) {
        // Each cell's text must fit the column less 5 px: the cell's grid line and 2 px of padding
        // on each side.
        const QString text = grid->CellText(r, x);
        EXPECT_TRUE(text.startsWith(QStringLiteral("-54"))) << text.toStdString();
        // The cell less its grid line and the text's 2 pixels on either side.
        EXPECT_LE(width(text), grid->ColumnWidth(x) - 5) << text.toStdString();
    }
    EXPECT_GT(grid->ColumnWidth(x), before);
    // Copies the grid's widths into the state's column list, so the widened width is what the
    // document keeps.
    doc->NodeGrid().ReadColumnWidths();
    EXPECT_EQ(doc->State().UzelCols[doc->State().UzelCols.IndexOfParam(upX)].Width, grid->ColumnWidth(x));
}

// The grid's node filter leaves it without a current node.
TEST_F(TransformInFrame, SelectedNodesOrTheCurrentOneOrNothing)
{
    // Swap puts a node's Y into its X here; node 2 goes from X 105 to 7.
    TTransformParams swap;
    swap.Kind = TTransformKind::Swap;
    // No selection: the current node of the grid.
    ASSERT_TRUE(doc->GotoUzel(Node(2)));
    // With nothing selected, only the grid's current node changes; nodes 1 and 3 keep 5 and 205.
    ASSERT_TRUE(ApplyTransform(*doc, false, swap));
    EXPECT_EQ(Node(2)->GetX(), 7);
    EXPECT_EQ(Node(1)->GetX(), 5);
    EXPECT_EQ(Node(3)->GetX(), 205);
    // The selection wins over the current node.
    Node(3)->SetSelected(true);
    // With node 3 selected, only node 3 changes, and node 2 keeps the 7 from the previous swap.
    ASSERT_TRUE(ApplyTransform(*doc, false, swap));
    EXPECT_EQ(Node(3)->GetX(), 7);
    EXPECT_EQ(Node(2)->GetX(), 7);
    Node(3)->SetSelected(false);

    // The grid shows no node (only surface ones, and there are none).
    doc->SetModified(false);
    views.Views = 0;
    // The surface filter leaves the grid with no current node, and nothing is selected, so
    // ApplyTransform has nothing to act on. It returns false, with no modification and no
    // notification.
    doc->SetNodeFilter(TNodeFilter::Surface);
    ASSERT_EQ(doc->GetCurrentUzel(), nullptr);
    EXPECT_FALSE(ApplyTransform(*doc, false, swap));
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(views.Views, 0);
}

TEST_F(Transform, TheDialsLookByPixels)
{
    TTransDial dial;
    dial.setFixedSize(140, 140);
    // Samples at the given angle and radius from 69.5, the middle of a 140-pixel widget, with
    // angles counter-clockwise from up like DialPoint.
    auto pixel = [](const QImage& image, double degrees, double radius) {
        const double a = degrees * M_PI / 180;
        return image.pixelColor(int(69.5 - radius * std::sin(a)), int(69.5 - radius * std::cos(a)));
    };
    // True when any pixel in the box, edges included, meets the predicate.
    auto anyOf = [](const QImage& image, const QRect& box, auto predicate) {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (predicate(image.pixelColor(x, y)))
                    return true;
        return false;
    };
    const QColor sector(0x78, 0xB4, 0xDC);
    const QRect middle(50, 60, 40, 20);

    // A valid 60-degree angle fills the sector from 0 to 60 degrees, so 30 and 55 are inside while
    // -30 and 90 stay white.
    dial.SetAngle(60, true);
    QImage image = dial.grab().toImage();
    // Between the circles: inside the sector, counter-clockwise from the top.
    EXPECT_EQ(pixel(image, 30, 50), sector);
    EXPECT_EQ(pixel(image, 55, 50), sector);
    EXPECT_EQ(pixel(image, -30, 50), QColor(Qt::white));
    EXPECT_EQ(pixel(image, 90, 50), QColor(Qt::white));
    // Blue ticks at the four quarters, 10 px long.
    for (double degrees : {0.0, 90.0, 180.0, 270.0}) {
        EXPECT_EQ(pixel(image, degrees, 58), QColor(Qt::blue)) << degrees;
        EXPECT_NE(pixel(image, degrees, 52), QColor(Qt::blue)) << degrees;
    }
    // The angle in the inner circle, dark on white.
    EXPECT_TRUE(anyOf(image, middle, [](const QColor& c) { return c.lightness() < 100; }));
    EXPECT_FALSE(anyOf(image, middle, [](const QColor& c) { return c.red() > 200 && c.green() < 80; }));

    // A typed angle that is no number: no sector, a red question mark.
    dial.SetAngle(60, false);
    image = dial.grab().toImage();
    EXPECT_EQ(pixel(image, 30, 50), QColor(Qt::white));
    EXPECT_TRUE(anyOf(image, middle, [](const QColor& c) { return c.red() > 200 && c.green() < 80; }));

    // Zero: a single line up from the centre, no sector.
    dial.SetAngle(0, true);
    image = dial.grab().toImage();
    EXPECT_EQ(pixel(image, 5, 50), QColor(Qt::white));
    EXPECT_EQ(pixel(image, -5, 50), QColor(Qt::white));
    EXPECT_NE(pixel(image, 0, 45), QColor(Qt::white));
}

} // namespace

TEST_F(TransformInFrame, TheSchemaMeasuresItsExtentsAgain)
{
    // Armed before the command, so Remeasured reports only what this transform caused.
    TSchemaRangeProbe schema(*doc);
    ASSERT_TRUE(schema.Arm());
    OnModal<TTransForm>([](TTransForm& f) {
        f.Pages()->setCurrentIndex(TTransForm::MoveScalePage);
        f.WholeMineButton()->click();
        f.ShiftEdit(0)->setText(QStringLiteral("10"));
        f.OkButton()->click();
    });
    frame->UpdateActions();
    frame->Action(QStringLiteral("actTransform"))->trigger();
    // Node 1 moves from 5 to 15, proving the run changed node coordinates, which is what should
    // make the schema measure itself again.
    EXPECT_EQ(Node(1)->GetX(), 15);
    EXPECT_TRUE(schema.Remeasured());
}
