#pragma once
// One drawing colour per pipe diameter of a mine. The table lists the
// diameters of the fire-fighting pipes, each counted once per working (laid
// and not laid apart); every other pipe only takes its diameter's colour. A
// diameter seen for the first time gets a random colour. Nothing of it is
// stored: the pipes keep their colours, and the table is rebuilt after a
// model has been read.
#include "model/base/Types.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TBranch;
class TMine;
class TPipe;
class TWaterPipe;

// Never the no-colour value 0x1FFFFFFF, which becomes white.
inline constexpr TColor NoColorValue = 0x1FFFFFFF;

class TDiamColor {
public:
    int Diameter() const { return m_diameter; }
    int PresentCount() const { return m_presentCount; }
    int AbsentCount() const { return m_absentCount; }
    TColor Color() const { return m_color; }
    TMine* Mine() const { return m_mine; }
    // Gives the colour to the three water pipes of every working with the
    // diameter and marks the mine modified (kind 0); an equal colour does
    // nothing.
    void SetColor(TColor Value);

private:
    friend class TDiamColorController;
    int m_diameter = 0;
    int m_presentCount = 0;
    int m_absentCount = 0;
    TColor m_color = 0;
    TMine* m_mine = nullptr;
};

// 0 <= result < Range.
using TRandomSource = std::function<int(int Range)>;

class TDiamColorController {
public:
    explicit TDiamColorController(TMine* Mine);
    ~TDiamColorController();
    TDiamColorController(const TDiamColorController&) = delete;
    TDiamColorController& operator=(const TDiamColorController&) = delete;

    TMine* Mine() const { return m_mine; }
    // The program's random generator unless replaced (tests).
    void SetRandomSource(TRandomSource Source);

    // Counts the pipe under its diameter and returns the diameter's colour;
    // a new diameter takes the pipe's own colour with KeepColor, else a
    // random one.
    TColor Register(TPipe* Pipe, bool KeepColor);
    // Takes the pipe's count away; the entry goes with its last pipe. The
    // remaining count of the diameter (0 when it had no entry).
    int Unregister(TPipe* Pipe);
    // The pipe's laid state has just changed: one count moves across; the
    // diameter's total (0 when it has no entry).
    int PresenceChanged(TWaterPipe* Pipe);
    // The colour of a diameter without counting anything: the entry's, or
    // one kept for a diameter no fire pipe has, or a new random one.
    TColor ColorOf(int Diameter);

    // Empties the table and counts the fire-fighting pipe of every working,
    // keeping the colours the pipes have.
    void RebuildFromPipes();
    // The same in steps, as a mine is read: empties the table, then takes
    // each working in list order, then the spares.
    void BeginRebuild();
    void RebuildBranch(const TBranch& Branch);
    void EndRebuild();
    // By increasing diameter.
    void Sort();

    int Count() const { return int(m_items.size()); }
    const TDiamColor& Item(int Index) const { return *m_items.at(Index); }
    // Count is the laid pipes with PresentOnly, else all.
    void GetItem(int Index, int& Diameter, bool PresentOnly, TColor& Color, int& Count) const;
    int IndexOfDiameter(int Diameter) const;
    // False when the diameter has no entry.
    bool SetDiameterColor(int Diameter, TColor Color);

private:
    TColor RandomColor();
    void Clear();
    TDiamColor* Find(int Diameter) const;

    TMine* m_mine = nullptr;
    std::vector<TDiamColor*> m_items;
    std::unordered_map<int, TDiamColor*> m_byDiameter;
    // Colours of diameters that only pipes outside the table have.
    std::unordered_map<int, TColor> m_spare;
    TRandomSource m_random;
    struct TRebuild;
    std::unique_ptr<TRebuild> m_rebuild;
};
