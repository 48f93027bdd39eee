#pragma once
// The schema window's mouse tools: the paint box's presses, moves and
// releases go to the one current tool, which reaches the window only
// through its host. A tool keeps the state of one gesture, fresh at every
// press and release; what stays between gestures (the current objects)
// is the host's.
#include "model/mine/ObjectLife.h"
#include "model/schema/SchemaToolKind.h"
#include "schema2d/tools/SchemaCursors.h"

#include <QPoint>
#include <qnamespace.h>

class TBranch;
class TDevice;
class TDocumentState;
class TMineObject;
class TSchemaDrawContext;
class TSchemaPaint;
class TSchemaView;
class TTextBlock2D;
class TUzel;
class TWaterPipePart;
struct TSchemaHit;

enum class TSchemaContextMenu { Branch, Uzel, Number, Device, TextBlock };

// A press, move, release or double click of the paint box.
struct TSchemaMouse {
    QPoint Point;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Keys;
};

// What the window holds as current between gestures: the object clicked
// last, the text block and the label taken by the arrow.
struct TSchemaCurrentObjects {
    TMineObjectRef Uzel;
    TMineObjectRef Branch;
    TMineObjectRef Device;
    TTextBlock2D* TextBlock = nullptr;
    TMineObjectRef LabelUzel, LabelResultUzel, LabelDevice, LabelBranch, LabelPart;

    bool HoldsLabel() const
    {
        return !LabelUzel.IsNull() || !LabelResultUzel.IsNull() || !LabelDevice.IsNull() ||
               !LabelBranch.IsNull() || !LabelPart.IsNull();
    }
    void DropLabel() { LabelUzel = LabelResultUzel = LabelDevice = LabelBranch = LabelPart = {}; }
};

// The label the context menu of labels restores.
struct TSchemaLabelTarget {
    TUzel* NumberUzel = nullptr;
    TUzel* ResultUzel = nullptr;
    TDevice* Device = nullptr;
    TBranch* Working = nullptr;
    TWaterPipePart* Part = nullptr;
};

// How the modal text-block editor ended; the window or its document may
// have gone meanwhile.
struct TSchemaEditEnd {
    bool WindowAlive = true;
    bool DocumentAlive = true;
    bool Accepted = false;
};

// What the tools need of the schema window.
class ISchemaToolHost {
public:
    virtual ~ISchemaToolHost() = default;

    // ---- the view and what lies under the mouse
    virtual TSchemaView& View() = 0;
    // The paint state: context, rubber band, zoom box, hint, display settings.
    virtual TSchemaPaint& Paint() = 0;
    virtual bool EditorMode() const = 0;
    // As the last paint left it.
    virtual bool FindObjectAt(const QPoint& point, bool skip, TSchemaHit& hit) = 0;
    // The last paint's context on the view now, for the band selection.
    virtual TSchemaDrawContext& SelectionContext() = 0;

    // ---- selection and information
    virtual TSchemaCurrentObjects& Current() = 0;
    virtual void ClearSelection(bool clearInfo, bool clearCurrentBranch) = 0;
    virtual void SetLabelTarget(const TSchemaLabelTarget& target) = 0;
    virtual void ShowObjectInfo(TMineObject* object) = 0;
    // The status bar for the mouse at point over what was hit.
    virtual void Hover(const QPoint& point, const TSchemaHit& hit) = 0;

    // ---- drawing, scrolling, the box
    virtual void Repaint() = 0;
    virtual void RedrawAll() = 0;
    virtual void UpdateScrollBars() = 0;
    // Extents and bars anew (unless keepExtents), then everything redrawn.
    virtual void UpdateSchema(bool keepExtents) = 0;
    virtual void ScrollTo(int x, int y) = 0;
    // The last point of the box the bars leave free.
    virtual QPoint BandLimits() const = 0;
    // Scrolls by the step where a bar is shown, without a redraw, and puts
    // the mouse at a point of the box.
    virtual void ScrollUnderBand(int dx, int dy, const QPoint& mouseAt) = 0;
    virtual void SetToolCursor(TSchemaCursor cursor) = 0;
    virtual void PopupContextMenu(TSchemaContextMenu menu, const QPoint& point) = 0;

    // ---- the document and the other windows
    // The grids, the information and the properties follow a click.
    virtual void FollowGrids(TUzel* node, TBranch* working) = 0;
    // An open pipe editor moves to the working.
    virtual void RebindPipeEditor(TBranch* working) = 0;
    // The pipe editor on the current working.
    virtual void EditCurrentWorking() = 0;
    // The modal editor of a new block at a box point.
    virtual TSchemaEditEnd EditTextBlock(const QPoint& point, TTextBlock2D& block) = 0;
    // A running blink of a found object ends.
    virtual void StopBlinking() = 0;
    // A one-shot tool is done: the previous tool again, default cursor.
    virtual void ReturnToPreviousTool() = 0;
};

class TSchemaTool {
public:
    explicit TSchemaTool(ISchemaToolHost& host) : Host(host) { }
    virtual ~TSchemaTool() = default;
    TSchemaTool(const TSchemaTool&) = delete;
    TSchemaTool& operator=(const TSchemaTool&) = delete;

    // Left presses only: the tool box keeps the right button for itself.
    virtual void Press(const TSchemaMouse& mouse) = 0;
    // With or without a button held.
    virtual void Move(const TSchemaMouse& mouse) = 0;
    virtual void Release(const TSchemaMouse& mouse) = 0;
    // Whatever the tool, a double click edits the current working.
    virtual void DoubleClick(const TSchemaMouse&) { Host.EditCurrentWorking(); }
    // Becoming current, and ceasing to be: a gesture under way ends.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // The box's cursor while the tool is chosen.
    virtual TSchemaCursor Cursor() const = 0;

protected:
    // No button held: the tool's cursor and the status bar.
    void HoverIdle(const QPoint& point);

    ISchemaToolHost& Host;
};
