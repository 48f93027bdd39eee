#pragma once
// What a document keeps beside its mine and what its file holds: format
// version, grid column layouts, view settings, the schema draw list and
// offsets, the file name and the two flags. No windows: the document window
// owns one of these and installs the hooks to show what changes.
#include "model/document/ColumnModel.h"
#include "model/mine/FormatVersions.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TMine;
class TBranch;
class TInfoBranchList;

struct TDocumentOptions {
    // Local-resistance coefficient given to new water pipes (from the settings).
    double DefaultKoefR = 1.05;
    // Text width in the grid font, for the default column widths.
    TTextWidthFunc TextWidth = PlainTextWidth;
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
    // Called after the flag changed (status bar, clearing result lists).
    std::function<void(bool)> OnModifiedChanged;
    std::function<void(bool)> OnResultsOutdatedChanged;

    // ---- columns ---------------------------------------------------------------
    TColumnArray UzelCols{TColumnGroup::Uzel};
    TColumnArray BranchCols{TColumnGroup::Branch};
    TColumnArray HydroBranchCols{TColumnGroup::HydroBranch};
    // Defaults of the three groups: parameter order, all shown, captions,
    // widths measured with `textWidth`.
    void ResetColumns(const TTextWidthFunc& textWidth);

    // ---- view settings -----------------------------------------------------------
    // 0 none, 1 by seam, 2 by plan position.
    std::uint8_t BranchColorMode() const { return m_branchColorMode; }
    std::int32_t DummyZ() const { return m_dummyZ; }
    std::uint8_t UseProjectedPipes() const { return m_useProjectedPipes; }
    // Each: nothing when unchanged, else store and mark modified.
    void SetBranchColorMode(std::uint8_t mode);
    void SetDummyZ(std::int32_t value);
    void SetUseProjectedPipes(std::uint8_t value);
    // A byte only the file uses: carried from reading to writing.
    std::uint8_t FileOnlyByte = 0;
    std::function<void()> OnBranchColorModeChanged;

    // ---- 2D schema ---------------------------------------------------------------
    // Workings on the 2D schema in draw order (not owning).
    TInfoBranchList& SchemaBranches() { return *m_schemaBranches; }
    const TInfoBranchList& SchemaBranches() const { return *m_schemaBranches; }
    // Adds the working to the draw list or takes it off (first occurrence),
    // then tells OnBranchVisibilityChanged(add, working, redraw).
    void SetBranchOnSchema(bool add, TBranch* working, bool redraw);
    std::function<void(bool, TBranch*, bool)> OnBranchVisibilityChanged;

    float SchemaOffsetX() const { return m_schemaOffsetX; }
    float SchemaOffsetY() const { return m_schemaOffsetY; }
    // Axis 1 X, 2 Y, others ignored; nothing when unchanged, else store and
    // mark modified.
    void SetSchemaOffset(int axis, float value);

    // ---- file --------------------------------------------------------------------
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& name);
    // Read from or written to FileName().
    bool HasFile() const { return m_hasFile; }
    void SetHasFile(bool value) { m_hasFile = value; }
    // The caption: the file name without its folder.
    QString Title() const;
    std::function<void(const QString&)> OnFileNameChanged;

private:
    void MineChanged(int kind);

    // Declared first so that it goes last: the lists below refer to it.
    std::unique_ptr<TMine> m_mine;
    std::unique_ptr<TInfoBranchList> m_schemaBranches;
    TFormatVersion m_format;
    bool m_modified = false;
    bool m_resultsOutdated = false;
    bool m_destroying = false;
    std::uint8_t m_branchColorMode = 0;
    std::int32_t m_dummyZ = 100;
    std::uint8_t m_useProjectedPipes = 0;
    float m_schemaOffsetX = 0;
    float m_schemaOffsetY = 0;
    QString m_fileName;
    bool m_hasFile = false;
};
