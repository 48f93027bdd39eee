#pragma once
// What lies under a point of the schema paint box. It reads only what the
// last paint left (the drawn marks, the devices standing at nodes, the label
// extents measured while drawing) and the mapping of that paint, so that it
// answers what the user sees. Candidates come from the schema index; without
// one every visible working is walked.
#include "model/base/Types.h"
#include "model/geometry/FloatGeom.h"

class TBranch;
class TColors2D;
class TDevice;
class TParams2D;
class TTextBlock2D;
class TUzel;
class TWaterPipePart;
struct TSchemaDrawContext;

// Exactly one object is reported; the flags tell which part of it was hit.
struct TSchemaHit {
    TTextBlock2D* TextBlock = nullptr; // its DragMode: 1 a corner handle, 0 inside
    TDevice* Device = nullptr;
    TBranch* Branch = nullptr;
    TUzel* Node = nullptr;
    TWaterPipePart* PipePart = nullptr;
    TDevice* DeviceOfLabel = nullptr;
    bool NodeLabel = false;
    bool BranchLabel = false;
    bool ResultLabel = false;
    bool PartLabel = false;
};

// The pick box of a device's symbol, in symbol units around its point as
// (left, top, right, bottom); false for kinds without one.
bool DeviceHitBox(const TDevice* Device, double& Left, double& Top, double& Right, double& Bottom);

class TSchemaHitTest {
public:
    // Ctx is the context of the last paint (mapping, scales, marks, index).
    explicit TSchemaHitTest(const TSchemaDrawContext& Ctx);

    // Editor mode of the window: number labels and result labels only then.
    bool ActEditor = false;
    // Paint-box client size: devices beyond it are not picked.
    int ClientWidth = 0;
    int ClientHeight = 0;

    // Point in paint-box pixels. Hit is cleared on entry; with Skip nothing
    // is found.
    bool FindObjectAt(const TPoint& Point, bool Skip, TSchemaHit& Hit) const;

    // ---- sub-tests ------------------------------------------------------------------
    // A zero-length segment never passes.
    static bool PointNearLine(const TFloatPoint& P, const TFloatPoint& A, const TFloatPoint& B, double Tol);
    // The box truncated to integers; right and bottom edges lie outside.
    static bool InBox(const TPoint& P, double Left, double Top, double Right, double Bottom);
    // Node number label (Device null, !IsResult), node result label (Device
    // null, IsResult) or device result label (Device set).
    bool LabelHit(const TPoint& P, const TFloatPoint& Anchor, bool IsResult, const TUzel* Node,
                  const TDevice* Device) const;
    // Working number label (Part null) or pipe-part result label.
    bool NumberLabelHit(const TPoint& P, const TFloatPoint& Anchor, const TBranch* Working,
                        const TWaterPipePart* Part) const;
    // The node's number label (sets NodeLabel) or its square.
    bool UzelHit(const TPoint& P, const TFloatPoint& Screen, TUzel* Node, TSchemaHit& Hit) const;
    bool DeviceHit(const TPoint& P, const TFloatPoint& B, const TFloatPoint& E, const TDevice* Device) const;

    // Tolerance of the line test.
    double LineTolerance() const;
    TFloatPoint ScreenPoint(const TUzel* Node) const;

private:
    bool TestBranch(const TPoint& P, TBranch* Working, double Tol, TSchemaHit& Hit) const;

    const TSchemaDrawContext& m_ctx;
    const TParams2D& m_params;
    const TColors2D& m_colors;
};
