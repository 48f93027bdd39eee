#pragma once
// What a print or an image export of the schema reads, without a window:
// the view over the document, copies of the viewport, the settings and the
// window's drawing switches, and the extents the dialog lays out. The job
// draws through a paint of its own built from it.
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaView.h"
#include "model/settings/SchemaSettings.h"

class TSchemaPaint;

struct TSchemaPrintSource {
    // The document with its visible workings, their index and the extents
    // the zoom arithmetic reads; not owned, only read.
    TSchemaView* View = nullptr;
    TSchemaViewport Viewport;
    TSchemaSettings Settings;
    // The window's switches (pipe kind, details, results, monochrome...).
    TSchemaDrawContext Context;
    double GridStepX = 0;
    double GridStepY = 0;
    // The pipe shown, which the legend follows.
    TSchemaPipe PipeKind = TSchemaPipe::Fire;
    TSchemaExtents Whole;
    TSchemaExtents Selection;
    // The paint box less the visible scroll bars; only its size counts.
    TSchemaExtents Visible;

    bool HasDocument() const { return View && View->Document(); }
};

// A source of what Paint draws now: its view's viewport and settings, its
// context and grid; Visible as given, no extents (CalcExtents remembers the
// extreme objects, which a picture alone must not change).
TSchemaPrintSource PrintSourceOf(TSchemaPaint& Paint, const TSchemaExtents& Visible);
// A paint of its own for the source, drawing what the source's paint drew.
void BindPaintToSource(TSchemaPaint& Paint, const TSchemaPrintSource& Source);
