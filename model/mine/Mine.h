#pragma once
// The whole model of one mine: identity, name, central point, the lists of
// seams, plan positions, nodes, workings and text blocks, the selection, the
// device lists by pipe kind, the bounds of the nodes and the modified state
// with its change notification; and the model stream of every version.
#include "model/mine/MineLists.h"

#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>

class TByteReader;
class TByteWriter;
class TLayerList;
class TPLFPositionList;
class TInfoDeviceList;
class TDiamColorController;
class TTextBlock2DList;
class TUzel;
class TBranch;

using TMineChangeEvent = std::function<void(TMine* Sender, int Kind)>;

class TMine {
public:
    // The document passes "(без названия)" for a new mine.
    explicit TMine(const QString& Name = QString());
    virtual ~TMine();
    TMine(const TMine&) = delete;
    TMine& operator=(const TMine&) = delete;

    const QUuid& Id() const { return m_id; }
    void SetId(const QUuid& Value) { m_id = Value; }
    const QString& Name() const { return m_name; }
    void SetName(const QString& Value);
    const QString& Description() const { return m_description; }
    void SetDescription(const QString& Value);

    TLayerList& Layers() { return *m_layers; }
    const TLayerList& Layers() const { return *m_layers; }
    TPLFPositionList& PLFPositions() { return *m_plfPositions; }
    const TPLFPositionList& PLFPositions() const { return *m_plfPositions; }
    TUzelList& Uzels() { return *m_uzels; }
    const TUzelList& Uzels() const { return *m_uzels; }
    TInfoUzelList& SurfaceUzels() { return *m_surfaceUzels; }
    const TInfoUzelList& SurfaceUzels() const { return *m_surfaceUzels; }
    TBranchList& Branches() { return *m_branches; }
    const TBranchList& Branches() const { return *m_branches; }
    TSelectionList& Selection() { return *m_selection; }
    const TSelectionList& Selection() const { return *m_selection; }
    // The devices on pipes of kind 0, 1, 2 and 3 (all gas pipes share 3).
    TInfoDeviceList& DeviceLists(int PipeKind) { return *m_deviceLists.at(PipeKind); }
    const TInfoDeviceList& DeviceLists(int PipeKind) const { return *m_deviceLists.at(PipeKind); }
    TDiamColorController& DiamColors() { return *m_diamColors; }
    TTextBlock2DList& TextBlocks() { return *m_textBlocks; }
    const TTextBlock2DList& TextBlocks() const { return *m_textBlocks; }

    bool Modified() const { return m_modified; }
    // Stores Value; when true, DoChange(Kind). Clearing never notifies.
    void SetModified(bool Value, int Kind);
    const TMineChangeEvent& OnChange() const { return m_onChange; }
    void SetOnChange(TMineChangeEvent Handler) { m_onChange = std::move(Handler); }
    virtual void DoChange(int Kind);

    // Bounds of the node coordinates as of the last RecalcBounds; without
    // nodes 3.4e38 and -3.4e38.
    double MinX() const { return m_min[0]; }
    double MinY() const { return m_min[1]; }
    double MinZ() const { return m_min[2]; }
    double MaxX() const { return m_max[0]; }
    double MaxY() const { return m_max[1]; }
    double MaxZ() const { return m_max[2]; }
    virtual void RecalcBounds();

    int CentralX() const { return m_central[0]; }
    int CentralY() const { return m_central[1]; }
    int CentralZ() const { return m_central[2]; }
    // Axis 1, 2, 3: X, Y, Z.
    int CentralPoint(int Axis) const;
    void SetCentralPoint(int Axis, int Value);

    // The version being read or written; the current one at other times.
    int Version() const { return m_version; }
    bool Loading() const { return m_loading; }
    // True while the mine frees its objects: their destructors skip the
    // bookkeeping of a model that is going away.
    bool Destroying() const { return m_destroying; }

    double DefaultKoefR() const { return m_defaultKoefR; }
    void SetDefaultKoefR(double Value) { m_defaultKoefR = Value; }

    // The first node or working in list order with the number; null if none.
    TUzel* FindUzel(int Number) const;
    TBranch* FindBranch(int Number) const;

    // The model stream. Loading expects a new, empty mine; a stream that
    // ends early throws EReadError with Version and Loading restored and
    // what was read so far kept.
    void LoadFromStream(TByteReader& Stream, int Version);
    // Saved, when given, hears (nodes and workings written, their total)
    // every TSliceTicker::Every of them and at the end.
    using TWriteProgress = std::function<void(qint64 Done, qint64 Total)>;
    void SaveToStream(TByteWriter& Stream, int Version,
                      const TWriteProgress& Saved = {});

private:
    friend class TUzel;
    friend class TBranch;
    friend class TUzelList;
    friend class TBranchList;
    friend class TLayerList;
    friend class TPLFPositionList;
    struct TIndex;

    double CoordMin(int Axis) const { return m_min[Axis]; }
    double CoordMax(int Axis) const { return m_max[Axis]; }
    void ValidateGroupIndices();
    void ValidateGroupIndices(TBranch* B);
    void ReadStream(TByteReader& Stream, int Version);
    // Complete: the whole stream was read.
    void FinishLoading(bool Complete);

    QUuid m_id;
    QString m_name;
    QString m_description;
    TLayerList* m_layers = nullptr;
    TPLFPositionList* m_plfPositions = nullptr;
    TUzelList* m_uzels = nullptr;
    TInfoUzelList* m_surfaceUzels = nullptr;
    TBranchList* m_branches = nullptr;
    TSelectionList* m_selection = nullptr;
    std::array<TInfoDeviceList*, 4> m_deviceLists{};
    bool m_modified = false;
    TMineChangeEvent m_onChange;
    std::array<double, 3> m_min{};
    std::array<double, 3> m_max{};
    std::array<int, 3> m_central{};
    int m_version = 0;
    bool m_loading = false;
    // Read into a mine without workings from a version with stored pipe
    // colours: each working is checked and counted as it is read, sparing
    // a walk over the whole mine at the end.
    bool m_checkEachRead = false;
    // Read into a mine without workings: the workings are filed by number
    // once, in list order, when reading ends (nothing looks them up by
    // number meanwhile), instead of under 0 and again under each number.
    bool m_deferBranchNumbers = false;
    bool m_destroying = false;
    TDiamColorController* m_diamColors = nullptr;
    double m_defaultKoefR = 1.05;
    TTextBlock2DList* m_textBlocks = nullptr;
    std::unique_ptr<TIndex> m_index;
};
