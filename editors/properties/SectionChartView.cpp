/*
 * Holds one section chart and paints it across the whole widget; SetChart replaces the chart and
 * schedules a repaint, which the next paintEvent draws.
 */
#include "editors/properties/SectionChartView.h"

#include <QPainter>

TSectionChartView::TSectionChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SectionChart"));
    setMinimumSize(320, 240);
}

void TSectionChartView::SetChart(TSectionChart chart)
{
    m_chart = std::move(chart);
    update();
}

QSize TSectionChartView::sizeHint() const
{
    return QSize(420, 300);
}

void TSectionChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawSectionChart(painter, rect(), m_chart);
}
