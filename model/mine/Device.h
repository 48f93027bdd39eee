#pragma once
// Equipment installed on a pipe at a position along its working: what the
// ten kinds share (attaching to a pipe, the mine's lists by pipe kind, the
// common record, the factory, the kind names) and the device lists.
#include "model/base/Utils.h"
#include "model/geometry/FloatGeom.h"
#include "model/mine/DeviceKind.h"
#include "model/mine/MineLists.h"
#include "model/mine/MineObject.h"
#include "model/mine/SharedText.h"

#include <QString>

#include <memory>

class TBranch;
class TPipe;
class TPipePart;
class TDevice;

// By kind code, with "все оборудование" for dkAll; empty for other numbers.
QString DeviceKindName(int Code);
// The equipment filter texts ("только насосы", ...), same numbering.
QString DeviceFilterText(int Code);

class TCustomDeviceList : public TMineObjectList {
public:
    using TMineObjectList::TMineObjectList;
    // Checked cast; EListError otherwise.
    TDevice* GetItem(int Index) const;
    TDevice* operator[](int Index) const { return GetItem(Index); }
    // 0 by position, 1 by number with ties by the working's number; other
    // keys leave the order as it is.
    void SortBy(int Key);
};

// A pipe's devices; owns them. Every addition and removal is a change of
// kind 0 of the working.
class TDeviceList : public TCustomDeviceList {
public:
    explicit TDeviceList(TBranch* Branch);
    ~TDeviceList() override;
    TBranch* Branch() const { return m_branch; }
    // Index of the first device of the kind at exactly the position; -1.
    int FindKindAt(TDeviceKind Kind, double Position) const;

protected:
    void Notify(TMineObject* Item, TListNotification Action) override;

private:
    friend class TPipeList;
    friend TDeviceList& EmptyDeviceList();
    explicit TDeviceList(TNoMine) : TCustomDeviceList(TNoMine{}) {}
    bool m_quiet = false; // freed with its working
    TBranch* m_branch = nullptr;
};

// The list of a pipe without devices; nothing may join it.
TDeviceList& EmptyDeviceList();

// Refers only: the mine's lists by pipe kind and the filters.
class TInfoDeviceList : public TCustomDeviceList {
public:
    explicit TInfoDeviceList(TMine* Mine) : TCustomDeviceList(Mine, false) {}
};

// Kind 0 copies all of Source into Dest; otherwise Dest gets Source's
// devices of the kind, in order.
void FilterDevicesByKind(int Kind, const TCustomDeviceList& Source, TCustomDeviceList& Dest);

class TDevice : public TMineObject {
public:
    // Number 0; joins Pipe's devices and the mine's list for its kind of
    // pipe; gets its pipe part. Throws EOwnerError without a working.
    TDevice(TBranch* Branch, TPipe* Pipe);
    ~TDevice() override;

    virtual TDeviceKind GetKind() const = 0;
    QString KindName() const { return DeviceKindTraits(GetKind()).Name.toString(); }

    TBranch* Branch() const { return m_branch; }
    // Moves the device to the pipe of the same index on B, keeping its
    // position. Throws EOwnerError on null, EListError (and stays) when B
    // has no pipe of that index.
    void SetBranch(TBranch* B);
    TPipe* Pipe() const { return m_pipe; }
    void SetPipe(TPipe* P);
    double Position() const { return m_position; }
    // Clamped to 0..1; the pipe widens to reach it.
    void SetPosition(double Value);
    QString Model() const { return m_model.Get(); }
    virtual void SetModel(const QString& Value);
    QString PPZNumber() const { return m_ppzNumber.Get(); }
    void SetPPZNumber(const QString& Value);

    // The part that starts at the device, and the one that ends at it.
    TPipePart* PipePart() const { return m_pipePart.get(); }
    TPipePart* GetPartBefore() const;

    // Result label on the 2D schema; set without notification.
    const TFloatPoint& LabelOffset() const { return m_labelOffset; }
    void SetLabelOffset(const TFloatPoint& Value) { m_labelOffset = Value; }
    int LabelExtent(int I) const { return m_labelExtents[I & 1]; }
    void SetLabelExtents(int W, int H)
    {
        m_labelExtents[0] = W;
        m_labelExtents[1] = H;
    }

    TVector3 GetPoint() const;

    void AttachToPipe(TPipe* P);
    // Leaves the pipe and the mine's list; the pipe's index in its working.
    int DetachFromPipe();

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

    // The common record; each kind appends its tail.
    void SaveToStream(TByteWriter& Stream) const override;
    void LoadFromStream(TByteReader& Stream) override;

private:
    // Leaves the mine's list and the pipe's; m_pipe is set.
    void Detach();

    TBranch* m_branch = nullptr;
    double m_position = 0;
    TSharedText m_model;
    TSharedText m_ppzNumber;
    TPipe* m_pipe = nullptr;
    std::unique_ptr<TPipePart> m_pipePart;
    TFloatPoint m_labelOffset{15, -15};
    int m_labelExtents[2] = {0, 0};
};

TDevice* CreateDevice(TBranch* Branch, TPipe* Pipe, TDeviceKind Kind);
// The device of the kind in a stored code (KindOfDeviceCode); null when the
// code names none.
TDevice* CreateDevice(TBranch* Branch, TPipe* Pipe, int Code);

// The N-th (from 0) device of the kind (0: any) on the working, over its
// pipes in order; null when none or without a working.
TDevice* FindBranchDevice(const TBranch* Branch, int Kind, int N);
