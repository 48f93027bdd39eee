/*
 * Tests the print form for a device list. The form is built from a mine, a file path, a
 * TDevicePrintout and a services bundle that holds the message service, the print dialogs, the
 * printer, a clock and, in one test, a busy counter. The form's controls feed Report(), and Run
 * hands the built report to the print dialog. TCountingDialogs records what reaches it and
 * declines. The tests cover the defaults, copies, printer choice, the refusal when there is no
 * printer, and the busy counter during a long build.
 */
#include "printing/PrintDevicesForm.h"

#include "model/mine/Mine.h"
#include "model/printing/DevicesReport.h"
#include "printing/NewPrinters.h"
#include "printing/PrintDialogs.h"
#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Records the page count and copies of the last print request and counts setup and printer-choice
// calls. It always declines. Pages starts at -1 so a test can tell that the print dialog was never
// reached.
class TCountingDialogs : public IPrintDialogs {
public:
    bool ExecutePrint(TPrinter&, int pageCount, TPrintRequest& request) override
    {
        Pages = pageCount;
        Copies = request.Copies;
        return false;
    }
    bool ExecuteSetup(TPrinter&) override
    {
        ++Setups;
        return false;
    }
    bool ExecutePrinterChoice(TPrinter&) override
    {
        ++PrinterChoices;
        return false;
    }
    int Pages = -1, Copies = 0, Setups = 0, PrinterChoices = 0;
};

TDevicePrintout Sample()
{
    TDevicePrintout p;
    // One header row and two data rows; with all rows chosen, the report lists data rows 0 and 1.
    p.Rows = {{"№", "Тип"}, {"1", "Кран"}, {"2", "Задвижка"}};
    p.SelectedRows = {1};
    p.ColumnWidths = {40, 80};
    p.KindText = QStringLiteral("Все");
    return p;
}

} // namespace

TEST(PrintDevicesForm, DefaultsAndChoices)
{
    TMine mine(QStringLiteral("Северная"));
    TFakeMessageService messages;
    TCountingDialogs dialogs;
    // A fixed clock makes Report().Now predictable, so its time can be compared exactly.
    TPrintDevicesServices services{&messages, &dialogs, &Printer(),
                                   [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); }};
    TPrintDevicesForm form(mine, QStringLiteral("/x/north.tnv"), Sample(), services);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Печать"));
    EXPECT_TRUE(form.AllRows()->isChecked());
    EXPECT_TRUE(form.PageNumbers()->isChecked());
    EXPECT_TRUE(form.TitlePage()->isChecked());
    EXPECT_EQ(form.Copies()->value(), 1);
    EXPECT_EQ(form.Copies()->minimum(), 1);
    EXPECT_EQ(form.PrintButton()->text(), QStringLiteral("&Печать"));
    EXPECT_TRUE(form.PrintButton()->isDefault());
    EXPECT_EQ(form.Report().RowsToPrint, (std::vector<int>{0, 1}));
    // Switching to selected rows changes RowsToPrint at once; no rerun is needed.
    form.SelectedRows()->setChecked(true);
    EXPECT_EQ(form.Report().RowsToPrint, (std::vector<int>{1}));
    EXPECT_EQ(form.Report().MineName, QStringLiteral("Северная"));
    EXPECT_EQ(form.Report().Now.time(), QTime(9, 5, 7));
}

TEST(PrintDevicesForm, PrintHandsCopiesToThePrintDialog)
{
    TMine mine(QStringLiteral("Северная"));
    TFakeMessageService messages;
    TCountingDialogs dialogs;
    TPrinter printer;
    // No system printers, but the built-in PDF printer is still listed, so a printer exists.
    printer.SystemPrinters = [] { return QStringList(); };
    TPrintDevicesServices services{&messages, &dialogs, &printer, {}};
    TPrintDevicesForm form(mine, QStringLiteral("north.tnv"), Sample(), services);
    form.Copies()->setValue(3);
    // Run returns true even though the dialog declines. The dialog still received 2 pages and the
    // 3 copies set in the spin box.
    EXPECT_TRUE(form.Run(false));
    EXPECT_EQ(dialogs.Pages, 2);
    EXPECT_EQ(dialogs.Copies, 3);
    // The list's paper is its own: only the printer is asked for.
    form.ChoosePrinter();
    EXPECT_EQ(dialogs.PrinterChoices, 1);
    EXPECT_EQ(dialogs.Setups, 0);
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST(PrintDevicesForm, NoPrinterRefusesEveryButton)
{
    TMine mine(QStringLiteral("Северная"));
    TFakeMessageService messages;
    TCountingDialogs dialogs;
    TPrinter printer;
    printer.SystemPrinters = [] { return QStringList(); };
    // With no system printers and the PDF printer hidden, no printer remains. Run(false),
    // Run(true) and ChoosePrinter each add one identical message, and no dialog method is called.
    printer.HidePdfPrinter = true;
    TPrintDevicesServices services{&messages, &dialogs, &printer, {}};
    TPrintDevicesForm form(mine, QStringLiteral("north.tnv"), Sample(), services);
    EXPECT_FALSE(form.Run(false));
    EXPECT_FALSE(form.Run(true));
    form.ChoosePrinter();
    ASSERT_EQ(messages.Asked.size(), 3);
    for (const TAskedMessage& m : messages.Asked)
        EXPECT_EQ(m.Text, QStringLiteral("В системе не установлены принтеры"));
    EXPECT_EQ(dialogs.Pages, -1);
    EXPECT_EQ(dialogs.Setups, 0);
    EXPECT_EQ(dialogs.PrinterChoices, 0);
}

TEST(PrintDevicesForm, ABigListKeepsTheDocumentBusyWhileItIsBuilt)
{
    TMine mine(QStringLiteral("Северная"));
    TFakeMessageService messages;
    TCountingDialogs dialogs;
    TPrinter printer;
    printer.SystemPrinters = [] { return QStringList(); };
    int busy = 0;
    // The fifth service is a pointer to a counter that the form raises while it builds.
    TPrintDevicesServices services{&messages, &dialogs, &printer, {}, &busy};
    TDevicePrintout big = Sample();
    // Nearly 20000 rows make the build run long enough to yield to events, giving more than 100
    // pages.
    for (int i = 3; i < 20000; ++i)
        big.Rows.push_back({QString::number(i), QStringLiteral("Задвижка")});
    TPrintDevicesForm form(mine, QStringLiteral("north.tnv"), big, services);
    // Looked at whenever the build lets events through.
    int ticks = 0, busyTicks = 0;
    QTimer watch;
    watch.setInterval(1);
    // The 1 ms timer fires only when the build lets events through. Each tick must find the
    // counter above zero, and it must drop back to 0 once Run returns.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        busyTicks += busy > 0;
    });
    watch.start();
    EXPECT_TRUE(form.Run(false));
    watch.stop();
    EXPECT_GT(dialogs.Pages, 100);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(busyTicks, ticks);
    EXPECT_EQ(busy, 0);
}
