#pragma once
// "Предварительный просмотр": the window in which a report is prepared page
// by page, looked at, zoomed and printed. Its builder draws the pages; the
// window adds the footer and the progress.
#include <QDialog>

#include <functional>

class IMessageService;
class IPrintDialogs;
class QAction;
class QComboBox;
class QLabel;
class TPrintPreview;
class TPreviewDocument;

class TPrevForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 180;

    TPrevForm(IMessageService& messages, IPrintDialogs& dialogs, QWidget* parent = nullptr);
    ~TPrevForm() override;

    // Draws the whole report into the document.
    std::function<void(TPreviewDocument&)> Builder;
    // The footer's file; page numbers, title page and copies of the report.
    QString FileName;
    bool PageNumbers = true;
    bool TitlePage = false;
    int Copies = 1;

    // Builds the report; on failure the message is shown and false answered.
    bool PrepareReport();
    // The print dialog and the chosen pages on the printer.
    void ActPrintExecute();
    void ZoomIn();
    void ZoomOut();
    // Applies the zoom box's choice or typed text.
    void ZoomChosen();

    TPrintPreview* PrintPreview() const { return m_preview; }
    QComboBox* PagesBox() const { return m_pages; }
    QComboBox* ZoomBox() const { return m_zoom; }
    QLabel* PageLabel() const { return m_pageLabel; }
    QAction* Action(int tag) const;

    static const QStringList& ZoomItems();

private:
    void PageChanged(int index);
    void UpdateActions();
    void ShowFitZoom();
    void DrawFooter(class TPreviewCanvas& canvas, int index);

    IMessageService& m_messages;
    IPrintDialogs& m_dialogs;
    TPrintPreview* m_preview;
    QComboBox* m_pages;
    QComboBox* m_zoom;
    QLabel* m_pageLabel;
    QList<QAction*> m_actions;
};

// The report window on a built report: shown, or printed at once without
// being shown. Nothing happens when the build fails.
struct TReportRun {
    QString FileName;
    bool PageNumbers = true;
    bool TitlePage = false;
    int Copies = 1;
    std::function<void(TPreviewDocument&)> Builder;
    // The document's busy counter, raised while the report is built: requests
    // of other programs wait for it, and the document cannot be closed.
    int* BusyCounter = nullptr;
};

// For a report's builder to call before every row: lets through what came
// meanwhile once a slice has passed, but no user input, so that no click
// starts a second build or closes what the builder iterates.
std::function<void()> ReportEvents(int sliceMs = 25);
void RunReportForm(const TReportRun& run, bool preview, IMessageService& messages, IPrintDialogs& dialogs,
                   QWidget* parent);
