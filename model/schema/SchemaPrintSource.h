#pragma once
// What a print or an image export of the schema reads, without a window:
// the scene of the document it draws, a value of its own (viewport,
// settings, pipe kind, result switches) and the window's drawing context,
// and the extents the dialog lays out. The job draws through a paint of its
// own built from it; the window's state is not read again while it runs.
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaView.h"

class TSchemaPaint;

struct TSchemaPrintSource {
    // The document with its visible workings, their index and the extents
    // the zoom arithmetic reads; not owned, only read.
    TSchemaScene* Scene = nullptr;
    // What the sheets or the picture are drawn with; a copy, free to change.
    TSchemaViewValue Value;
    // The window's drawing bits beyond the value (blink target, pictures...).
    TSchemaDrawContext Context;
    double GridStepX = 0;
    double GridStepY = 0;
    TSchemaExtents Whole;
    TSchemaExtents Selection;
    // The paint box less the visible scroll bars; only its size counts.
    TSchemaExtents Visible;

    TDocumentState* Document() const { return Scene ? Scene->Document() : nullptr; }
    bool HasDocument() const { return Document() != nullptr; }
};

// A source of what Paint draws now: its scene and value, its context and
// grid; Visible as given, no extents (CalcExtents remembers the extreme
// objects, which a picture alone must not change).
TSchemaPrintSource PrintSourceOf(TSchemaPaint& Paint, const TSchemaExtents& Visible);
// A paint of its own for the source, drawing the source's value.
void BindPaintToSource(TSchemaPaint& Paint, const TSchemaPrintSource& Source);
