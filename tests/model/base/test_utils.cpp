/*
 * Tests the shared helpers: integer rectangles, the tolerant range check, clamps, the
 * invalid-number exception, key filtering, perpendicular segments, 3D boxes, colours, screen
 * metrics and temporary file names. SetSystemColorLookup, InitScreenMetrics and InitUtils change
 * process-wide state. The colour test restores the default lookup with an empty function before it
 * checks the defaults.
 */
#include "model/base/Utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cmath>

TEST(Utils, IntegerRectangles)
{
    // Width and height count both corner pixels, so {0,0,9,4} gives 10 by 5 in either corner
    // order. The full int span is expected to give INT_MAX rather than a wrapped value, with
    // centre 0.
    struct Case { TRect r; int w, h; TPoint c; };
    const Case cases[] = {
        {{0, 0, 9, 4}, 10, 5, {4, 2}},
        {{9, 4, 0, 0}, 10, 5, {4, 2}},        // reversed corners
        {{-3, -3, 0, 0}, 4, 4, {-1, -1}},     // div truncates toward zero
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectWidth(c.r), c.w);
        EXPECT_EQ(RectHeight(c.r), c.h);
        EXPECT_EQ(RectCenter(c.r), c.c);
    }
}

TEST(Utils, InRangeFTolerance)
{
    // 1 + 1e-13 counts as inside 0..1 but 1.001 does not, and -1e-13 is inside while -1e-11 is
    // not. 1e12 + 0.5 lies within 0..1e12, so the allowance grows with the size of the values. NaN
    // and reversed bounds are never in range.
    struct Case { double x, lo, hi; bool in; };
    const Case cases[] = {
        {1.0000000000001, 0, 1, true}, {1.001, 0, 1, false},  {-1e-13, 0, 1, true},
        {-1e-11, 0, 1, false},         {1e12 + 0.5, 0, 1e12, true},
        {std::nan(""), 0, 1, false},   {0.5, 1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InRangeF(c.x, c.lo, c.hi), c.in) << c.x << " in " << c.lo << ".." << c.hi;
}

TEST(Utils, Clamp)
{
    int i = -5;
    // ClampInt and ClampFloat change their argument in place.
    ClampInt(i, 0, 10);
    EXPECT_EQ(i, 0);
    i = 11;
    ClampInt(i, 0, 10);
    EXPECT_EQ(i, 10);
    double d = 10.5;
    ClampFloat(d, 0, 10);
    EXPECT_EQ(d, 10);
}

TEST(Utils, InvalidNumberError)
{
    // what() carries the same message in UTF-8, and the exception is also catchable as
    // std::runtime_error.
    try {
        RaiseInvalidNumber();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Неверно указано число"));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.Message());
    }
    EXPECT_THROW(RaiseInvalidNumber(), std::runtime_error);
}

TEST(Utils, FilterKey)
{
    const QChar none(0);
    struct Case { char16_t key; bool allowDecimal; const char* extra; char16_t sep; char16_t out; };
    // sep is the decimal sign passed in. With ',' as sep, '.' is refused, unlike FilterNumberKey,
    // which maps both signs. Control code 8 passes, and '-' needs the extra string.
    const Case cases[] = {
        {u'7', false, "", u',', u'7'},  {8, false, "", u',', 8},
        {u'a', true, "", u',', 0},      {u'-', false, "", u',', 0},
        {u'-', false, "-", u',', u'-'}, {u',', true, "", u',', u','},
        {u'.', true, "", u',', 0},      {u',', false, "", u',', 0},
        {u'.', true, "", u'.', u'.'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterKey(QChar(c.key), c.allowDecimal, QString::fromLatin1(c.extra),
                            QChar(c.sep)),
                  QChar(c.out))
            << int(c.key);
    // The locale overload takes the locale's decimal point: ',' for Russian and '.' for the C
    // locale.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(FilterKey(u',', true, QString(), russian), QChar(u','));
    EXPECT_EQ(FilterKey(u'.', true, QString(), russian), none);
    EXPECT_EQ(FilterKey(u'.', true, QString(), QLocale::c()), QChar(u'.'));
}

TEST(Utils, PerpendicularAt)
{
    double x1 = 0, y1 = 0, x2 = 10, y2 = 0;
    // The segment (0,0)-(10,0) becomes a perpendicular of half-length 2 at its midpoint:
    // (5,-2)-(5,2). A zero-length segment is left as it was.
    PerpendicularAt(x1, y1, x2, y2, 0.5, 2);
    EXPECT_DOUBLE_EQ(x1, 5);
    EXPECT_DOUBLE_EQ(y1, -2);
    EXPECT_DOUBLE_EQ(x2, 5);
    EXPECT_DOUBLE_EQ(y2, 2);

    x1 = x2 = 3;
    y1 = y2 = 4;
    PerpendicularAt(x1, y1, x2, y2, 0.5, 2);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y1, 4);
    EXPECT_EQ(x2, 3);
    EXPECT_EQ(y2, 4);
}

TEST(Utils, Box3)
{
    // Box3 orders the corners, so 4..1, 5..1 and 6..1 give sizes 3, 4 and 5 and centre (2.5, 3,
    // 3.5). Inflate moves each side out by its amount.
    TBox3 b = Box3(4, 5, 6, 1, 1, 1); // corners in the wrong order
    EXPECT_EQ(Box3SizeX(b), 3);
    EXPECT_EQ(Box3SizeY(b), 4);
    EXPECT_EQ(Box3SizeZ(b), 5);
    EXPECT_EQ(Box3Center(b), Vector3(2.5, 3, 3.5));
    b = Box3(0, 0, 0, 1, 2, 3);
    Box3Inflate(b, 1, 1, 1);
    EXPECT_EQ(b, Box3(-1, -1, -1, 2, 3, 4));
    Box3Offset(b, 1, 0, -1);
    EXPECT_EQ(b, Box3(0, -1, -2, 3, 3, 3));
}

TEST(Utils, Colours)
{
    // Each byte is adjusted on its own and clamped to 0..255. With +20, F0 becomes FF, 10 becomes
    // 24 and 08 becomes 1C. With -20, F0 becomes DC and the other two bytes become 0.
    EXPECT_EQ(ColorAdjust(0x000000, -20), 0x000000u);
    EXPECT_EQ(ColorAdjust(0xFFFFFF, 20), 0xFFFFFFu);
    EXPECT_EQ(ColorAdjust(0x00F01008, 20), 0x00FF241Cu);  // each byte on its own
    EXPECT_EQ(ColorAdjust(0x00F01008, -20), 0x00DC0000u);
    EXPECT_EQ(ColorAdjust(0x00808080, INT_MIN), 0u);
    // Top byte FF marks a system colour index, resolved first. Index 5 resolves to white, giving
    // FF minus 20 = EB in each byte.
    EXPECT_EQ(ColorAdjust(0xFF000005, -20), 0x00EBEBEBu); // window colour resolved first
    EXPECT_EQ(InvertColor(0x00123456), 0x00EDCBA9u);
    EXPECT_EQ(InvertColor(0xFF00000F), 0x000F0F0Fu);      // button face 240,240,240
    EXPECT_EQ(DefaultSystemColor(99), 0u);

    // An installed lookup overrides the defaults, and an empty one brings back index 15 as 240
    // grey. A top byte of 02 is simply dropped.
    SetSystemColorLookup([](int index) { return index == 15 ? TColor(0x00102030) : TColor(0); });
    EXPECT_EQ(ColorToRGB(0xFF00000F), 0x00102030u);
    SetSystemColorLookup({});
    EXPECT_EQ(ColorToRGB(0xFF00000F), 0x00F0F0F0u);
    EXPECT_EQ(ColorToRGB(0x02123456), 0x00123456u);

    double r, g, b;
    // The low byte is red and the third byte blue: 0x00FF8000 gives r 0, g 128/255 and b 1.
    ColorToGL(0x00FF8000, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_DOUBLE_EQ(g, 128 / 255.0);
    EXPECT_EQ(b, 1);
}

TEST(Utils, PixelsPerCentimetre)
{
    // Pixels per centimetre are dpi / 2.54 rounded: 96 gives 37.8, so 38; 144 gives 56.7, so 57. A
    // dpi of zero or below is stored as 96.
    struct Case { int dpi; int dpiStored; int ppcm; };
    const Case cases[] = {{96, 96, 38}, {120, 120, 47}, {72, 72, 28},
                          {144, 144, 57}, {0, 96, 38}, {-5, 96, 38}};
    for (const auto& c : cases) {
        InitScreenMetrics(c.dpi, 120);
        EXPECT_EQ(ScreenDpiX, c.dpiStored) << c.dpi;
        EXPECT_EQ(PixelsPerCmX, c.ppcm) << c.dpi;
        EXPECT_EQ(PixelsPerCmY, 47);
    }
    InitUtils(96, 96);
    EXPECT_EQ(ScreenDpiY, 96);
    EXPECT_EQ(PixelsPerCmY, 38);
}

TEST(Utils, MakeTempFileName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Names take three letters of the prefix, four more characters and ".TMP", 11 in all. Each
    // name is created as an empty file, and a trailing slash is accepted. A missing folder yields
    // an empty string.
    Randomize();
    const QString a = MakeTempFileName(dir.path(), QStringLiteral("tnvx"));
    const QString b = MakeTempFileName(dir.path() + QLatin1Char('/'), QStringLiteral("tnvx"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("tnv"))) << path.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".TMP")));
        EXPECT_EQ(info.fileName().size(), 3 + 4 + 4);
    }
    EXPECT_TRUE(MakeTempFileName(dir.path() + QStringLiteral("/missing"), QStringLiteral("a"))
                    .isEmpty());
    EXPECT_EQ(RandomInt(0), 0);
}
