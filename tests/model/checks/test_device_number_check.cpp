/*
 * Tests the device number check. Devices on a chain of workings get numbers that repeat, match a
 * node, or are zero, and the lines the check writes are compared in full. Messages go by number
 * and then by working, node and zero messages come before repeats, and the others in a repeat
 * group are named against its first device. The check stops after twenty errors, but only between
 * groups, and it clears the marks of the devices it reached.
 */
#include "tests/model/support/CheckFixture.h"

#include <gtest/gtest.h>

namespace {

const QString kHeader = QStringLiteral("Проверка номеров устройств ... ");
const QString kStop = QStringLiteral("Проверка прервана из-за большого количества ошибок");

QString Repeated(int N, int W, int First)
{
    // Working W's device repeats the number of the group's first device, which stands in working
    // First.
    return QStringLiteral("Номер устройства (%1) в выработке %2 дублирует номер другого устройства в выработке %3")
        .arg(N)
        .arg(W)
        .arg(First);
}
QString LikeNode(int N, int W)
{
    return QStringLiteral("Номер устройства (%1) в выработке %2 дублирует номер узла").arg(N).arg(W);
}
QString Zero(int W)
{
    return QStringLiteral("неверный номер устройства (0) в выработке %1").arg(W);
}

// Nodes 1..Count joined in a chain of workings 1..Count-1.
void Line(TCheckBed& b, int Count)
{
    // Working n joins nodes n and n + 1, so Branches()[k] is working k + 1.
    for (int n = 1; n <= Count; ++n)
        b.Node(n);
    for (int n = 1; n < Count; ++n)
        b.Working(n, n, n + 1);
}

TEST(DeviceNumberCheck, CleanNumbersGiveOk)
{
    TCheckBed b;
    Line(b, 3);
    b.Device(b.Mine.Branches()[0], dkCrane, 100, 0.5);
    b.Device(b.Mine.Branches()[1], dkGate, 101, 0.5);
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    // A clean check leaves one line: the header with Ok appended.
    EXPECT_EQ(b.Lines(), QStringList{kHeader + QStringLiteral("Ok")});
}

TEST(DeviceNumberCheck, NothingWithoutWorkingsOrLists)
{
    TCheckBed b;
    b.Node(1);
    // No workings, or a mask naming no list: nothing at all is written, not even a header.
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    EXPECT_EQ(b.List.Count(), 0);
    Line(b, 3);
    b.Checks.CheckDeviceNumbers(0);
    EXPECT_EQ(b.List.Count(), 0);
}

// Sorted by number, then by working: the device in working 2 is the
// reference of the group.
TEST(DeviceNumberCheck, RepeatedNumbersAgainstTheFirstOfTheGroup)
{
    TCheckBed b;
    Line(b, 10);
    TDevice* d4 = b.Device(b.Mine.Branches()[3], dkCrane, 70, 0.5);
    b.Device(b.Mine.Branches()[1], dkCrane, 70, 0.5);
    TDevice* d9 = b.Device(b.Mine.Branches()[8], dkGate, 70, 0.5);
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    EXPECT_EQ(b.Lines(), (QStringList{kHeader, ErrorLine(1, Repeated(70, 4, 2)),
                                      ErrorLine(2, Repeated(70, 9, 2)), QString()}));
    // Each line points at the device it names, not at the group's first device.
    EXPECT_EQ(b.List.Message(1)->Obj.Get(), d4);
    EXPECT_EQ(b.List.Message(1)->Kind, mkDevice);
    EXPECT_EQ(b.List.Message(2)->Obj.Get(), d9);
    EXPECT_EQ(d4->Order(), 1);
}

TEST(DeviceNumberCheck, NodeNumbersAndZero)
{
    TCheckBed b;
    Line(b, 4);
    b.Node(3); // a second node numbered 3
    b.Node(0);
    b.Device(b.Mine.Branches()[0], dkCrane, 3, 0.5);
    // Device 0 on working 3 draws two lines, a zero line and a node line for node 0; number 0
    // sorts before 3.
    b.Device(b.Mine.Branches()[2], dkCrane, 0, 0.5);
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    EXPECT_EQ(b.Lines(), (QStringList{kHeader, ErrorLine(1, Zero(3)), ErrorLine(2, LikeNode(0, 3)),
                                      ErrorLine(3, LikeNode(3, 1)), QString()}));
}

TEST(DeviceNumberCheck, MaskChoosesTheLists)
{
    TCheckBed b;
    Line(b, 3);
    b.Device(b.Mine.Branches()[0], dkCrane, 50, 0.5);
    b.Device(b.Mine.Branches()[1], dkCrane, 50, 0.5, 1); // drainage pipe
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    EXPECT_EQ(b.List.ErrorCount(), 0);
    // The first run wrote its Ok header, so mid(1) drops that line. With the drainage list added,
    // the two 50s repeat.
    b.Checks.CheckDeviceNumbers(pmFirePipe | pmDrainage);
    EXPECT_EQ(TLines(b.List.Lines()).mid(1),
              (QStringList{kHeader, ErrorLine(1, Repeated(50, 2, 1)), QString()}));
}

// 19 errors against nodes, then a group of five equal numbers: the limit is
// looked at only between groups.
TEST(DeviceNumberCheck, LastGroupMayPassTheLimit)
{
    TCheckBed b;
    Line(b, 21);
    QStringList expected{kHeader};
    for (int i = 1; i <= 19; ++i) {
        b.Device(b.Mine.Branches()[i - 1], dkGate, i, 0.5);
        expected << ErrorLine(i, LikeNode(i, i));
    }
    for (int k = 0; k < 5; ++k)
        b.Device(b.Mine.Branches()[k], dkCrane, 500, 0.7);
    // The group of five gives four repeats against working 1, reaching 23 errors before the limit
    // is looked at.
    for (int k = 1; k < 5; ++k)
        expected << ErrorLine(19 + k, Repeated(500, k + 1, 1));
    expected << kStop << QString();
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    EXPECT_EQ(b.Lines(), expected);
}

TEST(DeviceNumberCheck, StopsAtTwentyErrors)
{
    TCheckBed b;
    Line(b, 30);
    for (int i = 1; i <= 25; ++i)
        b.Device(b.Mine.Branches()[i - 1], dkGate, i, 0.5);
    // 27 devices in all: 25 node clashes and the pair numbered 900.
    b.Device(b.Mine.Branches()[0], dkCrane, 900, 0.6);
    b.Device(b.Mine.Branches()[1], dkCrane, 900, 0.6);
    TFakeProgress progress;
    b.Checks.SetProgress(&progress);
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    const QStringList lines = b.Lines().L;
    // Header, twenty errors, the stop line and the closing empty line.
    ASSERT_EQ(lines.size(), 1 + 20 + 2);
    EXPECT_EQ(lines[20], ErrorLine(20, LikeNode(20, 20)));
    EXPECT_EQ(lines[21], kStop);
    // Progress still reaches the full device count, and the busy count is back at zero.
    EXPECT_EQ(progress.Position, 27);
    EXPECT_EQ(b.Busy, 0);
}

// Numbers in no order, negative ones and numbers far apart: the messages
// still go by number, then by working.
TEST(DeviceNumberCheck, NumbersInAnyOrderAreReportedInTheirOrder)
{
    TCheckBed b;
    Line(b, 8);
    b.Node(5000000);
    b.Node(-70000);
    const int numbers[] = {5000000, 0, -70000, 3, 5000000, -70000, 70000, 2};
    for (int i = 0; i < 8; ++i)
        b.Device(b.Mine.Branches()[6 - i % 7], dkCrane, numbers[i], 0.1 + 0.1 * i);
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    EXPECT_EQ(b.Lines(),
              (QStringList{kHeader, ErrorLine(1, LikeNode(-70000, 2)), ErrorLine(2, LikeNode(-70000, 5)),
                           ErrorLine(3, Zero(6)), ErrorLine(4, LikeNode(2, 7)), ErrorLine(5, LikeNode(3, 4)),
                           ErrorLine(6, LikeNode(5000000, 3)), ErrorLine(7, LikeNode(5000000, 7)),
                           ErrorLine(8, Repeated(-70000, 5, 2)), ErrorLine(9, Repeated(5000000, 7, 3)),
                           QString()}));
}

// A check stopped at the limit has cleared the marks of the devices it
// looked at, in number order, and left the others' as they were.
TEST(DeviceNumberCheck, StoppedCheckLeavesTheMarksItDidNotReach)
{
    TCheckBed b;
    Line(b, 30);
    std::vector<TDevice*> devices;
    for (int i = 25; i >= 1; --i)
        devices.push_back(b.Device(b.Mine.Branches()[i - 1], dkGate, i, 0.5));
    // Every device starts at order 7, so the test can see which ones the check cleared.
    for (TDevice* d : devices)
        d->SetOrder(7);
    b.Checks.CheckDeviceNumbers(pmFirePipe);
    // Devices 1 to 20 were reached before the stop and cleared; 21 to 25 keep 7.
    for (TDevice* d : devices)
        EXPECT_EQ(d->Order(), d->Number() <= 20 ? 0 : 7) << d->Number();
}

} // namespace
