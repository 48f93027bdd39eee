#pragma once
// Compact copies of the visible workings in draw order, for the drawing of
// the whole mine with details off: there every working costs one or two
// lines, and reading them from the scattered workings, nodes and pipes
// costs far more than drawing them. Taken anew whenever the mine, its
// schema index or the visible list changes.
#include "model/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TBranch;
class TMine;
struct TSchemaSettings;
class TParams2D;
enum class TParams2DField;
enum class TColors2DProfile;
class TSchemaIndex;
class TUzel;

// The copies draw a working as the full drawing does with these settings
// (standard or pressure colouring, no working information, no working or
// air arrows). The view parameters are an allow list: each is read by the
// copies or drawn the same by both, and one not decided here sends every
// drawing to the full path; so does a style not decided here.
bool CanDrawFromRecords(const TSchemaSettings& Settings);
// Whether the copies draw the parameter as it is set in P.
bool RecordsDrawParam(TParams2DField Field, const TParams2D& P);
// Whether the copies draw with the style whatever it holds.
bool RecordsDrawProfile(TColors2DProfile Profile);

class TSchemaDrawRecords {
public:
    enum : std::uint8_t {
        rfFire = 1, // the working has a fire-fighting pipe
        rfFirePresent = 2, // ... and it is laid
        rfSlow = 4, // only the full drawing knows how to draw it
        rfUnfiled = 8, // an end without a finite point: the index never answers it
        rfRepeat = 16, // listed before
    };
    struct TRecord {
        float BX = 0, BY = 0, EX = 0, EY = 0; // 2D points of the end nodes
        double FireBegin = 0, FireEnd = 1;
        TColor FireColor = 0;
        int Index = -1; // the working's list index, for its drawn mark
        std::uint8_t Flags = 0;
    };

    // True when the copies still stand for these; else taken anew.
    void Update(const TMine& Mine, const TSchemaIndex& Index, const std::vector<TBranch*>& Visible);
    void Clear();

    // In draw order, each working once; the workings and the nodes without
    // workings (mine order) beside them.
    std::vector<TRecord> Records;
    std::vector<TBranch*> Workings;
    std::vector<TUzel*> Isolated;
    // Runs of BlockSize records in order, each with the box of its points:
    // a run wholly off the screen is passed over at once. Plain: none of
    // its records is left to the full drawing.
    static constexpr size_t BlockSize = 64;
    struct TBlock {
        float Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool Plain = true;
    };
    std::vector<TBlock> Blocks;

private:
    const TMine* m_mine = nullptr;
    const TSchemaIndex* m_index = nullptr;
    const std::vector<TBranch*>* m_visible = nullptr;
    std::uint64_t m_mineChanges = 0, m_indexGeneration = 0;
    size_t m_visibleSize = 0;
    bool m_valid = false;
};
