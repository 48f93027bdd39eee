#include "model/document/DocumentState.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(doc.BranchColorMode(), 0);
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
    std::vector<bool> modified, outdated;
    doc.OnModifiedChanged = [&](bool v) { modified.push_back(v); };
    doc.OnResultsOutdatedChanged = [&](bool v) { outdated.push_back(v); };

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
    doc.SetBranchColorMode(0);
    doc.SetSchemaOffset(1, 0.0f);
    doc.SetSchemaOffset(3, 5.0f);
    EXPECT_FALSE(doc.Modified());
    doc.SetSchemaOffset(2, -4.5f);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.SchemaOffsetY(), -4.5f);
}

TEST(DocumentState, SchemaList)
{
    TDocumentState doc;
    auto* a = new TBranch(&doc.Mine(), 1, 0, 0);
    auto* b = new TBranch(&doc.Mine(), 2, 0, 0);
    std::vector<std::pair<bool, TBranch*>> told;
    doc.OnBranchVisibilityChanged = [&](bool add, TBranch* w, bool) { told.emplace_back(add, w); };
    doc.SetBranchOnSchema(true, a, false);
    doc.SetBranchOnSchema(true, b, true);
    doc.SetBranchOnSchema(false, a, true);
    EXPECT_EQ(doc.SchemaBranches().Count(), 1);
    EXPECT_EQ(doc.SchemaBranches()[0], b);
    EXPECT_EQ(told, (std::vector<std::pair<bool, TBranch*>>{{true, a}, {true, b}, {false, a}}));

    std::vector<QString> titles;
    doc.OnFileNameChanged = [&](const QString& t) { titles.push_back(t); };
    doc.SetFileName(QStringLiteral("/data/шахта.tnv"));
    doc.SetFileName(QStringLiteral("/data/шахта.tnv"));
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("шахта.tnv")});
}
