#pragma once
// The judgement of a model: the topology check, the device-number check,
// the pipeline check with its flood of water from the sources, and the
// free-number search. They write into the document's message list, drive the
// frame window's progress, and keep the document busy while they run. The
// document window owns one of these next to its mine and message list.
#include "model/mine/ObjectLife.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TMine;
class TMineObject;
class TMineObjectList;
class TUzel;
class TBranch;
class TPipe;
class TDevice;
class TMessageList;
class IProgress;
struct TPipeNet;
struct TCheckScratch;

// The document's options that the checks read at each run.
struct TCheckOptions {
    bool ShowWarnings = true;       // settings: warnings in checks
    bool UseProjectedPipes = false; // document: projected pipes count
};

// What the checks ask of the document window.
class ICheckHost {
public:
    virtual ~ICheckHost() = default;
    // The tab set shows the topology page, which holds the message list.
    virtual void ShowTopologyPage() = 0;
    virtual bool MessagePanelVisible() const = 0;
    // The frame window's message-view command: shows the panel.
    virtual void ShowMessagePanel() = 0;
    virtual void SelectMessageLine(int Row) = 0;
};

// Device-list bits of the device-number check.
inline constexpr std::uint8_t pmFirePipe = 1;
inline constexpr std::uint8_t pmDrainage = 2;
inline constexpr std::uint8_t pmAir = 4;
inline constexpr std::uint8_t pmGas = 8;

class TDocumentChecks {
public:
    // BusyCount is the document's counter of running checks.
    TDocumentChecks(TMine& Mine, TMessageList& Messages, int& BusyCount);
    ~TDocumentChecks();
    TDocumentChecks(const TDocumentChecks&) = delete;
    TDocumentChecks& operator=(const TDocumentChecks&) = delete;

    void SetProgress(IProgress* Progress) { m_progress = Progress; }
    void SetHost(ICheckHost* Host) { m_host = Host; }
    TCheckOptions& Options() { return m_options; }
    const TCheckOptions& Options() const { return m_options; }

    // Extra: 0 when run by the user; else the progress steps a caller adds
    // after this check (the progress is then left running).
    void CheckTopology(int Extra = 0);
    // Mask: pm* bits of the device lists to check.
    void CheckDeviceNumbers(std::uint8_t Mask);
    void CheckPipeline(int Extra = 0);
    // The examination of one pipe slot (0 the fire-fighting pipe).
    void CheckPipe(int Slot, bool HasData);
    void FindFreeNumbers();

    // Of the last pipeline check: the numbers of the devices cut off from
    // water, joined by ","; the isolated reservoirs still in the model.
    const QString& IsolatedDeviceNumbers() const { return m_isolatedDeviceNumbers; }
    std::vector<TDevice*> IsolatedTanks() const;

    // The numbering sections of the topology check, for one list.
    bool CheckNumbering(const TMineObjectList& List, bool Branches);

    // PipeInUse with the document's projected-pipe option.
    bool PipeInUse(const TPipe* Pipe) const;
    // A pump, reservoir or fire engine placed so that it feeds the network.
    bool IsWaterSource(const TDevice* Device) const;

private:
    class TPipeExam;
    friend class TPipeExam;

    // Nested: a stage of the pipeline check, which ends the progress itself.
    void RunTopology(int Extra, bool Nested);
    // Net: the fire pipes in arrays, with the flood's devices gathered
    // while it was built; or null.
    void CheckWaterSources(const TPipeNet* Net);
    // What blocks the flood at device D of working W's fire pipe, from
    // either side (TFloodState::d* bits).
    std::uint8_t FloodDeviceClass(const TDevice* D, const TBranch* W) const;
    void FinishRun();
    // Numbers: those of List's objects, in list order.
    void CheckNumbersPositive(const TMineObjectList& List, bool Branches, const std::vector<int>& Numbers);
    void CheckNumbersUnique(const TMineObjectList& List, bool Branches, const std::vector<int>& Numbers);
    // These three report what the numbering walks found.
    void CheckBranchEnds();
    void CheckZeroLengths();
    void CheckConnections();
    void CollectFreeNumbers();
    // List sorted by number: one line per free number or range; the breaks.
    int ListNumberGaps(const TMineObjectList& List);
    void Step(int Delta);
    TCheckScratch& Scratch();

    TMine& m_mine;
    TMessageList& m_messages;
    int& m_busyCount;
    IProgress* m_progress = nullptr;
    ICheckHost* m_host = nullptr;
    TCheckOptions m_options;
    int m_runFirstLine = 0;
    QString m_isolatedDeviceNumbers;
    std::vector<TMineObjectRef> m_isolatedTanks;
    std::unique_ptr<TCheckScratch> m_scratch;
};
