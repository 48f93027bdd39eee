#include "printing/ProgressForm.h"

#include "app/common/WindowFurniture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

constexpr int LabelLeft = 18;
constexpr int LabelTop = 24;

QPointer<TProgressForm> TheForm;
constexpr int PaintEveryMs = 25;
QElapsedTimer SincePaint;

} // namespace

TProgressForm::TProgressForm()
    : QWidget(ModalParent(ToolWindowOwner()), Qt::Tool | Qt::FramelessWindowHint),
      m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("ProgressForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown while the report is laid out; it never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setObjectName(QStringLiteral("MessageLabel"));
    m_label->move(LabelLeft, LabelTop);
    // One push here and one pop in the destructor: the overrides of others
    // stay as they are.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_workArea = screen->availableGeometry();
}

TProgressForm::~TProgressForm()
{
    QGuiApplication::restoreOverrideCursor();
}

void TProgressForm::FitAndCenter()
{
    const QString& text = m_label->text();
    const int advance = text.contains(u'\n') ? -1 : m_label->fontMetrics().horizontalAdvance(text);
    if (advance < 0 || advance != m_fittedAdvance)
        m_label->adjustSize();
    m_fittedAdvance = advance;
    const int w = m_label->width() + 2 * LabelLeft;
    const int h = m_label->height() + 2 * LabelTop;
    resize(w, h);
    const QRect& a = m_workArea;
    move((a.left() + a.left() + a.width() - w) / 2, (a.top() + a.top() + a.height() - h) / 2);
}

void TProgressForm::paintEvent(QPaintEvent*)
{
    // The raised edge of a dialog frame, since the window has none of its own.
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void ShowProgress(const QString& Text)
{
    if (!TheForm)
        TheForm = new TProgressForm();
    TProgressForm* form = TheForm;
    form->MessageLabel()->setText(Text);
    form->FitAndCenter();
    if (!form->isVisible()) {
        form->show();
    } else if (!SincePaint.isValid() || SincePaint.elapsed() >= PaintEveryMs) {
        // The work runs on this thread: paint the new text now.
        form->repaint();
        SincePaint.start();
    } else {
        // Pages come faster than anyone reads them: painted with the next
        // events let through, or by a later call.
        form->update();
    }
}

void HideProgress()
{
    // Freed at once, so the cursor is the arrow again when this returns.
    delete TheForm.data();
}

TProgressForm* ProgressForm()
{
    return TheForm;
}
