#include "model/schema/SchemaPrintSource.h"

#include "model/schema/SchemaPaint.h"

TSchemaPrintSource PrintSourceOf(TSchemaPaint& Paint, const TSchemaExtents& Visible)
{
    TSchemaPrintSource s;
    s.View = Paint.View;
    s.Context = Paint.Context;
    s.GridStepX = Paint.GridStepX;
    s.GridStepY = Paint.GridStepY;
    s.Visible = Visible;
    if (!Paint.View)
        return s;
    TSchemaView& v = *Paint.View;
    s.Viewport = v.Viewport();
    s.Settings = v.Settings;
    s.PipeKind = v.PipeKind;
    return s;
}

void BindPaintToSource(TSchemaPaint& Paint, const TSchemaPrintSource& Source)
{
    Paint.View = Source.View;
    Paint.Context = Source.Context;
    Paint.GridStepX = Source.GridStepX;
    Paint.GridStepY = Source.GridStepY;
}
