#pragma once
// The calculation results a document holds: the section rows, the cranes
// that need a throttle washer, the cranes short of pressure and the analysis
// messages. Each list is absent until a calculation fills it; nothing in
// this program does, so they stay absent unless a test injects them.
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class THydroBranchList;
class TInfoDeviceList;

// One analysis message and the number of the device it is about (0 or
// less: none).
struct TAnalysisMessage {
    QString Text;
    int Number = 0;
    friend bool operator==(const TAnalysisMessage&, const TAnalysisMessage&) = default;
};

// The rows refer to the mine's sections: free this before the mine.
class TResultLists {
public:
    TResultLists();
    ~TResultLists();
    TResultLists(const TResultLists&) = delete;
    TResultLists& operator=(const TResultLists&) = delete;

    // Null while there are no results.
    const THydroBranchList* HydroBranches() const { return m_hydroBranches.get(); }
    const TInfoDeviceList* Washers() const { return m_washers.get(); }
    const TInfoDeviceList* Lowers() const { return m_lowers.get(); }
    bool HasResults() const { return m_hydroBranches != nullptr; }

    void SetHydroBranches(std::unique_ptr<THydroBranchList> List);
    void SetWashers(std::unique_ptr<TInfoDeviceList> List);
    void SetLowers(std::unique_ptr<TInfoDeviceList> List);

    const QList<TAnalysisMessage>& AnalysisList() const { return m_analysis; }
    QList<TAnalysisMessage>& AnalysisList() { return m_analysis; }

    // Frees the three lists (each section row takes its flow with it) and
    // empties the analysis messages, then tells OnCleared.
    void Clear();
    std::function<void()> OnCleared;

private:
    std::unique_ptr<THydroBranchList> m_hydroBranches;
    std::unique_ptr<TInfoDeviceList> m_washers;
    std::unique_ptr<TInfoDeviceList> m_lowers;
    QList<TAnalysisMessage> m_analysis;
};
