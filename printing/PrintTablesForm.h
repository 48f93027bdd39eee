#pragma once
// "Печать" of a document: which node, working and result tables, the title
// page, page numbers and copies; the report is built in the report window.
#include <QDateTime>
#include <QDialog>

#include <functional>

class IMessageService;
class IPrintDialogs;
class IDocumentWindow;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class TPrinter;
struct TTablesReport;

struct TPrintTablesServices {
    IMessageService* Messages = nullptr;
    IPrintDialogs* Dialogs = nullptr;
    TPrinter* Printer = nullptr;
    // The title page's date and time; now by default.
    std::function<QDateTime()> Clock;
};

class TPrintTablesForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 177;

    TPrintTablesForm(IDocumentWindow& document, TPrintTablesServices services, QWidget* parent = nullptr);
    // Keeps the choices for the next opening in this run.
    ~TPrintTablesForm() override;

    // The rows as chosen now; the grids' widths are read first.
    TTablesReport CollectRows();
    // Print (closes) or preview (stays open); false without a printer.
    bool Run(bool preview);
    void ChoosePrinter();

    // Button ids are the items' indexes.
    QButtonGroup* UzelsRG() const { return m_uzels; }
    QButtonGroup* BranchesRG() const { return m_branches; }
    QButtonGroup* RGResults() const { return m_results; }
    QGroupBox* ResultsGroup() const { return m_resultsGroup; }
    QCheckBox* BoxCranes() const { return m_cranes; }
    QCheckBox* BoxNedostDepr() const { return m_lowers; }
    QCheckBox* BoxMessages() const { return m_messagesBox; }
    QSpinBox* Copies() const { return m_copies; }
    QCheckBox* PageNumbers() const { return m_numbers; }
    QCheckBox* TitlePage() const { return m_title; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* PrinterButton() const { return m_printer; }
    QPushButton* PreviewButton() const { return m_preview; }

    // Back to a first opening (for a fresh run).
    static void ForgetChoices();

private:
    bool HasPrinter();

    IDocumentWindow& m_document;
    TPrintTablesServices m_services;
    QButtonGroup* m_uzels;
    QButtonGroup* m_branches;
    QButtonGroup* m_results;
    QGroupBox* m_resultsGroup;
    QCheckBox* m_cranes;
    QCheckBox* m_lowers;
    QCheckBox* m_messagesBox;
    QSpinBox* m_copies;
    QCheckBox* m_numbers;
    QCheckBox* m_title;
    QPushButton* m_print;
    QPushButton* m_printer;
    QPushButton* m_preview;
};

// Runs the dialog for the document; answers its modal result.
int ExecutePrintTablesForm(IDocumentWindow& document, TPrintTablesServices services,
                           QWidget* parent = nullptr);

// Builds the report in a report window; with preview shows it modally,
// otherwise prints at once. The busy counter is the document's, raised while
// the report is built.
void ShowTablesReport(const TTablesReport& report, bool preview, int copies, IMessageService& messages,
                      IPrintDialogs& dialogs, QWidget* parent = nullptr, int* busyCounter = nullptr);
