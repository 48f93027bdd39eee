/*
 * Tests how branch and node parameters are computed and shown as cell and editor text, how numbers
 * become text with a given separator, how typed text is read back, and what an out-of-range column
 * index throws. Record builds one column's info from its group's column array, and TRussianLocale
 * switches the default locale for the reading test.
 */
#include "model/document/ColumnValues.h"

#include "model/base/Utils.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"
#include "tests/model/support/MineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The default locale is process-wide, so the destructor resets it to the C locale to keep later
// tests from reading with a comma separator.
struct TRussianLocale {
    TRussianLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~TRussianLocale() { QLocale::setDefault(QLocale::c()); }
};

// IndexOfParam maps the parameter to its place in the group's array, and the record there is
// returned by value for the text functions to format by.
TColumnInfo Record(TColumnGroup group, int param)
{
    TColumnArray a(group);
    return a[a.IndexOfParam(param)];
}

} // namespace

TEST(ColumnValues, FirePipeDistancesAndTexts)
{
    TCLocale c;
    TMine mine;
    Node(mine, 1, 0, 0, 0);
    Node(mine, 2, 120, 0, 0);
    auto* w = new TBranch(&mine, 7, 1, 2);
    TWaterPipe* fire = w->Pipes().Water(pkFire);
    // On a working 120 long, extents 0.25 and 0.9 give 0.25 * 120 = 30 from the start and (1 -
    // 0.9) * 120 = 12 from the end; the end value is compared with a tolerance because 1 - 0.9 is
    // not exact in binary.
    fire->SetExtent(1, 0.25);
    fire->SetExtent(2, 0.9);
    EXPECT_DOUBLE_EQ(GetBranchParam(*w, bpFirePFromS), 30);
    EXPECT_NEAR(GetBranchParam(*w, bpFirePFromE), 12, 1e-9);
    EXPECT_DOUBLE_EQ(GetBranchParam(*w, bpL), 120);
    // The remark parameter reads 0 here, and bpNumE gives the end node's number, 2.
    EXPECT_EQ(GetBranchParam(*w, bpRemark), 0);
    EXPECT_EQ(GetBranchParam(*w, bpNumE), 2);

    // The fire-pipe cells are blank until the pipe is laid; the editor of the
    // diameter opens empty then.
    const TColumnInfo diam = Record(TColumnGroup::Branch, bpFirePDiam);
    const TColumnInfo fromS = Record(TColumnGroup::Branch, bpFirePFromS);
    EXPECT_EQ(BranchCellText(*w, diam), QString());
    EXPECT_EQ(BranchEditText(*w, bpFirePDiam), QString());
    // Once the pipe is present the diameter cell shows 150 although the test never sets it, and
    // distances show one decimal with a point.
    fire->SetPresent(true);
    EXPECT_EQ(BranchCellText(*w, diam), QStringLiteral("150"));
    EXPECT_EQ(BranchCellText(*w, fromS), QStringLiteral("30.0"));
    EXPECT_EQ(BranchCellText(*w, Record(TColumnGroup::Branch, bpL)), QStringLiteral("120.0"));

    // Seam and plan position show the name; their editor text is the number 0.
    auto* seam = new TLayer(&mine);
    seam->SetName(QStringLiteral("Пласт k5"));
    // Layer index 0 picks the only seam made above; no plan position exists, so its cell stays
    // empty.
    w->SetLayerIndex(0);
    EXPECT_EQ(BranchCellText(*w, Record(TColumnGroup::Branch, bpLayer)), QStringLiteral("Пласт k5"));
    EXPECT_EQ(BranchCellText(*w, Record(TColumnGroup::Branch, bpPLF)), QString());
    EXPECT_EQ(BranchEditText(*w, bpLayer), QStringLiteral("0"));

    TUzel* u = mine.FindUzel(2);
    EXPECT_EQ(UzelCellText(*u, Record(TColumnGroup::Uzel, upX)), QStringLiteral("120.0"));
    EXPECT_EQ(GetUzelParam(*u, upNum), 2);
}

TEST(ColumnValues, NumberTexts)
{
    struct Case {
        double value;
        int decimals;
        const char* fixed;
    };
    // FormatNumber rounds to the given decimals: 12.25 gives 12,3, -0.04 rounds to 0,0 with no
    // minus sign, and NaN prints NAN.
    for (const Case& c : {Case{12.25, 1, "12,3"}, Case{-0.04, 1, "0,0"}, Case{1234567.891, 2, "1234567,89"},
                          Case{-3, 0, "-3"}, Case{std::numeric_limits<double>::quiet_NaN(), 1, "NAN"}})
        EXPECT_EQ(FormatNumber(c.value, c.decimals, QLatin1Char(',')), QString::fromUtf8(c.fixed)) << c.value;
    struct General {
        double value;
        const char* text;
    };
    // FloatToStr gives the shortest text: 1e20 and 1e-5 switch to E notation, 123456789012.5 stays
    // plain, and 0.1 + 0.2 prints 0,3 rather than its binary error.
    for (const General& g : {General{12.5, "12,5"}, General{0, "0"}, General{1e20, "1E20"}, General{1e-5, "1E-5"},
                             General{123456789012.5, "123456789012,5"}, General{0.1 + 0.2, "0,3"}})
        EXPECT_EQ(FloatToStr(g.value, QLatin1Char(',')), QString::fromUtf8(g.text)) << g.value;
}

TEST(ColumnValues, ReadingEditedTexts)
{
    // ReadNumber takes a comma or a point, trims spaces and allows an exponent; ReadInteger covers
    // the whole int range down to its minimum.
    TRussianLocale ru;
    EXPECT_DOUBLE_EQ(ReadNumber(QStringLiteral("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(ReadNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(ReadNumber(QStringLiteral(" -3 ")), -3);
    EXPECT_DOUBLE_EQ(ReadNumber(QStringLiteral("1,5E3")), 1500);
    EXPECT_EQ(ReadInteger(QStringLiteral("42")), 42);
    EXPECT_EQ(ReadInteger(QStringLiteral("-2147483648")), std::numeric_limits<int>::min());
    // Each rejected text throws EConvertError with the same message: 1e400 is beyond double, and
    // inf, nan and hex are refused even though FormatNumber can print NAN.
    for (const char* bad : {"", "abc", "12,5,1", "1e", "1e400", "inf", "nan", ",", "1 2", "0x10"}) {
        try {
            ReadNumber(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Неверно указано число")) << bad;
        }
    }
    // ReadInteger refuses fractions, one past the int maximum, trailing letters and a lone sign.
    for (const char* bad : {"", "1,5", "2147483648", "12a", "+"})
        EXPECT_THROW(ReadInteger(QString::fromUtf8(bad)), EConvertError) << bad;
}

TEST(ColumnValues, RangeErrorCarriesItsText)
{
    TColumnArray uzels(TColumnGroup::Uzel);
    EXPECT_EQ(uzels.ColumnIndex(3), 3);
    try {
        // The node group has index 3 but not 4; the error text starts with the name passed as the
        // second argument.
        uzels.ColumnIndex(4, QStringLiteral("TChildForm"));
        ADD_FAILURE();
    } catch (const EColumnRangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TChildForm: выход за границы массива"));
        // The error box shows what() of the exception.
        EXPECT_EQ(QString::fromUtf8(e.what()), e.Message());
    }
}
