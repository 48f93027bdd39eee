/*
 * Provides an IExchangeDocument whose mine change handler marks the document modified and, for any
 * non-zero change kind, also marks its results outdated. A companion host creates such documents
 * and counts discards and drawing locks. The flags start true (has file, modified, results
 * outdated), so a test sees an import clear them. The host owns each document it created until
 * DiscardDocument erases it, which destroys the document.
 */
#pragma once
// A document for the exchange operations: a mine, a schema list and the
// flags an import sets, with the change handler a document installs.
#include "model/files/ExchangeDocument.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class TFakeExchangeDocument : public IExchangeDocument {
public:
    TFakeExchangeDocument() : Mine(QStringLiteral("(без названия)"))
    {
        Mine.SetOnChange([this](TMine*, int Kind) {
            Modified = true;
            // Kind 0 only marks the document modified; any other kind also marks the results
            // outdated.
            if (Kind != 0)
                ResultsOutdated = true;
        });
    }

    TMine& DocumentMine() override { return Mine; }
    void SetBranchOnSchema(bool Add, TBranch* Branch, bool Redraw) override
    {
        // Adding does not check for duplicates, while removing erases every occurrence of the
        // branch; Redraws counts only calls with Redraw set.
        if (Add)
            Schema.push_back(Branch);
        else
            Schema.erase(std::remove(Schema.begin(), Schema.end(), Branch), Schema.end());
        Redraws += Redraw ? 1 : 0;
    }
    void ShowAllBranchColumns() override { AllBranchColumnsVisible = true; }
    void SetFileName(const QString& Name) override { FileName = Name; }
    void SetHasFile(bool Value) override { HasFile = Value; }
    void SetModified(bool Value) override
    {
        Modified = Value;
        // Clearing also clears the mine's own flag, passing kind 0; setting true leaves the mine
        // as it is.
        if (!Value)
            Mine.SetModified(false, 0);
    }
    void SetResultsOutdated(bool Value) override { ResultsOutdated = Value; }
    void RefreshAfterLoad() override { ++Refreshes; }

    TMine Mine;
    std::vector<TBranch*> Schema;
    QString FileName = QStringLiteral("Без названия.tnv");
    bool HasFile = true;
    bool Modified = true;
    bool ResultsOutdated = true;
    bool AllBranchColumnsVisible = false;
    int Redraws = 0;
    int Refreshes = 0;
};

// Hands out fake documents and records which were discarded and whether
// every lock of the drawing was released.
class TFakeExchangeHost : public IExchangeHost {
public:
    IExchangeDocument* NewDocument() override
    {
        Documents.push_back(std::make_unique<TFakeExchangeDocument>());
        return Documents.back().get();
    }
    // A pointer this host did not create changes nothing and leaves Discarded as it is.
    void DiscardDocument(IExchangeDocument* Document) override
    {
        for (auto it = Documents.begin(); it != Documents.end(); ++it)
            if (it->get() == Document) {
                Documents.erase(it);
                ++Discarded;
                return;
            }
    }
    void LockDrawing() override { ++Locks; }
    void UnlockDrawing() override { --Locks; }

    std::vector<std::unique_ptr<TFakeExchangeDocument>> Documents;
    int Discarded = 0;
    // Zero after balanced Lock and Unlock pairs; a positive value means locks were left held.
    int Locks = 0;
};
