/*
 * Edits one text block through a working copy. The constructor copies the block, builds the
 * controls, and FillControls loads them from the copy. The colour buttons and the fill and frame
 * checks write into the copy as soon as they change. Text, angle, size and style are read only in
 * Apply, which checks them, writes them to the copy, re-measures it when a canvas is given and
 * only then assigns the copy to the real block. Cancel, Esc and the close box therefore leave the
 * block unchanged. The dialog is kept inside the screen's work area once its size is known at
 * show.
 */
#include "schema2d/dialogs/TextBlockUnit.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "app/common/QtMessageService.h"
#include "app/common/SelectColorUnit.h"
#include "model/base/FontStyle.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/TextBlock2D.h"
#include "schema2d/dialogs/ModalResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Selects which colour ChooseColor reads and writes.
enum { ColorBack, ColorFrame, ColorFont };

const QSize ColorButtonSize(36, 22);

// The block keeps CR LF line breaks; the memo shows plain line feeds.
QString ToMemo(const QString& text)
{
    // Example: "a\r\nb" shows as "a\nb", and FromMemo turns it back into "a\r\nb".
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QString FromMemo(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s;
}

QToolButton* ColorButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setFixedSize(ColorButtonSize);
    // Lets the swatch buttons take focus by both Tab and click.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

bool TAngleEdit::Accepts(QChar c)
{
    // Line breaks pass; any other character is accepted only when FilterNumberKey, given "-" as an
    // extra allowed character, does not return a null character.
    if (c == u'\r' || c == u'\n')
        return true;
    return !FilterNumberKey(c, true, QStringLiteral("-")).isNull();
}

void TAngleEdit::keyPressEvent(QKeyEvent* event)
{
    // Only typed characters are filtered: arrows, Delete and shortcuts pass.
    for (QChar c : event->text()) {
        // Control characters below 0x20 and DEL (Backspace, Enter, Tab) skip the filter; a single
        // refused character drops the whole key event.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !Accepts(c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

TEditTextBlockForm::TEditTextBlockForm(TTextBlock2D& block, IMessageService* messages, QWidget* parent,
                                       TCanvas* canvas)
    : QDialog(parent), m_block(block), m_canvas(canvas),
      m_copy(std::make_unique<TTextBlock2D>(block.List(), TPoint{block.X(), block.Y()}, QString())),
      m_messages(&GivenMessages(messages, "EditTextBlockForm"))
{
    // The copy was created with the block's list and position and empty text; Assign brings in the
    // rest, and edits stay in the copy until Apply.
    m_copy->Assign(block);
    setWindowTitle(QStringLiteral("Текстовый блок"));
    SetHelpContext(this, HelpContexts::TextBlock);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* textLabel = new QLabel(QStringLiteral("Текст"), this);
    m_text = new QPlainTextEdit(this);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setTabChangesFocus(true);
    m_text->setMinimumWidth(380);
    m_text->setFixedHeight(96);
    textLabel->setBuddy(m_text);
    layout->addWidget(textLabel);
    layout->addWidget(m_text);

    auto* angleRow = new QHBoxLayout;
    auto* angleLabel = new QLabel(QStringLiteral("Угол °"), this);
    m_angle = new TAngleEdit(this);
    m_angle->setFixedWidth(70);
    angleLabel->setBuddy(m_angle);
    angleRow->addWidget(angleLabel);
    angleRow->addWidget(m_angle);
    angleRow->addStretch();
    layout->addLayout(angleRow);

    auto* groups = new QHBoxLayout;
    auto* colours = new QGroupBox(QStringLiteral(" Цвета "), this);
    auto* cl = new QGridLayout(colours);
    m_backColor = ColorButton(colours);
    m_back = new QCheckBox(QStringLiteral("Фон"), colours);
    m_frameColor = ColorButton(colours);
    m_frame = new QCheckBox(QStringLiteral("Рамка"), colours);
    cl->addWidget(m_backColor, 0, 0);
    cl->addWidget(m_back, 0, 1);
    cl->addWidget(m_frameColor, 1, 0);
    cl->addWidget(m_frame, 1, 1);
    cl->setRowStretch(2, 1);
    groups->addWidget(colours);

    auto* font = new QGroupBox(QStringLiteral(" Шрифт "), this);
    auto* fl = new QGridLayout(font);
    m_fontColor = ColorButton(font);
    auto* fontColorLabel = new QLabel(QStringLiteral("Цвет"), font);
    m_size = new QComboBox(font);
    // Editable so that sizes not in SizeList can be typed; NoInsert keeps typed values out of the
    // list.
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (int s : SizeList)
        m_size->addItem(QString::number(s));
    m_size->setFixedWidth(60);
    auto* sizeLabel = new QLabel(QStringLiteral("Размер"), font);
    sizeLabel->setBuddy(m_size);
    fl->addWidget(m_fontColor, 0, 0);
    fl->addWidget(fontColorLabel, 0, 1);
    fl->setColumnStretch(2, 1);
    fl->addWidget(sizeLabel, 0, 3);
    fl->addWidget(m_size, 0, 4);
    auto* style = new QGroupBox(QStringLiteral(" Стиль "), font);
    auto* sl = new QHBoxLayout(style);
    m_bold = new QCheckBox(QStringLiteral("&Полужирный"), style);
    m_italic = new QCheckBox(QStringLiteral("&Курсив"), style);
    m_underline = new QCheckBox(QStringLiteral("Под&черкнутый"), style);
    for (QCheckBox* c : {m_bold, m_italic, m_underline})
        sl->addWidget(c);
    fl->addWidget(style, 1, 0, 1, 5);
    groups->addWidget(font, 1);
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    m_reset = new QPushButton(QStringLiteral("&Сброс"), this);
    for (QPushButton* b : {m_ok, m_cancel, m_reset})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(m_backColor, &QToolButton::clicked, this, [this] { ChooseColor(m_backColor, ColorBack); });
    connect(m_frameColor, &QToolButton::clicked, this, [this] { ChooseColor(m_frameColor, ColorFrame); });
    connect(m_fontColor, &QToolButton::clicked, this, [this] { ChooseColor(m_fontColor, ColorFont); });
    // The checks are stored inverted in the copy: a checked "Фон" means not transparent, and a
    // checked "Рамка" means a frame is drawn.
    connect(m_back, &QCheckBox::toggled, this, [this](bool on) { m_copy->SetTransparent(!on); });
    connect(m_frame, &QCheckBox::toggled, this, [this](bool on) { m_copy->SetNoFrame(!on); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (Apply())
            done(mrOk);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Reset restyles the copy against the canvas and reloads every control, so text, angle or size
    // typed but not yet applied are discarded.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_copy->ResetStyle(m_canvas);
        FillControls();
    });

    FillControls();
}

TEditTextBlockForm::~TEditTextBlockForm() = default;

void TEditTextBlockForm::FillControls()
{
    const TTextBlock2D& c = *m_copy;
    m_text->setPlainText(ToMemo(c.Text()));
    m_angle->setText(FormatNumber(c.Angle(), 1));
    // The copy's flags are read before the checks echo them back.
    const bool back = !c.Transparent();
    const bool frame = !c.NoFrame();
    m_back->setChecked(back);
    m_frame->setChecked(frame);
    const TFontStyles s = c.Font().Style;
    m_bold->setChecked(s & FontStyle::Bold);
    m_italic->setChecked(s & FontStyle::Italic);
    m_underline->setChecked(s & FontStyle::Underline);
    const QString size = QString::number(c.Font().Size);
    // For a size not in the list, such as 13, findText gives -1 and clears the selection;
    // setEditText still shows "13".
    m_size->setCurrentIndex(m_size->findText(size));
    m_size->setEditText(size);
    PaintSwatches();
}

void TEditTextBlockForm::PaintSwatches()
{
    PaintColorButtonGlyph(m_backColor, SwatchMargin, m_copy->BackColor());
    PaintColorButtonGlyph(m_frameColor, SwatchMargin, m_copy->FrameColor());
    PaintColorButtonGlyph(m_fontColor, SwatchMargin, m_copy->Font().Color);
}

void TEditTextBlockForm::ChooseColor(QToolButton* button, int which)
{
    // Any value other than ColorBack or ColorFrame falls through to the font colour.
    TColor colour = which == ColorBack    ? m_copy->BackColor()
                    : which == ColorFrame ? m_copy->FrameColor()
                                          : m_copy->Font().Color;
    // The copy changes only when PickColor returns true; the swatches are repainted either way.
    if (PickColor(colour, BelowRightOf(button))) {
        if (which == ColorBack)
            m_copy->SetBackColor(colour);
        else if (which == ColorFrame)
            m_copy->SetFrameColor(colour);
        else
            m_copy->Font().Color = colour;
    }
    PaintSwatches();
}

void TEditTextBlockForm::Refuse(QWidget* field, const QString& text)
{
    // The warning comes first, then the focus goes back to the field that was refused.
    m_messages->Show(ProgramCaption(), text, TMessageIcon::Warning, TMessageButtons::Ok);
    field->setFocus(Qt::OtherFocusReason);
}

bool TEditTextBlockForm::Apply()
{
    const QString text = FromMemo(m_text->toPlainText());
    // Text that is only a line break is not empty and passes.
    if (text.isEmpty()) {
        Refuse(m_text, QStringLiteral("Введите текст блока"));
        return false;
    }
    double angle = 0;
    try {
        // Bad angle text throws EConvertError; the dialog stays open with the angle selected.
        angle = ReadNumber(m_angle->text());
    } catch (const EConvertError&) {
        Refuse(m_angle, QStringLiteral("Неправильно введен угол наклона"));
        m_angle->selectAll();
        return false;
    }
    // Checked here, not after closing, so a wrong size loses none of the
    // other edits; a size under one point would leave the block invisible.
    int size = 0;
    bool sizeOk = true;
    try {
        // Accepts only 1..MaxFontPoints; for example "0", a value above the maximum or non-numeric
        // text throws.
        size = ReadWholeNumber(m_size->currentText(), 1, MaxFontPoints);
    } catch (const EConvertError&) {
        sizeOk = false;
    }
    if (!sizeOk) {
        Refuse(m_size, QStringLiteral("Некорректное значение"));
        m_size->lineEdit()->selectAll();
        return false;
    }

    TTextBlock2D& c = *m_copy;
    c.SetAngle(angle);
    // StrikeOut has no check, so it is kept from the copy; Bold, Italic and Underline are rebuilt
    // from the checks.
    TFontStyles style = c.Font().Style & FontStyle::StrikeOut;
    if (m_bold->isChecked())
        style |= FontStyle::Bold;
    if (m_italic->isChecked())
        style |= FontStyle::Italic;
    if (m_underline->isChecked())
        style |= FontStyle::Underline;
    c.Font().Style = style;
    c.Font().Size = size;
    c.SetText(text);
    // The size and style change the measured box even when the text stays.
    if (m_canvas)
        c.Measure(*m_canvas);
    // The only place where the real block changes.
    m_block.Assign(c);
    return true;
}

void TEditTextBlockForm::reject()
{
    done(mrCancel);
}

QPoint TEditTextBlockForm::Placement(const QPoint& requested, const QSize& size, const QRect& workArea)
{
    QPoint p = requested;
    // Example: work area x 0, width 1920, dialog width 500, requested x 1700 gives min(1700, 1420)
    // = 1420; a requested x of -50 becomes 0. The left edge wins when the dialog is wider than the
    // area.
    p.setX(std::max(std::min(p.x(), workArea.x() + workArea.width() - size.width()), workArea.x()));
    p.setY(std::max(std::min(p.y(), workArea.y() + workArea.height() - size.height()), workArea.y()));
    return p;
}

void TEditTextBlockForm::PlaceAt(const QPoint& screenPoint)
{
    // Only stored while hidden; showEvent applies it once the size is final.
    m_placeAt = screenPoint;
    if (isVisible())
        Place();
}

void TEditTextBlockForm::Place()
{
    // With no point asked for, Qt's own placement stands.
    if (!m_placeAt)
        return;
    QScreen* s = QGuiApplication::screenAt(*m_placeAt);
    if (!s)
        s = screen();
    // With no screen, the area is the dialog's own rectangle at the point, so the clamp leaves it
    // exactly where asked.
    const QRect area = s ? s->availableGeometry() : QRect(*m_placeAt, frameGeometry().size());
    move(Placement(*m_placeAt, frameGeometry().size(), area));
}

void TEditTextBlockForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed here, once the layout has its final size.
    Place();
}

int EditTextBlock(const QPoint& screenPoint, TTextBlock2D& block, QWidget* parent, IMessageService* messages,
                  TCanvas* canvas)
{
    TEditTextBlockForm form(block, messages, parent, canvas);
    form.PlaceAt(screenPoint);
    // exec returns the value given to done: mrOk from a successful Apply, otherwise mrCancel.
    return form.exec();
}
