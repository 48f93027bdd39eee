// The section bar chart drawn into an image: bars where their values put
// them, a slot's 35 % wide.
#include "model/operations/SectionChart.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(SectionChart, BarsStandByTheirValues)
{
    TSectionChart chart;
    chart.LeftTitle = ChartAxisTitle(7);
    chart.Bars = {{QStringLiteral("1-2"), 10}, {QStringLiteral("2-5"), 40}, {QStringLiteral("5-3"), 20}};
    QImage image(400, 300, QImage::Format_ARGB32);
    const QRect area = image.rect();
    {
        QPainter painter(&image);
        DrawSectionChart(painter, area, chart);
    }
    if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
        image.save(QDir(folder).filePath("section_chart.png"));
    const QRect plot = ChartPlotRect(area);
    const double slot = plot.width() / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF bar = ChartBarRect(area, chart, i);
        SCOPED_TRACE(i);
        EXPECT_NEAR(bar.width(), slot * 0.35, 0.01);
        EXPECT_NEAR(bar.center().x(), plot.left() + slot * (i + 0.5), 0.5);
        EXPECT_EQ(image.pixel(bar.center().toPoint()), ChartBarColor);
        // Just above the bar the plot stays blank.
        EXPECT_EQ(image.pixel(QPoint(int(bar.center().x()), int(bar.top()) - 3)), 0xFFFFFFFFu);
    }
    // The tallest bar reaches the top, the others in proportion.
    EXPECT_NEAR(ChartBarRect(area, chart, 1).height(), plot.height(), 1);
    EXPECT_NEAR(ChartBarRect(area, chart, 0).height(), plot.height() / 4.0, 1);
    EXPECT_EQ(ChartQuantityHint(10), QStringLiteral("Длина*K (м)"));
    EXPECT_EQ(ChartAxisTitle(0), QStringLiteral("Расход, м3/час"));
    EXPECT_TRUE(ChartAxisTitle(11).isEmpty());
}
