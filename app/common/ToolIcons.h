#pragma once
// The frame's toolbar and menu pictures, drawn by code at 16 and 32 pixels.
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

// Known names: new, open, save, print, cut, copy, paste, find, addnode,
// delnode, surfnode, addbranch, delbranch, pipe, alldevices, checktopology,
// schema3d, schema2d, freenumbers, checkpipes, calculator, help, bird,
// close.
// An unknown name gives a null icon.
QIcon ToolIcon(const QString& name);

// An icon drawn by draw on a 16-unit square, rendered at 16 and 32 pixels.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw);

// The program's own picture, a water drop on a pipe, at one size; and as the
// icon of the frame and the document windows.
QPixmap DrawProgramIcon(int size);
QIcon ProgramIcon();
