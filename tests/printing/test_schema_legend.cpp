// The schema window's legend command through the printing library, as the
// program connects them: a view-only legend over the schema window that
// leaves the printed entries alone.
#include "tests/schema2d/window/Schema2DFixture.h"

#include "tests/app/support/ModalSupport.h"

#include "model/printing/Legend.h"
#include "printing/LegendaUnit.h"
#include "printing/NewPrinters.h"
#include "printing/PrintingLibrary.h"
#include "schema2d/commands/SchemaActions.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class SchemaLegend : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        schema = TSchema2DLibrary(TSchema2DServices{&messages, nullptr, &library});
        TSchema2DFixture::SetUp();
    }
    TPrinter printer;
    TPrintingLibrary library{printer, messages};
};

TEST_F(SchemaLegend, ShowsTheLegendToLookAt)
{
    InitLegendSymbols();
    TLegendFlags none{};
    SetLegendFlags(LegendSymbols, none);
    Open(QStringLiteral("Легенда.tnv"), 12);
    F7();
    bool shown = false;
    OnModal<TLegendForm>([&](TLegendForm& f) {
        shown = true;
        EXPECT_EQ(f.parentWidget(), &Form());
        EXPECT_FALSE(f.BtnCancel()->isVisible());
        EXPECT_FALSE(f.BtnAuto()->isVisible());
        f.BtnOK()->click();
    });
    QAction* legend = Form().Actions().Action(TSchemaAction::Legend);
    legend->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(LegendFlags(LegendSymbols), none);
}

} // namespace
