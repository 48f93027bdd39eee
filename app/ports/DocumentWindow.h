#pragma once
// The document window as the libraries above the shell and the shell's own
// dialogs see it: the document, its grids' current objects, its messages and
// the choices of the equipment panel beside it. The document window
// (app/document) implements it; nothing here knows that window.
#include "model/document/ColumnModel.h"
#include "model/document/DocumentState.h"
#include "model/mine/DeviceKind.h"

#include <QString>
#include <QStringList>

#include <optional>

class IFrameWindow;
class IMessageService;
class IPrinting;
class QWidget;
class TBranch;
class TDevice;
class TDocumentState;
class TMine;
class TMineObject;
class TResultLists;
class TUzel;

// The two pages of the document window.
enum class TDocumentPage { Topology = 0, Results = 1 };

// What an object centred on the schema is.
enum class TSchemaObjectKind { Uzel = 1, Branch = 2, Device = 3 };

class IDocumentWindow {
public:
    virtual ~IDocumentWindow() = default;

    // ---- the document ----------------------------------------------------------
    // The window-free document (the mine, file state, its observers).
    virtual TDocumentState& State() = 0;
    virtual TMine& Mine() = 0;
    // Full path; "Без названия.tnv" for a new document.
    virtual QString FileName() const = 0;
    // Read from or written to FileName().
    virtual bool HasFile() const = 0;
    // 0..17, the format of the document's file.
    virtual int FormatVersion() const = 0;
    // The window's title: the file name and the modified mark.
    virtual QString Caption() const = 0;

    virtual bool Modified() const = 0;
    virtual void SetModified(bool Value) = 0;

    // The 2D schema offset in screen pixels. Setting marks the document
    // modified when the value changes.
    virtual float SchemaOffset(TSchemaAxis Axis) const = 0;
    virtual void SetSchemaOffset(TSchemaAxis Axis, float Value) = 0;
    // Elevation of the degassing dummy node; setting marks modified on change.
    virtual int DummyZ() const = 0;
    virtual void SetDummyZ(int Value) = 0;

    // ---- the grids ---------------------------------------------------------------
    // The column records of the three grids, in screen order.
    virtual TColumnArray& Columns(TColumnGroup Group) = 0;
    // Widths of the grids' columns back into the records.
    virtual void ReadColumnWidths() = 0;
    // The records onto the grids (visible columns, widths), then repaint.
    virtual void ApplyColumns() = 0;
    // The node grid is the active one (the transform then takes the
    // selected nodes).
    virtual bool NodeGridActive() const = 0;
    // The working grid lists every working, not the current node's only.
    virtual bool BranchGridListsAll() const = 0;
    // How the working grid colours its rows.
    virtual TBranchColorMode BranchColorMode() const = 0;
    // A working is about to be freed: the window's own lists let it go.
    virtual void BranchFreed(TBranch* Working) = 0;
    // The node or working at the grid's data row (from 1) becomes current.
    virtual void SetNodeGridRow(int Row) = 0;
    virtual void SetBranchGridRow(int Row) = 0;

    virtual TDocumentPage PageIndex() const = 0;

    // ---- the results -------------------------------------------------------------
    // The calculation results (absent lists while there are none).
    virtual TResultLists& Results() = 0;
    virtual bool HasResults() const = 0;

    // ---- current objects and going to one ------------------------------------------
    virtual TUzel* GetCurrentUzel() const = 0;
    // On the results page the working of the current result row.
    virtual TBranch* GetCurrentBranch() const = 0;
    // The working becomes the working grid's current row when the grid's
    // list shows it; nothing otherwise.
    virtual void ShowBranchInGrid(TBranch* Working) = 0;
    virtual bool GotoUzel(TUzel* Node) = 0;
    virtual bool GotoBranch(TBranch* Working, bool ShowPage) = 0;
    // The schema shown, the object centred on it.
    virtual void ShowOnSchema(TMineObject* Object, TSchemaObjectKind Kind) = 0;

    // ---- the window ----------------------------------------------------------------
    // The program's message boxes for this document.
    virtual IMessageService& Messages() = 0;
    // The widget that parents the document's dialogs (and whose end is the
    // document's end).
    virtual QWidget* DialogParent() = 0;
    // The frame holding the window; null while there is none.
    virtual IFrameWindow* FrameWindow() const = 0;
    // The mine was filled in from outside (a merge): the schema, the grids
    // and the panel take it as after a file read.
    virtual void MineEntered() = 0;
    // Closing without questions (a fill that failed half-way).
    virtual void ForceClose() = 0;
    // Long runs raise it; the frame takes no commands meanwhile.
    virtual int& BusyCounter() = 0;
    // The printing library, null while it is not connected.
    virtual IPrinting* Printing() const = 0;

    // ---- the equipment panel --------------------------------------------------------
    // The device chosen in the panel's list; null when none.
    virtual TDevice* ChosenDevice() const = 0;
    // The device kind chosen in the panel; none while it shows every kind.
    virtual std::optional<TDeviceKind> ChosenDeviceKind() const = 0;
    // The panel's seam (`Layers`) or plan-position lines and the chosen one;
    // empty when the panel shows none.
    virtual QStringList PanelChoices(bool Layers, int& Current) const = 0;

    // ---- lines for the device and pipe editors ---------------------------------------
    virtual void FillBranchList(QStringList& Strings, bool Clear, bool TabSeparated) const = 0;
    // The devices of one kind, or of every kind for none.
    virtual void FillBranchDeviceList(const TBranch& Working, std::optional<TDeviceKind> Kind,
                                      QStringList& Strings) const = 0;
    virtual void FillPipeDeviceList(const TBranch& Working, std::optional<TDeviceKind> Kind, bool WithNumber,
                                    QStringList& Strings, int PipeIndex) const = 0;
};
