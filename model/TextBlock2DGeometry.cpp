// Measuring and corner geometry of text blocks: they need a canvas and
// belong with the schema drawing, which replaces this file. Until then a
// block keeps its size and corners.
#include "TextBlock2D.h"

void TTextBlock2D::Measure()
{
    if (!m_list || !m_list->Canvas())
        return;
}

void TTextBlock2D::ComputeCorners() {}
