#pragma once
// The two pictures of a fire engine, normal ("EMF1") and selected ("EMF2"):
// vector drawings of our own in a frame of 9.94 x 6.13 mm, 38 x 23 pixels at
// 96 dpi, painted with QPainter at whatever size they are given.
#include "model/canvas/Canvas.h"

class TFireEnginePicture : public TGraphic {
public:
    static constexpr int FrameWidth = 38;
    static constexpr int FrameHeight = 23;

    explicit TFireEnginePicture(bool Selected = false);
    bool Selected() const { return m_selected; }
    QString Name() const override;
    void Paint(QPainter& Painter, const QRect& Target) const override;

private:
    bool m_selected = false;
};
