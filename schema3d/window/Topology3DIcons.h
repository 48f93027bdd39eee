#pragma once
// The 3D window's tool bar pictures, drawn by code.
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <cstdint>

// Names: xy, yz, xz, pipe-none, pipe0 .. pipe3, onlypipes, devices, volume,
// uzelnums, branchnums, colors, grid, uzels, info, centre, autozoom. An
// unknown name gives a null icon.
QIcon Topology3DIcon(const QString& name);
// A seam item's picture: the colour box, with the check-mark over it when
// the seam is visible.
QPixmap LayerItemPixmap(std::uint32_t color, bool visible, int height);
