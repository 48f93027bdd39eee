// Grid edits place a node on the 2D schema by its plan coordinates, with
// the schema window closed too.
#include "tests/app/support/GridTestSupport.h"

#include "model/files/ModelFile.h"
#include "model/schema/SchemaGeometry.h"

using SchemaPlacement = GridFixture;

TEST_F(SchemaPlacement, EditedAndAddedNodesFollowTheirPlanPoint)
{
    const double q = SchemaPixelsPerMetre(TSchemaScale::Current());
    TDocumentState& doc = D->Doc;
    Mine().SetCentralPoint(1, 100);
    Mine().SetCentralPoint(2, 100);
    auto* u = new TUzel(&Mine(), 1);
    u->SetX(500);
    u->SetY(300);
    auto* pinned = new TUzel(&Mine(), 2);
    ResetUzelPositions(doc, q);
    pinned->SetMovedOnSchema(true);
    pinned->SetX2D(5);
    D->UGrid->UpdateRowCount(true);

    struct TCase {
        TUzel* node;
        int col;
        QString text;
        float x2d, y2d;
    } cases[] = {
        {u, 2, QStringLiteral("600"), float(600 * q), float(300 * q)},
        {u, 3, QStringLiteral("250"), float(600 * q), float(250 * q)},
        {pinned, 2, QStringLiteral("900"), 5, 0},
    };
    for (const TCase& c : cases) {
        D->UGrid->ApplyEditText(Mine().Uzels().IndexOf(c.node) + 1, c.col, c.text);
        EXPECT_FLOAT_EQ(c.node->GetX2D(), c.x2d) << c.text.toStdString();
        EXPECT_FLOAT_EQ(c.node->GetY2D(), c.y2d) << c.text.toStdString();
    }

    // A document laid out with another scale follows the current one first.
    doc.SetPixPerMetre(q / 2);
    D->UGrid->ApplyEditText(1, 2, QStringLiteral("700"));
    EXPECT_DOUBLE_EQ(doc.PixPerMetre(), q);
    EXPECT_FLOAT_EQ(doc.SchemaOffsetX(), float(200 * q));
    EXPECT_FLOAT_EQ(u->GetX2D(), float(600 * q + 200 * q));
    EXPECT_FLOAT_EQ(u->GetY2D(), float(500 * q)); // rescaled with the rest
    EXPECT_FLOAT_EQ(pinned->GetX2D(), 10);

    // A new node at the plan origin.
    AddUzel(*D);
    TUzel* added = static_cast<TUzel*>(Mine().Uzels().Last());
    EXPECT_FLOAT_EQ(added->GetX2D(), float(q * (0 - 100) + doc.SchemaOffsetX()));
    EXPECT_FLOAT_EQ(added->GetY2D(), float(q * (0 - 100) + doc.SchemaOffsetY()));
}
