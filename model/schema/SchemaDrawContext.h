#pragma once
// What the drawing of the 2D schema reads besides the mine: the mapping and
// scales of the view, the window's tool and drag states, and the marks a
// paint leaves for hit testing. The schema window fills one from its
// actions before each paint; image export, printing and tests fill their own.
#include "model/base/Types.h"
#include "model/geometry/FloatGeom.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaDrawRecords.h"
#include "model/settings/SchemaSettings.h"

#include <QChar>

#include <cstdint>
#include <vector>

class TBranch;
class TDevice;
class TDocumentState;
class TGraphic;
class TSchemaIndex;
class TSchemaScene;
class TSchemaView;
struct TSchemaViewValue;
class TUzel;
class TWaterPipePart;

// Drawn marks of workings and countdowns of nodes, by list index. A paint
// starts a new generation instead of clearing them, so that it touches only
// what it draws; a value from an older generation reads as unset.
class TSchemaDrawMarks {
public:
    void BeginPaint(int BranchCount, int UzelCount);
    // 1 when the working passed the visibility test in the last paint.
    int BranchMark(const TBranch* Working) const;
    void SetBranchMark(const TBranch* Working, int Mark);
    // The same by the working's list index.
    void SetBranchMarkAt(int Index, int Mark)
    {
        // Sized by BeginPaint: the drawing of every working passes here.
        if (Index >= 0 && size_t(Index) < m_branchStamp.size()) {
            m_branchStamp[size_t(Index)] = m_generation;
            m_branchMark[size_t(Index)] = std::uint8_t(Mark);
        } else {
            SetBranchMarkGrowing(Index, Mark);
        }
    }
    // The node's countdown; its number of workings when first read in a paint.
    int& Countdown(const TUzel* Node);
    std::uint32_t Generation() const { return m_generation; }

    // Emptied by each paint: nodes without workings, and devices standing
    // at an end of their working.
    std::vector<TUzel*> IsolatedUzels;
    std::vector<TDevice*> AtNodeDevices;
    // Copies of the visible workings, kept from paint to paint.
    TSchemaDrawRecords Records;

private:
    void SetBranchMarkGrowing(int Index, int Mark);
    std::uint32_t m_generation = 0;
    std::vector<std::uint32_t> m_branchStamp;
    std::vector<std::uint8_t> m_branchMark;
    std::vector<std::uint32_t> m_uzelStamp;
    std::vector<int> m_countdown;
};

// Key codes of HeldKey.
inline constexpr int HeldKeyAlt = 18;

struct TSchemaDrawContext {
    // The document, its visible workings in draw order and their index.
    // Without an index (or with DrawAll) every visible working is visited.
    TDocumentState* Doc = nullptr;
    const std::vector<TBranch*>* VisibleBranches = nullptr;
    TSchemaIndex* Index = nullptr;
    TSchemaDrawMarks* Marks = nullptr;
    // The display settings drawn with; FollowView takes the view's.
    TSchemaSettings Settings;

    // screen = 2D point × Zoom + Offset
    double Zoom = 1;
    double OffsetX = 0;
    double OffsetY = 0;
    double ObjScale = 1;
    double LabelScale = 1;
    double TextScale = 1;
    bool DetailsShown = true;
    // Where the text blocks land in this mapping.
    TTextBlockPlacing TextPlacing() const { return {{OffsetX, OffsetY}, Zoom}; }
    // -1 none, 0 fire-fighting, 1 drainage, 2 compressed air, 3 degassing.
    int PipeKind = 0;
    // Every seam and plan position of the mine is visible.
    bool AllShown = true;

    // Results: value bits chosen (0..6 pipe parts, 7 node pressure, 8
    // manometer, 9 elevation), which groups are shown, whether any exist.
    unsigned ResultBits = 0;
    bool PartResultsShown = false;
    bool UzelResultsShown = false;
    bool HasResults = false;

    // A selection being dragged, a label being dragged.
    double DragDX = 0;
    double DragDY = 0;
    const TUzel* LabelDragUzel = nullptr;
    const TUzel* LabelDragResultUzel = nullptr;
    const TDevice* LabelDragDevice = nullptr;
    const TBranch* LabelDragBranch = nullptr;
    const TWaterPipePart* LabelDragPart = nullptr;
    double LabelDragDX = 0;
    double LabelDragDY = 0;
    bool DeviceDragging = false;
    const TDevice* BlinkTarget = nullptr;
    int HeldKey = 0;

    // The window's view switches; FollowView sets them from the settings
    // and the view.
    bool ActComment = true;
    bool ActQArrow = false;
    bool ActBranchNapr = false;
    bool ActAirNapr = false;
    bool ActDevices = true;
    // The grid over the schema (the screen, export and print alike).
    bool ActGrid = false;

    bool ShemaMonochrome = false;
    int ThinPen = 1;
    int MediumPen = 1;
    // Skip the visibility tests (image export, printing).
    bool DrawAll = false;
    // Whole-mine paints with details off may draw from compact copies of
    // the workings (the same picture); off draws every working in full.
    bool UseDrawRecords = true;
    // With DrawAll: only what the index answers for CullRect (screen
    // pixels, padded for symbols and labels) is drawn, each piece whole and
    // in draw order, so a band of an export gets the pixels of the whole.
    bool CullToRect = false;
    TFloatRect CullRect;
    TColor SelectedDeviceColor = 0x00FF00;
    TColor ResultFill = 0xFFFFFF;
    QChar DecimalSeparator = QLatin1Char('.');

    // The fire-engine pictures, normal and selected; null: drawn from
    // pictures of the schema's own.
    const TGraphic* FireEngine = nullptr;
    const TGraphic* FireEngineSelected = nullptr;

    // Mapping, scales, details, pipe kind, result flags and the settings
    // from the value, the visible list and the index from the scene;
    // AllShown from the scene's mine; the view switches (FollowSwitches).
    // Every paint and hit test goes through one of them: the window's
    // through its own view, a print or an export through the value it holds.
    void FollowView(TSchemaView& View);
    void FollowValue(TSchemaScene& Scene, const TSchemaViewValue& Value);
    // The switches the settings keep (grid, comments, working and air
    // arrows, devices; no devices without a shown pipe) and the window's
    // water arrows.
    void FollowSwitches(const TParams2D& Settings, bool WaterArrows);
};

// The Result profile's colour lightened by 30 in each channel.
TColor SchemaResultFill(const TColors2D& Colors);
