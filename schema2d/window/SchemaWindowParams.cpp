/*
 * Returns the program's TParams2D, or a static default while it is null.
 */
#include "schema2d/window/SchemaWindowParams.h"

#include "model/settings/Colors2D.h"

TParams2D& SchemaWindowParams()
{
    static TParams2D defaults;
    return ::Params2D ? *::Params2D : defaults;
}
