#pragma once
// The print and printer setup dialogs behind a small service, so that tests
// script the printer, the range and the copies. What a dialog chooses goes
// into the one printer object the jobs use.
class TPrinter;
class TPrintPreview;
class QWidget;

struct TPrintRequest {
    // Page indexes, both included.
    int First = 0;
    int Last = 0;
    int Copies = 1;
    // Only the page shown now; First and Last are then ignored.
    bool CurrentPage = false;
};

class IPrintDialogs {
public:
    virtual ~IPrintDialogs() = default;
    // Request comes in with the whole document; false: cancelled.
    virtual bool ExecutePrint(TPrinter& printer, int pageCount, TPrintRequest& request) = 0;
    // The print setup: printer, paper size (the printer's own list) and
    // orientation.
    virtual bool ExecuteSetup(TPrinter& printer) = 0;
    // The printer alone, for the reports: their paper is the preview's and
    // each page keeps its own orientation.
    virtual bool ExecutePrinterChoice(TPrinter& printer) = 0;
};

// The dialogs of the program.
class TQtPrintDialogs : public IPrintDialogs {
public:
    explicit TQtPrintDialogs(QWidget* parent = nullptr) : m_parent(parent) { }
    bool ExecutePrint(TPrinter& printer, int pageCount, TPrintRequest& request) override;
    bool ExecuteSetup(TPrinter& printer) override;
    bool ExecutePrinterChoice(TPrinter& printer) override;

private:
    QWidget* m_parent;
};

// Prepares the preview, asks what to print and prints it; false when there
// was nothing to print or the user cancelled.
bool PrintWithDialog(TPrintPreview& preview, IPrintDialogs& dialogs);
