/*
 * Tests how number text is read, shown and filtered under different default locales. It covers
 * typed texts, formatting with the locale's decimal sign and no grouping, integers, bounded whole
 * numbers, coordinates and keystrokes. Each locale loop holds a TDefaultLocale for its body, so
 * every function under test sees that locale as the default. Texts that are no number are expected
 * to raise EConvertError.
 */
#include "model/base/NumberText.h"

#include "model/base/Utils.h"
#include "tests/support/TypedNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(NumberText, TypedTextsReadTheSameUnderEveryLocale)
{
    for (const QLocale& locale : TypedNumberLocales()) {
        // Reading depends on the default locale, so each typed text from TypedNumbers is checked
        // once under every locale in TypedNumberLocales.
        TDefaultLocale scope(locale);
        for (const TTypedNumber& c : TypedNumbers()) {
            const std::optional<double> v = TryReadNumber(c.Text);
            // ASSERT, not EXPECT, so that *v below is never dereferenced when the presence of a
            // value disagrees.
            ASSERT_EQ(v.has_value(), c.Value.has_value()) << locale.name().toStdString() << " '"
                                                          << c.Text.toStdString() << "'";
            if (c.Value) {
                EXPECT_DOUBLE_EQ(*v, *c.Value) << c.Text.toStdString();
                EXPECT_DOUBLE_EQ(ReadNumber(c.Text), *c.Value);
            } else {
                // A text without a value must make ReadNumber throw; reaching ADD_FAILURE means it
                // returned. The message is the same fixed text that RaiseInvalidNumber carries in
                // the utility tests.
                try {
                    ReadNumber(c.Text);
                    ADD_FAILURE() << c.Text.toStdString();
                } catch (const EConvertError& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("Неверно указано число"));
                }
            }
        }
    }
}

TEST(NumberText, ShownWithTheLocalesSignAndNoGroups)
{
    struct {
        QLocale locale;
        const char* shown;
    } cases[] = {{QLocale(QLocale::Russian, QLocale::Russia), "1500,0"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "1500.0"},
                 {QLocale(QLocale::German, QLocale::Germany), "1500,0"}};
    // The round trip compares with v rounded to one place: 1234567.8 * 10 = 12345678, and divided
    // back gives 1234567.8. That holds for texts written with locale grouping as well as for the
    // program's own.
    for (const auto& c : cases) {
        TDefaultLocale scope(c.locale);
        EXPECT_EQ(FormatNumber(1500, 1), QString::fromUtf8(c.shown));
        // -0.04 rounded to one place must show as plain zero, with no minus sign left over.
        EXPECT_EQ(FormatNumber(-0.04, 1), QStringLiteral("0") + NumberDecimalSign() + QStringLiteral("0"));
        // Two places of 1234567.891 give 1234567 and 89, with no group separators even where the
        // locale groups.
        EXPECT_EQ(FormatNumber(1234567.891, 2), QStringLiteral("1234567") + NumberDecimalSign() + QStringLiteral("89"));
        EXPECT_EQ(FloatToStr(1500.25), QStringLiteral("1500") + NumberDecimalSign() + QStringLiteral("25"));
        // What the program shows, and what a grouping locale would have
        // written, reads back as the value shown.
        for (double v : {0.0, 1500.0, -12500.5, 1234567.8, 0.1})
            for (const QString& text : {FormatNumber(v, 1), FloatToStr(v), c.locale.toString(v, 'f', 1)})
                EXPECT_DOUBLE_EQ(ReadNumber(text), std::nearbyint(v * 10) / 10) << text.toStdString();
    }
}

TEST(NumberText, IntegersTakeGroupsButNoFraction)
{
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        // Spaces at the ends are trimmed, and a space or no-break space may group thousands.
        // INT_MIN is accepted, but INT_MAX + 1 is refused. A misplaced group ("1 50"), either
        // decimal sign, an exponent or a lone sign are refused too.
        EXPECT_EQ(ReadInteger(QStringLiteral(" 42 ")), 42);
        EXPECT_EQ(ReadInteger(QStringLiteral("1 500")), 1500);
        EXPECT_EQ(ReadInteger(QString::fromUtf8("-1\u00A0500")), -1500);
        EXPECT_EQ(ReadInteger(QStringLiteral("-2147483648")), std::numeric_limits<int>::min());
        for (const char* bad : {"", "1,5", "1.5", "2147483648", "12a", "+", "1 50", "1e3"})
            EXPECT_THROW(ReadInteger(QString::fromUtf8(bad)), EConvertError) << bad;
    }
}

// Every whole-number field reads through one reader: a value beyond the
// field's range is refused like a text that is no number, never cut to
// what an int holds.
TEST(NumberText, WholeNumbersStayWithinTheirField)
{
    // lo..hi is the inclusive range. part says what becomes of a fraction: Rounded, Cut or
    // Refused.
    struct Case {
        const char* text;
        int lo, hi;
        TWholePart part;
        int want; // -1: refused
    };
    // Traces: "102.5" Rounded gives 102, and "0.4" Rounded gives 0, which is below lo 1 and
    // refused. "-0.5" Cut gives 0, within 0..999. Refused turns "1e3" away although Cut reads it
    // as 1000. "1e300" is refused under every part.
    const Case cases[] = {
        {"999999", 1, 999999, TWholePart::Rounded, 999999},
        {"1000000", 1, 999999, TWholePart::Rounded, -1},
        {"1e300", 1, 999999, TWholePart::Rounded, -1},
        {"1e300", 0, 999, TWholePart::Cut, -1},
        {"-1e300", 0, 999, TWholePart::Cut, -1},
        {"102.5", 1, 999999, TWholePart::Rounded, 102},
        {"0.4", 1, 999999, TWholePart::Rounded, -1},
        {"7.9", 0, 999, TWholePart::Cut, 7},
        {"-0.5", 0, 999, TWholePart::Cut, 0},
        {"1e3", 1, 5000, TWholePart::Cut, 1000},
        {"1e3", 1, 5000, TWholePart::Refused, -1},
        {"5000", 1, 5000, TWholePart::Refused, 5000},
        {"5001", 1, 5000, TWholePart::Refused, -1},
        {"0", 1, 1000, TWholePart::Refused, -1},
        {"99999999999999999999", 1, 1000, TWholePart::Refused, -1},
        {"x", 0, 10, TWholePart::Cut, -1},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.want < 0)
            EXPECT_THROW(ReadWholeNumber(text, c.lo, c.hi, c.part), EConvertError) << c.text;
        else
            EXPECT_EQ(ReadWholeNumber(text, c.lo, c.hi, c.part), c.want) << c.text;
    }
}

TEST(NumberText, CoordinatesStayWithinWhatTheirSquaresHold)
{
    // A coordinate has to stay well under the double limit, because lengths square it. 1e150 is
    // accepted, but for 1e200 a box side of 2e200 squares to 4e400, past the largest double.
    const double limit = MaxCoordinate();
    // Two opposite corners of the largest box still give a finite length.
    const double d = 2 * limit;
    EXPECT_TRUE(std::isfinite(std::sqrt(d * d + d * d + d * d)));
    EXPECT_DOUBLE_EQ(ReadCoordinate(QStringLiteral("-12,5")), -12.5);
    EXPECT_DOUBLE_EQ(ReadCoordinate(QStringLiteral("1e150")), 1e150);
    for (const char* bad : {"1e308", "-1e308", "1e200", "1e400", "x"})
        EXPECT_THROW(ReadCoordinate(QString::fromUtf8(bad)), EConvertError) << bad;
}

TEST(NumberText, KeyFilterTakesBothDecimalSigns)
{
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        // With decimals allowed, both ',' and '.' come back as the current locale's sign. Without
        // them ',' yields a null QChar, and '-' passes only when it is listed as an extra
        // character.
        const QChar sign = NumberDecimalSign();
        EXPECT_EQ(FilterNumberKey(u',', true), sign);
        EXPECT_EQ(FilterNumberKey(u'.', true), sign);
        EXPECT_TRUE(FilterNumberKey(u',', false).isNull());
        EXPECT_EQ(FilterNumberKey(u'7', false), QChar(u'7'));
        EXPECT_EQ(FilterNumberKey(u'-', true, QStringLiteral("-")), QChar(u'-'));
        EXPECT_TRUE(FilterNumberKey(u'-', true).isNull());
        EXPECT_TRUE(FilterNumberKey(u'a', true).isNull());
    }
}
