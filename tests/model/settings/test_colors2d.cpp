/*
 * Checks the 2D display settings: the colour profiles of TColors2D and the options of TParams2D,
 * with their defaults, copies and resets. It also checks their round trip through the settings
 * store under the 2D subkeys, and the binary profile file. The store tests write values with known
 * bytes, load them back and compare them field by field against what the store is meant to hold.
 * Bad or missing stored values must leave defaults in place. The profile file is read in order and
 * keeps what was read before a short or oversized file stops it with an error.
 */
#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/base/Numbers.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include "tests/support/StoreDirs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The display subkeys sit under the program's registry key, in a 2D branch.
QString Key2D(const char* sub)
{
    return TConfig::RegistryKey() + "\\2D\\" + sub;
}

// Scale values are stored as 10-byte extended floats; this gives the bytes expected for a number.
QByteArray Extended(double v)
{
    unsigned char b[10];
    EncodeExtended(v, b);
    return QByteArray(reinterpret_cast<const char*>(b), 10);
}

// Passing true makes Differs count the font name as well, which the other setting ignores.
void ExpectSameColors(const TColors2D& a, const TColors2D& b)
{
    for (int i = 0; i < TColors2D::Count; ++i) {
        SCOPED_TRACE(TColors2D::ItemName(i).toStdString());
        EXPECT_FALSE(a.Item(i).Differs(b.Item(i), true));
    }
}

// ForEachField hands over each field's info and a pointer to the member, so every field is
// compared and named without listing them here.
void ExpectSameParams(const TParams2D& a, const TParams2D& b)
{
    TParams2D::ForEachField([&](const TParams2DFieldInfo& f, auto member) {
        EXPECT_EQ(a.*member, b.*member) << f.Name;
    });
}

TEST(Colors2D, DefaultsAndCapabilities)
{
    const TColors2D c;
    // One string per item in index order, with one digit per flag: back, border, font, figure,
    // transparent back, transparent border. The last item, the text block, has every flag but the
    // figure.
    const char* flags[] = {"100000", "100000", "100000", "110000", "110000", "111100",
                           "111100", "111000", "001000", "110000", "111011"};
    for (int i = 0; i < TColors2D::Count; ++i) {
        const TProfile& p = c.Item(i);
        // The flags are bools, so each prints as 1 or 0.
        const QString got = QString("%1%2%3%4%5%6")
                                .arg(p.HasBack).arg(p.HasBorder).arg(p.HasFont).arg(p.HasFigure)
                                .arg(p.CanTransparentBack).arg(p.CanTransparentBorder);
        EXPECT_EQ(got, flags[i]) << TColors2D::ItemName(i).toStdString();
    }
    EXPECT_EQ(TColors2D::ItemName(10), "Текстовый блок");
    EXPECT_EQ(c.Background.Color, 0xFF00000Fu);
    EXPECT_EQ(c.Grid.Color, 0x009C9C4Eu);
    EXPECT_EQ(c.UzelNumber.Figure, TProfile::FigureEllipse);
    EXPECT_EQ(c.BranchNumber.Figure, TProfile::FigureRectangle);
    EXPECT_EQ(c.Comment.Font, (TProfileFont{"Arial", 6, 0, 0x00808080}));
    EXPECT_EQ(c.TextBlock.Font, (TProfileFont{"Arial", 8, 0, 0}));
    EXPECT_TRUE(c.TextBlock.TransparentBack && c.TextBlock.TransparentBorder);
    EXPECT_EQ(c.ArrowWater.Color, 0x00FF0080u);

    // A different font name alone counts as a difference only when asked to; a different style
    // counts either way.
    TProfile other = c.Result;
    other.Font.Name = "Times";
    EXPECT_FALSE(c.Result.Differs(other, false));
    EXPECT_TRUE(c.Result.Differs(other, true));
    other.Font.Style = FontStyle::Italic;
    EXPECT_TRUE(c.Result.Differs(other, false));
}

// Only colours, fonts and figures are copied. Capability flags such as HasBorder, and the arrow's
// transparent back, stay as the target had them.
TEST(Colors2D, AssignColorsCopiesWhatUsersEditOnly)
{
    TColors2D source;
    source.Grid.Color = 1;
    source.Grid.HasBorder = true;
    source.Comment.Font.Name = "Courier";
    source.ArrowWater.TransparentBack = true;
    source.UzelNumber.Figure = 0;
    TColors2D target;
    target.AssignColors(source);
    EXPECT_EQ(target.Grid.Color, 1u);
    EXPECT_FALSE(target.Grid.HasBorder);
    EXPECT_EQ(target.Comment.Font.Name, "Courier");
    EXPECT_FALSE(target.ArrowWater.TransparentBack);
    EXPECT_EQ(target.UzelNumber.Figure, 0);
}

// ResetScale restores the scale limits but not Units. ResetCommon restores Units to 1 but leaves
// the font scale and the grid. ResetCommonAndScale still leaves the grid. Only ResetAll returns
// every field to its default.
TEST(Params2D, ResetKindsAndAssignScale)
{
    TParams2D p;
    p.Units = 0;
    p.MinLimScale = 0.1;
    p.GridVisible = true;
    p.Reset(TParams2D::ResetScale);
    EXPECT_EQ(p.Units, 0);
    EXPECT_EQ(p.MinLimScale, 0.8);
    p.MaxFontScale = 2;
    p.Reset(TParams2D::ResetCommon);
    EXPECT_EQ(p.Units, 1);
    EXPECT_EQ(p.MaxFontScale, 2);
    EXPECT_TRUE(p.GridVisible);
    p.Reset(TParams2D::ResetCommonAndScale);
    EXPECT_TRUE(p.GridVisible);
    p.Reset(TParams2D::ResetAll);
    ExpectSameParams(p, TParams2D());

    // AssignScale takes HintVisible and the label scale from the source but not QArrow.
    TParams2D s;
    s.HintVisible = false;
    s.MinLabelScale = 0.5;
    s.QArrow = true;
    p.AssignScale(s);
    EXPECT_FALSE(p.HintVisible);
    EXPECT_EQ(p.MinLabelScale, 0.5);
    EXPECT_FALSE(p.QArrow);
}

TEST(Display2DStore, FreshStoreGivesDefaultsAndSavingRoundTrips)
{
    TStoreDirs dirs;
    TSettingsStore store;
    TColors2D colors;
    TParams2D params;
    colors.Background.Color = 7;
    params.GridVisible = true;
    colors.LoadFromRegistry(store);
    params.LoadFromRegistry(store);
    EXPECT_EQ(colors.Background.Color, 7u) << "nothing stored: the values stay";
    EXPECT_TRUE(params.GridVisible);

    TColors2D saved;
    // The running counter gives every colour, border colour and font colour its own number, so a
    // value read into the wrong slot shows up. Each profile's font size is 5 plus its index, and
    // its style is the index masked to the known styles.
    int n = 1;
    for (int i = 0; i < TColors2D::Count; ++i) {
        TProfile& p = saved.Item(i);
        p.Color = n++;
        p.BorderColor = n++;
        p.Font = {QString("Шрифт %1").arg(i), 5 + i, TFontStyles(i & FontStyle::All), TColor(n++)};
    }
    saved.BranchNumber.Figure = 1;
    saved.UzelNumber.Figure = 0;
    saved.TextBlock.TransparentBack = false;
    TParams2D savedParams;
    savedParams.Units = 0;
    savedParams.Line = true;
    savedParams.HintVisible = false;
    savedParams.NumBranchesBottom = false;
    savedParams.TextBlockVisible = false;
    savedParams.GridVisible = true;
    savedParams.BranchArrowVisible = true;
    savedParams.ThickBranch = false;
    savedParams.InfoPanelVisible = false;
    savedParams.QArrow = true;
    savedParams.PipeIndex = 2;
    savedParams.DevVisible = false;
    savedParams.VisibleObjects = 0x13;
    savedParams.BranchInfo = 2;
    savedParams.ColorPaint = 3;
    savedParams.DevInfo = 4;
    savedParams.OnlyDuct = true;
    savedParams.MinLimScale = 0.05;
    savedParams.MaxLimScale = 30;
    savedParams.MinFontScale = savedParams.MinLabelScale = 0.25;
    savedParams.MaxFontScale = savedParams.MaxLabelScale = 2.75;
    saved.SaveToRegistry(store);
    savedParams.SaveToRegistry(store);

    TColors2D loaded;
    TParams2D loadedParams;
    loaded.LoadFromRegistry(store);
    loadedParams.LoadFromRegistry(store);
    // The expected profiles are the saved ones minus what the store does not hold. The border
    // colours of background, grid and selection, the fonts of the six plain profiles and the
    // comment's two colours keep their defaults.
    TColors2D expected;
    expected.AssignColors(saved);
    expected.Grid.BorderColor = TColors2D().Grid.BorderColor;  // only what the store holds comes back
    expected.Background.BorderColor = TColors2D().Background.BorderColor;
    expected.SelectObject.BorderColor = TColors2D().SelectObject.BorderColor;
    for (auto* p : {&expected.Background, &expected.Grid, &expected.SelectObject, &expected.Branch,
                    &expected.Uzel, &expected.ArrowWater})
        p->Font = TColors2D().Item(0).Font;
    expected.Comment.Color = TColors2D().Comment.Color;
    expected.Comment.BorderColor = TColors2D().Comment.BorderColor;
    expected.TextBlock.TransparentBorder = saved.TextBlock.TransparentBorder;
    ExpectSameColors(loaded, expected);
    ExpectSameParams(loadedParams, savedParams);

    // Sizes and order of the stored values.
    auto sizes = [&](const char* key) {
        QStringList r;
        for (const QString& name : store.ValueNames(Key2D(key))) {
            const TStoreValue v = store.Value(Key2D(key), name);
            r << name + "=" + (v.Type == TStoreType::DWord ? QString("D") : QString::number(v.Bytes.size()));
        }
        return r.join(',');
    };
    EXPECT_EQ(sizes("Colors"),
              "Background=4,Branch Background=4,Branch Border=4,Uzel Background=4,Uzel Border=4,Grid=4,"
              "Select Object=4,Branch Number Background=4,Branch Number Border=4,Branch Number Figure=1,"
              "Result Background=4,Result Border=4,Uzel Number Background=4,Uzel Number Border=4,"
              "Uzel Number Figure=1");
    EXPECT_EQ(sizes("Fonts"),
              "Branch=36,Uzel=36,Comment=36,Result=36,TextBlock=36,ArrowWater Background=4,"
              "ArrowWater Border=4,TextBlock Background=4,TextBlock Border=4,TextBlock TransparentBack=1,"
              "TextBlock TransparentBord=1");
    EXPECT_EQ(sizes("Units"), "Units=1,Line=D,HintVisible=1");
    EXPECT_EQ(sizes("Scale"),
              "MinLimScale=10,MaxLimScale=10,MinFontScale=10,MaxFontScale=10,GridVisible=1,"
              "BranchArrowVisible=1,ThickBranch=1,InfoPanelVisible=1,QArrow=1,PipeIndex=4,DevVisible=1,"
              "VisibleObjects=1,BranchInfo=1,ColorPaint=1,DevInfo=1,TextBlockVisible=1,OnlyDuct=1,"
              "NumBranchesBottom=1");

    // The comment's font is item 8, so its 36-byte record holds the name length 7 and the seven
    // single-byte Cp1251 characters of its name. It also holds the size 13 (5 + 8) at byte 24, the
    // style 8 at byte 28, and the small counter colour from byte 32.
    const QByteArray font = store.Value(Key2D("Fonts"), "Comment").Bytes;
    QByteArray expect(36, '\0');
    expect[0] = 7;
    expect.replace(1, 7, StringToCp1251("Шрифт 8"));
    expect[24] = 13;
    expect[28] = 8;
    expect[32] = char(saved.Comment.Font.Color);
    EXPECT_EQ(font, expect);
    // The upper limit 30 travels as the same extended bytes.
    EXPECT_EQ(store.Value(Key2D("Scale"), "MaxLimScale").Bytes, Extended(30));
}

// The lower limits are the 80-bit 0.8, also after a round trip through the
// store and after the options dialog's 80 / 100.
TEST(Display2DStore, LowerLimitsAreWrittenAsExtendedDecimals)
{
    TStoreDirs dirs;
    const QByteArray trueEight("\xCD\xCC\xCC\xCC\xCC\xCC\xCC\xCC\xFE\x3F", 10);
    TParams2D typed;
    // 80 / 100.0 is computed in double and must still store the same bytes as the default.
    typed.MinLimScale = 80 / 100.0;
    for (const TParams2D& p : {TParams2D(), typed}) {
        TSettingsStore store;
        p.SaveToRegistry(store);
        for (const char* name : {"MinLimScale", "MinFontScale"})
            EXPECT_EQ(store.Value(Key2D("Scale"), name).Bytes.toHex(' '), trueEight.toHex(' ')) << name;
        // After loading, the value compares equal to 0.8, and writing it again gives the same
        // bytes. The default maximum font scale 1.5 survives the round trip too.
        TParams2D back;
        back.LoadFromRegistry(store);
        EXPECT_EQ(back.MinLimScale, 0.8);
        TSettingsStore again;
        back.SaveToRegistry(again);
        EXPECT_EQ(again.Value(Key2D("Scale"), "MinLimScale").Bytes, trueEight);
        EXPECT_EQ(again.Value(Key2D("Scale"), "MaxFontScale").Bytes, Extended(1.5));
    }
}

TEST(Display2DStore, BadValuesKeepTheirDefaults)
{
    TStoreDirs dirs;
    TSettingsStore store;
    TColors2D().SaveToRegistry(store);
    TParams2D().SaveToRegistry(store);
    auto put = [&](const char* key, const char* name, const QByteArray& b) {
        store.SetValue(Key2D(key), name, TStoreValue::FromBinary(b));
    };
    auto loadParams = [&] {
        TParams2D p;
        p.LoadFromRegistry(store);
        return p;
    };
    const TParams2D d;

    // With these three values none of the scale settings is taken. The next groups show that the
    // four limits are taken together: MinLimScale 0.5 stays out while the font pair is 0.8 over
    // 0.7 or NaN, and comes in once the maximum font scale becomes 1.2.
    put("Scale", "MinLimScale", Extended(0.01));
    put("Scale", "MaxLimScale", Extended(2));
    put("Scale", "MaxFontScale", Extended(2));
    ExpectSameParams(loadParams(), d);
    put("Scale", "MinLimScale", Extended(0.5));
    put("Scale", "MinFontScale", Extended(0.8));
    put("Scale", "MaxFontScale", Extended(0.7));
    ExpectSameParams(loadParams(), d);
    put("Scale", "MaxFontScale", Extended(std::nan("")));
    ExpectSameParams(loadParams(), d);
    put("Scale", "MaxFontScale", Extended(1.2));
    EXPECT_EQ(loadParams().MinLimScale, 0.5);
    // The label maximum follows the stored maximum font scale; the Scale key holds no value of its
    // own for it.
    EXPECT_EQ(loadParams().MaxLabelScale, 1.2);
    // Defaults are written back so the next checks start from valid scale values.
    TParams2D().SaveToRegistry(store);

    // A four-byte 3 loads as -1, while a three-byte value, or no value at all, keeps the default
    // 0.
    put("Scale", "PipeIndex", QByteArray("\3\0\0\0", 4));
    EXPECT_EQ(loadParams().PipeIndex, -1);
    put("Scale", "PipeIndex", QByteArray("\3\0\0", 3));
    EXPECT_EQ(loadParams().PipeIndex, 0);
    store.DeleteValue(Key2D("Scale"), "PipeIndex");
    EXPECT_EQ(loadParams().PipeIndex, 0);
    // BranchInfo 3, ColorPaint 4 and DevInfo 5 are one above the values stored in the round trip,
    // and Units is 2. HintVisible has four bytes instead of one and Line is missing. None of them
    // changes a field.
    put("Scale", "BranchInfo", QByteArray(1, 3));
    put("Scale", "ColorPaint", QByteArray(1, 4));
    put("Scale", "DevInfo", QByteArray(1, 5));
    put("Units", "Units", QByteArray(1, 2));
    put("Units", "HintVisible", QByteArray(4, '\0'));
    store.DeleteValue(Key2D("Units"), "Line");
    ExpectSameParams(loadParams(), d);

    // Builds a 36-byte font record: a length byte, up to 20 name bytes from byte 1, and the size
    // at byte 24.
    auto fontRecord = [](int length, const QByteArray& name, int size) {
        QByteArray r(36, '\0');
        r[0] = char(length);
        r.replace(1, std::min<qsizetype>(name.size(), 20), name.left(20));
        r[24] = char(size);
        return r;
    };
    // The Fonts value named Branch feeds BranchNumber's font and is the only one taken, since its
    // 20-letter name fits. A 21-letter name, a size of 0, a 35-byte record, figure 2 and a
    // three-byte grid colour are all refused and leave defaults.
    put("Fonts", "Branch", fontRecord(20, "ABCDEFGHIJKLMNOPQRST", 9));
    put("Fonts", "Uzel", fontRecord(21, "ABCDEFGHIJKLMNOPQRSTU", 9));
    put("Fonts", "Result", fontRecord(5, "Arial", 0));
    put("Fonts", "Comment", QByteArray(35, '\0'));
    put("Colors", "Uzel Number Figure", QByteArray(1, 2));
    put("Colors", "Grid", QByteArray(3, '\1'));
    TColors2D c;
    c.LoadFromRegistry(store);
    EXPECT_EQ(c.BranchNumber.Font.Name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(c.BranchNumber.Font.Size, 9);
    ExpectSameColors([&] {
        TColors2D e;
        e.BranchNumber.Font = c.BranchNumber.Font;
        return e;
    }(), c);

    // A 25-letter name is written cut down to its first 20 letters.
    TColors2D longName;
    longName.Result.Font.Name = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    longName.SaveToRegistry(store);
    c.LoadFromRegistry(store);
    EXPECT_EQ(c.Result.Font.Name, "ABCDEFGHIJKLMNOPQRST");
}

// Each test writes its files into a fresh temporary folder.
class ColorProfileFile : public ::testing::Test {
protected:
    QString File(const char* name) const { return m_dir.path() + "/" + name; }

private:
    QTemporaryDir m_dir;
};

TEST_F(ColorProfileFile, DefaultProfileRoundTripsAndEveryTailIsWritten)
{
    const TColors2D d;
    // The default profile takes 162 bytes on disk.
    d.SaveToFile(File("default.cl"));
    EXPECT_EQ(QFileInfo(File("default.cl")).size(), 162);

    // The edits reach the file's later parts, down to the text block's font and transparency and
    // the arrow's border, so a part left unwritten would fail the comparison.
    TColors2D edited;
    edited.Branch.BorderColor = 0x123456;
    edited.UzelNumber.Figure = 0;
    edited.TextBlock.Font = {"Кириллица", 14, FontStyle::Bold | FontStyle::Underline, 0x00FF00};
    edited.TextBlock.TransparentBorder = false;
    edited.ArrowWater.BorderColor = 0x0000FF;
    edited.SaveToFile(File("edited.cl"));
    TColors2D back;
    back.LoadFromFile(File("edited.cl"));
    ExpectSameColors(back, edited);
}

TEST_F(ColorProfileFile, ShortFilesKeepWhatWasNotRead)
{
    TColors2D edited;
    edited.Background.Color = 0x010203;
    edited.BranchNumber.Figure = 1;
    edited.ArrowWater.Color = 0x0A0B0C;
    edited.TextBlock.Color = 0x0D0E0F;
    edited.Result.Font.Name = "Tahoma";
    const QByteArray full = edited.ProfileBytes();
    // 52 bytes come before the fonts. Three fonts take 18 bytes each, and the one with the
    // six-letter name takes 13 + 6, so a font entry is 13 bytes plus its name.
    const qsizetype fixedAndFonts = 52 + 18 * 3 + (13 + 6);

    TColors2D target;
    // A file ending after the fonts loads without error, and the parts after that keep their
    // defaults. The branch-number figure stays a rectangle even though 1 was saved.
    target.ReadProfile(full.left(fixedAndFonts));
    EXPECT_EQ(target.Background.Color, 0x010203u);
    EXPECT_EQ(target.Result.Font.Name, "Tahoma");
    EXPECT_EQ(target.BranchNumber.Figure, TProfile::FigureRectangle);
    EXPECT_EQ(target.ArrowWater.Color, TColors2D().ArrowWater.Color);
    EXPECT_EQ(target.TextBlock.Color, TColors2D().TextBlock.Color);

    TColors2D twoTails;
    // Ten more bytes bring in the arrow's part but not the text block's.
    twoTails.ReadProfile(full.left(fixedAndFonts + 10));
    EXPECT_EQ(twoTails.ArrowWater.Color, 0x0A0B0Cu);
    EXPECT_EQ(twoTails.TextBlock.Color, TColors2D().TextBlock.Color);

    // Cuts inside the fixed part, the fonts or either later part all throw. The grid colour, whose
    // bytes end by offset 20, is kept whenever the cut falls after them.
    const qsizetype cuts[] = {51, 60, fixedAndFonts + 1, fixedAndFonts + 9, full.size() - 1};
    for (qsizetype cut : cuts) {
        TColors2D partial;
        EXPECT_THROW(partial.ReadProfile(full.left(cut)), EReadError) << cut;
        EXPECT_EQ(partial.Grid.Color, cut > 20 ? edited.Grid.Color : TColors2D().Grid.Color);
    }

    // A count of -1 or 1000 at byte 56 is refused as a read error.
    for (std::int32_t count : {-1, 1000}) {
        QByteArray bad = full;
        const std::int32_t c = count;
        bad.replace(52 + 4, 4, QByteArray(reinterpret_cast<const char*>(&c), 4));
        TColors2D partial;
        EXPECT_THROW(partial.ReadProfile(bad), EReadError) << count;
        EXPECT_EQ(partial.BranchNumber.Font.Color, edited.BranchNumber.Font.Color);
    }

    // A damaged file names itself in the program's words; what was read
    // before stays.
    for (qsizetype cut : {qsizetype(0), qsizetype(5), fixedAndFonts + 9}) {
        const QString name = File("damaged.cl");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(full.left(cut));
        f.close();
        TColors2D partial;
        try {
            partial.LoadFromFile(name);
            ADD_FAILURE() << "read " << cut;
        } catch (const EFileStreamError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при чтении данных из файла ") + FullFileName(name));
            EXPECT_EQ(QString::fromUtf8(e.what()), e.Message());
        }
        EXPECT_EQ(partial.Background.Color, cut >= 4 ? edited.Background.Color : TColors2D().Background.Color);
    }

    // A missing file fails on open and a folder that does not exist fails on create, each with its
    // own exception.
    TColors2D none;
    EXPECT_THROW(none.LoadFromFile(File("missing.cl")), EFOpenError);
    EXPECT_THROW(none.SaveToFile(File("no/such/folder/x.cl")), EFCreateError);
}

// The largest profile the format holds (five fonts with names of the
// longest length taken) is read; a byte more is refused unread, as is a
// sparse gigabyte, in the program's words.
TEST_F(ColorProfileFile, FilesLargerThanTheFormatAreRefusedUnread)
{
    TColors2D largest;
    const QString name(int(TColors2D::MaxProfileFontName), u'Ш');
    for (TProfile* p : {&largest.BranchNumber, &largest.UzelNumber, &largest.Comment, &largest.Result,
                        &largest.TextBlock})
        p->Font.Name = name;
    largest.SaveToFile(File("largest.cl"));
    // Five fonts with names of the maximum length make exactly the largest size the format allows.
    EXPECT_EQ(QFileInfo(File("largest.cl")).size(), TColors2D::MaxProfileFileSize);
    TColors2D back;
    back.LoadFromFile(File("largest.cl"));
    EXPECT_EQ(back.TextBlock.Font.Name, name);

    // One byte past the maximum, or a file resized to one gigabyte, is turned down with the same
    // read message.
    for (qint64 size : {TColors2D::MaxProfileFileSize + 1, qint64(1) << 30}) {
        QFile f(File("larger.cl"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(largest.ProfileBytes());
        ASSERT_TRUE(f.resize(size));
        f.close();
        TColors2D refused;
        try {
            refused.LoadFromFile(File("larger.cl"));
            ADD_FAILURE() << "read " << size;
        } catch (const EFileStreamError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Ошибка при чтении данных из файла ") + FullFileName(File("larger.cl")));
        }
        // Nothing of it was taken.
        EXPECT_EQ(refused.TextBlock.Font.Name, TColors2D().TextBlock.Font.Name);
    }
}

} // namespace
