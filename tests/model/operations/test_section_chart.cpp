// The section bar chart drawn into an image: bars where their values put
// them, a slot's 35 % wide.
#include "model/operations/SectionChart.h"

#include "model/canvas/RecordingCanvas.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <map>

#include <gtest/gtest.h>

// Bars of 10, 40 and 20 split the plot width into three equal slots. Each bar is 35 % of its slot
// and centred in it: with a plot 300 px wide, a slot is 100 px, a bar 35 px, and bar 0 is centred
// 50 px right of the plot's left edge.
TEST(SectionChart, BarsStandByTheirValues)
{
    TSectionChart chart;
    chart.LeftTitle = ChartAxisTitle(7);
    chart.Bars = {{QStringLiteral("1-2"), 10}, {QStringLiteral("2-5"), 40}, {QStringLiteral("5-3"), 20}};
    QImage image(400, 300, QImage::Format_ARGB32);
    const QRect area = image.rect();
    {
        // The painter lives in its own block so that it has ended before the image is saved or its
        // pixels are read.
        QPainter painter(&image);
        DrawSectionChart(painter, area, chart);
    }
    // The picture is written only when this environment variable names a folder; otherwise the
    // test touches no file.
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
    // Heights are scaled to the largest value: 40 fills the plot height, and 10 gets 10 / 40 of
    // it, a quarter.
    EXPECT_NEAR(ChartBarRect(area, chart, 0).height(), plot.height() / 4.0, 1);
    EXPECT_EQ(ChartQuantityHint(10), QStringLiteral("Длина*K (м)"));
    EXPECT_EQ(ChartAxisTitle(0), QStringLiteral("Расход, м3/час"));
    EXPECT_TRUE(ChartAxisTitle(11).isEmpty());
}

// Draws bars of 5 and -3 onto a canvas that records each call, so positions and fonts are checked
// from the calls rather than from pixels.
TEST(SectionChart, LabelsStandUprightUnderTheirBars)
{
    TSectionChart chart;
    chart.LeftTitle = ChartAxisTitle(0);
    chart.Bars = {{QStringLiteral("1-12"), 5}, {QStringLiteral("12-2"), -3}};
    const QRect area(0, 0, 400, 300);
    TRecordingCanvas canvas;
    DrawSectionChart(canvas, area, chart);
    const QRect plot = ChartPlotRect(area);
    std::map<QString, TRecordedCall> texts;
    for (const TRecordedCall& c : canvas.CallsOf(QStringLiteral("TextOut")))
        texts[c.Text] = c;
    for (int i = 0; i < 2; ++i) {
        const QString label = chart.Bars[std::size_t(i)].Label;
        SCOPED_TRACE(label.toStdString());
        ASSERT_TRUE(texts.count(label));
        const TRecordedCall& c = texts[label];
        // The recorded font measures the vertical label: cx is its length, which here runs up the
        // page, and cy is its thickness across it.
        const TSize size = FixedTextMeasure(c.Font, label);
        EXPECT_EQ(c.Font.Escapement, 900);
        // Centred on the bar; its end just below the plot.
        EXPECT_NEAR(c.Args[0] + size.cy / 2.0, ChartBarRect(area, chart, i).center().x(), 1);
        // The text starts at its y and rises by its length, so a label 40 px long has its origin
        // 44 px under the plot's bottom row.
        EXPECT_EQ(c.Args[1] - size.cx, plot.bottom() + 4);
    }
    const struct {
        QString text;
        int escapement;
    } titles[] = {{chart.Title, 0}, {chart.BottomTitle, 0}, {QStringLiteral("Расход, м3/час"), 900}};
    for (const auto& t : titles) {
        ASSERT_TRUE(texts.count(t.text)) << t.text.toStdString();
        EXPECT_EQ(texts[t.text].Font.Escapement, t.escapement);
    }
    int bars = 0;
    // Each bar is one red FillRect, so the count comes to 2 only if nothing else is filled red.
    for (const TRecordedCall& c : canvas.CallsOf(QStringLiteral("FillRect")))
        bars += c.Brush.Color == clRed;
    EXPECT_EQ(bars, 2);
    // The negative bar hangs from zero, where the positive one stands.
    EXPECT_NEAR(ChartBarRect(area, chart, 1).top(), ChartBarRect(area, chart, 0).bottom(), 0.01);
    // QRect::bottom() is the last pixel row, so one more is the plot's lower edge, where the
    // negative bar ends.
    EXPECT_NEAR(ChartBarRect(area, chart, 1).bottom(), plot.bottom() + 1, 0.01);
}
