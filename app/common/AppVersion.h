#pragma once
#include <QString>

// The program's version as the build knows it ("1.0.0").
QString AppVersionString();
