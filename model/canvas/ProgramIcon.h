#pragma once
// The program's own picture, a water drop over a pipe: the windows' icon and,
// written out by tools/mkicons, the desktop's icons in every size and as SVG.
#include <QImage>

class QPainter;

// Paints the picture into the square (0, 0, Size, Size) of the painter.
void PaintProgramIcon(QPainter& Painter, double Size);
// The picture at Size pixels, transparent around it.
QImage ProgramIconImage(int Size);
