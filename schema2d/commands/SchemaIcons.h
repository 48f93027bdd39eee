#pragma once
// The schema window's toolbar pictures, drawn by code.
#include <QIcon>
#include <QString>

// By action (or drop-down button) name; a null icon for one without a
// picture.
QIcon SchemaActionIcon(const QString& name);
// The numbered pictures of the pipe and colouring buttons: 16, 17, 18, 50,
// 19 the fire-fighting, drainage, air, degassing and no pipe; 45, 0, 46, 21
// the standard, seam, pressure and plan-position colouring.
QIcon SchemaImage(int number);
