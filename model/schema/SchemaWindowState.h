#pragma once
// The schema window's decisions that need no window: the zoom box's input
// check, where the info panel docks, the colouring a new document starts
// with, what is kept between two windows of one run, and the window bounds
// in the settings.
#include <QString>
#include <QStringList>

#include <cstdint>

class TBranch;
class TDevice;
class TParams2D;
class TSettingsStore;
class TUzel;
class TWaterPipePart;

// ---- zoom box ---------------------------------------------------------------------
// "3000%" down to "5%".
QStringList ZoomBoxEntries();

struct TZoomTextCheck {
    bool Valid = false;
    int Percent = 0;
    // The error box's text when not valid.
    QString Message;
};
// Blanks trimmed, one "%" allowed at the end, a number rounded to a whole
// percentage from 1 to 3000.
TZoomTextCheck CheckZoomText(const QString& Text);
// "150%" for 1.5.
QString ZoomBoxText(double Zoom);

// ---- docking of the info panel ------------------------------------------------------
enum class TDockSide { None, Left, Right };
// Left third left, right third right, the middle third nowhere (the panel
// stays where it is); X in client pixels.
TDockSide InfoPanelDockSide(int X, int ClientWidth);

// ---- colouring of a newly attached document ------------------------------------------------
// Seam colouring survives a mine with seams; every other mode ends at the
// standard colouring (0).
int ColorPaintOnAttach(int ColorPaint, bool MineHasSeams);

// ---- kept between windows of one run ----------------------------------------------------
struct TKeptShemaState {
    // True until the first window was made.
    bool FirstCreation = true;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Zoom = 1;
    int ScrollX = 0, ScrollY = 0;
    bool Editor = false;
    std::uint16_t ResultBits = 0;

    // Bits 0 to 6: pipe-part values; 7 to 9: node values.
    bool PartResultsShown() const { return (ResultBits & 0x7F) != 0; }
    bool UzelResultsShown() const { return (ResultBits & 0x380) != 0; }
};

// ---- window bounds in the settings ------------------------------------------------------
struct TSchemaBounds {
    int Width = 0, Height = 0, Left = 0, Top = 0;
    friend bool operator==(const TSchemaBounds&, const TSchemaBounds&) = default;
};

enum class TBoundsLoad {
    NoKey, // the window keeps its default placement
    Centre, // a value is missing or unreadable: centred on the screen
    Place, // the bounds were read
};

// Key "...\Interface": "ShemaWidthHeight" and "ShemaPos", 8 bytes each, two
// little-endian Int32.
QString SchemaBoundsKey();
TBoundsLoad LoadSchemaBounds(const TSettingsStore& Store, TSchemaBounds& Bounds);
// Creates the key when missing; false when it cannot be written.
bool SaveSchemaBounds(TSettingsStore& Store, const TSchemaBounds& Bounds);

// ---- one label back to its default place ---------------------------------------------------
// The one label given (a node's number or result label, a device's label,
// a working's number label or a fire-pipe part's caption); null ones are
// left alone. A working's label goes to the side Params keep.
void ResetOneLabel(TUzel* NumberUzel, TUzel* ResultUzel, TDevice* Device, TBranch* Working,
                   TWaterPipePart* Part, const TParams2D& Params);
