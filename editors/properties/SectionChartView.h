#pragma once
// The sections tab's bar chart: one bar per section of the chosen quantity.
#include "model/operations/SectionChart.h"

#include <QWidget>

class TSectionChartView : public QWidget {
    Q_OBJECT
public:
    explicit TSectionChartView(QWidget* parent = nullptr);

    void SetChart(TSectionChart chart);
    const TSectionChart& Chart() const { return m_chart; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TSectionChart m_chart;
};
