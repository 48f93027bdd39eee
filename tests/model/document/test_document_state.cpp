#include "model/document/DocumentState.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Records what the document tells, and does `during` while told a flag.
class TRecorder : public IDocumentObserver {
public:
    void ModifiedChanged(bool v) override
    {
        modified.push_back(v);
        if (during)
            during();
    }
    void ResultsOutdatedChanged(bool v) override { outdated.push_back(v); }
    void FileNameChanged(const QString& t) override { titles.push_back(t); }
    void BranchOnSchemaChanged(bool add, TBranch* w, bool) override { told.emplace_back(add, w); }

    std::vector<bool> modified, outdated;
    std::vector<QString> titles;
    std::vector<std::pair<bool, TBranch*>> told;
    std::function<void()> during;
};

} // namespace

TEST(DocumentState, NewDocument)
{
    TDocumentOptions options;
    options.DefaultKoefR = 1.3;
    options.TextWidth = [](const QString& s) { return 5 * int(s.size()); };
    TDocumentState doc(options);
    EXPECT_EQ(doc.FormatVersion(), 17);
    EXPECT_EQ(doc.FormatGuid(), CurrentFormat().SignatureBytes());
    EXPECT_EQ(doc.FileName(), QStringLiteral("Без названия.tnv"));
    EXPECT_EQ(doc.Title(), QStringLiteral("Без названия.tnv"));
    EXPECT_FALSE(doc.HasFile());
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.Mine().Name(), QStringLiteral("(без названия)"));
    EXPECT_EQ(doc.Mine().DefaultKoefR(), 1.3);
    EXPECT_EQ(doc.DummyZ(), 100);
    EXPECT_EQ(doc.BranchColorMode(), TBranchColorMode::None);
    EXPECT_EQ(doc.UseProjectedPipes(), 0);
    EXPECT_EQ(doc.FileOnlyByte, 0);
    EXPECT_EQ(doc.BranchCols[bpNum].Width, 6 * 5 + 4);
    EXPECT_EQ(doc.BranchCols[bpRemark].Width, 200);
}

// Every change of the model marks the document modified; a change of kind 1
// also makes the results outdated.
TEST(DocumentState, ChangeKindsAndFlags)
{
    TDocumentState doc;
    TRecorder r;
    doc.AddObserver(&r);
    std::vector<bool>& modified = r.modified;
    std::vector<bool>& outdated = r.outdated;

    doc.Mine().SetName(QStringLiteral("Северная"));
    EXPECT_TRUE(doc.Modified());
    EXPECT_FALSE(doc.ResultsOutdated());
    doc.Mine().SetModified(true, 1);
    EXPECT_TRUE(doc.ResultsOutdated());
    EXPECT_EQ(modified, std::vector<bool>{true});
    EXPECT_EQ(outdated, std::vector<bool>{true});

    doc.SetModified(false);
    EXPECT_FALSE(doc.Mine().Modified());
    EXPECT_EQ(modified, (std::vector<bool>{true, false}));

    // Setters that change nothing do not mark the document.
    doc.SetDummyZ(100);
    doc.SetBranchColorMode(TBranchColorMode::None);
    doc.SetSchemaOffset(TSchemaAxis::X, 0.0f);
    doc.SetSchemaOffset(TSchemaAxis(3), 5.0f);
    EXPECT_FALSE(doc.Modified());
    doc.SetSchemaOffset(TSchemaAxis::Y, -4.5f);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.SchemaOffsetY(), -4.5f);
}

TEST(DocumentState, SchemaList)
{
    TDocumentState doc;
    auto* a = new TBranch(&doc.Mine(), 1, 0, 0);
    auto* b = new TBranch(&doc.Mine(), 2, 0, 0);
    TRecorder r;
    TDocumentObservation observation(doc, r);
    std::vector<std::pair<bool, TBranch*>>& told = r.told;
    doc.SetBranchOnSchema(true, a, false);
    doc.SetBranchOnSchema(true, b, true);
    doc.SetBranchOnSchema(false, a, true);
    EXPECT_EQ(doc.SchemaBranches().Count(), 1);
    EXPECT_EQ(doc.SchemaBranches()[0], b);
    EXPECT_EQ(told, (std::vector<std::pair<bool, TBranch*>>{{true, a}, {true, b}, {false, a}}));

    std::vector<QString>& titles = r.titles;
    doc.SetFileName(QStringLiteral("/data/шахта.tnv"));
    doc.SetFileName(QStringLiteral("/data/шахта.tnv"));
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("шахта.tnv")});
}

// Observers are told in the order they registered; while told, one may
// remove itself or another, or add one, and the rest are told as if the
// list had not changed except that a removed one is not told again and an
// added one first hears the next notification.
TEST(DocumentState, ObserversChangingTheListWhileTold)
{
    struct TCase {
        const char* name;
        // What observer 0 does when first told; observers 0..2 registered,
        // 3 stands by.
        std::function<void(TDocumentState&, TRecorder*)> during;
        std::vector<size_t> toldFirst, toldSecond;
    };
    const std::vector<TCase> cases = {
        {"nothing", [](TDocumentState&, TRecorder*) {}, {0, 1, 2}, {0, 1, 2}},
        {"removes itself", [](TDocumentState& d, TRecorder* r) { d.RemoveObserver(&r[0]); }, {0, 1, 2}, {1, 2}},
        {"removes a later one", [](TDocumentState& d, TRecorder* r) { d.RemoveObserver(&r[1]); }, {0, 2}, {0, 2}},
        {"adds one", [](TDocumentState& d, TRecorder* r) { d.AddObserver(&r[3]); }, {0, 1, 2}, {0, 1, 2, 3}},
        {"adds one present", [](TDocumentState& d, TRecorder* r) { d.AddObserver(&r[2]); }, {0, 1, 2}, {0, 1, 2}},
        {"removes and adds itself",
         [](TDocumentState& d, TRecorder* r) {
             d.RemoveObserver(&r[0]);
             d.AddObserver(&r[0]);
         },
         {0, 1, 2},
         {1, 2, 0}},
        {"removes all",
         [](TDocumentState& d, TRecorder* r) {
             for (int i = 0; i < 3; ++i)
                 d.RemoveObserver(&r[i]);
         },
         {0},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDocumentState doc;
        TRecorder r[4];
        std::vector<size_t> order;
        for (size_t i = 0; i < 4; ++i)
            r[i].during = [&order, i] { order.push_back(i); };
        bool done = false;
        r[0].during = [&] {
            order.push_back(0);
            if (!done) {
                done = true;
                c.during(doc, r);
            }
        };
        for (int i = 0; i < 3; ++i)
            doc.AddObserver(&r[i]);
        doc.SetModified(true);
        EXPECT_EQ(order, c.toldFirst);
        order.clear();
        doc.SetModified(false);
        EXPECT_EQ(order, c.toldSecond);
    }
}

// An observer freed before the document unregisters through its
// observation, also while the document tells others; an observation may
// outlive the document.
TEST(DocumentState, ObserversFreedBeforeTheDocument)
{
    auto doc = std::make_unique<TDocumentState>();
    auto early = std::make_unique<TRecorder>();
    auto freed = std::make_unique<TRecorder>();
    TRecorder stays;
    auto earlyLink = std::make_unique<TDocumentObservation>(*doc, *early);
    auto freedLink = std::make_unique<TDocumentObservation>(*doc, *freed);
    doc->AddObserver(&stays);

    // `early` frees `freed` before its turn comes, then `stays` frees
    // `early` after its turn.
    early->during = [&] {
        freedLink.reset();
        freed.reset();
    };
    doc->SetModified(true);
    EXPECT_EQ(freed, nullptr);
    EXPECT_EQ(early->modified, std::vector<bool>{true});
    EXPECT_EQ(stays.modified, std::vector<bool>{true});

    bool freeEarly = true;
    stays.during = [&] {
        if (std::exchange(freeEarly, false)) {
            earlyLink.reset();
            early.reset();
        }
    };
    doc->SetModified(false);
    doc->SetModified(true);
    EXPECT_EQ(early, nullptr);
    EXPECT_EQ(stays.modified, (std::vector<bool>{true, false, true}));

    // An observation outliving its document has nothing to undo; a moved
    // one undoes once.
    TRecorder late;
    TDocumentObservation lateLink(*doc, late);
    TDocumentObservation moved(std::move(lateLink));
    doc->RemoveObserver(&stays);
    doc->SetModified(false);
    EXPECT_EQ(late.modified, std::vector<bool>{false});
    doc.reset();
    moved.Reset();
    lateLink.Reset();
}
