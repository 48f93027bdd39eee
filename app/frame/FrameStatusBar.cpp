/*
 * Draws the frame's status bar itself: six fixed-width bevelled panels, or one hint panel across
 * the bar, with a progress bar child placed over panel 4. Long operations drive it through
 * StartProgress, SetStatusText, SetProgress or StepProgress and EndProgress. These run without the
 * event loop, so text and bar repaint at once rather than through update(). Bar repaints are
 * throttled to a new percentage or ProgressRepaintMs. While an operation runs, its status text
 * replaces panel 5's own text, which is kept and returns at EndProgress.
 */
#include "app/frame/FrameStatusBar.h"

#include "app/common/ControlUtils.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <climits>

TProgressBar::TProgressBar(QWidget* parent) : QWidget(parent)
{
    // The bar is not marked opaque: the style's drawing need not cover every pixel, so what lies
    // behind shows where it doesn't.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TProgressBar::SetRange(int min, int max)
{
    FMin = min;
    // A max below min collapses the range to min..min, e.g. SetRange(10, 5) gives 10..10, whose
    // Percent is 0.
    FMax = std::max(min, max);
    // The old position is pulled into the new range.
    FPosition = std::clamp(FPosition, FMin, FMax);
}

void TProgressBar::SetPosition(int position)
{
    FPosition = std::clamp(position, FMin, FMax);
}

int TProgressBar::Percent() const
{
    // The span is taken in 64 bits because INT_MIN..INT_MAX would overflow int.
    const qint64 span = qint64(FMax) - FMin;
    if (span <= 0)
        return 0;
    // Truncates: 0..200 at 150 gives 75, 0..3 at 2 gives 66.
    return int((qint64(FPosition) - FMin) * 100 / span);
}

void TProgressBar::paintEvent(QPaintEvent*)
{
    ++FPaints;
    QPainter p(this);
    QStyleOptionProgressBar opt;
    opt.initFrom(this);
    // The style draws from ints; a wide range is drawn as per-mille.
    opt.minimum = 0;
    opt.maximum = 1000;
    const qint64 span = qint64(FMax) - FMin;
    // E.g. 0..3 at 1 draws 333 of 1000; an empty span draws an empty bar.
    opt.progress = span > 0 ? int((qint64(FPosition) - FMin) * 1000 / span) : 0;
    opt.textVisible = false;
    opt.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_ProgressBar, &opt, &p, this);
}

TFrameStatusBar::TFrameStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    // The panel widths are made for the classic 8-point interface font.
    setFont(ClassicInterfaceFont());
    FBar = new TProgressBar(this);
    FBar->hide();
    FSinceRepaint.start();
}

void TFrameStatusBar::SetPanelText(int panel, const QString& text)
{
    // Out-of-range panels and unchanged text return early, so nothing repaints needlessly.
    if (panel < 0 || panel >= PanelCount || FTexts[size_t(panel)] == text)
        return;
    FTexts[size_t(panel)] = text;
    // While an operation's text covers panel 5, that panel's own text is only stored and shows
    // again at EndProgress.
    if (!(panel == StatusPanel && FOperation))
        update();
}

QString TFrameStatusBar::PanelText(int panel) const
{
    if (panel < 0 || panel >= PanelCount)
        return {};
    if (panel == StatusPanel && FOperation)
        return FOperationText;
    return FTexts[size_t(panel)];
}

QRect TFrameStatusBar::PanelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidths[size_t(i)];
    int width = PanelWidths[size_t(panel)];
    // E.g. in a 600-pixel bar the last panel starts at 495 and is 105 wide rather than 50.
    if (panel == PanelCount - 1)
        width = std::max(width, this->width() - left);
    return QRect(left, 0, width, height());
}

Qt::Alignment TFrameStatusBar::PanelAlignment(int panel) const
{
    return (panel >= 1 && panel <= 3) ? Qt::AlignHCenter : Qt::AlignLeft;
}

void TFrameStatusBar::SetSimpleText(const QString& text)
{
    FSimpleText = text;
    SetSimplePanel(!text.isEmpty());
    update();
}

void TFrameStatusBar::SetSimplePanel(bool simple)
{
    if (FSimple == simple)
        return;
    FSimple = simple;
    update();
}

void TFrameStatusBar::StartProgress(const QString& text, int min, int step, int max)
{
    // The wait cursor is pushed once however often StartProgress runs, so the single restore in
    // EndProgress balances it.
    if (!FWaitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FWaitCursor = true;
    }
    // Only stored for ProgressStep; StepProgress moves by its own delta.
    FStep = step;
    FBar->SetRange(min, max);
    FBar->SetPosition(min);
    FRunning = true;
    // The baseline percentage and timer restart here, so the first move repaints only on a new
    // percentage or after ProgressRepaintMs.
    FShownPercent = FBar->Percent();
    FSinceRepaint.restart();
    if (!FSimple)
        FBar->show();
    SetStatusText(text);
    FBar->repaint();
}

void TFrameStatusBar::SetStatusText(const QString& text)
{
    FOperation = true;
    FOperationText = text;
    // Operations run without the event loop: paint now.
    repaint();
}

void TFrameStatusBar::SetProgress(int position)
{
    MoveProgress(position);
}

void TFrameStatusBar::StepProgress(int delta)
{
    // Summed in 64 bits and clamped to int; the bar then clamps it to its own range.
    MoveProgress(int(std::clamp<qint64>(qint64(FBar->Position()) + delta, INT_MIN, INT_MAX)));
}

void TFrameStatusBar::MoveProgress(int position)
{
    const int before = FBar->Position();
    FBar->SetPosition(position);
    // A position that doesn't move, such as a step past the maximum, costs nothing.
    if (FBar->Position() == before)
        return;
    const int percent = FBar->Percent();
    // E.g. over 0..10000 in steps of 1 the percentage changes every 100 steps; between those
    // changes the bar repaints at most once per 50 ms.
    if (percent == FShownPercent && FSinceRepaint.elapsed() < ProgressRepaintMs)
        return;
    FShownPercent = percent;
    FSinceRepaint.restart();
    FBar->repaint();
}

void TFrameStatusBar::EndProgress()
{
    FBar->hide();
    FRunning = false;
    // The panel shows its own text again (the selection's length).
    FOperation = false;
    FOperationText.clear();
    update();
    if (FWaitCursor) {
        QApplication::restoreOverrideCursor();
        FWaitCursor = false;
    }
}

QSize TFrameStatusBar::sizeHint() const
{
    int w = 0;
    for (int pw : PanelWidths)
        w += pw;
    // The panel widths sum to 545; the height is 19 or the font's height plus 6, whichever is
    // larger.
    return QSize(w, std::max(19, fontMetrics().height() + 6));
}

QSize TFrameStatusBar::minimumSizeHint() const
{
    // Width 0 lets the frame narrow past the panels, which are then clipped at the right edge.
    return QSize(0, sizeHint().height());
}

void TFrameStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    // Shadow on top and left, light on bottom and right: a sunken panel.
    auto bevel = [&](const QRect& r) {
        p.setPen(shadow);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    p.setPen(palette().color(QPalette::WindowText));
    if (FSimple) {
        const QRect r = rect().adjusted(0, 2, -1, -1);
        bevel(r);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, FSimpleText);
        return;
    }
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = PanelRect(i).adjusted(0, 2, -1, -1);
        bevel(r);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = r.adjusted(1, 0, -1, 0);
        p.drawText(textRect, int(PanelAlignment(i) | Qt::AlignVCenter),
                   fontMetrics().elidedText(PanelText(i), Qt::ElideRight, textRect.width()));
    }
}

void TFrameStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    PlaceProgressBar();
}

void TFrameStatusBar::PlaceProgressBar()
{
    int left = 4;
    for (int i = 0; i < ProgressPanel; ++i)
        left += PanelWidths[size_t(i)];
    // Panels 0 to 3 take 395 pixels, so the bar sits at x 399, 94 wide, 4 pixels below the top.
    FBar->setGeometry(left, 4, PanelWidths[ProgressPanel] - 6, std::max(0, height() - 6));
}
