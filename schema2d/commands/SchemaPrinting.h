#pragma once
// The schema's print command and its legend as printing/ answers them;
// nothing happens while printing is not connected.
#include "model/geometry/FloatGeom.h"

class TShema2DForm;

// One extent of the schema as the print dialog lays it out: width and
// height at zoom 1, how far the labels reach beyond them, and its origin.
struct TSchemaExtent {
    double Width = 0;
    double Height = 0;
    double LabelOverhangX = 0;
    double LabelOverhangY = 0;
    TFloatPoint Origin;
};

struct TSchemaPrintExtents {
    TSchemaExtent Whole;
    TSchemaExtent Selection;
    // The paint box less the visible scroll bars.
    int VisibleWidth = 0;
    int VisibleHeight = 0;
};

class ISchemaPrinting {
public:
    virtual ~ISchemaPrinting() = default;
    virtual void PrintSchema(TShema2DForm& form, const TSchemaPrintExtents& extents) { }
    virtual void ShowLegend(TShema2DForm& form) { }
};
