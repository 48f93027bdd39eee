#include "app/common/ControlUtils.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QToolButton>
#include <QFontMetrics>
#include <QStyle>

TEST(ControlUtils, WidestItemPlusFrameExtraAndScrollBarWhenNeeded)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("1"), QStringLiteral("Выработка 12345 длинное примечание"),
                    QStringLiteral("22")});
    const int widest = QFontMetrics(combo.font())
                           .horizontalAdvance(QStringLiteral("Выработка 12345 длинное примечание"));
    const int frame = combo.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &combo);
    const int bar = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);

    EXPECT_EQ(SetComboDropWidth(&combo, 32), widest + frame + 32 + 5);
    EXPECT_EQ(combo.view()->minimumWidth(), widest + frame + 32 + 5);

    combo.setMaxVisibleItems(2);
    EXPECT_EQ(SetComboDropWidth(&combo, 0), widest + frame + 5 + bar);
    EXPECT_EQ(SetComboDropWidth(nullptr, 0), 0);
}

TEST(ControlUtils, ColourButtonGlyphIsASwatchOnButtonFace)
{
    QToolButton button;
    button.resize(24, 20);
    PaintColorButtonGlyph(&button, 4, 0x0000FF);
    const QImage img = button.icon().pixmap(QSize(24, 20)).toImage();
    ASSERT_EQ(img.size(), QSize(24, 20));
    EXPECT_EQ(img.pixelColor(0, 0), img.pixelColor(23, 19));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(20, 10), img.pixelColor(0, 0));
}
