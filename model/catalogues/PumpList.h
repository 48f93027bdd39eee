#pragma once
// Every pump model of the database folder.
#include "model/catalogues/PumpStore.h"

#include <QStringList>

#include <memory>
#include <vector>

class IMessageService;

class TPumpList {
public:
    TPumpList() = default;
    TPumpList(const TPumpList&) = delete;
    TPumpList& operator=(const TPumpList&) = delete;

    int Count() const { return int(m_items.size()); }
    // The index of the store, which the list now owns.
    int Add(std::unique_ptr<TPumpStore> Store);
    // Throws EListError for an index outside the list.
    TPumpStore* GetItem(int Index) const;
    void Clear() { m_items.clear(); }

    // Appends a store for every readable "*.pmp" file of the database
    // folder, in name order; each unreadable file is reported as an error
    // and skipped.
    void LoadAll(IMessageService& Messages);
    // Creates the database folder with its parents, then writes every store
    // in list order; the first failure stops the rest and propagates.
    void SaveAll();
    // Deletes the store's file when it exists and frees the store; false
    // when the file could not be removed (the store is gone all the same).
    bool DeletePump(int Index);

    // Exact and case-sensitive; -1 when absent.
    int IndexOfName(const QString& Name) const;
    // Clears Strings and adds every name in list order.
    void FillNames(QStringList& Strings) const;
    // By name, ignoring case, in the Russian collation; equal names keep
    // their order.
    void SortByName();

private:
    std::vector<std::unique_ptr<TPumpStore>> m_items;
};

// The process-wide list, created on first use and freed at program end.
TPumpList& PumpList();
