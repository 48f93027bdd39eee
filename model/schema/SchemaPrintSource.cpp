/*
 * Copies what a paint draws into a print source and back. PrintSourceOf takes the paint's scene,
 * value, context and grid steps, with the visible box as given. BindPaintToSource detaches a paint
 * from any view and loads those same fields from a source.
 */
#include "model/schema/SchemaPrintSource.h"

#include "model/schema/SchemaPaint.h"

TSchemaPrintSource PrintSourceOf(TSchemaPaint& Paint, const TSchemaExtents& Visible)
{
    TSchemaPrintSource s;
    s.Scene = Paint.SceneOf();
    s.Value = Paint.ValueOf();
    s.Context = Paint.Context;
    s.GridStepX = Paint.GridStepX;
    s.GridStepY = Paint.GridStepY;
    s.Visible = Visible;
    return s;
}

void BindPaintToSource(TSchemaPaint& Paint, const TSchemaPrintSource& Source)
{
    Paint.View = nullptr;
    Paint.Scene = Source.Scene;
    Paint.Value = Source.Value;
    Paint.Context = Source.Context;
    Paint.GridStepX = Source.GridStepX;
    Paint.GridStepY = Source.GridStepY;
}
