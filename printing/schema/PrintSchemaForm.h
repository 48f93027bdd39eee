#pragma once
// "Печать технологической схемы": the area, a typed scale or a fit to a
// paper format, margins, page numbers, cut line, copies, the passport and
// title blocks, and the sheet preview in which sheets are picked; "&Печать"
// checks the values and prints the picked sheets.
#include "model/base/Types.h"
#include "model/printing/SchemaPreview.h"
#include "model/printing/Legend.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaPrintSource.h"
#include "printing/LegendaPaspUnit.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>

class IMessageService;
class IPrintDialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TPrinter;
class TShapkaParamsForm;
struct TPasport;

struct TPrintSchemaServices {
    // Qt's boxes when null.
    IMessageService* Messages = nullptr;
    // The program's printer when null.
    TPrinter* Printer = nullptr;
    // The printer setup dialog; Qt's when null.
    IPrintDialogs* Dialogs = nullptr;
    // The colour popup below the button; true when a colour was chosen.
    std::function<bool(QWidget* button, TColor& colour)> PickColor;
    // What the printer tells (PrinterMetrics by default).
    std::function<TPrinterMetrics(TPrinter& printer)> ReadMetrics;
    // The passport editor; QDialog::Accepted on OK.
    std::function<int(QWidget* parent, TPasport& passport)> EditPassport;
    // What the passport editor is given; the dialog's message service and
    // the legend's "А&вто" for the document where these are empty.
    TPasportServices Passport;
};

class TPrintForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 115;

    TPrintForm(const TSchemaPrintSource& source, TPrintSchemaServices services, QWidget* parent = nullptr);
    ~TPrintForm() override;

    // False when the printer's metrics cannot be read (said already).
    bool PrinterRead() const { return m_printerRead; }
    TSchemaPrintLayout& Layout() { return m_layout; }

    // ---- what the handlers do --------------------------------------------------------
    void RBClick(int mode);
    void SizeModeClick(bool fromList);
    void BoxStandartListClick();
    void ScaleEditChange();
    void MarginEditChange(int side);
    void NumPagesClick();
    void LegendClick();
    void ZoomPreview(bool larger);
    void SelectAllSheets(bool selected);
    void PickFillColor();
    void PrinterClick();
    void LegendButtonClick();
    void ShapkaParamsClick();
    // The checks before printing, in their order; false with the message
    // shown and the focus on the edit at fault (or after widening margins).
    bool ValidatePrintParams();
    void PrintClick();
    // The preview's bitmap painted anew from the layout.
    void PaintPreview();
    // A press on the preview at a point of the paint box.
    void PreviewPress(const QPoint& point);
    // The title block window changed the offset: layout, grid, preview.
    void StampMoved();

    // ---- for tests -------------------------------------------------------------------
    QRadioButton* AreaButton(int mode) const { return m_area[mode]; }
    QRadioButton* ManualRB() const { return m_manual; }
    QRadioButton* ListRB() const { return m_list; }
    QComboBox* BoxStandartList() const { return m_formats; }
    QLineEdit* ScaleEdit() const { return m_scale; }
    QPushButton* BtnReset() const { return m_reset; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* MarginEdit(int side) const { return m_margins[side]; }
    QCheckBox* LineCutBox() const { return m_cut; }
    QCheckBox* NumPagesBox() const { return m_numbers; }
    QSpinBox* CopyNumUD() const { return m_copies; }
    QCheckBox* BoxLegend() const { return m_legend; }
    QPushButton* BtnLegend() const { return m_btnLegend; }
    QToolButton* BtnShapkaParams() const { return m_btnShapka; }
    QCheckBox* BoxBlackWhitePrint() const { return m_blackWhite; }
    QToolButton* BtnInc() const { return m_btnInc; }
    QToolButton* BtnDown() const { return m_btnDown; }
    QToolButton* BtnSelAll() const { return m_btnSelAll; }
    QToolButton* BtnDeSelAll() const { return m_btnDeSelAll; }
    QToolButton* BtnSelColor() const { return m_btnSelColor; }
    QWidget* PrevBox() const { return m_prevBox; }
    QLabel* AmountLabel() const { return m_amount; }
    QPushButton* PrinterBtn() const { return m_printerBtn; }
    QPushButton* PrintBtn() const { return m_printBtn; }
    const QImage& Preview() const { return m_preview; }
    bool PreviewBlank() const { return m_blank; }
    double PreviewZoom() const { return m_previewZoom; }
    // Preview pixels of a point in cm from the grid's top-left.
    QPointF PreviewPoint(double x, double y) const;
    int PreviewPaints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    bool ReadPrinter();
    IMessageService& Messages();
    void ShowSizes();
    void ShowMargins();
    // The margin rule's message for the side.
    QString MarginRuleText(int side) const;
    void ShowMarginRule(int side);
    void UpdateAmount();
    void SetBlank(bool blank);
    void Relayout(bool selectAll);
    void FitIfListed();
    void ResizePreview();
    double PreviewScale() const;
    QPointF GridOrigin() const;

    TSchemaPrintSource m_source;
    TLegendPipeKind m_legendSchema;
    TPrintSchemaServices m_services;
    TSchemaPrintLayout m_layout;
    bool m_printerRead = false;
    bool m_blank = false;
    bool m_writing = false;
    double m_previewZoom = 1;
    QSize m_baseSize;
    QImage m_preview;
    std::vector<TPreviewSegment> m_segments;
    int m_paints = 0;

    QRadioButton* m_area[3] = {};
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_list = nullptr;
    QComboBox* m_formats = nullptr;
    QLineEdit* m_scale = nullptr;
    QPushButton* m_reset = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_margins[4] = {};
    QCheckBox* m_cut = nullptr;
    QCheckBox* m_numbers = nullptr;
    QSpinBox* m_copies = nullptr;
    QCheckBox* m_legend = nullptr;
    QPushButton* m_btnLegend = nullptr;
    QToolButton* m_btnShapka = nullptr;
    QCheckBox* m_blackWhite = nullptr;
    QToolButton* m_btnDown = nullptr;
    QToolButton* m_btnInc = nullptr;
    QToolButton* m_btnSelAll = nullptr;
    QToolButton* m_btnDeSelAll = nullptr;
    QToolButton* m_btnSelColor = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_prevBox = nullptr;
    QLabel* m_amount = nullptr;
    QPushButton* m_printerBtn = nullptr;
    QPushButton* m_printBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPushButton* m_helpBtn = nullptr;
};

// The preview's fill colour for the run (clAqua at first).
TColor& PrintFillColor();

// No printer: says so and answers Rejected without a dialog; metrics that
// cannot be read: says so and answers Rejected.
int ShowPrintSchemaForm(const TSchemaPrintSource& source, TPrintSchemaServices services = {},
                        QWidget* parent = nullptr);

inline const char* const PrinterUnreadableText = "Текущий принтер определен неправильно";
inline const char* const SchemaNoPrinterText = "В системе не установлены принтеры";
