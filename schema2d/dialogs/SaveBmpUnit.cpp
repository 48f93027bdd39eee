/*
 * Builds and runs the schema's image-export dialog, then carries out the export the user confirms.
 * The constructor creates the controls for every kind, and Setup fits them to one kind and fills
 * in the sizes. From then on, each change of scale, area or depth goes through UpdateSizes.
 * UpdateSizes turns the controls into a TImageExportChoice and caches the pixel size.
 * ShowExportDialog reads that choice and cached size after OK and passes them to
 * ExportSchemaImage, with an optional progress bar.
 */
#include "schema2d/dialogs/SaveBmpUnit.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/ScreenFeedback.h"
#include "app/common/WaitCursor.h"
#include "model/base/MessageService.h"
#include "model/base/Progress.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaView.h"
#include "schema2d/dialogs/ModalResult.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A kind's window caption and help context. Setup indexes Looks by TImageKind, so the entries must
// keep the enum's order.
struct TKindLook {
    const char* Caption;
    int HelpContext;
};

constexpr TKindLook Looks[3] = {{"Экспорт схемы в Windows Bitmap", 112},
                                {"Экспорт схемы в JPEG", 113},
                                {"Экспорт схемы в Windows Metafile", 114}};

// The percentages offered in the scale box, largest first. Setup selects index 6, which is 100.
constexpr int Scales[] = {600, 500, 400, 300, 200, 150, 100, 50, 25};

// The quality group's title, padded with spaces like the other group titles. For example, 75 gives
// " Качество (75%) ".
QString QualityCaption(int quality)
{
    return QStringLiteral(" Качество (%1%) ").arg(quality);
}

// The key filter of a whole-number edit: other characters are swallowed.
class TDigitKeysOnly : public QObject {
public:
    using QObject::QObject;

protected:
    // A key press is consumed or passed on according to what FilterNumberKeyPress returns. Every
    // other event goes to the default handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return FilterNumberKeyPress(qobject_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event), false,
                                        QString());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Every group for every kind is built here. Setup later hides the groups its kind does not use.
TSaveBMPForm::TSaveBMPForm(IMessageService& messages, QWidget* parent) : QDialog(parent), m_messages(messages)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;
    // With a fixed size constraint, the dialog shrinks to the groups still visible after Setup
    // hides some.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* size = new QGroupBox(QStringLiteral(" Размер  изображения "), this);
    auto* sl = new QGridLayout(size);
    sl->addWidget(new QLabel(QStringLiteral("Масштаб"), size), 0, 0);
    m_scale = new QComboBox(size);
    m_scale->setEditable(true);
    m_scale->setInsertPolicy(QComboBox::NoInsert);
    // "50" must stay 50%, not complete to the entry 500%.
    m_scale->setCompleter(nullptr);
    for (int s : Scales)
        m_scale->addItem(QStringLiteral("%1%").arg(s));
    // Five characters leave room for four digits plus the percent sign.
    m_scale->lineEdit()->setMaxLength(5);
    // Typed: digits, Backspace and Enter. Pasted: digits, with at most the
    // list's own trailing "%".
    m_scale->lineEdit()->installEventFilter(new TDigitKeysOnly(m_scale->lineEdit()));
    // The validator accepts digits with at most one "%" at the end, so pasted text such as "12a"
    // is rejected.
    m_scale->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*%?")), m_scale));
    sl->addWidget(m_scale, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Ширина:"), size), 1, 0);
    m_width = new QLabel(size);
    sl->addWidget(m_width, 1, 1);
    sl->addWidget(new QLabel(QStringLiteral("Высота:"), size), 2, 0);
    m_height = new QLabel(size);
    sl->addWidget(m_height, 2, 1);
    m_fileSizeCaption = new QLabel(QStringLiteral("Размер файла:"), size);
    sl->addWidget(m_fileSizeCaption, 3, 0);
    m_fileSize = new QLabel(size);
    sl->addWidget(m_fileSize, 3, 1);
    // A minimum width for the value column keeps the dialog from resizing as the numbers change.
    sl->setColumnMinimumWidth(1, 110);
    layout->addWidget(size);

    m_area = new QGroupBox(QStringLiteral(" Участок "), this);
    auto* al = new QVBoxLayout(m_area);
    m_whole = new QRadioButton(QStringLiteral("Вся схема"), m_area);
    m_visible = new QRadioButton(QStringLiteral("Видимая часть"), m_area);
    m_whole->setChecked(true);
    al->addWidget(m_whole);
    al->addWidget(m_visible);
    layout->addWidget(m_area);

    m_palette = new QGroupBox(QStringLiteral(" Цветовая палитра "), this);
    auto* pl = new QVBoxLayout(m_palette);
    static const char* const depthTexts[5] = {"True color (24 бит)", "High color (16 бит)",
                                              "256 цветов (8 бит)", "16 цветов (4 бит)",
                                              "Монохромный (1 бит)"};
    // The button order must match ExportDepths, because Choice maps the checked index onto it.
    for (int i = 0; i < 5; ++i) {
        m_depths[i] = new QRadioButton(QString::fromUtf8(depthTexts[i]), m_palette);
        pl->addWidget(m_depths[i]);
    }
    m_depths[2]->setChecked(true);
    layout->addWidget(m_palette);

    m_quality = new QGroupBox(QualityCaption(75), this);
    auto* ql = new QVBoxLayout(m_quality);
    m_slider = new QSlider(Qt::Horizontal, m_quality);
    m_slider->setRange(1, 100);
    m_slider->setValue(75);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(5);
    m_slider->setMinimumWidth(200);
    ql->addWidget(m_slider);
    m_progressive = new QCheckBox(QStringLiteral("Прогрессивный вывод"), m_quality);
    ql->addWidget(m_progressive);
    // The group title tracks the slider while it moves.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int v) { m_quality->setTitle(QualityCaption(v)); });
    layout->addWidget(m_quality);

    m_colour = new QGroupBox(QStringLiteral(" Цвет "), this);
    auto* cl = new QVBoxLayout(m_colour);
    m_colourful = new QRadioButton(QStringLiteral("Цветное изображение"), m_colour);
    m_grey = new QRadioButton(QStringLiteral("Оттенки серого"), m_colour);
    m_colourful->setChecked(true);
    cl->addWidget(m_colourful);
    cl->addWidget(m_grey);
    layout->addWidget(m_colour);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    auto* help = new QPushButton(QStringLiteral("&Справка"), this);
    for (QPushButton* b : {m_ok, cancel, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    // Every edit of the scale text, typed or chosen from the list, is parsed again.
    connect(m_scale, &QComboBox::currentTextChanged, this, [this](const QString& t) { ScaleEdited(t); });
    // A change in the area pair toggles m_whole either way, so this one connection covers both
    // buttons.
    connect(m_whole, &QRadioButton::toggled, this, [this] { UpdateSizes(); });
    // Connected last: the sizes read every control.
    for (QRadioButton* b : m_depths)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Switching depth fires toggled twice, once off and once on. Only the "on" call
            // recomputes the sizes.
            if (on)
                UpdateSizes();
        });
}

// The geometry and margins must be stored before the scale index changes, because that change can
// already reach UpdateSizes.
void TSaveBMPForm::Setup(const QString& fileName, const TRect& visibleRect, const TRect& wholeRect,
                         TImageKind kind, double leadMargin, double trailMargin)
{
    m_fileName = fileName;
    m_visibleRect = visibleRect;
    m_wholeRect = wholeRect;
    m_kind = kind;
    m_leadMargin = leadMargin;
    m_trailMargin = trailMargin;
    setWindowTitle(QString::fromUtf8(Looks[kind].Caption));
    // The dialog is as narrow as its controls; the caption must fit all the
    // same, also with the metafile's few controls.
    m_layout->addStrut(TitleWidth() - m_layout->contentsMargins().left() - m_layout->contentsMargins().right());
    SetHelpContext(this, Looks[kind].HelpContext);
    // Bitmap shows the palette and file size, JPEG shows quality and colour, and a metafile shows
    // neither group and has no area choice.
    m_area->setVisible(kind != ikMetafile);
    m_palette->setVisible(kind == ikBitmap);
    m_fileSizeCaption->setVisible(kind == ikBitmap);
    m_fileSize->setVisible(kind == ikBitmap);
    m_quality->setVisible(kind == ikJpeg);
    m_colour->setVisible(kind == ikJpeg);
    // Setting the scale to 1 and calling UpdateSizes directly covers the case where the index was
    // already 6. In that case no text change arrives, for example on a second Setup.
    m_scale->setCurrentIndex(6);
    m_exportScale = 1;
    UpdateSizes();
}

int TSaveBMPForm::TitleWidth() const
{
    // Title bars use a bold face of about the application's size; the icon
    // and the close button take about 100 pixels more.
    QFont font = QApplication::font();
    font.setBold(true);
    // For example, a caption 300 pixels wide in bold yields 400.
    return QFontMetrics(font).horizontalAdvance(windowTitle()) + 100;
}

// The depth comes from the single checked button; if none is checked, the struct's own default
// stands. The JPEG fields are filled whatever the kind.
TImageExportChoice TSaveBMPForm::Choice() const
{
    TImageExportChoice c;
    c.Kind = m_kind;
    c.Whole = m_whole->isChecked();
    c.Scale = m_exportScale;
    for (int i = 0; i < 5; ++i)
        if (m_depths[i]->isChecked())
            c.BitsPerPixel = ExportDepths[i];
    c.Jpeg.Quality = m_slider->value();
    c.Jpeg.Progressive = m_progressive->isChecked();
    c.Jpeg.GreyScale = m_grey->isChecked();
    return c;
}

// Text that parses to the scale already held causes no recomputation.
void TSaveBMPForm::ScaleEdited(const QString& text)
{
    const double scale = ParseExportScale(text);
    if (scale == m_exportScale)
        return;
    m_exportScale = scale;
    UpdateSizes();
}

void TSaveBMPForm::UpdateSizes()
{
    // With an invalid scale, the size shown is zero and the file size is "-". The cached ImageSize
    // becomes 0×0 until a valid scale is typed.
    const bool valid = m_exportScale > 0;
    const TImageExportChoice c = Choice();
    const TSize s =
        valid ? ExportImageSize(m_visibleRect, m_wholeRect, c, m_leadMargin, m_trailMargin) : TSize{};
    // ShowExportDialog exports with this cached size, so it must come from the same choice the
    // dialog ends with.
    m_imageWidth = s.cx;
    m_imageHeight = s.cy;
    m_width->setText(ExportSizeText(s.cx, valid));
    m_height->setText(ExportSizeText(s.cy, valid));
    m_fileSize->setText(valid ? ExportEstimateText(s.cx, s.cy, c.BitsPerPixel) : QStringLiteral("-"));
}

void TSaveBMPForm::OkClicked()
{
    // A non-positive scale keeps the dialog open and returns focus to the scale box so it can be
    // corrected.
    if (m_exportScale <= 0) {
        m_messages.Information(ProgramCaption(), QString::fromUtf8(ExportScaleText));
        m_scale->setFocus();
        return;
    }
    done(mrOk);
}

bool ShowExportDialog(const TSchemaPrintSource& source, const QString& fileName, const TRect& visibleRect,
                      const TRect& wholeRect, TImageKind kind, IMessageService& messages, QWidget* parent,
                      IProgress* progress)
{
    // Without a scene, the dialog is never shown and the result is false.
    if (!source.Scene)
        return false;
    TSaveBMPForm form(messages, parent);
    form.Setup(fileName, visibleRect, wholeRect, kind, source.Value.Port.LeadMargin, source.Value.Port.TrailMargin);
    if (form.exec() != mrOk)
        return false;
    // The choice is read before the form is hidden; the form stays alive until this function
    // returns.
    TImageExportChoice choice = form.Choice();
    try {
        // Both gone before a message is shown.
        TWaitCursor wait;
        TProgressEnd bar(progress);
        if (progress) {
            // The dialog is hidden and the screen repainted before the long export, so no area is
            // left undrawn beneath the dialog.
            form.hide();
            ShowScreenNow();
            // No window of the program takes a paint meanwhile: the bands are
            // painted from the same document.
            progress->StartProgress(QString(), 0, 1, 1000);
            bar.Arm();
            // The bands done are mapped onto 0..1000 in 64-bit to avoid overflow; for example, 3
            // of 8 bands gives 375. A total of 0 shows the bar full.
            choice.BandPainted = [progress](int done, int total) {
                progress->SetProgress(total > 0 ? int(qint64(done) * 1000 / total) : 1000);
            };
        }
        // The export uses the size computed by the last UpdateSizes, not a new one.
        ExportSchemaImage(source, choice, form.ImageSize(), fileName);
    } catch (const EImageExportError& e) {
        messages.Information(QStringLiteral("Сообщение"), e.Message());
    }
    // The result is true after OK even if the export failed with an EImageExportError already
    // shown in a box.
    return true;
}
