#pragma once
// What the mine properties, statistics, result export, result analysis
// window and results page ask of a document window. The document window
// implements it beside the frame's own document interface.
#include "model/document/ColumnModel.h"

#include <QString>

class TBranch;
class TMine;
class TResultLists;

class IShellDocument {
public:
    virtual ~IShellDocument() = default;

    virtual TMine& Mine() = 0;
    // Full path; "Без названия.tnv" for a new document.
    virtual QString FileName() const = 0;
    // Read from or written to FileName().
    virtual bool HasFile() const = 0;
    // 0..17, the format of the document's file.
    virtual int FormatVersion() const = 0;

    virtual bool Modified() const = 0;
    virtual void SetModified(bool Value) = 0;

    // The 2D schema offset in screen pixels; axis 1 X, 2 Y. Setting marks
    // the document modified when the value changes.
    virtual float SchemaOffset(int Axis) const = 0;
    virtual void SetSchemaOffset(int Axis, float Value) = 0;
    // Elevation of the degassing dummy node; setting marks modified on change.
    virtual int DummyZ() const = 0;
    virtual void SetDummyZ(int Value) = 0;

    // The column records of the three grids, in screen order.
    virtual TColumnArray& Columns(TColumnGroup Group) = 0;
    // Widths of the grids' columns back into the records.
    virtual void ReadColumnWidths() = 0;
    // The records onto the grids (visible columns, widths), then repaint.
    virtual void ApplyColumns() = 0;

    // 0 topology, 1 results.
    virtual int PageIndex() const = 0;

    // The calculation results (absent lists while there are none).
    virtual TResultLists& Results() = 0;

    // The working becomes the working grid's current row when the grid's
    // list shows it; nothing otherwise.
    virtual void ShowBranchInGrid(TBranch* Working) = 0;
};
