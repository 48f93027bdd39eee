/*
 * Tests the check message list: numbered error and warning lines under check headers, clearing by
 * kind, refusing objects of the wrong class, batching view updates, and going from a line to the
 * object it names. Each line stores its object together with that object's kind and number.
 * GotoSource follows the stored node or working through an IMessageTarget, or a device by its
 * number, and shows an information box through the message service when nothing is found.
 * GotoSchema goes by the stored number. The fake target and message service record every call, so
 * the order of jumps and boxes can be compared.
 */
#include "model/mine/Layers.h"
#include "tests/model/support/CheckFixture.h"
#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

namespace {

// Records each jump as text and returns Found from the navigation calls, so a test can make the
// source look missing.
class TFakeTarget : public IMessageTarget {
public:
    bool GotoUzel(TUzel* Node) override
    {
        Went << QStringLiteral("uzel %1").arg(Node->Number());
        return Found;
    }
    bool GotoBranch(TBranch* Working) override
    {
        Went << QStringLiteral("branch %1").arg(Working->Number());
        return Found;
    }
    void GotoDevice(TDevice* Device) override { Went << QStringLiteral("device"); }
    void ShowOnSchema(TMineObject* Object, TMsgKind Kind) override
    {
        Went << QStringLiteral("schema %1 %2").arg(Kind).arg(Object->Number());
    }
    bool Found = true;
    QStringList Went;
};

TEST(CheckMessages, NumberedLinesSectionsAndCounters)
{
    TCheckBed b;
    TUzel* u = b.Node(4);
    TMessageList& l = b.List;
    l.AddCheckLine(QStringLiteral("Проверка номеров узлов ... "));
    // Closing with true appends Ok to the open header line.
    l.CloseCheckSection(true);
    l.AddCheckLine(QStringLiteral("Раздел ... "));
    // Errors and warnings are numbered separately, each from 1.
    l.AddError(QStringLiteral("первая"), u);
    l.AddWarning(QStringLiteral("предупреждение"));
    l.AddError(QStringLiteral("вторая"));
    // Closing with false leaves the header as it is and adds an empty line after the section.
    l.CloseCheckSection(false);
    EXPECT_EQ(TLines(l.Lines()), (QStringList{QStringLiteral("Проверка номеров узлов ... Ok"),
                                      QStringLiteral("Раздел ... "),
                                      QStringLiteral("> [Ошибка 1]: первая"),
                                      QStringLiteral("> [Предупреждение 1]: предупреждение"),
                                      QStringLiteral("> [Ошибка 2]: вторая"), QString()}));
    EXPECT_EQ(l.ErrorCount(), 2);
    EXPECT_EQ(l.WarningCount(), 1);
    // Row 2 is the first error; it carries node 4 as mkUzel.
    EXPECT_EQ(l.Message(2)->Kind, mkUzel);
    EXPECT_EQ(l.Message(2)->Number, 4);
    // Without an object the kind is mkNone and the number -1; row 6 lies past the end and gives
    // nullptr.
    EXPECT_EQ(l.Message(3)->Kind, mkNone);
    EXPECT_EQ(l.Message(3)->Number, -1);
    EXPECT_EQ(l.Message(5)->Kind, mkNone);
    EXPECT_EQ(l.Message(6), nullptr);
}

TEST(CheckMessages, ClearingRemovesOnlyItsOwnLines)
{
    TCheckBed b;
    TMessageList& l = b.List;
    l.AddError(QStringLiteral("a"));
    l.AddFreeNumberLine(QStringLiteral("f1"), nullptr, -1);
    l.AddWarning(QStringLiteral("b"));
    l.AddFreeNumberLine(QStringLiteral("f2"), nullptr, 7);
    l.AddCheckLine(QStringLiteral("c"));
    // Removes only check lines, errors and warnings. Free-number lines stay, and the counters
    // return to zero, so the next error is numbered 1 again.
    l.ClearCheckMessages();
    EXPECT_EQ(TLines(l.Lines()), (QStringList{QStringLiteral("f1"), QStringLiteral("f2")}));
    EXPECT_EQ(l.ErrorCount(), 0);
    EXPECT_EQ(l.WarningCount(), 0);
    EXPECT_EQ(l.rowCount(), 2);
    // The free-number line keeps the first free number it was given.
    EXPECT_EQ(static_cast<const TFreeNumsMsg*>(l.Message(1))->FirstFree, 7);
    l.AddError(QStringLiteral("d"));
    EXPECT_EQ(l.Line(2), QStringLiteral("> [Ошибка 1]: d"));
    l.ClearFreeNumberMessages();
    EXPECT_EQ(TLines(l.Lines()), QStringList{QStringLiteral("> [Ошибка 1]: d")});
    l.AddFreeNumberLine(QStringLiteral("f3"), nullptr, -1);
    l.ClearAll();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.rowCount(), 0);
}

TEST(CheckMessages, ObjectOfAnotherClassIsRefused)
{
    TCheckBed b;
    auto* seam = new TLayer(&b.Mine);
    try {
        // A layer is not a class these lines accept: the call throws and adds nothing.
        b.List.AddError(QStringLiteral("x"), seam);
        FAIL();
    } catch (const EMineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCheckMsg: Передан неверный класс"));
    }
    try {
        b.List.AddFreeNumberLine(QStringLiteral("x"), seam, 1);
        FAIL();
    } catch (const EMineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TFreeNumsMsg: Передан неверный класс"));
    }
    EXPECT_EQ(b.List.Count(), 0);
    EXPECT_EQ(b.List.ErrorCount(), 0);
}

TEST(CheckMessages, ViewsHearOfABatchOnce)
{
    TMessageList l;
    int inserts = 0, rowsSeen = 0;
    QObject::connect(&l, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        ++inserts;
        rowsSeen += last - first + 1;
    });
    {
        // While the update object lives, lines are stored but views are not told, so rowCount
        // stays 0 though Count is 1000. The end of the scope reports all 1000 rows in one signal.
        TMessageUpdate update(l);
        for (int i = 0; i < 1000; ++i)
            l.AddCheckLine(QString::number(i));
        EXPECT_EQ(l.rowCount(), 0);
        EXPECT_EQ(l.Count(), 1000);
    }
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(rowsSeen, 1000);
    EXPECT_EQ(l.rowCount(), 1000);
    EXPECT_EQ(l.data(l.index(999)).toString(), QStringLiteral("999"));
    // The tooltip carries the line text as well.
    EXPECT_EQ(l.data(l.index(5), Qt::ToolTipRole).toString(), QStringLiteral("5"));
    // Outside a batch, each line is signalled at once.
    l.AddCheckLine(QStringLiteral("x"));
    EXPECT_EQ(inserts, 2);
}

TEST(CheckMessages, GotoIsDisabledOnHeadersAndSaysWhatIsMissing)
{
    TCheckBed b;
    TUzel* node = b.Node(5);
    b.Node(6);
    TBranch* working = b.Working(3, 5, 6);
    TMessageList& l = b.List;
    l.AddCheckLine(QStringLiteral("Проверка номеров узлов ... "));
    l.AddError(QStringLiteral("u"), node);
    l.AddError(QStringLiteral("w"), working);
    l.AddFreeNumberLine(QStringLiteral("Номера узлов ..."), nullptr, -1);
    // Header and free-number lines cannot be followed; row 4 is past the end.
    EXPECT_FALSE(l.CanGoto(0));
    EXPECT_TRUE(l.CanGoto(1));
    EXPECT_TRUE(l.CanGoto(2));
    EXPECT_FALSE(l.CanGoto(3));
    EXPECT_FALSE(l.CanGoto(4));

    TFakeTarget target;
    TFakeMessageService boxes;
    l.GotoSource(1, b.Mine, target, boxes);
    l.GotoSource(2, b.Mine, target, boxes);
    l.GotoSchema(1, b.Mine, target);
    EXPECT_EQ(target.Went, (QStringList{QStringLiteral("uzel 5"), QStringLiteral("branch 3"),
                                        QStringLiteral("schema 1 5")}));
    EXPECT_TRUE(boxes.Asked.isEmpty());

    target.Found = false;
    // When the target cannot find the working, an information box says so.
    l.GotoSource(2, b.Mine, target, boxes);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("Выработка не найдена"));
    EXPECT_EQ(boxes.Asked[0].Icon, TMessageIcon::Information);

    // A node deleted meanwhile; a new node may take its address.
    target.Found = true;
    target.Went.clear();
    // Deleting the node clears the line's object. GotoSource then reports it missing without
    // calling the target, even though another node 5 exists.
    delete node;
    b.Node(5);
    l.GotoSource(1, b.Mine, target, boxes);
    EXPECT_TRUE(target.Went.isEmpty());
    ASSERT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(boxes.Asked[1].Text, QStringLiteral("Узел не найден"));
    EXPECT_EQ(l.Message(1)->Obj.Get(), nullptr);
    // The schema goes by number: the new node 5 is shown.
    l.GotoSchema(1, b.Mine, target);
    EXPECT_EQ(target.Went, QStringList{QStringLiteral("schema 1 5")});
    // Header lines do nothing.
    target.Went.clear();
    l.GotoSource(0, b.Mine, target, boxes);
    l.GotoSchema(0, b.Mine, target);
    EXPECT_TRUE(target.Went.isEmpty());
    EXPECT_EQ(boxes.Asked.size(), 2);
}

} // namespace

namespace {

TEST(CheckMessages, DeviceLinesGoByNumberInTheFirePipeList)
{
    TCheckBed b;
    b.Node(1);
    b.Node(2);
    TBranch* w = b.Working(1, 1, 2);
    TDevice* crane = b.Device(w, dkCrane, 77, 0.5);
    auto* gas = new TGasPipe(w);
    // The slit stands on the gas pipe, so its line is of kind mkGasDevice.
    TDevice* slit = b.Device(w, dkSlit, 78, 0.5, gas->IndexInBranch());
    TMessageList& l = b.List;
    l.AddError(QStringLiteral("c"), crane);
    l.AddError(QStringLiteral("s"), slit);
    EXPECT_EQ(l.Message(0)->Kind, mkDevice);
    EXPECT_EQ(l.Message(0)->Number, 77);
    EXPECT_EQ(l.Message(1)->Kind, mkGasDevice);

    struct TTarget : IMessageTarget {
        bool GotoUzel(TUzel*) override { return true; }
        bool GotoBranch(TBranch*) override { return true; }
        void GotoDevice(TDevice* D) override { Devices.push_back(D); }
        void ShowOnSchema(TMineObject* O, TMsgKind Kind) override { Shown.push_back(O); }
        std::vector<TDevice*> Devices;
        std::vector<TMineObject*> Shown;
    } target;
    TFakeMessageService boxes;
    l.GotoSource(0, b.Mine, target, boxes);
    l.GotoSchema(0, b.Mine, target);
    EXPECT_EQ(target.Devices, std::vector<TDevice*>{crane});
    EXPECT_EQ(target.Shown, std::vector<TMineObject*>{crane});
    // Another device now carries the number: the line leads there.
    crane->SetNumber(70);
    TDevice* other = b.Device(w, dkGate, 77, 0.6);
    l.GotoSource(0, b.Mine, target, boxes);
    EXPECT_EQ(target.Devices.back(), other);
    // With no device numbered 77 left, a box reports it.
    other->SetNumber(71);
    l.GotoSource(0, b.Mine, target, boxes);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("Устройство не найдено"));
    // Lines about gas-pipe devices lead nowhere.
    l.GotoSource(1, b.Mine, target, boxes);
    EXPECT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(target.Devices.size(), 2u);
}

} // namespace
