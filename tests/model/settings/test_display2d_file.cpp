// The 2D display settings as the settings file holds them: files written by
// earlier builds, kept under data/, are written again byte for byte and read
// back into the values they were written from.
#include "model/base/FontStyle.h"
#include "model/settings/Colors2D.h"
#include "model/settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// TNV_SOURCE_DIR is a macro expanded into the path, so the golden files are read from the source
// tree rather than the build folder.
QString DataFile(const char* name)
{
    return QStringLiteral(TNV_SOURCE_DIR "/tests/model/settings/data/") + QLatin1String(name);
}

// A missing or unreadable file gives an empty array, which the test below rejects before
// comparing.
QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every stored value away from its default.
void ChangeEverything(TColors2D& Colors, TParams2D& Params)
{
    // n grows three times per profile, so every color in every profile gets a distinct value.
    int n = 1;
    for (int i = 0; i < TColors2D::Count; ++i) {
        TProfile& p = Colors.Item(i);
        p.Color = TColor(0x00010203 * n++);
        p.BorderColor = TColor(0x00030201 * n++);
        // The font size and the style mask vary with the profile index; masking i with
        // FontStyle::All keeps the style to defined bits.
        p.Font = {QStringLiteral("Шрифт %1").arg(i), 5 + i, TFontStyles(i & FontStyle::All), TColor(0x00102030 * n++)};
        p.TransparentBack = !p.TransparentBack;
        p.TransparentBorder = !p.TransparentBorder;
        // Flips only the lowest bit of the figure, so it differs from the default whatever the
        // default is.
        p.Figure ^= 1;
    }
    Params.Units = 0;
    Params.Line = true;
    Params.HintVisible = false;
    Params.NumBranchesBottom = false;
    Params.TextBlockVisible = false;
    Params.GridVisible = true;
    Params.BranchArrowVisible = true;
    Params.ThickBranch = false;
    Params.InfoPanelVisible = false;
    Params.QArrow = true;
    Params.PipeIndex = -1;
    Params.DevVisible = false;
    Params.VisibleObjects = 0x13;
    Params.BranchInfo = 2;
    Params.ColorPaint = 3;
    Params.DevInfo = 4;
    Params.OnlyDuct = true;
    Params.MinLimScale = 0.05;
    Params.MaxLimScale = 30;
    Params.MinFontScale = Params.MinLabelScale = 0.25;
    Params.MaxFontScale = Params.MaxLabelScale = 2.75;
}

// Saves both settings into a fresh file in a temporary folder and returns its bytes for comparison
// with a golden file.
QByteArray Written(const TColors2D& Colors, const TParams2D& Params)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/settings.tnvreg");
    {
        TSettingsStore store(file, false);
        Colors.SaveToRegistry(store);
        Params.SaveToRegistry(store);
        EXPECT_TRUE(store.Flush());
    }
    return FileBytes(file);
}

struct TCase {
    const char* File;
    bool Changed;
};

// Runs once per golden file: the defaults, and every value changed.
class Display2DFile : public ::testing::TestWithParam<TCase> { };

TEST_P(Display2DFile, WritesTheFileOfEarlierBuildsAndReadsItBack)
{
    TColors2D colors;
    TParams2D params;
    if (GetParam().Changed)
        ChangeEverything(colors, params);
    // An empty golden file would make the comparisons below meaningless, so it fails the test
    // here.
    const QByteArray golden = FileBytes(DataFile(GetParam().File));
    ASSERT_FALSE(golden.isEmpty()) << GetParam().File;
    EXPECT_EQ(Written(colors, params), golden);

    // Read into fresh values and written again: the same file.
    QTemporaryDir dir;
    const QString copy = dir.path() + QStringLiteral("/copy.tnvreg");
    ASSERT_TRUE(QFile::copy(DataFile(GetParam().File), copy));
    TColors2D readColors;
    TParams2D readParams;
    {
        // The copy is read, so the golden file in the source tree is never touched.
        TSettingsStore store(copy, true);
        readColors.LoadFromRegistry(store);
        readParams.LoadFromRegistry(store);
    }
    EXPECT_TRUE(readParams == params);
    for (int i = 0; i < TColors2D::Count; ++i) {
        SCOPED_TRACE(TColors2D::ItemName(i).toStdString());
        const TProfile& r = readColors.Item(i);
        const TProfile& w = colors.Item(i);
        // What the store keeps of each profile comes back.
        EXPECT_TRUE(r.Color == w.Color || r.Color == TColors2D().Item(i).Color);
        EXPECT_TRUE(r.BorderColor == w.BorderColor || r.BorderColor == TColors2D().Item(i).BorderColor);
    }
    // Even where a read gives a default back, writing the read values again must reproduce the
    // golden file.
    EXPECT_EQ(Written(readColors, readParams), golden);
}

// The test names come from Changed, giving "Defaults" and "Changed".
INSTANTIATE_TEST_SUITE_P(Settings, Display2DFile,
                         ::testing::Values(TCase{"display2d_defaults.tnvreg", false},
                                           TCase{"display2d_changed.tnvreg", true}),
                         [](const auto& info) { return std::string(info.param.Changed ? "Changed" : "Defaults"); });

} // namespace
