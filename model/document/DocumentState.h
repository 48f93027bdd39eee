#pragma once
// What a document keeps beside its mine and what its file holds: format
// version, grid column layouts, view settings, the schema draw list and
// offsets, the file name and the two flags. No windows: the document window
// owns one of these; it, its grids and the views that follow the document
// register as observers to show what changes.
#include "model/document/ColumnModel.h"
#include "model/mine/FormatVersions.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TMine;
class TBranch;
class TInfoBranchList;
class TUzel;

// What of the model the views show changed, or-ed together.
enum TViewChange : unsigned {
    vcSchema = 1u << 0, // the 2D schema and its map redraw, keeping its extents
    vc3D = 1u << 1, // the 3D windows repaint
    // The geometry changed: the 2D schema measures its extents and scroll
    // range again, then redraws.
    vcSchemaExtents = 1u << 2,
    vcGrids = 1u << 3, // the node and working grids repaint
    // Objects came or went: the grids take their rows again from their lists.
    vcGridRows = 1u << 4,
    // The equipment panel refills: seams, plan positions, the current
    // working's devices.
    vcEquipment = 1u << 5,
};

// How the working grid colours its rows; the file keeps it as a byte.
enum class TBranchColorMode : std::uint8_t { None = 0, ByLayer = 1, ByPLF = 2 };

// The axes of the document's 2D schema offset.
enum class TSchemaAxis : std::uint8_t { X = 1, Y = 2 };

// A window that follows a document: the document window, its grids, the 2D
// schema and its overview, the 3D windows, the print preview. Each overrides
// what it shows; the rest does nothing.
class IDocumentObserver {
public:
    virtual ~IDocumentObserver() = default;

    // The flags. A change of the mine sets Modified; a change of a kind other
    // than 0 also sets ResultsOutdated.
    virtual void ModifiedChanged(bool /*modified*/) {}
    virtual void ResultsOutdatedChanged(bool /*outdated*/) {}
    // The file name changed; `title` is the new caption.
    virtual void FileNameChanged(const QString& /*title*/) {}
    virtual void BranchColorModeChanged() {}
    // A working went on the 2D schema or came off it; `redraw`: at once.
    virtual void BranchOnSchemaChanged(bool /*add*/, TBranch* /*working*/, bool /*redraw*/) {}
    // Edits in the grids: a node's X or Y, a working's end nodes, a new node
    // (its 2D point comes from X and Y).
    virtual void UzelCoordsChanged(TUzel* /*node*/, bool /*x*/, bool /*y*/) {}
    virtual void BranchChanged(TBranch* /*working*/) {}
    virtual void UzelAdded(TUzel* /*node*/) {}
    // A click made `working` the grid's current one (the 3D windows centre
    // on it).
    virtual void CurrentBranchChanged(TBranch* /*working*/) {}
    // Every change of the mine, the freeing of an object included. Told
    // while the change is under way (a freed object is still on its way
    // out): a view showing one object looks at it again once the change is
    // over, through a weak reference.
    virtual void MineEdited() {}
    // The model changed in a way the views show (TViewChange bits). A
    // command that changes many objects tells once, at its end, so that each
    // view redraws once.
    virtual void ViewsChanged(unsigned /*changes*/) {}
};

class TDocumentState;
struct TDocumentObserverList;

// Keeps an observer registered while it lives. It may outlive the document:
// then it has nothing left to undo.
class TDocumentObservation {
public:
    TDocumentObservation() = default;
    TDocumentObservation(TDocumentState& state, IDocumentObserver& observer);
    ~TDocumentObservation() { Reset(); }
    TDocumentObservation(TDocumentObservation&& other) noexcept;
    TDocumentObservation& operator=(TDocumentObservation&& other) noexcept;
    TDocumentObservation(const TDocumentObservation&) = delete;
    TDocumentObservation& operator=(const TDocumentObservation&) = delete;

    void Reset();

private:
    std::weak_ptr<TDocumentObserverList> m_list;
    IDocumentObserver* m_observer = nullptr;
};

struct TDocumentOptions {
    // Local-resistance coefficient given to new water pipes (from the settings).
    double DefaultKoefR = 1.05;
    // Text width in the grid font, for the default column widths.
    TTextWidthFunc TextWidth = PlainTextWidth;
    // Pixels per metre of the current screen and scale (38 px/cm at 1:2000).
    double PixPerMetre = 1.9;
};

class TDocumentState {
public:
    explicit TDocumentState(const TDocumentOptions& options = {});
    ~TDocumentState();
    TDocumentState(const TDocumentState&) = delete;
    TDocumentState& operator=(const TDocumentState&) = delete;

    static QString UntitledMineName() { return QStringLiteral("(без названия)"); }
    static QString UntitledFileName() { return QStringLiteral("Без названия.tnv"); }

    TMine& Mine() { return *m_mine; }
    const TMine& Mine() const { return *m_mine; }

    // The format-version record of the document's file; a new document has
    // the current one.
    const TFormatVersion& Format() const { return m_format; }
    int FormatVersion() const { return m_format.Version; }
    QByteArray FormatGuid() const { return m_format.SignatureBytes(); }
    // 0..17; other values are ignored.
    void SetFormatVersion(int version);

    // ---- flags ---------------------------------------------------------------
    bool Modified() const { return m_modified; }
    // Nothing when unchanged; clearing also clears the mine's own flag.
    void SetModified(bool value);
    bool ResultsOutdated() const { return m_resultsOutdated; }
    void SetResultsOutdated(bool value);

    // ---- observers ---------------------------------------------------------------
    // Told in the order they registered. An observer may add or remove
    // observers, itself too, while it is told: a removed one is not told
    // again, an added one hears from the next notification on. Adding one
    // twice does nothing. An observer must be removed before it is freed
    // (TDocumentObservation does it).
    void AddObserver(IDocumentObserver* observer);
    void RemoveObserver(IDocumentObserver* observer);
    // What the windows tell each other through the document: the edits of
    // the grids and the commands, for the views.
    void NotifyUzelCoordsChanged(TUzel* node, bool x, bool y);
    void NotifyBranchChanged(TBranch* working);
    void NotifyUzelAdded(TUzel* node);
    void NotifyCurrentBranchChanged(TBranch* working);
    void NotifyViewsChanged(unsigned changes);

    // ---- columns ---------------------------------------------------------------
    TColumnArray UzelCols{TColumnGroup::Uzel};
    TColumnArray BranchCols{TColumnGroup::Branch};
    TColumnArray HydroBranchCols{TColumnGroup::HydroBranch};
    // Defaults of the three groups: parameter order, all shown, captions,
    // widths measured with `textWidth`.
    void ResetColumns(const TTextWidthFunc& textWidth);

    // ---- view settings -----------------------------------------------------------
    TBranchColorMode BranchColorMode() const { return m_branchColorMode; }
    std::int32_t DummyZ() const { return m_dummyZ; }
    std::uint8_t UseProjectedPipes() const { return m_useProjectedPipes; }
    // Each: nothing when unchanged, else store and mark modified.
    void SetBranchColorMode(TBranchColorMode mode);
    void SetDummyZ(std::int32_t value);
    void SetUseProjectedPipes(std::uint8_t value);
    // A byte only the file uses: carried from reading to writing.
    std::uint8_t FileOnlyByte = 0;

    // ---- 2D schema ---------------------------------------------------------------
    // Workings on the 2D schema in draw order (not owning).
    TInfoBranchList& SchemaBranches() { return *m_schemaBranches; }
    const TInfoBranchList& SchemaBranches() const { return *m_schemaBranches; }
    // Adds the working to the draw list or takes it off (first occurrence),
    // then tells the observers (add, working, redraw).
    void SetBranchOnSchema(bool add, TBranch* working, bool redraw);

    float SchemaOffsetX() const { return m_schemaOffsetX; }
    float SchemaOffsetY() const { return m_schemaOffsetY; }
    // Another axis is ignored; nothing when unchanged, else store and mark
    // modified.
    void SetSchemaOffset(TSchemaAxis axis, float value);
    // Pixels per metre the 2D points were last laid out with; not stored
    // in the file, so no change of the modified flag.
    double PixPerMetre() const { return m_pixPerMetre; }
    void SetPixPerMetre(double value) { m_pixPerMetre = value; }

    // ---- file --------------------------------------------------------------------
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& name);
    // Read from or written to FileName().
    bool HasFile() const { return m_hasFile; }
    void SetHasFile(bool value) { m_hasFile = value; }
    // The caption: the file name without its folder.
    QString Title() const;

    // Moves at every change of the mine: views that compile the model
    // rebuild when it has moved since.
    std::uint64_t MineChangeCount() const { return m_mineChangeCount; }

private:
    friend class TDocumentObservation;
    void MineChanged(int kind);
    template <class Call>
    void Notify(const Call& call);

    // Declared first so that it goes last: the lists below refer to it.
    std::unique_ptr<TMine> m_mine;
    std::unique_ptr<TInfoBranchList> m_schemaBranches;
    TFormatVersion m_format;
    bool m_modified = false;
    bool m_resultsOutdated = false;
    bool m_destroying = false;
    std::uint64_t m_mineChangeCount = 0;
    TBranchColorMode m_branchColorMode = TBranchColorMode::None;
    std::int32_t m_dummyZ = 100;
    std::uint8_t m_useProjectedPipes = 0;
    float m_schemaOffsetX = 0;
    float m_schemaOffsetY = 0;
    double m_pixPerMetre = 1.9;
    QString m_fileName;
    bool m_hasFile = false;
    // Shared with the observations, which see through it whether the
    // document still lives.
    std::shared_ptr<TDocumentObserverList> m_observers;
};
