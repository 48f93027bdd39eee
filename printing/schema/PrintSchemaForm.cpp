/*
 * Runs the schema print dialog. The left panel holds area, size, margin, page-number, copies,
 * legend and colour choices. On the right, a preview of the sheet grid lets the user click sheets
 * in or out. Every choice goes into m_layout, which holds the paper metrics, scale, margins and
 * sheet picks; most handlers then call Relayout to remeasure and recompute the grid, FitIfListed
 * to refit a listed format, and PaintPreview to redraw the bitmap that TPrevBox shows. The
 * constructor reads the printer metrics first and stops early if that fails; ShowPrintSchemaForm
 * checks that flag before exec. Print validates the typed numbers, may widen margins, and hands
 * the layout to PrintSchemaSheets.
 */
#include "printing/schema/PrintSchemaForm.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/SelectColorUnit.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPreview.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/SheetBlocks.h"
#include "model/schema/SchemaView.h"
#include "model/symbols/FireEnginePicture.h"
#include "printing/LegendaPaspUnit.h"
#include "printing/NewPrinters.h"
#include "printing/PrintDialogs.h"
#include "printing/schema/SchemaSheets.h"
#include "printing/schema/ShapkaParamsForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// A function-local static shared by every form in the run: a colour picked in one opening is where
// the next starts, and PaintPreview reads it for each paint.
TColor& PrintFillColor()
{
    static TColor colour = clAqua;
    return colour;
}

namespace {

// The paint box: the preview bitmap, and presses to the form.
class TPrevBox : public QWidget {
public:
    TPrevBox(TPrintForm& form, QWidget* parent) : QWidget(parent), m_form(form) { }

protected:
    // Draws the form's bitmap unscaled at the box's corner; ResizePreview keeps the box and the
    // bitmap the same size.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_form.Preview());
    }
    // The point is in box coordinates, which PreviewPress maps back through GridOrigin and
    // PreviewScale.
    void mousePressEvent(QMouseEvent* event) override { m_form.PreviewPress(event->position().toPoint()); }

private:
    TPrintForm& m_form;
};

QString Fixed(double value, int decimals)
{
    return FormatNumber(value, decimals);
}

QToolButton* ToolButton(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// ---- creation -----------------------------------------------------------------------------

TPrintForm::TPrintForm(const TSchemaPrintSource& source, TPrintSchemaServices services, QWidget* parent)
    : QDialog(parent), m_source(source), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Печать технологической схемы"));
    SetHelpContext(this, HelpContext);
    CreateControls();
    // The layout points at the form's own Pasport, so the passport edited through the legend
    // button is the one the layout measures.
    m_layout.Passport = &Pasport;
    m_legendSchema.Kind = int(m_source.Value.PipeKind);
    m_layout.Params = m_source.Value.Settings.Params;
    m_layout.Whole = m_source.Whole;
    m_layout.Selection = m_source.Selection;
    m_layout.Visible = m_source.Visible;
    // Preview segments are made only with a document; without one m_segments stays empty and
    // PaintPreview passes no workings.
    if (m_source.HasDocument())
        m_segments = PreviewSegments(m_source.Scene->VisibleBranches());
    // Without printer metrics the constructor stops here: no format, scale, area or preview is
    // set. ShowPrintSchemaForm reads PrinterRead and refuses to run such a form.
    m_printerRead = ReadPrinter();
    if (!m_printerRead)
        return;
    // The selected-objects area can be chosen only when the source has a selection.
    m_area[amSelected]->setEnabled(!m_layout.SelectionEmpty());
    PaintColorButtonGlyph(m_btnSelColor, 2, PrintFillColor());

    // The first layout runs in a set order: format, a scale of 1 and one copy, page numbers, the
    // legend height, then the area click, which relays out with all sheets selected, then the
    // legend and size-mode handlers.
    m_formats->setCurrentIndex(DefaultPaperFormat());
    m_layout.SetPrintScale(1);
    m_layout.Copies = 1;
    m_layout.PageNumbers = m_numbers->isChecked();
    // Document() is dereferenced without a check; ShowPrintSchemaForm builds the form only when
    // the source has a document.
    m_layout.LegendHeightCm = MeasureLegendOf(m_source.Document()->Mine(), m_layout);
    m_area[amWhole]->setChecked(true);
    RBClick(amWhole);
    LegendClick();
    // With the manual choice checked at start, this leaves the typed scale enabled and the format
    // list disabled.
    SizeModeClick(m_list->isChecked());
    ShowSizes();
    // Fills LegendSymbols for the document's mine and pipe kind before the first paint.
    AutoDetectLegend(&m_source.Document()->Mine(), &m_legendSchema, LegendSymbols);
    PaintPreview();
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::CreateControls()
{
    auto* root = new QHBoxLayout(this);
    auto* leftPanel = new QWidget(this);
    leftPanel->setFixedWidth(300);
    auto* left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    root->addWidget(leftPanel);

    auto* area = new QGroupBox(QStringLiteral(" Участок схемы "), leftPanel);
    auto* areaLayout = new QVBoxLayout(area);
    // Button i is area mode i: m_area is indexed by the same mode constants, as the constructor's
    // m_area[amWhole] and m_area[amSelected] show, so the loop index goes straight to RBClick.
    const char* areaTexts[] = {"Вся схема", "Видимая часть схемы", "Выделенные объекты схемы"};
    for (int i = 0; i < 3; ++i) {
        m_area[i] = new QRadioButton(QString::fromUtf8(areaTexts[i]), area);
        areaLayout->addWidget(m_area[i]);
        connect(m_area[i], &QRadioButton::clicked, this, [this, i] { RBClick(i); });
    }
    left->addWidget(area);

    auto* size = new QGroupBox(QStringLiteral(" Размер схемы "), this);
    auto* sizeLayout = new QGridLayout(size);
    m_manual = new QRadioButton(QStringLiteral("Задать самостоятельно"), size);
    m_manual->setChecked(true);
    m_list = new QRadioButton(QStringLiteral("Из списка"), size);
    // The edit is in percent, so 100 matches the SetPrintScale(1) of the constructor.
    m_scale = new QLineEdit(QStringLiteral("100"), size);
    m_reset = new QPushButton(QStringLiteral("Сброс"), size);
    m_formats = new QComboBox(size);
    for (const TPaperFormat& f : PaperFormats())
        m_formats->addItem(f.Name);
    m_width = new QLineEdit(size);
    m_height = new QLineEdit(size);
    // Length and height are shown, not typed; ScaleEditChange also ignores changes while either
    // box has focus.
    m_width->setReadOnly(true);
    m_height->setReadOnly(true);
    sizeLayout->addWidget(m_manual, 0, 0, 1, 4);
    sizeLayout->addWidget(new QLabel(QStringLiteral("Масштаб"), size), 1, 0);
    sizeLayout->addWidget(m_scale, 1, 1);
    sizeLayout->addWidget(new QLabel(QStringLiteral("%"), size), 1, 2);
    sizeLayout->addWidget(m_reset, 1, 3);
    sizeLayout->addWidget(m_list, 2, 0, 1, 4);
    sizeLayout->addWidget(m_formats, 3, 0, 1, 4);
    sizeLayout->addWidget(new QLabel(QStringLiteral("Длина"), size), 4, 0);
    sizeLayout->addWidget(m_width, 4, 1);
    sizeLayout->addWidget(new QLabel(QStringLiteral("см"), size), 4, 2);
    sizeLayout->addWidget(new QLabel(QStringLiteral("Высота"), size), 5, 0);
    sizeLayout->addWidget(m_height, 5, 1);
    sizeLayout->addWidget(new QLabel(QStringLiteral("см"), size), 5, 2);
    left->addWidget(size);
    connect(m_manual, &QRadioButton::clicked, this, [this] { SizeModeClick(false); });
    connect(m_list, &QRadioButton::clicked, this, [this] { SizeModeClick(true); });
    connect(m_formats, &QComboBox::activated, this, [this] { BoxStandartListClick(); });
    connect(m_scale, &QLineEdit::textChanged, this, [this] { ScaleEditChange(); });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // Setting the text fires ScaleEditChange, which lays out at 100% keeping the sheet picks;
        // the drawn sheets are then reselected.
        m_scale->setText(QStringLiteral("100"));
        // Every sheet the schema is drawn on; an empty one stays out.
        m_layout.SelectDrawnSheets();
        UpdateAmount();
        PaintPreview();
    });

    auto* margins = new QGroupBox(QStringLiteral(" Поля "), this);
    auto* marginLayout = new QGridLayout(margins);
    const char* marginTexts[] = {"Левое", "Верхнее", "Правое", "Нижнее"};
    // Four margins in a two-by-two grid: i / 2 is the row and (i % 2) * 3 the first of the label,
    // edit and unit columns. For example, i = 3 (bottom) goes to row 1, columns 3 to 5.
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QLineEdit(QStringLiteral("1"), margins);
        marginLayout->addWidget(new QLabel(QString::fromUtf8(marginTexts[i]), margins), i / 2, (i % 2) * 3);
        marginLayout->addWidget(m_margins[i], i / 2, (i % 2) * 3 + 1);
        marginLayout->addWidget(new QLabel(QStringLiteral("см"), margins), i / 2, (i % 2) * 3 + 2);
        connect(m_margins[i], &QLineEdit::textChanged, this, [this, i] {
            // m_writing marks text the code set itself (ShowMargins, a refused margin), which must
            // not be read back as typing.
            if (!m_writing)
                MarginEditChange(i);
        });
    }
    left->addWidget(margins);

    m_cut = new QCheckBox(QStringLiteral("Линия обрезки"), this);
    m_cut->setChecked(true);
    m_numbers = new QCheckBox(QStringLiteral("Номера страниц"), this);
    m_numbers->setChecked(true);
    left->addWidget(m_cut);
    left->addWidget(m_numbers);
    connect(m_numbers, &QCheckBox::clicked, this, [this] { NumPagesClick(); });
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Копии"), this));
    m_copies = new QSpinBox(this);
    // 0 is allowed only so it can be caught: a 0 is replaced by the layout's current copies, so
    // Copies stays at least 1. Setting the value re-enters this handler with that non-zero value.
    m_copies->setRange(0, 1000);
    m_copies->setValue(1);
    copies->addWidget(m_copies);
    copies->addStretch();
    left->addLayout(copies);
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int value) {
        if (value == 0) {
            m_copies->setValue(m_layout.Copies);
            return;
        }
        m_layout.Copies = value;
        UpdateAmount();
    });

    auto* legend = new QHBoxLayout;
    m_legend = new QCheckBox(QStringLiteral(" Легенда"), this);
    m_btnLegend = new QPushButton(QStringLiteral("..."), this);
    m_btnLegend->setToolTip(QStringLiteral("Заполнить поля"));
    m_btnLegend->setFixedWidth(m_btnLegend->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    m_btnShapka = ToolButton(QStringLiteral("↕"), QStringLiteral("Смещение шапки"), this);
    legend->addWidget(m_legend);
    legend->addWidget(m_btnLegend);
    legend->addWidget(m_btnShapka);
    legend->addStretch();
    left->addLayout(legend);
    connect(m_legend, &QCheckBox::clicked, this, [this] { LegendClick(); });
    connect(m_btnLegend, &QPushButton::clicked, this, [this] { LegendButtonClick(); });
    connect(m_btnShapka, &QToolButton::clicked, this, [this] { ShapkaParamsClick(); });
    m_blackWhite = new QCheckBox(QStringLiteral("Черно-белая печать"), this);
    left->addWidget(m_blackWhite);
    left->addStretch();

    auto* right = new QVBoxLayout;
    root->addLayout(right, 1);
    auto* tools = new QHBoxLayout;
    m_btnDown = ToolButton(QStringLiteral("−"), QStringLiteral("Уменьшить"), this);
    m_btnInc = ToolButton(QStringLiteral("+"), QStringLiteral("Увеличить"), this);
    m_btnSelAll = ToolButton(QStringLiteral("■"), QStringLiteral("Выделить все"), this);
    m_btnDeSelAll = ToolButton(QStringLiteral("□"), QStringLiteral("Очистить все"), this);
    m_btnSelColor = ToolButton(QString(), QStringLiteral("Закраска"), this);
    // A fixed square leaves room for the colour glyph that PaintColorButtonGlyph draws.
    m_btnSelColor->setFixedSize(24, 24);
    for (QToolButton* b : {m_btnDown, m_btnInc, m_btnSelAll, m_btnDeSelAll, m_btnSelColor})
        tools->addWidget(b);
    tools->addStretch();
    right->addLayout(tools);
    connect(m_btnDown, &QToolButton::clicked, this, [this] { ZoomPreview(false); });
    connect(m_btnInc, &QToolButton::clicked, this, [this] { ZoomPreview(true); });
    connect(m_btnSelAll, &QToolButton::clicked, this, [this] { SelectAllSheets(true); });
    connect(m_btnDeSelAll, &QToolButton::clicked, this, [this] { SelectAllSheets(false); });
    connect(m_btnSelColor, &QToolButton::clicked, this, [this] { PickFillColor(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setMinimumSize(360, 360);
    m_prevBox = new TPrevBox(*this, m_scroll);
    m_scroll->setWidget(m_prevBox);
    right->addWidget(m_scroll, 1);
    auto* amount = new QHBoxLayout;
    amount->addWidget(new QLabel(QStringLiteral("Выделено/всего листов бумаги:"), this));
    m_amount = new QLabel(this);
    amount->addWidget(m_amount);
    amount->addStretch();
    right->addLayout(amount);

    auto* buttons = new QHBoxLayout;
    m_printerBtn = new QPushButton(QStringLiteral("Прин&тер..."), this);
    m_printBtn = new QPushButton(QStringLiteral("&Печать"), this);
    m_cancelBtn = new QPushButton(QStringLiteral("&Закрыть"), this);
    m_helpBtn = new QPushButton(QStringLiteral("&Справка"), this);
    buttons->addStretch();
    for (QPushButton* b : {m_printerBtn, m_printBtn, m_cancelBtn, m_helpBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    connect(m_printerBtn, &QPushButton::clicked, this, [this] { PrinterClick(); });
    connect(m_printBtn, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_helpBtn, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });

    // The number edits get their keys filtered in eventFilter; the viewport's resizes drive the
    // preview size.
    for (QLineEdit* e : {m_scale, m_margins[0], m_margins[1], m_margins[2], m_margins[3]})
        e->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    resize(820, 560);
    // A first guess taken after resize; the viewport's Resize events, caught in eventFilter,
    // replace it once the dialog is really laid out.
    m_baseSize = QSize(m_scroll->viewport()->width(), m_scroll->viewport()->height());
}

bool TPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // The paint box's base size follows the room the dialog gives it.
        const QSize size = m_scroll->viewport()->size();
        if (size != m_baseSize) {
            m_baseSize = size;
            ResizePreview();
            // Before the printer metrics are read, only the box and bitmap sizes follow the
            // viewport; nothing is painted.
            if (m_printerRead)
                PaintPreview();
        }
        // False, so the viewport still handles its own resize.
        return false;
    }
    // Digits and the decimal sign ("," and "." both go in as the locale's).
    if (event->type() == QEvent::KeyPress)
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit && FilterNumberKeyPress(edit, static_cast<QKeyEvent*>(event), true, QString()))
            return true;
    // Any key FilterNumberKeyPress does not claim, and any other event, goes on as usual.
    return QDialog::eventFilter(watched, event);
}

IMessageService& TPrintForm::Messages()
{
    return GivenMessages(m_services.Messages, "PrintForm");
}

bool TPrintForm::ReadPrinter()
{
    // The given printer or the program's Printer(), and the given ReadMetrics hook or
    // PrinterMetrics. The answer is whether the layout took the metrics.
    TPrinter& printer = m_services.Printer ? *m_services.Printer : Printer();
    return m_layout.ReadPrinterMetrics(m_services.ReadMetrics ? m_services.ReadMetrics(printer)
                                                              : PrinterMetrics(printer));
}

// ---- what the handlers do -------------------------------------------------------------------

void TPrintForm::Relayout(bool selectAll)
{
    // Measured anew: the legend's entries are chosen automatically only
    // after the first layout, and the passport may have changed.
    if (TDocumentState* doc = m_source.Document())
        m_layout.LegendHeightCm = MeasureLegendOf(doc->Mine(), m_layout);
    // The legend and stamp are placed before the grid is recomputed, and the preview size and
    // sheet count are then taken from the new grid. The flag goes to RecomputeLayout: true from
    // area, format and printer changes, false from scale, margin, page-number and legend changes.
    m_layout.LayoutLegendAndStamp();
    m_layout.RecomputeLayout(selectAll);
    ResizePreview();
    UpdateAmount();
}

void TPrintForm::FitIfListed()
{
    // With a listed format, any change to margins, page numbers or the legend refits the scale to
    // that format.
    if (m_list->isChecked())
        BoxStandartListClick();
}

void TPrintForm::RBClick(int mode)
{
    // An area change clears a blank preview, relays out with all sheets selected, shows the new
    // sizes and refits a listed format.
    m_layout.SetAreaMode(mode);
    SetBlank(false);
    Relayout(true);
    ShowSizes();
    FitIfListed();
    PaintPreview();
}

void TPrintForm::SizeModeClick(bool fromList)
{
    // Either the format list or the typed scale with its reset is enabled, never both.
    m_formats->setEnabled(fromList);
    m_scale->setEnabled(!fromList);
    m_reset->setEnabled(!fromList);
    if (fromList) {
        BoxStandartListClick();
    } else if (m_layout.PaperTurned()) {
        // A typed scale prints on the paper as the printer has it.
        m_layout.LayPaper(false);
        Relayout(true);
        PaintPreview();
    }
}

void TPrintForm::BoxStandartListClick()
{
    // FitToFormat works out the scale for the chosen format and may report through Messages. The
    // scale is written under m_writing so ScaleEditChange ignores it; for example, a fitted factor
    // of 0.5 shows as 50 to two decimals.
    m_layout.FitToFormat(m_formats->currentIndex(), &Messages());
    m_writing = true;
    m_scale->setText(Fixed(m_layout.Scale * 100, 2));
    m_writing = false;
    SetBlank(false);
    ShowSizes();
    Relayout(true);
    PaintPreview();
}

void TPrintForm::ScaleEditChange()
{
    // Skips text the code wrote, and any change while a size box has focus.
    if (m_writing || m_width->hasFocus() || m_height->hasFocus())
        return;
    double value = 0;
    bool ok = true;
    try {
        // Percent to a factor: 150 gives 1.5.
        value = ReadNumber(m_scale->text().trimmed()) / 100;
    } catch (const EConvertError&) {
        ok = false;
    }
    const double w = m_layout.SchemaWidth * value, h = m_layout.SchemaHeight * value;
    // The negated tests also refuse NaN. A refused scale clears the sizes and blanks the preview
    // without touching the layout. Example: a schema 200 wide at 6000% is 12000 and is refused.
    if (!ok || !(value > 0) || !(w <= 10000) || !(h <= 10000)) {
        m_width->clear();
        m_height->clear();
        SetBlank(true);
        PaintPreview();
        return;
    }
    // The label margins follow the new scale before the layout is recomputed with the sheet picks
    // kept.
    m_layout.SetPrintScale(value);
    m_layout.UpdateLabelMargins();
    SetBlank(false);
    Relayout(false);
    ShowSizes();
    PaintPreview();
}

void TPrintForm::MarginEditChange(int side)
{
    double value = 0;
    try {
        value = ReadNumber(m_margins[side]->text().trimmed());
    } catch (const EConvertError&) {
        SetBlank(true);
        PaintPreview();
        return;
    }
    // Left and right are checked against the paper's width, top and bottom against its height.
    const double paper = side == msLeft || side == msRight ? m_layout.PaperWidth : m_layout.PaperHeight;
    if (value > paper) {
        // Wider than the paper itself: no typing goes on to a margin from
        // there. Refused at once; the margin in force comes back.
        ShowMarginRule(side);
        m_writing = true;
        // Written under m_writing, so this handler does not run again for its own text.
        m_margins[side]->setText(Fixed(m_layout.Margin(side), 1));
        m_writing = false;
        SetBlank(false);
        Relayout(false);
        PaintPreview();
        return;
    }
    // A margin the layout refuses, or a negative one, blanks the preview and is not stored; the
    // margin in force stays until a valid value is typed.
    if (!m_layout.MarginAllowed(side, value) || value < 0) {
        SetBlank(true);
        PaintPreview();
        return;
    }
    m_layout.SetMargin(side, value);
    SetBlank(false);
    Relayout(false);
    FitIfListed();
    PaintPreview();
}

void TPrintForm::NumPagesClick()
{
    m_layout.PageNumbers = m_numbers->isChecked();
    Relayout(false);
    FitIfListed();
    PaintPreview();
}

void TPrintForm::LegendClick()
{
    m_layout.Legend = m_legend->isChecked();
    // The stamp-offset button works only with the legend on and when the layout prints the stamp.
    m_btnShapka->setEnabled(m_layout.Legend && m_layout.PrintsStamp());
    Relayout(false);
    FitIfListed();
    PaintPreview();
}

void TPrintForm::ZoomPreview(bool larger)
{
    // The next step is clamped to 1 to 4, so the box is never smaller than the viewport's base
    // size. When clamping gives the current factor, for example a larger step at 4, nothing is
    // redone.
    const int i = NextZoomIndex(larger, m_previewZoom);
    double z = ZoomSteps[i];
    if (z > 4)
        z = 4;
    else if (z < 1)
        z = 1;
    if (z == m_previewZoom)
        return;
    m_previewZoom = z;
    ResizePreview();
    PaintPreview();
}

void TPrintForm::SelectAllSheets(bool selected)
{
    m_layout.SelectAll(selected);
    UpdateAmount();
    PaintPreview();
}

void TPrintForm::PickFillColor()
{
    TColor colour = PrintFillColor();
    // A PickColor service hook replaces the colour dialog; on cancel the shared colour is kept.
    const bool chosen = m_services.PickColor ? m_services.PickColor(m_btnSelColor, colour)
                                             : PickColor(colour, BelowLeftOf(m_btnSelColor));
    if (!chosen)
        return;
    PrintFillColor() = colour;
    PaintColorButtonGlyph(m_btnSelColor, 2, colour);
    PaintPreview();
}

void TPrintForm::PrinterClick()
{
    TPrinter& printer = m_services.Printer ? *m_services.Printer : Printer();
    // Made even when unused, as the fallback when no Dialogs service is given.
    TQtPrintDialogs qt(this);
    IPrintDialogs& dialogs = m_services.Dialogs ? *m_services.Dialogs : qt;
    // A cancelled setup leaves the layout as it was.
    if (!dialogs.ExecuteSetup(printer))
        return;
    if (!ReadPrinter()) {
        Messages().Show(QStringLiteral("Ошибка"), QString::fromUtf8(PrinterUnreadableText),
                        TMessageIcon::Error, TMessageButtons::Ok);
        return;
    }
    // New paper changes the legend's measured height, so it is measured again before the relayout
    // with all sheets selected.
    m_layout.LegendHeightCm = MeasureLegendOf(m_source.Document()->Mine(), m_layout);
    Relayout(true);
    // A format is laid across or not by the chosen orientation.
    FitIfListed();
    PaintPreview();
}

void TPrintForm::LegendButtonClick()
{
    // The missing parts of the passport services are filled in: the form's message service, and an
    // auto-detect that reads the current document and the form's pipe kind.
    TPasportServices passport = m_services.Passport;
    if (!passport.Messages)
        passport.Messages = &Messages();
    if (!passport.AutoDetect)
        passport.AutoDetect = [this](TLegendSymbols& table) {
            if (TDocumentState* doc = m_source.Document())
                AutoDetectLegend(&doc->Mine(), &m_legendSchema, table);
        };
    // An EditPassport hook replaces the passport editor.
    const int result = m_services.EditPassport ? m_services.EditPassport(this, Pasport)
                                               : EditPasport(Pasport, std::move(passport), this);
    if (result != QDialog::Accepted)
        return;
    // Only on OK are the legend remeasured and the legend state applied again.
    m_layout.LegendHeightCm = MeasureLegendOf(m_source.Document()->Mine(), m_layout);
    LegendClick();
}

void TPrintForm::ShapkaParamsClick()
{
    // Opens the parameters at the button's top-right corner in screen coordinates; StampMoved is
    // called back to relay out and repaint.
    const QPoint corner = m_btnShapka->mapToGlobal(QPoint(m_btnShapka->width(), 0));
    ShowShapkaParams(m_layout, [this] { StampMoved(); }, this, corner);
}

void TPrintForm::StampMoved()
{
    Relayout(false);
    PaintPreview();
}

// ---- the checks before printing --------------------------------------------------------------

bool TPrintForm::ValidatePrintParams()
{
    // Reports a bad number, then focuses and selects the edit. It answers false, so each failure
    // ends the check in one return.
    auto numberError = [this](QLineEdit* edit) {
        Messages().Show(ProgramCaption(), QStringLiteral("Неверно указано число"), TMessageIcon::Error,
                        TMessageButtons::Ok);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    };
    // All five numbers are parsed before anything is stored, so one bad edit leaves the layout
    // untouched.
    double scale = 0;
    try {
        scale = ReadNumber(m_scale->text().trimmed()) / 100;
    } catch (const EConvertError&) {
        return numberError(m_scale);
    }
    double margins[4];
    for (int i = 0; i < 4; ++i) {
        try {
            margins[i] = ReadNumber(m_margins[i]->text().trimmed());
        } catch (const EConvertError&) {
            return numberError(m_margins[i]);
        }
    }
    auto scaleError = [this](const char* text) {
        Messages().Show(ProgramCaption(), QString::fromUtf8(text), TMessageIcon::Error, TMessageButtons::Ok);
        m_scale->setFocus(Qt::OtherFocusReason);
        m_scale->selectAll();
        return false;
    };
    // The same bounds as ScaleEditChange; the negated form also refuses NaN.
    if (!(scale > 0))
        return scaleError("Слишком маленький масштаб");
    if (!(m_layout.SchemaWidth * scale <= 10000) || !(m_layout.SchemaHeight * scale <= 10000))
        return scaleError("Слишком большой масштаб");
    // Scale and margins are stored even when a margin breaks its rule, so the layout keeps what
    // was typed.
    m_layout.SetPrintScale(scale);
    for (int i = 0; i < 4; ++i)
        m_layout.SetMargin(i, margins[i]);

    // The last broken rule in the order left, top, right, bottom is the one
    // said, after the question about the unprintable zone.
    int broken = -1;
    for (int i = 0; i < 4; ++i)
        if (!m_layout.MarginAllowed(i, margins[i]))
            broken = i;
    const QString rule = broken >= 0 ? MarginRuleText(broken) : QString();

    bool widened = false;
    // MarginFlags marks the margins outside the printable zone. Yes widens them, clears the flags
    // and shows the new margins; no leaves the flags set in the layout.
    m_layout.MarginFlags = m_layout.UnprintableMargins();
    if (m_layout.MarginFlags) {
        const TMessageAnswer a =
            Messages().Show(ProgramCaption(),
                            QStringLiteral("Один или несколько полей лежат вне области печати.\r\n"
                                           "Увеличить ширину соответствующих полей?"),
                            TMessageIcon::Question, TMessageButtons::YesNo);
        if (a == TMessageAnswer::Yes) {
            m_layout.WidenMargins(m_layout.MarginFlags);
            m_layout.MarginFlags = 0;
            ShowMargins();
            Relayout(false);
            PaintPreview();
            widened = true;
        }
    }
    // Widening changes the margins, so it answers false and the user sees the new preview before
    // pressing Print again. With no broken rule and no widening the answer is true.
    if (broken < 0)
        return !widened;
    // The rule is shown only after the question about the unprintable zone.
    Messages().Show(ProgramCaption(), rule, TMessageIcon::Error, TMessageButtons::Ok);
    m_margins[broken]->setFocus(Qt::OtherFocusReason);
    m_margins[broken]->selectAll();
    return false;
}

QString TPrintForm::MarginRuleText(int side) const
{
    // Indexed in the margin order left, top, right, bottom, the same as m_margins.
    const char* texts[] = {"Левое поле не должно превышать ", "Верхнее поле не должно превышать",
                           "Правое поле не должно превышать ", "Нижнее поле не должно превышать "};
    // TruncInt makes the limit a whole number before it is put in the text.
    const int limit = TruncInt(m_layout.MarginLimit(side));
    return QString::fromUtf8(texts[side]) + QString::number(limit) + QStringLiteral(" см");
}

void TPrintForm::ShowMarginRule(int side)
{
    Messages().Show(ProgramCaption(), MarginRuleText(side), TMessageIcon::Error, TMessageButtons::Ok);
}

void TPrintForm::PrintClick()
{
    if (!ValidatePrintParams())
        return;
    // Cut line and black-and-white are read only here; they have no handlers and do not change the
    // preview.
    m_layout.CutLine = m_cut->isChecked();
    m_layout.BlackWhite = m_blackWhite->isChecked();
    // Legend, stamp and page grid are laid out again from the validated values before the sheets
    // go to the printer.
    m_layout.LayoutLegendAndStamp();
    m_layout.ComputePageGrid();
    TPrinter& printer = m_services.Printer ? *m_services.Printer : Printer();
    PrintSchemaSheets(m_source, m_layout, printer, this);
}

// ---- the preview -----------------------------------------------------------------------------

void TPrintForm::ShowSizes()
{
    m_width->setText(Fixed(m_layout.ContentWidth(), 2));
    m_height->setText(Fixed(m_layout.ContentHeight(), 2));
}

void TPrintForm::ShowMargins()
{
    // One decimal, under m_writing, so MarginEditChange does not read these back as typing.
    m_writing = true;
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setText(Fixed(m_layout.Margin(i), 1));
    m_writing = false;
}

void TPrintForm::UpdateAmount()
{
    m_amount->setText(m_layout.AmountText());
}

void TPrintForm::SetBlank(bool blank)
{
    // Only the flag changes: the next PaintPreview draws the blank state and PreviewPress ignores
    // clicks.
    m_blank = blank;
}

void TPrintForm::ResizePreview()
{
    // Base size times zoom, at least one pixel each way; a 400 by 300 base at zoom 2 gives 800 by
    // 600.
    const QSize size(std::max(1, TruncInt(m_baseSize.width() * m_previewZoom)),
                     std::max(1, TruncInt(m_baseSize.height() * m_previewZoom)));
    m_prevBox->resize(size);
    // The bitmap is made again only when its size changes, and starts filled with the button
    // colour.
    if (m_preview.size() != size) {
        m_preview = QImage(size, QImage::Format_RGB32);
        m_preview.fill(palette().color(QPalette::Button));
    }
}

double TPrintForm::PreviewScale() const
{
    // The layout's fit factor for the base size, times the zoom, so the picture grows in step with
    // the box.
    return m_layout.PreviewFactor(m_baseSize.width(), m_baseSize.height()) * m_previewZoom;
}

QPointF TPrintForm::GridOrigin() const
{
    const double f = PreviewScale();
    // Centres the grid in the bitmap. Example: width 800 and grid width 30 at 20 px each give x =
    // (800 - 600) / 2 = 100.
    return {(m_preview.width() - m_layout.GridWidth() * f) / 2,
            (m_preview.height() - m_layout.GridHeight() * f) / 2};
}

QPointF TPrintForm::PreviewPoint(double x, double y) const
{
    const double f = PreviewScale();
    const QPointF o = GridOrigin();
    return {o.x() + x * f, o.y() + y * f};
}

void TPrintForm::PaintPreview()
{
    ++m_paints;
    // A bitmap not made yet is sized first.
    if (m_preview.isNull())
        ResizePreview();
    TSchemaPreviewInput in;
    in.Layout = &m_layout;
    in.PxPerCm = PreviewScale();
    in.Origin = GridOrigin();
    in.Fill = PrintFillColor();
    in.Face = palette().color(QPalette::Button);
    in.Blank = m_blank;
    if (m_source.HasDocument()) {
        const TSchemaScene& v = *m_source.Scene;
        in.Workings = &m_segments;
        // The whole schema starts at the scene's minimum; every other area mode starts at the
        // selection's minimum.
        const bool whole = m_layout.AreaMode == amWhole;
        in.OriginX = whole ? v.Extents().ExtMinX : m_layout.Selection.ExtMinX;
        in.OriginY = whole ? v.Extents().ExtMinY : m_layout.Selection.ExtMinY;
    }
    PaintSchemaPreview(m_preview, in);
    m_prevBox->update();
}

void TPrintForm::PreviewPress(const QPoint& point)
{
    if (m_blank)
        return;
    const double f = PreviewScale();
    if (!(f > 0))
        return;
    const QPointF o = GridOrigin();
    int col = 0, row = 0;
    // The press is mapped back to layout units by taking off the origin and dividing by the scale.
    // Example: scale 20, origin x 100, a press at x 150 is 2.5 units in. A point off every sheet
    // changes nothing.
    if (!m_layout.SheetAt((point.x() - o.x()) / f, (point.y() - o.y()) / f, col, row))
        return;
    m_layout.ToggleSheet(col, row);
    UpdateAmount();
    PaintPreview();
}

// ---- entry ---------------------------------------------------------------------------------

int ShowPrintSchemaForm(const TSchemaPrintSource& source, TPrintSchemaServices services, QWidget* parent)
{
    // No printers, no document, or unreadable metrics each answer Rejected without exec. Only the
    // first and last show a message, and the metrics check needs the form to be built first.
    IMessageService& messages = GivenMessages(services.Messages, "PrintForm");
    TPrinter& printer = services.Printer ? *services.Printer : Printer();
    if (printer.Printers().isEmpty()) {
        messages.Error(ProgramCaption(), QString::fromUtf8(SchemaNoPrinterText));
        return QDialog::Rejected;
    }
    if (!source.HasDocument())
        return QDialog::Rejected;
    TPrintForm form(source, std::move(services), parent);
    if (!form.PrinterRead()) {
        messages.Show(QStringLiteral("Ошибка"), QString::fromUtf8(PrinterUnreadableText), TMessageIcon::Error,
                      TMessageButtons::Ok);
        return QDialog::Rejected;
    }
    return form.exec();
}
