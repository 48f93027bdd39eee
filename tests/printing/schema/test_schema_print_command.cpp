// The schema window's "Печать..." through the printing library, as the
// program connects them.
#include "tests/schema2d/window/Schema2DFixture.h"

#include "tests/app/support/ModalSupport.h"

#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "printing/NewPrinters.h"
#include "printing/PrintingLibrary.h"
#include "printing/schema/PrintSchemaForm.h"
#include "schema2d/commands/SchemaActions.h"

#include <QRadioButton>

namespace {

class SchemaPrintCommand : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        // The schema library is rebuilt around this test's printing library before the base SetUp,
        // so the window the base opens sends its print action here; library's address is valid
        // because members are built before SetUp runs.
        schema = TSchema2DLibrary(TSchema2DServices{&messages, nullptr, &library});
        TSchema2DFixture::SetUp();
        InitPasport();
        InitLegendSymbols();
        // An empty system printer list leaves only the PDF printer; hiding it at the end of the
        // test leaves no printer at all.
        printer.SystemPrinters = [] { return QStringList(); };
    }
    TPrinter printer;
    // Declared after printer, so printer is already built when library takes it, because members
    // are initialised in declaration order.
    TPrintingLibrary library{printer, messages};
};

} // namespace

TEST_F(SchemaPrintCommand, OpensThePrintDialogWithTheWindowsExtents)
{
    Open(QStringLiteral("Печать.tnv"), 20);
    F7();
    bool shown = false;
    // The handler must be registered before the trigger below opens the dialog modally; reject()
    // ends the modal loop so trigger returns.
    OnModal<TPrintForm>([&](TPrintForm& f) {
        shown = true;
        EXPECT_EQ(f.parentWidget(), &Form());
        const TSchemaView& v = Form().View();
        EXPECT_NEAR(f.Layout().Whole.Width(), v.Extents().ExtMaxX - v.Extents().ExtMinX, 1e-6);
        const TSchemaExtents& s = f.Layout().Selection;
        // The selection radio button is enabled exactly when the selection is not empty; on
        // failure the streamed selection sizes show why.
        EXPECT_EQ(f.AreaButton(amSelected)->isEnabled(), !f.Layout().SelectionEmpty())
            << s.Width() << " " << s.Height() << " " << s.LabelOverhangX() << " " << s.LabelOverhangY();
        EXPECT_GT(f.Layout().Visible.Width(), 0);
        f.reject();
    });
    Form().Actions().Action(TSchemaAction::PrintSchema)->trigger();
    EXPECT_TRUE(shown);

    // Without a printer the dialog is not shown.
    printer.HidePdfPrinter = true;
    Form().Actions().Action(TSchemaAction::PrintSchema)->trigger();
    // With no printer, one message is asked instead of the dialog.
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, QString::fromUtf8(SchemaNoPrinterText));
}
