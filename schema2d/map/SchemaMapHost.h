#pragma once
// What the overview map needs of the schema window it follows.
#include "model/schema/SchemaPipe.h"

class QWidget;
class TSchemaView;

class ISchemaMapHost {
public:
    virtual ~ISchemaMapHost() = default;
    // The window the map floats over.
    virtual QWidget& MapOwner() = 0;
    virtual TSchemaView& View() = 0;
    virtual TSchemaPipe MapPipeKind() const = 0;
    virtual void ScrollTo(int x, int y) = 0;
};
