#include "tests/model/support/PipeTestSupport.h"

#include "model/base/Cp1251.h"
#include "model/mine/MineErrors.h"
#include "model/mine/SharedText.h"

#include <gtest/gtest.h>

// Texts of every shape a device's model and PPZ number and a working's
// remark may take: what is set is read back, survives the stream and
// writes the same bytes again.
TEST(ObjectTexts, EveryShapeOfTextReadsBackAndRoundTrips)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("7"),
        QStringLiteral("1234567"),              // fills the field
        QStringLiteral("12345678"),             // one more
        QStringLiteral("é\u00FF"),              // Latin-1 beyond ASCII
        QStringLiteral("ЦНС 300-120"),          // Windows-1251
        QStringLiteral("Ствол \u4E2D ✓"),      // characters with no byte
        QString(QChar(u'\0')) + QStringLiteral("x"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TPipeMine m;
        TGate* d = m.Add<TGate>(0, 3, 0.5);
        d->SetModel(text);
        d->SetPPZNumber(text);
        m.w->SetRemark(text);
        EXPECT_EQ(d->Model(), text);
        EXPECT_EQ(d->PPZNumber(), text);
        EXPECT_EQ(m.w->Remark(), text);

        const QByteArray bytes = SaveMine(m.mine, 17);
        const auto read = LoadMine(bytes, 17);
        const TBranch* w = read->Branches()[0];
        const TDevice* r = w->Pipes()[0]->Devices()[0];
        // What the file can hold: every character with a byte.
        const QString stored = Cp1251ToString(StringToCp1251(text));
        EXPECT_EQ(r->Model(), stored);
        EXPECT_EQ(r->PPZNumber(), stored);
        EXPECT_EQ(w->Remark(), stored);
        EXPECT_EQ(SaveMine(*read, 17), bytes);
    }
}

TEST(ObjectTexts, EqualModelsAreHeldOnceAndGoWithTheirLastDevice)
{
    const std::size_t before = TSharedText::SharedCount();
    TPipeMine m;
    const QString model = QStringLiteral("Задвижка 30с41нж Ду150");
    TGate* d1 = m.Add<TGate>(0, 3, 0.2);
    TGate* d2 = m.Add<TGate>(0, 4, 0.4);
    d1->SetModel(model);
    d2->SetModel(QString(model)); // an equal text, not the same string
    EXPECT_EQ(TSharedText::SharedCount(), before + 1);
    delete d1;
    EXPECT_EQ(d2->Model(), model);
    d2->SetModel(QStringLiteral("Задвижка 30с41нж Ду200"));
    EXPECT_EQ(TSharedText::SharedCount(), before + 1);
    delete d2;
    EXPECT_EQ(TSharedText::SharedCount(), before);
}

// A node keeps its workings in the node up to a few and in an array beyond:
// both hold the order of linking, and a working leaves from either.
TEST(ObjectTexts, NodeWithManyWorkingsKeepsTheirOrderAcrossTheInlineLimit)
{
    TMine mine;
    TUzel* hub = Node(mine, 1);
    std::vector<const TMineObject*> expected;
    for (int i = 0; i < 6; ++i) {
        Node(mine, 10 + i);
        expected.push_back(new TBranch(&mine, i + 1, 1, 10 + i));
    }
    auto* loop = new TBranch(&mine, 9, 1, 1);
    expected.push_back(loop);
    expected.push_back(loop);
    EXPECT_EQ(Items(hub->Branches()), expected);
    EXPECT_EQ(hub->Branches().IndexOf(loop), 6);

    delete expected[1];
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Items(hub->Branches()), expected);
    delete loop;
    expected.resize(expected.size() - 2);
    EXPECT_EQ(Items(hub->Branches()), expected);
    EXPECT_THROW(hub->Branches().Items(int(expected.size())), EListError);

    delete hub;
    for (const TMineObject* o : expected)
        EXPECT_EQ(static_cast<const TBranch*>(o)->BeginNode(), nullptr);
}

// Results and weak references live beside the objects: a new object in
// the storage of a freed one starts without them.
TEST(ObjectTexts, ResultsAndReferencesDoNotPassToTheNextObjectInTheSameStorage)
{
    TPipeMine m;
    TGate* d = m.Add<TGate>(0, 3, 0.5);
    auto* part = static_cast<TWaterPipePart*>(d->PipePart());
    part->SetQ(12.5);
    part->SetPEnd(3);
    EXPECT_EQ(part->Q(), 12.5);
    EXPECT_EQ(part->PEnd(), 3);
    EXPECT_EQ(part->R(), 0);
    const TMineObjectRef ref = d->WeakRef();
    delete d;
    EXPECT_TRUE(ref.IsNull());

    TGate* next = m.Add<TGate>(0, 4, 0.5);
    const auto* nextPart = static_cast<const TWaterPipePart*>(next->PipePart());
    EXPECT_EQ(nextPart->Q(), 0);
    EXPECT_EQ(nextPart->PEnd(), 0);
    EXPECT_FALSE(next->WeakRef().IsNull());
}
