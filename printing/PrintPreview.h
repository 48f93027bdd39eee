#pragma once
// The print preview control: records a document as pages in centimetres,
// shows one page at a time on a grey surround with scroll bars, and prints a
// range of pages with copies, each page in its own orientation.
#include "model/printing/PreviewDocument.h"

#include <QAbstractScrollArea>

#include <functional>

class TPrinter;

enum TZoomMode { zmManual, zmPageWidth, zmWholePage };

// Pages First to Last of a prepared document as one job, each in its own
// orientation, Passes times over; the job is aborted on a failure.
void PrintDocumentPages(const TPreviewDocument& Doc, TPrinter& Printer, int First, int Last, int Passes);

class TPrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TPrintPreview&)>;
    using TPageDrawEvent = std::function<void(TPrintPreview&, TPreviewCanvas&, int PageIndex)>;
    using TPageChangeEvent = std::function<void(TPrintPreview&, int PageIndex)>;

    explicit TPrintPreview(QWidget* parent = nullptr);
    ~TPrintPreview() override;

    QString DocumentTitle;
    TNotifyEvent OnBeforeDraw, OnAfterDraw, OnDrawDocument;
    TPageDrawEvent OnBeforeDrawPage, OnAfterDrawPage;
    TPageChangeEvent OnPageChange;
    // After a resize has applied the zoom mode.
    TNotifyEvent OnResize;

    TPreviewDocument& Document() { return m_doc; }
    TPrintMargins& Margins() { return m_doc.Margins(); }
    double PaperWidthCM() const { return m_doc.PaperWidthCM(); }
    double PaperHeightCM() const { return m_doc.PaperHeightCM(); }
    void SetPaperWidthCM(double Value) { SetPaperSize(1, Value); }
    void SetPaperHeightCM(double Value) { SetPaperSize(2, Value); }
    int PixelsPerInch() const { return m_doc.PixelsPerInch(); }
    int PixelsPerCM() const { return m_doc.PixelsPerCM(); }
    void SetPixelsPerInch(int Value) { SetResolution(1, Value); }
    void SetPixelsPerCM(int Value) { SetResolution(2, Value); }

    int ZoomPercent() const { return m_zoom; }
    // 1 ... 5000; other values are ignored.
    void SetZoomPercent(int Value);
    TZoomMode ZoomMode() const { return m_zoomMode; }
    void SetZoomMode(TZoomMode Value);

    bool Prepared() const { return m_doc.Prepared(); }
    int PageIndex() const { return m_pageIndex; }
    void SetPageIndex(int Index);
    int PageCount() const { return m_doc.PageCount(); }
    void FirstPage();
    void LastPage();
    void NextPage();
    void PriorPage();

    // From the OnDrawDocument handler.
    std::unique_ptr<TPreviewCanvas> BeginDocument(TPrinterOrientation Orientation);
    void NewPage(TPreviewCanvas& Canvas, TPrinterOrientation Orientation);
    void EndDocument(std::unique_ptr<TPreviewCanvas> Canvas);
    void SelectDrawingPage(TPreviewCanvas& Canvas, int Index);

    virtual bool Prepare();
    virtual void Unprepare();
    void Reprepare();
    // Pages First..Last (indexes) on the printer (the program's by default).
    virtual void Print(int Copies, int First, int Last);
    TPrinter* PrintOn = nullptr;

    // Where the shown page lies in the viewport, device pixels.
    QRect PageRect() const;
    // Device pixels of the shown page (the paper while unprepared) at the zoom.
    QSize PageSizeAtZoom(int Zoom) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetPaperSize(int Index, double Value);
    void SetResolution(int Index, int Value);
    void ApplyZoomMode();
    void UpdateScrollBars(bool Reset);
    void ShowPage(int Index, bool Fire);
    void PrintRun(TPrinter& Printer, int First, int Last, int Passes);

    TPreviewDocument m_doc;
    int m_pageIndex = -1;
    int m_zoom = 100;
    TZoomMode m_zoomMode = zmManual;
    bool m_destroying = false;
};
