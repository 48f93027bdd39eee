#pragma once
// A working: a straight branch of the network from a begin node to an end
// node, named by their numbers, carrying three water pipes and any gas pipes.
#include "model/base/Utils.h"
#include "model/geometry/FloatGeom.h"
#include "model/mine/MineObject.h"
#include "model/mine/SharedText.h"

#include <QString>

#include <cstddef>

class TUzel;
class TPipeList;

class TBranch : public TMineObject {
public:
    // Joins Mine->Branches(), gets its three water pipes and links its ends.
    TBranch(TMine* Mine, int Number, int BeginNumber, int EndNumber);
    ~TBranch() override;
    // Blocks of the class's pool (ObjectPool.h); other sizes, those of
    // derived classes, come from the global operators.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;

    int BeginNumber() const { return m_beginNumber; }
    int EndNumber() const { return m_endNumber; }
    void SetBeginNumber(int Value);
    void SetEndNumber(int Value);
    // SetBeginNumber(Begin), then SetEndNumber(End), in one step where the
    // outcome is the same.
    void SetEndNumbers(int Begin, int End);
    TUzel* BeginNode() const { return m_beginNode; }
    TUzel* EndNode() const { return m_endNode; }

    QString Remark() const { return m_remark.Get(); }
    void SetRemark(const QString& Value);
    int LayerIndex() const { return m_layerIndex; }
    void SetLayerIndex(int Value);
    int PLFIndex() const { return m_plfIndex; }
    void SetPLFIndex(int Value);
    double AirFlow() const { return m_airFlow; }
    void SetAirFlow(double Value);
    bool ResultShown() const { return m_resultShown; }
    void SetResultShown(bool Value);

    // Index 0..2 the water pipes (fire-fighting, drainage, compressed air),
    // from 3 on the gas pipes.
    TPipeList& Pipes() { return *m_pipes; }
    const TPipeList& Pipes() const { return *m_pipes; }
    // For CreateBranchPipes: the list the water pipes then join.
    void AttachPipeList(TPipeList* List) { m_pipes = List; }

    // Number label on the 2D schema, relative to the working's midpoint;
    // the four are set without notification.
    const TFloatPoint& NumberLabelOffset() const { return m_numberLabelOffset; }
    void SetNumberLabelOffset(const TFloatPoint& Value) { m_numberLabelOffset = Value; }
    bool LabelAuto() const { return m_labelAuto; }
    void SetLabelAuto(bool Value) { m_labelAuto = Value; }
    double LabelAngle() const { return m_labelAngle; }
    void SetLabelAngle(double Value) { m_labelAngle = Value; }
    double LabelDist() const { return m_labelDist; }
    void SetLabelDist(double Value) { m_labelDist = Value; }
    // Places the number label at LabelAngle and LabelDist.
    void PlaceNumberLabel();
    // Extent of the number label as last drawn by the schema; not stored.
    int LabelExtent(int I) const { return m_labelExtents[I & 1]; }
    void SetLabelExtents(int W, int H)
    {
        m_labelExtents[0] = W;
        m_labelExtents[1] = H;
    }

    // 3D distance of the ends; 0 while an end is not linked.
    double Length() const;
    // Slope in degrees, 0..90.
    double Angle() const;
    TVector3 PointAt(double T) const;
    TFloatPoint Point2DAt(double T) const;

    void LinkNodes();
    void UnlinkNodes();

    void SetNumber(int Value) override;
    int GetIndex() const override;
    double GetX() const override;
    double GetY() const override;
    double GetZ() const override;
    float GetX2D() const override;
    float GetY2D() const override;
    void SetX(double Value) override;
    void SetY(double Value) override;
    void SetZ(double Value) override;
    void SetX2D(float Value) override;
    void SetY2D(float Value) override;
    QString GetHint(bool WithRemark) const override;
    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

    // Bytes of the fixed working record in a format version.
    static int RecordSize(int Version);

    // Direct stores without notification (seam and plan-position
    // renumbering, index checks after reading).
    void AssignLayerIndex(int Value) { m_layerIndex = Value; }
    void AssignPLFIndex(int Value) { m_plfIndex = Value; }

private:
    friend class TUzel;
    friend class TMine;
    friend class TBranchList;
    void SetEndNumberOf(bool Begin, int Value);
    void EndsLinked();

    // The small fields fill the base's tail.
    bool m_resultShown : 1 = true;
    bool m_labelAuto : 1 = true;
    // Bookkeeping of the mine's indexes: in Branches, and the numbers of the
    // unlinked ends it is filed under.
    bool m_indexed : 1 = false;
    std::uint8_t m_danglingCount = 0;
    int m_beginNumber = 0;
    int m_endNumber = 0;
    int m_layerIndex = -1;
    int m_plfIndex = -1;
    std::int32_t m_danglingKeys[2] = {0, 0};
    int m_labelExtents[2] = {0, 0};
    TUzel* m_beginNode = nullptr;
    TUzel* m_endNode = nullptr;
    TPipeList* m_pipes = nullptr;
    TCompactText m_remark;
    double m_airFlow = 0;
    TFloatPoint m_numberLabelOffset;
    double m_labelAngle = 90;
    double m_labelDist = 15;
};

// The working's own stored fields: its record and its remark (the pipes
// store themselves). A value the record gains gets a name here; a test
// copies a working of unusual values through this list and compares the
// records.
enum class TBranchField : std::uint8_t {
    Number,
    BeginNumber,
    EndNumber,
    Layer,
    AirFlow,
    ResultShown,
    LabelHidden,
    LabelOffset, // with the label angle and distance derived from it
    LabelAuto,
    PlanPosition,
    Remark,
};
inline constexpr int BranchFieldCount = int(TBranchField::Remark) + 1;

// Gives To the value of Field that From has, through To's own setter.
void CopyBranchField(const TBranch& From, TBranch& To, TBranchField Field);

// Where the pipes plug into the working record. Defined with the pipes.
// Reads the record of pipe Index (0-based, in stream order) of Branch; a
// gas pipe is appended first when the working has no pipe at that index.
void ReadPipe(TBranch& Branch, int Index, TByteReader& Stream);
// Asks the processor for the working's pipes ahead of a walk over a mine.
void PrefetchBranchPipes(const TBranch& Branch);
// Writes the pipe count and every pipe's record.
void WritePipes(const TBranch& Branch, TByteWriter& Stream);
// Creates the working's pipe list, hands it to Branch.AttachPipeList, then
// creates the three water pipes (kinds 0, 1, 2), which join it; returns it.
TPipeList* CreateBranchPipes(TBranch& Branch);
// Frees the pipe list with its pipes, devices and parts; Branch.Pipes() is
// that list until this returns.
void FreeBranchPipes(TBranch& Branch, TPipeList* Pipes);
// Both ends have just been linked: pipe captions that follow the ends are
// placed anew (the first part of the fire-fighting pipe).
void PlaceBranchPipeCaptions(TBranch& Branch);
