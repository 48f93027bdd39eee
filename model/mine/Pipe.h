#pragma once
// Pipes laid along a working between two fractions of its length, and the
// pipe parts (sections) into which the devices on a pipe divide it: a pipe
// with n devices has n + 1 parts, the first kept by the pipe and each next
// one by the device at which it starts.
#include "model/base/Types.h"
#include "model/base/Utils.h"
#include "model/geometry/FloatGeom.h"
#include "model/mine/Device.h"
#include "model/mine/MineObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TBranch;
class TPipe;
class TPipeList;
class TWaterPipe;
class TDevice;

// Pipe kinds; the first three are the water pipes every working has.
inline constexpr std::uint8_t pkFire = 0;     // fire-fighting and irrigation
inline constexpr std::uint8_t pkDrainage = 1; // drainage
inline constexpr std::uint8_t pkAir = 2;      // compressed air
inline constexpr std::uint8_t pkGas = 3;      // degassing

// Pipe parts belong to no mine; the coordinate and record operations of the
// base raise EAbstractError on them.
class TPipePart : public TMineObject {
public:
    // The part a pipe begins with. Throws EOwnerError on null.
    explicit TPipePart(TPipe* Pipe);
    // The part that starts at a device. Throws EOwnerError on null.
    explicit TPipePart(TDevice* Device);

    // A water part on a water pipe, else a gas part; placed at once when
    // the device's working has both ends. Throws EOwnerError on null.
    static std::unique_ptr<TPipePart> CreateForDevice(TDevice* Device);

    // The pipe it belongs to: its own, or its device's.
    TPipe* Pipe() const;
    // Exactly one of the two is set.
    TPipe* OwnerPipe() const { return m_byDevice ? nullptr : static_cast<TPipe*>(m_owner); }
    TDevice* Device() const { return m_byDevice ? static_cast<TDevice*>(m_owner) : nullptr; }
    TBranch* Branch() const;
    TWaterPipe* WaterPipe() const;

    // End 1 the start fraction, 2 the end fraction of the working's length.
    double GetPosition(int End) const;
    // The number naming the section's end in tables: a device's number or
    // a node number of the working.
    int GetEndNumber(int End) const;
    // I 1..3: X, Y, Z of the start point; 4..6 of the end point.
    double GetCoord(int I) const;
    double Length() const;
    double HeightDifference() const;

protected:
    // In the base's tail: which owner m_owner is, the water part's flip byte
    // and whether it has results.
    bool m_byDevice : 1 = false;
    bool m_hasResults : 1 = false;
    std::uint8_t m_captionFlip = 1;

private:
    void* m_owner = nullptr; // a TPipe or a TDevice
};

// A water section: its hydraulic results (never computed here, so they read
// 0 until something sets them) and the placement of its result caption.
class TWaterPipePart : public TPipePart {
public:
    using TPipePart::TPipePart;
    ~TWaterPipePart() override;
    // Blocks of the class's pool (ObjectPool.h): the parts of the devices
    // and the first parts made on first use.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;

    double Q() const { return Result(&TResults::Q); }
    double R() const { return Result(&TResults::R); }
    double H() const { return Result(&TResults::H); }
    double PStart() const { return Result(&TResults::PStart); }
    double PEnd() const { return Result(&TResults::PEnd); }
    void SetQ(double Value) { SetResult(&TResults::Q, Value); }
    void SetR(double Value) { SetResult(&TResults::R, Value); }
    void SetH(double Value) { SetResult(&TResults::H, Value); }
    void SetPStart(double Value) { SetResult(&TResults::PStart, Value); }
    void SetPEnd(double Value) { SetResult(&TResults::PEnd, Value); }

    const TFloatPoint& CaptionOffset() const { return m_captionOffset; }
    void SetCaptionOffset(const TFloatPoint& Value) { m_captionOffset = Value; }
    std::uint8_t CaptionFlip() const { return m_captionFlip; }
    void SetCaptionFlip(std::uint8_t Value) { m_captionFlip = Value; }
    double CaptionAngle() const { return m_captionAngle; }
    void SetCaptionAngle(double Value) { m_captionAngle = Value; }
    double CaptionDistance() const { return m_captionDistance; }
    void SetCaptionDistance(double Value) { m_captionDistance = Value; }
    // Extent of the result label as last drawn by the schema; not stored.
    int LabelExtent(int I) const { return m_labelExtents[I & 1]; }
    void SetLabelExtents(int W, int H)
    {
        m_labelExtents[0] = W;
        m_labelExtents[1] = H;
    }

    // Length times the local-resistance coefficient of the pipe.
    double ReducedLength() const;
    // Hydraulic gradient per 100 m; 0 for a part of length 0.
    double Gradient100i() const;
    // Flow velocity in m/s; 0 for a pipe without inner area.
    double Velocity() const;

    // The 25-byte caption block of the records: offset, then flip byte. The
    // distance and angle are derived from the offset after reading.
    void ReadCaption(TByteReader& Stream);
    void WriteCaption(TByteWriter& Stream) const;

    // Results are rare (no solver fills them): kept in a table of their own
    // so that the many sections of a big mine do not each carry five zeros
    // or a pointer to them.
    struct TResults {
        double Q = 0, R = 0, H = 0, PStart = 0, PEnd = 0;
    };

private:
    double Result(double TResults::*Field) const;
    void SetResult(double TResults::*Field, double Value);

    TFloatPoint m_captionOffset;
    double m_captionAngle = 90;
    double m_captionDistance = 35;
    int m_labelExtents[2] = {0, 0};
};

class TGasPipePart : public TPipePart {
public:
    using TPipePart::TPipePart;
};

class TPipe {
public:
    // Joins Branch->Pipes(). Throws EOwnerError on a null working.
    TPipe(TBranch* Branch, std::uint8_t Kind);
    // Leaves Branch->Pipes(); frees its parts and devices.
    virtual ~TPipe();
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    TBranch* Branch() const { return m_branch; }
    std::uint8_t Kind() const { return m_kind; }
    bool IsWater() const { return m_kind < pkGas; }

    int Diameter() const { return m_diameter; }
    // Also moves the pipe to the colour of the new diameter (not while the
    // mine is loading).
    void SetDiameter(int Value);
    int Wall() const { return m_wall; }
    void SetWall(int Value);
    bool OldPipes() const { return m_oldPipes; }
    void SetOldPipes(bool Value);
    double Begin() const { return m_begin; }
    double End() const { return m_end; }
    // Which 1 sets Begin, 2 End: clamped to 0..1 and kept clear of the
    // devices; the other end follows when they would cross.
    void SetExtent(int Which, double Value);
    TColor Color() const { return m_color; }
    // Direct: the diameter table hands out colours. Not an edit of the
    // document, but views keeping copies of the mine see it.
    void SetColor(TColor Value);
    std::uint8_t ResistanceMode() const { return m_resistanceMode; }
    void SetResistanceMode(std::uint8_t Value);
    double FixedResistance() const { return m_fixedResistance; }
    void SetFixedResistance(double Value);
    bool Projected() const { return m_projected; }
    void SetProjected(bool Value);

    // Made on first use where the pipe does not keep it in place: most
    // pipes of a mine never have their first part asked for.
    TPipePart* FirstPart() const { return m_firstPart ? m_firstPart : MakeFirstPart(); }
    // A pipe without devices shows one shared empty list; its own list is
    // made with its first device and kept from then on.
    TDeviceList& Devices() { return m_devices ? *m_devices : EmptyDeviceList(); }
    const TDeviceList& Devices() const { return m_devices ? *m_devices : EmptyDeviceList(); }

    // Water pipes take the water kinds, gas pipes the gas kinds.
    bool AcceptsDevice(TDeviceKind Kind) const { return IsWater() ? IsWaterKind(Kind) : IsGasKind(Kind); }
    // By kind code; false for a number that names no kind.
    bool AcceptsDevice(int Code) const
    {
        const auto kind = DeviceKindFromCode(Code);
        return kind && AcceptsDevice(*kind);
    }

    int IndexInBranch() const;
    int PartCount() const { return Devices().Count() + 1; }
    // 0 the first part, I >= 1 the part of device I - 1; EListError beyond.
    TPipePart* GetPart(int I) const;
    double Length() const;
    // mm²: pi * (Diameter / 2 - Wall)².
    double InnerArea() const;
    TVector3 BeginPoint() const;
    TVector3 EndPoint() const;

    // The pipe record for the version in the mine; throws EReadError on a
    // short or damaged record.
    virtual void LoadFromStream(TByteReader& Stream);
    virtual void SaveToStream(TByteWriter& Stream) const;

    // Branch()->Changed(1).
    void Changed();

protected:
    friend class TDiamColorController;
    friend class TDevice;
    friend class TPipeList;
    // Leaves the working and frees the devices; run by the most derived
    // destructor, while the pipe is whole.
    void Teardown();
    virtual void LoadOwnFields(TByteReader& Stream) = 0;
    virtual void SaveOwnFields(TByteWriter& Stream) const = 0;
    // A colour for the current diameter: fire pipes are counted in the
    // table, the others only take the diameter's colour.
    void TakeDiameterColor();
    // The list devices join; made on the first.
    TDeviceList& OwnDevices();
    // The first part as FirstPart makes it: a water part or a gas part.
    TPipePart* MakeFirstPart() const;
    // The part the pipe keeps in storage of its own; freed with the pipe
    // but not deleted.
    void KeepFirstPart(TPipePart* Part) { m_firstPart = Part; }

    TBranch* m_branch = nullptr;
    // The kind and the flags the walks read share one word with the
    // diameter.
    std::uint8_t m_kind = 0;
    std::uint8_t m_resistanceMode = 0;
    bool m_present : 1 = false; // water pipes only
    bool m_projected : 1 = false;
    bool m_oldPipes : 1 = false;
    bool m_colorCounted : 1 = false; // counted in the mine's diameter table
    bool m_tornDown : 1 = false;
    bool m_inList : 1 = false;   // in its working's list
    bool m_embedded : 1 = false; // lives in its list's storage (water pipes)
    mutable bool m_partMade : 1 = false; // m_firstPart is the pipe's to delete
    int m_diameter = 150;
    int m_wall = 0;
    TColor m_color = 0;
    double m_begin = 0;
    double m_end = 1;
    double m_fixedResistance = 0;
    mutable TPipePart* m_firstPart = nullptr;
    TDeviceList* m_devices = nullptr; // owned
};

// Pipes of kinds 0..2: always three per working, laid or not.
class TWaterPipe : public TPipe {
public:
    TWaterPipe(TBranch* Branch, std::uint8_t Kind);
    ~TWaterPipe() override;

    TWaterPipePart* FirstWaterPart() { return static_cast<TWaterPipePart*>(FirstPart()); }
    bool Present() const { return m_present; }
    void SetPresent(bool Value);
    double KoefR() const { return m_koefR; }
    void SetKoefR(double Value);

protected:
    void LoadOwnFields(TByteReader& Stream) override;
    void SaveOwnFields(TByteWriter& Stream) const override;

private:
    double m_koefR = 1.05;
};

class TGasPipe : public TPipe {
public:
    explicit TGasPipe(TBranch* Branch);
    ~TGasPipe() override;

    int Number() const { return m_number; }
    void SetNumber(int Value);
    // 0 known, 1 not above, 2 computed.
    std::uint8_t DiameterType() const { return m_diameterType; }
    void SetDiameterType(std::uint8_t Value);
    double Temperature() const { return m_temperature; }
    void SetTemperature(double Value);
    double Flow() const { return m_flow; }
    void SetFlow(double Value);
    double Concentration() const { return m_concentration; }
    void SetConcentration(double Value);
    bool FixedFlow() const { return m_fixedFlow; }
    void SetFixedFlow(bool Value);

protected:
    void LoadOwnFields(TByteReader& Stream) override;
    void SaveOwnFields(TByteWriter& Stream) const override;

private:
    std::uint8_t m_diameterType = 0;
    bool m_fixedFlow = false;
    int m_number = 0;
    double m_temperature = 14.0;
    double m_flow = 0;
    double m_concentration = 0;
};

// The working's pipes; owns them. Index 0..2 the water pipes of kinds 0..2,
// from 3 on the gas pipes. Every addition and removal is a change of kind 0
// of the working.
class TPipeList {
public:
    explicit TPipeList(TBranch* Branch);
    // Frees the pipes, last first; run only as the working goes, so the
    // pipes and their device lists leave without reporting.
    ~TPipeList();
    // Blocks of the class's pool (ObjectPool.h); other sizes, those of
    // derived classes, come from the global operators.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;
    TPipeList(const TPipeList&) = delete;
    TPipeList& operator=(const TPipeList&) = delete;

    TBranch* Branch() const { return m_branch; }
    int Count() const { return m_count; }
    // Throws EListError outside 0..Count()-1.
    TPipe* GetItem(int Index) const;
    TPipe* operator[](int Index) const { return GetItem(Index); }
    int Add(TPipe* Pipe);
    // Takes the pipe out without freeing it.
    void Extract(TPipe* Pipe);
    // Frees the pipe (it leaves the list itself).
    void Delete(int Index);
    int IndexOf(const TPipe* Pipe) const;
    // The first gas pipe with the number; null when none.
    TGasPipe* FindGasPipe(int Number) const;
    TWaterPipe* Water(int Kind) const;

    using const_iterator = TPipe* const*;
    const_iterator begin() const { return m_items; }
    const_iterator end() const { return m_items + m_count; }

private:
    friend TPipeList* CreateBranchPipes(TBranch& Branch);
    // Frees a pipe: the water pipes made with the list live in its storage.
    static void FreePipe(TPipe* Pipe);
    void MakeWaterPipe(std::uint8_t Kind);

    TBranch* m_branch = nullptr;
    // The pipes in list order: in the list itself while they fit (the water
    // pipes and a gas pipe), else in an array of their own.
    static constexpr int kInlinePipes = 4;
    TPipe** m_items = m_inline;
    int m_count = 0;
    int m_capacity = kInlinePipes;
    TPipe* m_inline[kInlinePipes];
    // The three water pipes every working has, made with the list: one
    // allocation instead of four, and kept beside the list that points to them.
    alignas(TWaterPipe) unsigned char m_water[3][sizeof(TWaterPipe)];
    // The fire pipe's first part, which every linked working places its
    // caption on; the other pipes make theirs when asked.
    alignas(TWaterPipePart) unsigned char m_firePart[sizeof(TWaterPipePart)];
};

// A gas pipe, or a water pipe that is laid.
bool PipeExists(const TPipe* Pipe);

// The 25-byte caption block of a fire-pipe part in the pipe and device
// records. A part without a caption (a gas part moved onto a fire pipe)
// skips the bytes, or writes a fresh caption.
void ReadPartCaption(TPipePart* Part, TByteReader& Stream);
void WritePartCaption(const TPipePart* Part, TByteWriter& Stream);
