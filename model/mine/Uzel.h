#pragma once
// A node: a junction of workings with plan coordinates in metres, its own
// point on the 2D schema and the workings that meet in it. Workings name
// their nodes by number; the first node in list order with a number holds
// the workings that name it.
#include "model/geometry/FloatGeom.h"
#include "model/mine/IncidentList.h"
#include "model/mine/MineLists.h"
#include "model/mine/MineObject.h"

#include <cstddef>

class TUzel : public TMineObject {
public:
    // Joins Mine->Uzels() and takes over the unlinked workings naming Number.
    TUzel(TMine* Mine, int Number);
    ~TUzel() override;
    // Blocks of the class's pool (ObjectPool.h); other sizes, those of
    // derived classes, come from the global operators.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;

    bool Surface() const { return m_surface; }
    void SetSurface(bool Value);
    bool MovedOnSchema() const { return m_movedOnSchema; }
    void SetMovedOnSchema(bool Value) { m_movedOnSchema = Value; }
    bool ResultShown() const { return m_resultShown; }
    void SetResultShown(bool Value);

    // Incident workings; one from this node to itself is there twice.
    const TIncidentList& Branches() const { return m_branches; }
    void GetBranches(TMineObjectList& List, bool Clear) const;
    int BranchCount() const { return m_branches.Count(); }

    // Label offsets on the 2D schema (set without notification).
    const TFloatPoint& NumberLabelOffset() const { return m_numberLabelOffset; }
    void SetNumberLabelOffset(const TFloatPoint& Value) { m_numberLabelOffset = Value; }
    const TFloatPoint& ResultLabelOffset() const { return m_resultLabelOffset; }
    void SetResultLabelOffset(const TFloatPoint& Value) { m_resultLabelOffset = Value; }
    // Extents of the labels as last drawn by the schema; not stored.
    int NumberLabelExtent(int I) const { return m_labelExtents[I & 1]; }
    int ResultLabelExtent(int I) const { return m_labelExtents[2 + (I & 1)]; }
    void SetLabelExtents(int NumberW, int NumberH, int ResultW, int ResultH)
    {
        m_labelExtents[0] = NumberW;
        m_labelExtents[1] = NumberH;
        m_labelExtents[2] = ResultW;
        m_labelExtents[3] = ResultH;
    }

    void LinkBranches();
    void UnlinkBranches();
    // The first node numbered OldNumber links the workings that name it.
    void RelinkNumber(int OldNumber);

    void SetNumber(int Value) override;
    int GetIndex() const override;
    double GetX() const override { return m_x; }
    double GetY() const override { return m_y; }
    double GetZ() const override { return m_z; }
    float GetX2D() const override { return m_x2d; }
    float GetY2D() const override { return m_y2d; }
    void SetX(double Value) override;
    void SetY(double Value) override;
    void SetZ(double Value) override;
    void SetX2D(float Value) override;
    void SetY2D(float Value) override;
    QString GetHint(bool WithRemark) const override;
    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

    // Bytes of the node record in a format version.
    static int RecordSize(int Version);

private:
    friend class TBranch;
    friend class TMine;
    friend class TUzelList;
    void SetCoord(int Axis, double Value);

    // The flags and the slot fill the base's tail.
    bool m_surface : 1 = false;
    bool m_movedOnSchema : 1 = false;
    bool m_resultShown : 1 = false;
    // Position in the mine's bounds tracker, -1 while not in Mine->Uzels().
    int m_boundsSlot = -1;
    double m_x = 0;
    double m_y = 0;
    double m_z = 0;
    float m_x2d = 0;
    float m_y2d = 0;
    TFloatPoint m_numberLabelOffset{12, 12};
    TFloatPoint m_resultLabelOffset{15, -15};
    int m_labelExtents[4] = {0, 0, 0, 0};
    TIncidentList m_branches;
};
