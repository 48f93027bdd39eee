#include "model/operations/SectionChart.h"

#include <QColor>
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
    double lo = 0, hi = 0;
    for (const TChartBar& bar : Chart.Bars) {
        lo = std::min(lo, bar.Value);
        hi = std::max(hi, bar.Value);
    }
    if (hi - lo <= 0)
        hi = lo + 1;
    return {lo, hi};
}

} // namespace

QString ChartQuantityHint(int Tag)
{
    return Tag >= 0 && Tag < 11 ? QString::fromUtf8(Hints[Tag]) : QString();
}
QString ChartAxisTitle(int Tag)
{
    return Tag >= 0 && Tag < 11 ? QString::fromUtf8(Titles[Tag]) : QString();
}

QRect ChartPlotRect(const QRect& Area)
{
    return Area.adjusted(70, 30, -15, -70);
}

QRectF ChartBarRect(const QRect& Area, const TSectionChart& Chart, int I)
{
    const QRect plot = ChartPlotRect(Area);
    const int n = int(Chart.Bars.size());
    if (I < 0 || I >= n)
        return QRectF();
    const auto [lo, hi] = Range(Chart);
    const double slot = double(plot.width()) / n;
    const double width = slot * 0.35;
    const auto y = [&](double v) { return plot.bottom() + 1 - (v - lo) / (hi - lo) * plot.height(); };
    const double x = plot.left() + slot * I + (slot - width) / 2;
    const double top = y(std::max(0.0, Chart.Bars[I].Value));
    const double bottom = y(std::min(0.0, Chart.Bars[I].Value));
    return QRectF(x, top, width, bottom - top);
}

void DrawSectionChart(QPainter& Painter, const QRect& Area, const TSectionChart& Chart)
{
    Painter.save();
    Painter.fillRect(Area, Qt::white);
    const QRect plot = ChartPlotRect(Area);
    const QFontMetrics metrics = Painter.fontMetrics();
    Painter.setPen(Qt::black);
    Painter.drawText(QRect(Area.left(), Area.top() + 4, Area.width(), 20), Qt::AlignHCenter, Chart.Title);
    Painter.drawRect(plot.adjusted(0, 0, -1, -1));
    const auto [lo, hi] = Range(Chart);
    // Five value marks on the left axis.
    for (int i = 0; i <= 4; ++i) {
        const double v = lo + (hi - lo) * i / 4;
        const int y = plot.bottom() - int((plot.height() - 1) * i / 4.0);
        Painter.drawLine(plot.left() - 4, y, plot.left(), y);
        Painter.drawText(QRect(Area.left() + 20, y - 8, plot.left() - Area.left() - 26, 16),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 4));
    }
    for (int i = 0; i < int(Chart.Bars.size()); ++i) {
        const QRectF bar = ChartBarRect(Area, Chart, i);
        Painter.fillRect(bar, QColor::fromRgba(ChartBarColor));
        // The labels stand upright under their bars.
        Painter.save();
        Painter.translate(bar.center().x() + metrics.ascent() / 2.0, plot.bottom() + 4);
        Painter.rotate(-90);
        Painter.drawText(QPointF(-metrics.horizontalAdvance(Chart.Bars[i].Label), 0), Chart.Bars[i].Label);
        Painter.restore();
    }
    Painter.drawText(QRect(plot.left(), Area.bottom() - 20, plot.width(), 18), Qt::AlignHCenter,
                     Chart.BottomTitle);
    Painter.save();
    Painter.translate(Area.left() + 14, plot.center().y());
    Painter.rotate(-90);
    Painter.drawText(QRect(-plot.height() / 2, -12, plot.height(), 16), Qt::AlignHCenter, Chart.LeftTitle);
    Painter.restore();
    Painter.restore();
}
