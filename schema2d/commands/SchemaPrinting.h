#pragma once
// The schema's print command and its legend as printing/ answers them;
// nothing happens while printing is not connected.
#include "model/schema/SchemaPrintSource.h"

class QWidget;
class TShema2DForm;

class ISchemaPrinting {
public:
    virtual ~ISchemaPrinting() = default;
    // Owner: the dialog's parent.
    virtual void PrintSchema(const TSchemaPrintSource& source, QWidget* owner) { }
    // The legend of the source's mine; it lives no longer than owner.
    virtual void ShowLegend(const TSchemaPrintSource& source, QWidget* owner) { }
};

// What the window shows now, for a print or an export: its paint's view,
// viewport, settings and switches, the extents of the whole schema and of
// the selection, and the paint box less the visible scroll bars.
TSchemaPrintSource SchemaPrintSource(TShema2DForm& form);
