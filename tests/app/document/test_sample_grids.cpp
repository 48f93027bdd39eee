// The sample mine shipped with the program, as its grids show it.
#include "tests/support/FakeMessageService.h"

#include "app/grids/MineGrids.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"

#include <gtest/gtest.h>

namespace {

const QString kSample = QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv");

} // namespace

// At the widths the sample stores, every coordinate of the node grid shows
// whole in the grid font as the program maps it (the cell keeps 2 pixels
// on either side).
TEST(SampleGrids, EveryNodeCoordinateFitsItsStoredWidth)
{
    TConfig config{TConfigEnvironment{}};
    Config = &config;
    TDocumentState doc;
    TFakeMessageService messages;
    ASSERT_EQ(LoadFromFile(doc, kSample, messages, TSchemaScale{}), TLoadResult::Loaded);
    const TTextWidthFunc width = GridTextWidth();
    int checked = 0;
    for (int param : {int(upX), int(upY), int(upZ)}) {
        const int i = doc.UzelCols.IndexOfParam(param);
        ASSERT_GE(i, 0);
        const TColumnInfo& column = doc.UzelCols[i];
        QString widest;
        for (int n = 0; n < doc.Mine().Uzels().Count(); ++n) {
            const QString text = UzelCellText(*doc.Mine().Uzels()[n], column);
            if (width(text) > width(widest))
                widest = text;
        }
        EXPECT_LE(width(widest), column.Width - 4)
            << column.LongName.toStdString() << ": " << widest.toStdString() << " in " << column.Width;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    Config = nullptr;
}
