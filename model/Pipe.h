/*
 * Declares the pipes of a working: TPipe holds the record fields that every pipe shares, while
 * TWaterPipe and TGasPipe add their own fields after them. Each pipe owns a first part that points
 * back at it. TPipeList owns a working's pipes. A pipe adds itself to its working's list when
 * constructed and takes itself out when destroyed, so a pipe can only be made once the working has
 * its list. Loading and saving are virtual, and each derived class reads or writes its own fields
 * after calling the base.
 */
#pragma once
// STAND-IN, to be replaced by the pipes and pipe parts: only what workings,
// their sorting and their record need until then. The replacement keeps
// these names and signatures (it may add anything) and defines the hooks
// declared at the end of Branch.h.
#include "FloatGeom.h"
#include "MineObject.h"
#include "Types.h"

#include <cstdint>
#include <vector>

class TBranch;
class TPipe;

// A mine object made without a mine that belongs to exactly one pipe. Its constructor rejects a
// null pipe, so m_pipe is never null.
class TPipePart : public TMineObject {
public:
    explicit TPipePart(TPipe* Pipe);
    TPipe* Pipe() const { return m_pipe; }
    TBranch* Branch() const;

private:
    TPipe* m_pipe = nullptr;
};

// Caption placement of a water pipe. Its defaults are flip 1, angle 90 and distance 35, until a
// record or the placement code sets them.
class TWaterPipePart : public TPipePart {
public:
    using TPipePart::TPipePart;
    const TFloatPoint& CaptionOffset() const { return m_captionOffset; }
    void SetCaptionOffset(const TFloatPoint& Value) { m_captionOffset = Value; }
    std::uint8_t CaptionFlip() const { return m_captionFlip; }
    void SetCaptionFlip(std::uint8_t Value) { m_captionFlip = Value; }
    double CaptionAngle() const { return m_captionAngle; }
    void SetCaptionAngle(double Value) { m_captionAngle = Value; }
    double CaptionDistance() const { return m_captionDistance; }
    void SetCaptionDistance(double Value) { m_captionDistance = Value; }

private:
    TFloatPoint m_captionOffset;
    std::uint8_t m_captionFlip = 1;
    double m_captionAngle = 90;
    double m_captionDistance = 35;
};

class TGasPipePart : public TPipePart {
public:
    using TPipePart::TPipePart;
};

// Copying is deleted because each pipe deletes its first part in its destructor and is held by
// pointer in its working's list.
class TPipe {
public:
    TPipe(TBranch* Branch, std::uint8_t Kind);
    virtual ~TPipe();
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    TBranch* Branch() const { return m_branch; }
    std::uint8_t Kind() const { return m_kind; }
    int Diameter() const { return m_diameter; }
    int Wall() const { return m_wall; }
    double Begin() const { return m_begin; }
    double End() const { return m_end; }
    TColor Color() const { return m_color; }
    TPipePart* FirstPart() const { return m_firstPart; }

    virtual void LoadFromStream(TByteReader& Stream);
    virtual void SaveToStream(TByteWriter& Stream) const;

protected:
    // Never null once constructed, because the constructor throws on a null working.
    TBranch* m_branch = nullptr;
    std::uint8_t m_kind = 0;
    // The default diameter is 150; a gas pipe overrides it with 309 in its constructor.
    int m_diameter = 150;
    int m_wall = 0;
    bool m_oldPipes = false;
    double m_begin = 0;
    double m_end = 1;
    // A gas part for kind 3 and a water part for any other kind; the pipe owns it and deletes it.
    TPipePart* m_firstPart = nullptr;
    TColor m_color = 0;
    std::uint8_t m_resistanceMode = 0;
    double m_fixedResistance = 0;
    bool m_projected = false;
};

class TWaterPipe : public TPipe {
public:
    TWaterPipe(TBranch* Branch, std::uint8_t Kind);
    bool Present() const { return m_present; }
    void SetPresent(bool Value);
    double KoefR() const { return m_koefR; }
    void SetKoefR(double Value);
    void SetDiameter(int Value);
    void SetWall(int Value);

    void LoadFromStream(TByteReader& Stream) override;
    void SaveToStream(TByteWriter& Stream) const override;

private:
    // False by default, so the water pipes that CreateBranchPipes makes do not count for
    // PipeExists until one is set present.
    bool m_present = false;
    double m_koefR = 1.05;
};

class TGasPipe : public TPipe {
public:
    explicit TGasPipe(TBranch* Branch);
    void LoadFromStream(TByteReader& Stream) override;
    void SaveToStream(TByteWriter& Stream) const override;

private:
    int m_number = 0;
    std::uint8_t m_diameterType = 0;
    double m_temperature = 14.0;
    double m_flow = 0;
    double m_concentration = 0;
    bool m_fixedFlow = false;
};

// The working's pipes; owns them.
class TPipeList {
public:
    explicit TPipeList(TBranch* Branch);
    ~TPipeList();
    TPipeList(const TPipeList&) = delete;
    TPipeList& operator=(const TPipeList&) = delete;

    TBranch* Branch() const { return m_branch; }
    int Count() const { return int(m_items.size()); }
    TPipe* GetItem(int Index) const;
    TPipe* operator[](int Index) const { return GetItem(Index); }
    int Add(TPipe* Pipe);
    void Extract(TPipe* Pipe);

private:
    TBranch* m_branch = nullptr;
    // The order of this vector is the order of pipe indices that ReadPipe and WritePipes use.
    std::vector<TPipe*> m_items;
};

// A gas pipe, or a water pipe that is laid.
bool PipeExists(const TPipe* Pipe);
