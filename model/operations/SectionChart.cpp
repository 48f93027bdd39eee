/*
 * Lays out and draws a bar chart of one value per section. Range gives the value span, widened to
 * hold zero. ChartBarRect maps each bar into the plot that ChartPlotRect cuts from the area.
 * DrawSectionChart fills the area, then draws the frame, five axis marks, the bars and their
 * rotated labels, and finally gives the canvas back its brush, pen and font.
 */
#include "model/operations/SectionChart.h"

#include "model/canvas/PainterCanvas.h"

#include <QPainter>

#include <algorithm>

namespace {

const char* const Hints[] = {"Расход воды (м3/ч)",
                             "Скорость (м/с)",
                             "Сопротивление (с2/м5)",
                             "Гидравлический уклон (с2/м6)",
                             "Перепад давлений",
                             "Разность высотных отметок (м)",
                             "Потери напора",
                             "Давление в нач. узле (м)",
                             "Давление в конеч. узле (м)",
                             "Длина (м)",
                             "Длина*K (м)"};
const char* const Titles[] = {"Расход, м3/час",
                              "Скорость, м/c",
                              "Сопротивление, м вод.ст",
                              "Гидравлический уклон, с2/м6",
                              "Перепад давлений, м",
                              "Перепад высот, м",
                              "Потери напора, м",
                              "Давление в нач. узле, м",
                              "Давление в конеч. узле, м",
                              "Длина, м",
                              "Длина*Коэффициент местн. сопр, м"};

// The value range drawn: always holds zero.
std::pair<double, double> Range(const TSectionChart& Chart)
{
    // Both ends start at 0, so zero always lies in the span: values {-2, 5} give [-2, 5], and
    // values {3, 8} give [0, 8].
    double lo = 0, hi = 0;
    for (const TChartBar& bar : Chart.Bars) {
        lo = std::min(lo, bar.Value);
        hi = std::max(hi, bar.Value);
    }
    // No bars, or only zeros, would leave a span of 0 for the scale to divide by, so it is widened
    // to 1.
    if (hi - lo <= 0)
        hi = lo + 1;
    return {lo, hi};
}

} // namespace

QString ChartQuantityHint(int Tag)
{
    // Both tables hold eleven entries, so tags outside 0 to 10 give empty text.
    return Tag >= 0 && Tag < 11 ? QString::fromUtf8(Hints[Tag]) : QString();
}
QString ChartAxisTitle(int Tag)
{
    return Tag >= 0 && Tag < 11 ? QString::fromUtf8(Titles[Tag]) : QString();
}

QRect ChartPlotRect(const QRect& Area)
{
    // Margins of 70 left, 30 top, 15 right and 70 bottom leave room for the value marks, the title
    // and the upright labels.
    return Area.adjusted(70, 30, -15, -70);
}

QRectF ChartBarRect(const QRect& Area, const TSectionChart& Chart, int I)
{
    const QRect plot = ChartPlotRect(Area);
    const int n = int(Chart.Bars.size());
    if (I < 0 || I >= n)
        return QRectF();
    // Plain copies: clang 14 cannot capture structured bindings.
    const auto range = Range(Chart);
    const double lo = range.first, hi = range.second;
    const double slot = double(plot.width()) / n;
    const double width = slot * 0.35;
    // lo maps to plot.bottom() + 1 and hi to plot.top(): with height 100, lo 0 and hi 10, the
    // value 5 maps to bottom + 1 - 50.
    const auto y = [&](double v) { return plot.bottom() + 1 - (v - lo) / (hi - lo) * plot.height(); };
    const double x = plot.left() + slot * I + (slot - width) / 2;
    // Each bar spans from zero to its value, so negative bars hang below the zero line.
    const double top = y(std::max(0.0, Chart.Bars[I].Value));
    const double bottom = y(std::min(0.0, Chart.Bars[I].Value));
    return QRectF(x, top, width, bottom - top);
}

void DrawSectionChart(TCanvas& Canvas, const QRect& Area, const TSectionChart& Chart)
{
    const TBrush brush = Canvas.Brush;
    const TPen pen = Canvas.Pen;
    const TFont font = Canvas.Font;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWhite;
    // QRect's right and bottom are its last pixels, so one is added to reach past them.
    Canvas.FillRect(TRect{Area.left(), Area.top(), Area.right() + 1, Area.bottom() + 1});
    const QRect plot = ChartPlotRect(Area);
    Canvas.Pen.Color = clBlack;
    Canvas.Pen.Width = 1;
    Canvas.Font.Color = clBlack;
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(Area.left() + (Area.width() - Canvas.TextWidth(Chart.Title)) / 2, Area.top() + 4,
                   Chart.Title);
    Canvas.Rectangle(plot.left(), plot.top(), plot.right() + 1, plot.bottom() + 1);
    const auto [lo, hi] = Range(Chart);
    // Five value marks on the left axis.
    for (int i = 0; i <= 4; ++i) {
        const double v = lo + (hi - lo) * i / 4;
        // Scaling by height - 1 puts the fifth mark on plot.top() itself; the values show four
        // significant digits.
        const int y = plot.bottom() - int((plot.height() - 1) * i / 4.0);
        Canvas.MoveTo(plot.left() - 4, y);
        Canvas.LineTo(plot.left(), y);
        const QString text = QString::number(v, 'g', 4);
        const TSize size = Canvas.TextExtent(text);
        Canvas.TextOut(plot.left() - 6 - size.cx, y - size.cy / 2, text);
    }
    for (int i = 0; i < int(Chart.Bars.size()); ++i) {
        const QRectF bar = ChartBarRect(Area, Chart, i);
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = clRed;
        Canvas.FillRect(
            TRect{qRound(bar.left()), qRound(bar.top()), qRound(bar.right()), qRound(bar.bottom())});
        Canvas.Brush.Style = bsClear;
        // The labels stand upright under their bars, reading upwards.
        Canvas.Font.Escapement = 900;
        const TSize size = Canvas.TextExtent(Chart.Bars[i].Label);
        // Escapement 900 turns the text 90 degrees; it starts size.cx below the plot so it ends
        // just under it, centred on the bar.
        Canvas.TextOut(qRound(bar.center().x()) - size.cy / 2, plot.bottom() + 4 + size.cx,
                       Chart.Bars[i].Label);
        Canvas.Font.Escapement = 0;
    }
    Canvas.TextOut(plot.left() + (plot.width() - Canvas.TextWidth(Chart.BottomTitle)) / 2, Area.bottom() - 20,
                   Chart.BottomTitle);
    Canvas.Font.Escapement = 900;
    const TSize left = Canvas.TextExtent(Chart.LeftTitle);
    Canvas.TextOut(Area.left() + 4, plot.center().y() + left.cx / 2, Chart.LeftTitle);
    // The saved brush, pen and font go back, so the caller's canvas is left as it came.
    Canvas.Brush = brush;
    Canvas.Pen = pen;
    Canvas.Font.Assign(font);
}

void DrawSectionChart(QPainter& Painter, const QRect& Area, const TSectionChart& Chart)
{
    TPainterSave saved(Painter);
    TPainterCanvas canvas(Painter);
    // The canvas takes the painter's font first, so the chart's text uses it.
    AssignQFont(canvas.Font, Painter.font());
    DrawSectionChart(canvas, Area, Chart);
}
