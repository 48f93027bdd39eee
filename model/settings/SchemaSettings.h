#pragma once
// What a paint, an export, a print, a hit test and a map layer of the 2D
// schema draw with: the display switches and styles and the colours, as one
// plain value. The windows hand a copy to the drawing; the drawing never
// reads the process-wide settings.
#include "model/settings/Colors2D.h"

#include <QString>

#include <functional>
#include <vector>

struct TSchemaSettings {
    TParams2D Params;
    TColors2D Colors;

    friend bool operator==(const TSchemaSettings&, const TSchemaSettings&) = default;
};

// A copy of the process-wide settings, the defaults for those not set up
// (tools, tests). For the windows: the drawing gets the copy.
TSchemaSettings CurrentSchemaSettings();

// Every field of TSchemaSettings, one row per value a test should try (a
// field with several meaningful values has a row for each). The view
// parameters' rows come from their list in Colors2D.h, so a parameter
// declared there is tried by every test that walks the rows; the styles'
// rows are written in SchemaSettings.cpp, guarded by its size checks.
struct TSchemaSettingsField {
    QString Name;
    // Moves the field away from whatever it holds (a flip, a step, another
    // enumerated value).
    std::function<void(TSchemaSettings&)> Change;
    // What the hit test can pick on a schema without results changes with
    // the field (it hides, shows, moves or resizes something the mouse can
    // take), the way the drawing changes.
    bool Picks = false;
};
const std::vector<TSchemaSettingsField>& SchemaSettingsFields();
