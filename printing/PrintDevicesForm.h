#pragma once
// "Печать" of the equipment list: which rows, title page and page numbers;
// the report is built in the report window.
#include "model/operations/EquipmentList.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class IMessageService;
class IPrintDialogs;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMine;
class TPrinter;
struct TDevicesReport;

struct TPrintDevicesServices {
    IMessageService* Messages = nullptr;
    IPrintDialogs* Dialogs = nullptr;
    TPrinter* Printer = nullptr;
    // The title page's date and time; now by default.
    std::function<QDateTime()> Clock;
    // The document's busy counter, raised while the report is built.
    int* BusyCounter = nullptr;
};

class TPrintDevicesForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 87;

    TPrintDevicesForm(const TMine& mine, const QString& fileName, TDevicePrintout printout,
                      TPrintDevicesServices services, QWidget* parent = nullptr);

    // The report as chosen now.
    TDevicesReport Report() const;
    // Print (closes) or preview (stays open); false without a printer.
    bool Run(bool preview);
    void ChoosePrinter();

    QRadioButton* AllRows() const { return m_all; }
    QRadioButton* SelectedRows() const { return m_selected; }
    QSpinBox* Copies() const { return m_copies; }
    QCheckBox* PageNumbers() const { return m_numbers; }
    QCheckBox* TitlePage() const { return m_title; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* PrinterButton() const { return m_printer; }
    QPushButton* PreviewButton() const { return m_preview; }

private:
    bool HasPrinter();

    const TMine& m_mine;
    QString m_fileName;
    TDevicePrintout m_printout;
    TPrintDevicesServices m_services;
    QRadioButton* m_all;
    QRadioButton* m_selected;
    QSpinBox* m_copies;
    QCheckBox* m_numbers;
    QCheckBox* m_title;
    QPushButton* m_print;
    QPushButton* m_printer;
    QPushButton* m_preview;
};

// The reports' dialogs say so on any print request without a printer.
QString ReportNoPrinterText();

// Builds the report in a report window; with preview shows it modally,
// otherwise prints at once.
void ShowDevicesReport(const TDevicesReport& report, const QString& fileName, bool preview, int copies,
                       IMessageService& messages, IPrintDialogs& dialogs, QWidget* parent = nullptr,
                       int* busyCounter = nullptr);
