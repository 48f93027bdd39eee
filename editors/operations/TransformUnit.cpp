/*
 * Collects a node transform for the active document in a tabbed dialog and hands it to the model.
 * The three tabs are move-and-scale, rotate and axis swap. `TTransNumberEdit` filters number keys
 * and signals when the user moves on. `TTransAngleEdit` turns spin steps into whole or
 * tenth-degree steps. `TTransDial` draws and drags the same angle. `TTransForm` keeps `m_degrees`
 * as the angle shared by typing, stepping and dragging, and reads only the active page on OK.
 * `ApplyTransform` then applies `m_params` to the whole mine or to the nodes around the current
 * one, and notifies the grids, schema and 3D.
 */
#include "editors/operations/TransformUnit.h"

#include "app/common/ControlUtils.h"
#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "app/ports/DocumentWindow.h"
#include "editors/EditorsLibrary.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Mine.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by every dialog of this kind: `done` stores the page and bounds, and the constructor
// restores them for the next one.
TDialogMemory Remembered;

// Factor from degrees to radians, used as `degrees * Radians` for the dial's ticks and the
// rotation angle.
constexpr double Radians = 0.017453292519943295769;

// Reads the low byte as red, the next as green and the third as blue, so 0x0000FF gives pure red.
QColor FromBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// ---- edits ---------------------------------------------------------------------

void TTransNumberEdit::keyPressEvent(QKeyEvent* event)
{
    // Only typed characters are filtered: arrows, Delete and shortcuts pass.
    if (FilterNumberKeyPress(this, event, true, QStringLiteral("-"))) {
        // When the number filter reports it took the key, the event is accepted here and
        // `QLineEdit` never sees it.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TTransNumberEdit::focusOutEvent(QFocusEvent* event)
{
    // Only deliberate moves within the dialog emit `Left`; switching to another window or opening
    // a popup gives other reasons and so no check.
    QLineEdit::focusOutEvent(event);
    // Moving on within the dialog, not the dialog losing the focus.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        Q_EMIT Left();
        break;
    default:
        break;
    }
}

TTransAngleEdit::TTransAngleEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    // Acceleration is off so that holding an arrow keeps stepping one unit at a time instead of
    // speeding up.
    setKeyboardTracking(true);
    setAccelerated(false);
}

void TTransAngleEdit::stepBy(int steps)
{
    // Any step count shrinks to a single step in its direction. Ctrl comes from the modifiers
    // saved at the last key or mouse press, e.g. Ctrl+Up gives `Stepped(1, true)`, which adds
    // 0.1°.
    if (steps != 0)
        Q_EMIT Stepped(steps > 0 ? 1 : -1, m_modifiers.testFlag(Qt::ControlModifier));
}

void TTransAngleEdit::keyPressEvent(QKeyEvent* event)
{
    if (FilterNumberKeyPress(Edit(), event, true, QStringLiteral("-"))) {
        event->accept();
        return;
    }
    // The modifiers are saved before the base handler runs, because that handler calls `stepBy`
    // for Up and Down while the key is still being processed.
    m_modifiers = event->modifiers();
    QAbstractSpinBox::keyPressEvent(event);
}

void TTransAngleEdit::mousePressEvent(QMouseEvent* event)
{
    // The same for the up-down buttons: the click calls `stepBy` from inside the base handler, so
    // Ctrl must be known first.
    m_modifiers = event->modifiers();
    QAbstractSpinBox::mousePressEvent(event);
}

// Every text is accepted so that the user can type freely; `AngleTextChanged` decides whether it
// is a number.
QValidator::State TTransAngleEdit::validate(QString&, int&) const
{
    // What is typed is read when it changes; the dial says when it is no number.
    return QValidator::Acceptable;
}

// ---- the dial --------------------------------------------------------------------

TTransDial::TTransDial(QWidget* parent) : QWidget(parent)
{
    // The dial needs room for its ring of ticks and an inner circle inset by 30 px on each side.
    setMinimumSize(120, 120);
    setCursor(Qt::CrossCursor);
}

void TTransDial::SetAngle(double degrees, bool valid)
{
    // Equal values skip the repaint, which matters while a drag sends the same angle repeatedly.
    if (degrees == m_degrees && valid == m_valid)
        return;
    m_degrees = degrees;
    m_valid = valid;
    update();
}

namespace {

// Largest square centred in the box, e.g. 200×120 gives a side of 120 with its left edge 40 px in.
QRect DialSquare(const QRect& box)
{
    const int side = std::min(box.width(), box.height());
    return QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side, side);
}

} // namespace

void TTransDial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // The circle's square is inset by `Margin` on each side, and by one more pixel at the right
    // and bottom.
    const QRect outer = DialSquare(rect()).adjusted(Margin, Margin, -Margin - 1, -Margin - 1);
    const QPointF centre = QRectF(outer).center();
    const double radius = outer.width() / 2.0;

    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(outer);

    const QColor sector = FromBgr(SectorColor);
    if (m_valid) {
        p.setPen(sector.darker(160));
        p.setBrush(sector);
        // `QPainter` measures angles in sixteenths of a degree from 3 o'clock counter-clockwise,
        // so the start of 90*16 is the top. 45° gives a span of 720. A span that rounds to zero is
        // drawn as a single radius to the top instead.
        const int span = RoundInt(m_degrees * 16);
        if (span == 0)
            p.drawLine(centre, QPointF(centre.x(), outer.top()));
        else
            p.drawPie(outer, 90 * 16, span);
    }

    // There are 36 ticks, one every 10°. Multiples of 90 are long, blue and 2 px wide; other
    // multiples of 30 are medium and dark blue; the rest are short and grey.
    for (int i = 0; i < 36; ++i) {
        const int degrees = i * 10;
        int length = 5;
        QColor colour(0x80, 0x80, 0x80);
        if (degrees % 90 == 0) {
            length = 10;
            colour = Qt::blue;
        } else if (degrees % 30 == 0) {
            length = 7;
            colour = QColor(0, 0, 0x80);
        }
        const double a = degrees * Radians;
        // The direction (−sin, −cos) puts 0° at the top and 90° at the left, so the ticks run
        // counter-clockwise like the sector.
        const QPointF dir(-std::sin(a), -std::cos(a));
        p.setPen(QPen(colour, degrees % 90 == 0 ? 2 : 1));
        p.drawLine(centre + dir * radius, centre + dir * (radius - length));
    }

    const QRect inner = outer.adjusted(InnerInset, InnerInset, -InnerInset, -InnerInset);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(inner);
    QFont font(QStringLiteral("Arial"));
    if (m_valid) {
        font.setPointSize(7);
        p.setFont(font);
        // The valid angle is shown with one decimal and a degree sign. The edit may hold more
        // digits, e.g. 12.25 typed reads as 12.3 here, if `FormatNumber` rounds.
        p.drawText(inner, Qt::AlignCenter, FormatNumber(m_degrees, 1) + QChar(0x00B0));
    } else {
        font.setPointSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::red);
        // While the typed text is not a number, the sector is not drawn and a red "?" stands in
        // the middle.
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("?"));
    }
}

void TTransDial::DragTo(const QPointF& at, Qt::KeyboardModifiers modifiers)
{
    const QPointF centre = QRectF(DialSquare(rect())).center();
    // The angle is measured from the square's centre, not the widget's, because the circle sits in
    // the centred square.
    double degrees = DialAngle(at.x() - centre.x(), at.y() - centre.y());
    // With Ctrl the angle is first rounded to a whole degree and then passed through `SnapAngle`.
    if (modifiers.testFlag(Qt::ControlModifier))
        degrees = SnapAngle(RoundInt(degrees));
    Q_EMIT Dragged(degrees);
}

void TTransDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only the left button starts a drag. Its first point already sets the angle, so a single
    // click jumps the dial there.
    m_dragging = true;
    DragTo(event->position(), event->modifiers());
}

void TTransDial::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        DragTo(event->position(), event->modifiers());
}

void TTransDial::mouseReleaseEvent(QMouseEvent* event)
{
    // Only releasing the left button ends the drag; another button's release leaves it running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

// ---- the dialog ------------------------------------------------------------------

TTransForm::TTransForm(IDocumentWindow& document, QWidget* parent) : QDialog(parent), m_document(document)
{
    // The widgets are built first. Signals are connected only after every control they touch
    // exists. The initial state (area, count, enabling, angle text, page, bounds) is set last.
    setWindowTitle(QStringLiteral("Трансформация"));
    SetHelpContext(this, HelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* area = new QGroupBox(QStringLiteral("Область"));
    auto* al = new QGridLayout(area);
    m_whole = new QRadioButton(QStringLiteral("Вся шахта"));
    m_selected = new QRadioButton(QStringLiteral("Выделенные узлы"));
    m_count = new QLabel;
    m_schemaOnly = new QCheckBox(QStringLiteral("Только технологическая схема"));
    al->addWidget(m_whole, 0, 0);
    al->addWidget(m_selected, 1, 0);
    al->addWidget(m_count, 0, 1, Qt::AlignRight);
    al->addWidget(m_schemaOnly, 1, 1, Qt::AlignRight);
    al->setColumnStretch(1, 1);
    layout->addWidget(area);

    // The tabs are added in the order of `MoveScalePage`, `RotatePage` and `SwapPage`, because
    // `ReadParams` switches on the current index.
    m_pages = new QTabWidget;
    layout->addWidget(m_pages, 1);

    // ---- "Перенос и масштаб"
    auto* move = new QWidget;
    auto* ml = new QGridLayout(move);
    static const char* const axes[3] = {"X", "Y", "Z"};
    m_scaleBox = new QCheckBox(QStringLiteral("Коэф. увеличен."));
    m_shiftBox = new QCheckBox(QStringLiteral("С&двиг, м"));
    for (QCheckBox* box : {m_scaleBox, m_shiftBox})
        box->setChecked(true);
    ml->addWidget(m_scaleBox, 0, 0);
    ml->addWidget(m_shiftBox, 1, 0);
    for (int i = 0; i < 3; ++i) {
        // The default texts are the identity: scale 1 and shift 0 on every axis.
        m_scale[i] = new TTransNumberEdit(QStringLiteral("1"));
        m_shift[i] = new TTransNumberEdit(QStringLiteral("0"));
        m_scale[i]->setObjectName(QStringLiteral("Scale%1").arg(QLatin1String(axes[i])));
        m_shift[i]->setObjectName(QStringLiteral("Shift%1").arg(QLatin1String(axes[i])));
        for (int row = 0; row < 2; ++row) {
            auto* edit = row == 0 ? m_scale[i] : m_shift[i];
            auto* label = new QLabel(QLatin1String(axes[i]));
            label->setBuddy(edit);
            edit->setMinimumWidth(60);
            ml->addWidget(label, row, 1 + 2 * i, Qt::AlignRight);
            ml->addWidget(edit, row, 2 + 2 * i);
        }
    }
    ml->setRowStretch(2, 1);
    m_pages->addTab(move, QStringLiteral("Перенос и масштаб"));

    // ---- "Поворот"
    auto* rotate = new QWidget;
    auto* rl = new QHBoxLayout(rotate);
    auto* left = new QVBoxLayout;
    auto* angleRow = new QHBoxLayout;
    m_angle = new TTransAngleEdit;
    m_angle->setObjectName(QStringLiteral("Angle"));
    m_angle->setMinimumWidth(80);
    auto* angleLabel = new QLabel(QStringLiteral("&Угол, °"));
    angleLabel->setBuddy(m_angle);
    angleRow->addWidget(angleLabel);
    angleRow->addWidget(m_angle);
    angleRow->addStretch();
    left->addLayout(angleRow);
    auto* centre = new QGroupBox(QStringLiteral(" Центр "));
    auto* cl = new QGridLayout(centre);
    // The rotation centre has only X and Y.
    for (int i = 0; i < 2; ++i) {
        m_centre[i] = new TTransNumberEdit(QStringLiteral("0"));
        m_centre[i]->setObjectName(QStringLiteral("Centre%1").arg(QLatin1String(axes[i])));
        auto* label = new QLabel(QStringLiteral("&%1, м").arg(QLatin1String(axes[i])));
        label->setBuddy(m_centre[i]);
        cl->addWidget(label, i, 0);
        cl->addWidget(m_centre[i], i, 1);
        // A centre edit left by Tab, a click or a shortcut is checked. A bad number brings up the
        // error box and takes the focus back.
        connect(m_centre[i], &TTransNumberEdit::Left, this, [this, i] {
            // After the focus has settled: a box opened while it moves
            // would leave it in between.
            QTimer::singleShot(0, this, [this, i] { CheckCentre(m_centre[i]); });
        });
    }
    m_centreButton = new QPushButton(QStringLiteral("Центр шахты"));
    m_centreButton->setToolTip(QStringLiteral("Центральная точка шахты"));
    cl->addWidget(m_centreButton, 2, 0, 1, 2);
    left->addWidget(centre);
    left->addStretch();
    rl->addLayout(left);
    m_dial = new TTransDial;
    rl->addWidget(m_dial, 1);
    m_pages->addTab(rotate, QStringLiteral("Поворот"));

    // ---- "Поменять X<-->Y"
    m_pages->addTab(new QWidget, QStringLiteral("Поменять X<-->Y"));

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"));
    m_help = new QPushButton(QStringLiteral("&Справка"));
    for (QPushButton* b : {m_ok, m_cancel, m_help})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(m_whole, &QRadioButton::toggled, this, [this] { UpdateCount(); });
    connect(m_scaleBox, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(m_shiftBox, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(m_angle->Edit(), &QLineEdit::textChanged, this, &TTransForm::AngleTextChanged);
    connect(m_angle, &TTransAngleEdit::Stepped, this, &TTransForm::StepAngle);
    connect(m_dial, &TTransDial::Dragged, this, &TTransForm::DialDragged);
    // Fills X and Y with the mine's `CentralPoint(1)` and `CentralPoint(2)`, using the 1-based
    // axis numbering of that call.
    connect(m_centreButton, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 2; ++i)
            m_centre[i]->setText(QString::number(m_document.Mine().CentralPoint(i + 1)));
    });
    // A failed read keeps the dialog open; the error box and the focus have already been handled
    // by `ReadParams`.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (ReadParams())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });

    (m_document.NodeGridActive() ? m_selected : m_whole)->setChecked(true);
    UpdateCount();
    UpdateEnabling();
    // This first text also goes through `AngleTextChanged`, so the change counter starts at 1 and
    // the dial shows 0.
    m_angle->Edit()->setText(FormatNumber(0.0, 1));
    // The remembered page is asked for with the tab count, and the stored bounds override the
    // default size.
    m_pages->setCurrentIndex(Remembered.Page(m_pages->count()));
    Remembered.RestoreBounds(this);
}

bool TTransForm::WholeMine() const
{
    return m_whole->isChecked();
}

void TTransForm::UpdateCount()
{
    // The count is recomputed on each area toggle, using the same `TransformTargetCount` rule as
    // the run.
    m_count->setText(QStringLiteral("Трансформируемых узлов: %1")
                         .arg(TransformTargetCount(m_document.Mine(), WholeMine())));
}

void TTransForm::UpdateEnabling()
{
    for (int i = 0; i < 3; ++i) {
        m_scale[i]->setEnabled(m_scaleBox->isChecked());
        m_shift[i]->setEnabled(m_shiftBox->isChecked());
    }
    // OK needs scale or shift checked, and this holds whichever page is shown, because the
    // enabling ignores the current tab.
    m_ok->setEnabled(m_scaleBox->isChecked() || m_shiftBox->isChecked());
}

// A text set by `DialDragged` is skipped, so the dragged angle is not re-read from its two-decimal
// form and the counter does not rise. A text that fails to parse keeps the last good `m_degrees`
// and only marks it invalid.
void TTransForm::AngleTextChanged(const QString& text)
{
    if (m_settingAngleText)
        return;
    ++m_angleTextChanges;
    try {
        m_degrees = ::ReadNumber(text);
        m_angleValid = true;
    } catch (const EConvertError&) {
        m_angleValid = false;
    }
    m_dial->SetAngle(m_degrees, m_angleValid);
}

void TTransForm::StepAngle(int direction, bool fine)
{
    // Steps from the last good angle even while the text is invalid. Setting the text runs
    // `AngleTextChanged`, which parses it again, e.g. 12.3 with Ctrl+Down becomes 12.2.
    m_degrees += direction * (fine ? 0.1 : 1.0);
    m_angle->Edit()->setText(FloatToStr(m_degrees));
}

void TTransForm::DialDragged(double degrees)
{
    // The angle is taken from the drag directly. The text set under the guard is display only,
    // rounded to two decimals.
    m_degrees = degrees;
    m_angleValid = true;
    m_settingAngleText = true;
    m_angle->Edit()->setText(FormatNumber(degrees, 2));
    m_settingAngleText = false;
    m_dial->SetAngle(degrees, true);
}

// This also runs from a queued call, so the dialog may already be hidden, or the focus may be on
// its way to Cancel, by the time it runs.
void TTransForm::CheckCentre(TTransNumberEdit* edit)
{
    // Nothing to check once the dialog is going, or on the way to Cancel.
    if (!isVisible() || QApplication::focusWidget() == m_cancel)
        return;
    try {
        ::ReadNumber(edit->text());
    } catch (const EConvertError&) {
        ShowNumberError(edit);
    }
}

void TTransForm::ShowNumberError(QWidget* edit)
{
    // The tab holding the bad edit is brought forward first, so the edit is visible when it gets
    // the focus.
    for (int page = 0; page < m_pages->count(); ++page)
        if (m_pages->widget(page)->isAncestorOf(edit))
            m_pages->setCurrentIndex(page);
    // Shows an error box with the message about an invalid number.
    m_document.Messages().Show(ProgramCaption(), QStringLiteral("Неверно указано число"), TMessageIcon::Error,
                               TMessageButtons::Ok);
    edit->setFocus(Qt::OtherFocusReason);
    // A spin box is selected through its own `selectAll`, which covers its inner edit.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->selectAll();
}

// Only the active page is read. `current` names the widget being read, so the catch can point at
// it. For the angle that is the spin box, not its inner edit. Unchecked scale or shift rows leave
// their fields as `TTransformParams` initialises them, and the swap page reads no number at all.
bool TTransForm::ReadParams()
{
    TTransformParams p;
    QWidget* current = nullptr;
    auto read = [&current](QLineEdit* edit, QWidget* focus) {
        current = focus;
        return ReadCoordinate(edit->text());
    };
    try {
        switch (m_pages->currentIndex()) {
        case MoveScalePage:
            p.Kind = TTransformKind::MoveScale;
            if (m_scaleBox->isChecked()) {
                double* scales[3] = {&p.SX, &p.SY, &p.SZ};
                for (int i = 0; i < 3; ++i)
                    *scales[i] = read(m_scale[i], m_scale[i]);
            }
            if (m_shiftBox->isChecked()) {
                double* shifts[3] = {&p.OX, &p.OY, &p.OZ};
                for (int i = 0; i < 3; ++i)
                    *shifts[i] = read(m_shift[i], m_shift[i]);
            }
            break;
        case RotatePage:
            p.Kind = TTransformKind::Rotate;
            // The angle is typed in degrees and stored in radians, e.g. 90 gives about 1.5708.
            p.Angle = read(m_angle->Edit(), m_angle) * Radians;
            p.OX = read(m_centre[0], m_centre[0]);
            p.OY = read(m_centre[1], m_centre[1]);
            break;
        default:
            p.Kind = TTransformKind::Swap;
            break;
        }
    } catch (const EConvertError&) {
        ShowNumberError(current);
        return false;
    }
    // The schema-only flag and the schema scale are set for every kind, swap included.
    p.SchemaOnly = m_schemaOnly->isChecked();
    p.Q = SchemaPixelsPerMetre(TSchemaScale::Current());
    // `m_params` changes only after every number on the page parsed, so a failed OK leaves the
    // earlier params.
    m_params = p;
    return true;
}

void TTransForm::done(int result)
{
    // The page and bounds are kept for any way out: OK, Cancel or closing the window.
    Remembered.Keep(this, m_pages->currentIndex());
    QDialog::done(result);
}

// ---- the run ---------------------------------------------------------------------

bool ApplyTransform(IDocumentWindow& document, bool wholeMine, const TTransformParams& params)
{
    TMine& mine = document.Mine();
    // Targets are the whole mine or a set built around the document's current node. When
    // `TransformNodes` reports nothing done, the document is neither modified nor redrawn.
    if (!TransformNodes(mine, TransformTargets(mine, wholeMine, document.GetCurrentUzel()), params))
        return false;
    document.SetModified(true);
    document.State().NotifyViewsChanged(vcGrids | vcSchemaExtents | vc3D);
    return true;
}

bool ShowTransformDialog(IDocumentWindow& document)
{
    TTransForm form(document, ModalParent(document.DialogParent()));
    if (form.exec() != QDialog::Accepted)
        return false;
    // The dialog reports OK even when `ApplyTransform` found no node to move.
    ApplyTransform(document, form.WholeMine(), form.Params());
    return true;
}

void TEditorsLibrary::Transform(IFrameWindow&, IDocumentWindow& document)
{
    ShowTransformDialog(document);
}
