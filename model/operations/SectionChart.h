#pragma once
// The bar chart of a working's pipe sections: one bar per section with its
// label, flat, bars 35 % of a slot wide. Drawn on a canvas, so an image or
// a recording shows it without a window.
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class TCanvas;

struct TChartBar {
    QString Label;
    double Value = 0;
};

struct TSectionChart {
    QString Title = QStringLiteral("График изменения величины по каждому участку");
    QString BottomTitle = QStringLiteral("№ участка");
    QString LeftTitle;
    std::vector<TChartBar> Bars;
};

// The eleven quantities of the chart's buttons (tags 0 to 10): the hint and
// the left axis title; empty outside.
QString ChartQuantityHint(int Tag);
QString ChartAxisTitle(int Tag);

// Where the plot goes inside Area, and the rectangle of bar I in it (zero
// at the plot's bottom unless values go negative).
QRect ChartPlotRect(const QRect& Area);
QRectF ChartBarRect(const QRect& Area, const TSectionChart& Chart, int I);
void DrawSectionChart(TCanvas& Canvas, const QRect& Area, const TSectionChart& Chart);
void DrawSectionChart(QPainter& Painter, const QRect& Area, const TSectionChart& Chart);
// The bars' fill.
inline constexpr unsigned ChartBarColor = 0xFFFF0000u; // ARGB red
