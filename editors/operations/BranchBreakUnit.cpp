/*
 * Splits one working into pieces at up to MaxBreakUzels new nodes. The dialog holds a
 * TBranchSplitPlan that Replan rebuilds from the node count and the two numbering choices. The
 * TBreakStrip draws that plan to scale and lets the user drag its nodes, and the two grids list
 * the nodes and the resulting pieces. The number column of split rows can be typed over through
 * TNumberDelegate and SetNumberText. Every change to the plan ends in FillGrids, which rewrites
 * both grids and repaints the strip; OK runs Apply, which checks the plan, confirms, and hands it
 * to ApplyBranchSplit with hooks into the document.
 */
#include "editors/operations/BranchBreakUnit.h"

#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "app/ports/DocumentWindow.h"
#include "editors/EditorsLibrary.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/canvas/PainterCanvas.h"
#include "model/geometry/LabelRows.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Bounds shared by every opening of the dialog in this run: restored in the constructor, kept in
// done.
TDialogMemory Remembered;

constexpr TColor StripColors[3] = {0x0000FF, 0xFF0000, 0xFFFF00};
// Per water pipe index k, how many pixels above the strip's last row its line runs: 9, 5 and 1, so
// the three two-pixel lines stack without touching.
constexpr int StripPipeRise[3] = {9, 5, 1};
// Between neighbouring texts of one row.
constexpr int LabelGap = 6;
constexpr TColor NodeColor = 0x808080;
constexpr TColor ActiveNodeColor = 0xFF0000;
constexpr TColor ActiveTextColor = 0x800000;

QString PercentText(double position)
{
    // At or beyond either end the percentage is whole, 0 giving "0%" and 1 giving "100%"; inside,
    // it keeps one decimal, so 0.375 gives 37.5 in FormatNumber's style and a percent sign.
    if (position <= 0 || position >= 1)
        return QString::number(RoundInt(position * 100)) + QLatin1Char('%');
    return FormatNumber(position * 100, 1) + QLatin1Char('%');
}

QString MessageCaption()
{
    return QStringLiteral("Сообщение");
}

// The number column's editor: digits only; Enter keeps a whole number or
// says why not, Escape drops the edit.
class TNumberDelegate : public QStyledItemDelegate {
public:
    TNumberDelegate(TBranchBreakForm* form, QTableWidget* grid)
        : QStyledItemDelegate(grid), m_form(form), m_grid(grid)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        // The pattern admits only digits, so no sign can be typed; an empty text passes here and
        // is refused later.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
        edit->setFrame(false);
        return edit;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // Leaving the cell keeps only a good number; Enter has checked it.
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // Empty text, or digits too long for an int, fail toInt and the cell keeps its old number;
        // nothing is written to the model itself because SetNumberText refills the row.
        bool ok = false;
        text.trimmed().toInt(&ok);
        if (ok)
            m_form->SetNumberText(m_grid, index.row(), text);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter on a text that SetNumberText refuses is swallowed, so the editor stays open
            // with the error shown. An accepted Enter goes on to the base class, which commits
            // through setModelData, so SetNumberText runs a second time with the same text.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                !m_form->SetNumberText(m_grid, m_grid->currentRow(), edit->text()))
                return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TBranchBreakForm* m_form;
    QTableWidget* m_grid;
};

QTableWidget* MakeGrid(const QStringList& captions)
{
    // Made without a parent; the dialog's layout takes each grid over.
    auto* grid = new QTableWidget(0, int(captions.size()));
    grid->setHorizontalHeaderLabels(captions);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Double click, the edit key or any typed key starts editing, but only cells SetRow marks
    // editable open an editor.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

// Row `row` of a grid with its texts; only the number of an editable row
// can be selected and typed over.
void SetRow(QTableWidget* grid, int row, const QStringList& texts, bool editable)
{
    const QBrush fixed = grid->palette().brush(QPalette::Button);
    for (int c = 0; c < texts.size(); ++c) {
        // setRowCount leaves empty rows, so an item is made the first time its cell is filled and
        // reused afterwards.
        QTableWidgetItem* item = grid->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, c, item);
        }
        item->setText(texts[c]);
        item->setTextAlignment(c == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                      : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (editable && c == 0)
            flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        item->setFlags(flags);
        // Fixed rows take the palette's button brush; editable rows keep the default background.
        item->setBackground(editable ? QBrush() : fixed);
    }
}

} // namespace

// ---- the strip ----------------------------------------------------------------------------------

TBreakStrip::TBreakStrip(QWidget* parent) : QWidget(parent)
{
    // Tracking lets the hover highlight and the resize cursor follow the pointer with no button
    // held.
    setMouseTracking(true);
    // paintEvent fills its whole rect first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBreakStrip::SetPlan(TBranchSplitPlan* plan)
{
    // A new plan ends any drag or hover; a null plan leaves only the empty frame drawn.
    m_plan = plan;
    m_drag = -1;
    m_hover = -1;
    unsetCursor();
    update();
}

int TBreakStrip::XOf(double fraction) const
{
    // Maps a fraction of the working onto the inner width: with 400 pixels between the margins,
    // 0.25 lands 100 pixels in from the left margin; fractions below 0 or above 1 fall outside the
    // frame.
    return RoundInt((width() - 2 * Margin) * fraction) + Margin;
}

int TBreakStrip::NodeAt(const QPoint& point) const
{
    // Only split nodes can be picked, and only between the top and bottom edge margins.
    if (!m_plan || point.y() < EdgeMargin || point.y() > height() - EdgeMargin)
        return -1;
    int best = -1;
    // Starting just beyond PickDistance, the strict comparison keeps the nearest node within
    // PickDistance pixels, the earliest one on a tie; none in reach gives -1.
    int bestDistance = PickDistance + 1;
    for (int i = 0; i < m_plan->Count(); ++i) {
        const int d = std::abs(point.x() - XOf(m_plan->Uzels()[size_t(i)].Position));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TBreakStrip::SetHover(int index)
{
    if (index == m_hover)
        return;
    m_hover = index;
    if (index >= 0)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    update();
}

void TBreakStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press away from every node leaves m_drag at -1, so later moves only hover.
    m_drag = NodeAt(event->position().toPoint());
    if (m_drag >= 0)
        SetHover(m_drag);
}

void TBreakStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_drag >= 0 && m_plan) {
        const int w = width() - 2 * Margin;
        if (w > 0) {
            // The pointer's fraction of the inner width goes to the plan as it is, below 0 or
            // above 1 once the pointer passes the frame. The w > 0 test keeps a strip no wider
            // than its margins from dividing by zero, and PositionChanged makes the form refill
            // its grids.
            m_plan->SetPosition(m_drag, double(p.x() - Margin) / w);
            update();
            Q_EMIT PositionChanged();
        }
        return;
    }
    SetHover(NodeAt(p));
}

void TBreakStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drag = -1;
    // Hover is taken again from the release point, so the highlight stays on the node where it
    // came to rest.
    SetHover(NodeAt(event->position().toPoint()));
}

void TBreakStrip::leaveEvent(QEvent*)
{
    // During a drag the node stays highlighted after the pointer leaves the strip.
    if (m_drag < 0)
        SetHover(-1);
}

void TBreakStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    TPainterCanvas c(painter);
    const TRect frame{Margin, EdgeMargin, width() - Margin, height() - EdgeMargin};
    c.Pen = TPen{clBlack, 1, psSolid};
    c.Brush = TBrush{clWhite, bsSolid};
    c.Rectangle(frame);
    // With no plan or no working, as after Apply has split it, only the frame is drawn.
    if (!m_plan || !m_plan->Branch())
        return;
    const TBranch& working = *m_plan->Branch();
    const int lastRow = frame.Bottom - 1;
    const int textHeight = c.TextHeight(QStringLiteral("0"));

    // The water pipes that are laid, each with its devices.
    for (int k = 0; k < 3; ++k) {
        // Each laid water pipe is drawn from its begin to its end fraction, its devices as 5 by 5
        // squares outlined in the inverted colour.
        const TWaterPipe* pipe = working.Pipes().Water(k);
        if (!pipe->Present())
            continue;
        const int y = lastRow - StripPipeRise[k];
        c.Pen = TPen{StripColors[k], 2, psSolid};
        c.MoveTo(XOf(pipe->Begin()), y);
        c.LineTo(XOf(pipe->End()), y);
        c.Pen = TPen{InvertColor(StripColors[k]), 1, psSolid};
        c.Brush = TBrush{StripColors[k], bsSolid};
        for (const TMineObject* o : pipe->Devices()) {
            const int x = XOf(static_cast<const TDevice*>(o)->Position());
            c.Rectangle(x - 2, y - 2, x + 3, y + 3);
        }
    }

    // Texts of one row, each wanting to stand centred at its x, kept apart
    // where the pieces or nodes are close together.
    auto textRow = [&](const std::vector<std::pair<int, QString>>& texts, int y) {
        // Each text wants its centre at x; SpreadLabels shifts the spans to keep LabelGap between
        // them inside 1 to width − 1, and spans[i] is paired back with texts[i] for drawing.
        std::vector<TLabelSpan> spans;
        for (const auto& [x, text] : texts) {
            TLabelSpan s;
            s.Width = c.TextWidth(text);
            s.Want = x - s.Width / 2;
            spans.push_back(s);
        }
        SpreadLabels(spans, 1, width() - 1, LabelGap);
        for (size_t i = 0; i < spans.size(); ++i)
            c.TextOut(spans[i].Left, y, texts[i].second);
    };

    // The pieces: a double arrow with the length inside and the number above.
    const int arrowY = (frame.Top + frame.Bottom) / 2 - 6;
    c.Font.Color = clBlack;
    std::vector<std::pair<int, QString>> lengths, numbers;
    // There are Count + 1 pieces, the i-th from Start(i) to Finish(i); each end is pulled in one
    // pixel so the arrow stays off the node lines.
    for (int i = 0; i <= m_plan->Count(); ++i) {
        const int x1 = XOf(m_plan->Start(i)) + 1;
        const int x2 = XOf(m_plan->Finish(i)) - 1;
        c.Pen = TPen{NodeColor, 1, psSolid};
        c.MoveTo(x1, arrowY);
        c.LineTo(x2 + 1, arrowY);
        // Arrowheads only when the piece is wider than 8 pixels; shorter pieces get a plain line.
        if (x2 - x1 > 8) {
            for (int s : {-3, 3}) {
                c.MoveTo(x1, arrowY);
                c.LineTo(x1 + 5, arrowY + s);
                c.MoveTo(x2, arrowY);
                c.LineTo(x2 - 5, arrowY + s);
            }
        }
        const int middle = (x1 + x2) / 2;
        lengths.emplace_back(middle, FormatNumber(m_plan->Length(i), 1) + QStringLiteral(" м"));
        numbers.emplace_back(middle, QString::number(m_plan->Branches()[size_t(i)].Number));
    }
    // Lengths sit on a white background so they read over the arrow line; the numbers above use a
    // clear one.
    c.Brush = TBrush{clWhite, bsSolid};
    textRow(lengths, arrowY - textHeight / 2);
    c.Brush.Style = bsClear;
    textRow(numbers, arrowY - textHeight / 2 - textHeight - 1);

    // The nodes: lines across the strip, numbers above, split positions below.
    c.Brush.Style = bsClear;
    struct TNodeText {
        int X;
        int Number;
        bool Active;
        bool Split;
        double Position;
    };
    // Begin node at 0, the split nodes, end node at 1; the ends are never highlighted and carry no
    // percentage.
    std::vector<TNodeText> nodes{{XOf(0), working.BeginNumber(), false, false, 0}};
    for (int i = 0; i < m_plan->Count(); ++i) {
        const TBreakUzel& u = m_plan->Uzels()[size_t(i)];
        nodes.push_back({XOf(u.Position), u.Number, i == m_drag || i == m_hover, true, u.Position});
    }
    nodes.push_back({XOf(1), working.EndNumber(), false, false, 1});
    // Sorted by x so each label row is spread left to right, whatever order the plan holds its
    // nodes in.
    std::sort(nodes.begin(), nodes.end(), [](const TNodeText& a, const TNodeText& b) { return a.X < b.X; });
    std::vector<TLabelSpan> above, below;
    for (const TNodeText& n : nodes) {
        c.Pen = TPen{n.Active ? ActiveNodeColor : NodeColor, 1, psSolid};
        c.MoveTo(n.X, frame.Top);
        c.LineTo(n.X, frame.Bottom);
        TLabelSpan s;
        s.Width = c.TextWidth(QString::number(n.Number));
        s.Want = n.X - s.Width / 2;
        above.push_back(s);
        // Every node has a number span above, but only split nodes add a percentage span below, so
        // below is shorter and the split index walks it in step.
        if (n.Split) {
            s.Width = c.TextWidth(PercentText(n.Position));
            s.Want = n.X - s.Width / 2;
            below.push_back(s);
        }
    }
    SpreadLabels(above, 1, width() - 1, LabelGap);
    SpreadLabels(below, 1, width() - 1, LabelGap);
    size_t split = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The dragged or hovered node's line and texts take the active colours.
        c.Font.Color = nodes[i].Active ? ActiveTextColor : clBlack;
        c.TextOut(above[i].Left, frame.Top - textHeight - 2, QString::number(nodes[i].Number));
        if (nodes[i].Split)
            c.TextOut(below[split++].Left, frame.Bottom + 2, PercentText(nodes[i].Position));
    }
}

// ---- the dialog ---------------------------------------------------------------------------------

TBranchBreakForm::TBranchBreakForm(IDocumentWindow& document, TBranch& working, QWidget* parent)
    : QDialog(parent), m_document(document), m_working(working), m_messages(document.Messages()),
      m_base(BreakNumberBase(document.Mine()))
{
    setWindowTitle(QStringLiteral("Разбить ветвь"));
    SetHelpContext(this, HelpContext);

    auto* countLabel = new QLabel(QStringLiteral("Узлов &разбиения"));
    m_count = new QSpinBox;
    // Any typed count is taken and held to ten.
    m_count->setRange(0, 999999);
    m_count->setValue(0);
    countLabel->setBuddy(m_count);
    m_uzNum = new QComboBox;
    m_brNum = new QComboBox;
    for (QComboBox* box : {m_uzNum, m_brNum}) {
        box->addItems({QStringLiteral("с максимального"), QStringLiteral("свободные")});
        // Both boxes start on index 1, free numbers; index 0 numbers from the maximum.
        box->setCurrentIndex(1);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(countLabel);
    top->addWidget(m_count);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Номера узлов")));
    top->addWidget(m_uzNum);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Номера ветвей")));
    top->addWidget(m_brNum);
    top->addStretch(1);

    m_uzelGrid =
        MakeGrid({QStringLiteral("Узел"), QStringLiteral("Х"), QStringLiteral("Y"), QStringLiteral("Z")});
    m_branchGrid = MakeGrid({QStringLiteral("Ветвь"), QStringLiteral("Начал."), QStringLiteral("Конеч."),
                             QStringLiteral("Длина"), QStringLiteral("Угол")});
    for (QTableWidget* grid : {m_uzelGrid, m_branchGrid}) {
        // Only the number column gets the digit editor.
        grid->setItemDelegateForColumn(0, new TNumberDelegate(this, grid));
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    auto* grids = new QHBoxLayout;
    grids->addWidget(m_uzelGrid, 4);
    grids->addWidget(m_branchGrid, 5);

    // The panel has no layout: the strip is its child, placed by LayoutStrip on each panel resize
    // through the event filter, so it can be wider than the panel and slid along.
    m_panel = new QWidget;
    m_panel->setMinimumHeight(150);
    m_panel->installEventFilter(this);
    m_strip = new TBreakStrip(m_panel);
    m_size = new QScrollBar(Qt::Horizontal);
    // Size 0 to 100 scales the strip from one to five times the panel's width.
    m_size->setRange(0, 100);
    m_delta = new QScrollBar(Qt::Horizontal);
    // The offset range starts empty; LayoutStrip sets it.
    m_delta->setRange(0, 0);
    m_deltaLabel = new QLabel(QStringLiteral("Смещение"));
    auto* bars = new QGridLayout;
    bars->addWidget(new QLabel(QStringLiteral("Размер")), 0, 0);
    bars->addWidget(m_size, 0, 1);
    bars->addWidget(m_deltaLabel, 1, 0);
    bars->addWidget(m_delta, 1, 1);
    bars->setColumnStretch(1, 1);

    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"));
    m_help = new QPushButton(QStringLiteral("&Справка"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 2);
    layout->addWidget(m_panel, 1);
    layout->addLayout(bars);
    layout->addLayout(buttons);

    connect(m_count, &QSpinBox::valueChanged, this, [this](int value) {
        // Typing 25 sets the box back to MaxBreakUzels, which emits valueChanged once more and
        // replans with that count.
        if (value > MaxBreakUzels)
            m_count->setValue(MaxBreakUzels);
        else
            Replan();
    });
    connect(m_uzNum, &QComboBox::currentIndexChanged, this, [this] { Replan(); });
    connect(m_brNum, &QComboBox::currentIndexChanged, this, [this] { Replan(); });
    // Dragging changes only positions, so the grids are refilled without rebuilding the plan.
    connect(m_strip, &TBreakStrip::PositionChanged, this, [this] { FillGrids(); });
    connect(m_size, &QScrollBar::valueChanged, this, [this] { LayoutStrip(); });
    connect(m_delta, &QScrollBar::valueChanged, this, [this] { LayoutStrip(); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The dialog closes only when Apply succeeds; otherwise it stays open with its message
        // shown.
        if (Apply())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });

    // Default size first, so remembered bounds, when there are any, override it.
    resize(640, 520);
    Replan();
    Remembered.RestoreBounds(this);
}

TBranchBreakForm::~TBranchBreakForm() = default;

void TBranchBreakForm::Replan()
{
    const auto numbering = [](QComboBox* box) {
        return box->currentIndex() == 0 ? TBreakNumbering::FromMax : TBreakNumbering::Free;
    };
    // A fresh plan replaces the old one, so dragged positions and typed numbers are lost whenever
    // the count or a numbering choice changes; the count is capped again here.
    m_plan = TBranchSplitPlan(&m_working, std::min(m_count->value(), MaxBreakUzels), numbering(m_uzNum),
                              numbering(m_brNum), m_base);
    m_strip->SetPlan(&m_plan);
    // Node rows are the begin node, each split node and the end node; piece rows are one more than
    // the split nodes, so 2 split nodes give 4 and 3 rows.
    m_uzelGrid->setRowCount(m_plan.Count() + 2);
    m_branchGrid->setRowCount(m_plan.Count() + 1);
    FillGrids();
    // OK needs at least one split node.
    m_ok->setEnabled(m_plan.Count() > 0);
}

void TBranchBreakForm::FillGrids()
{
    auto nodeRow = [](int number, const TVector3& p) {
        return QStringList{QString::number(number), FormatNumber(p.X, 1), FormatNumber(p.Y, 1), FormatNumber(p.Z, 1)};
    };
    const auto point = [](const TUzel* u) {
        // A missing end node shows as zero coordinates.
        return u ? TVector3{u->GetX(), u->GetY(), u->GetZ()} : TVector3{};
    };
    const int n = m_plan.Count();
    // Begin and end rows are fixed; the split node rows between them are editable.
    SetRow(m_uzelGrid, 0, nodeRow(m_working.BeginNumber(), point(m_working.BeginNode())), false);
    for (int i = 0; i < n; ++i) {
        const TBreakUzel& u = m_plan.Uzels()[size_t(i)];
        SetRow(m_uzelGrid, i + 1, nodeRow(u.Number, u.Point()), true);
    }
    SetRow(m_uzelGrid, n + 1, nodeRow(m_working.EndNumber(), point(m_working.EndNode())), false);
    // Every piece shows the working's own angle.
    const QString angle = FormatNumber(m_working.Angle(), 1);
    for (int i = 0; i <= n; ++i) {
        const TBreakBranch& b = m_plan.Branches()[size_t(i)];
        SetRow(m_branchGrid, i,
               {QString::number(b.Number), QString::number(b.BeginNumber), QString::number(b.EndNumber),
                FormatNumber(m_plan.Length(i), 1) + QStringLiteral(" м"), angle},
               i > 0);
    }
    m_strip->update();
}

bool TBranchBreakForm::SetNumberText(QTableWidget* grid, int row, const QString& text)
{
    int number = 0;
    try {
        // ReadInteger's EConvertError becomes an error box and false, which keeps an Enter-started
        // edit open.
        number = ReadInteger(text);
    } catch (const EConvertError& e) {
        m_messages.Error(ProgramCaption(), e.Message());
        return false;
    }
    // Node row r from 1 to Count is split node r − 1, and piece row r in that range is passed as
    // r; with 2 split nodes, node row 2 sets split node 1. The begin and end node rows and piece
    // row 0 change nothing but still return true.
    if (grid == m_uzelGrid && row >= 1 && row <= m_plan.Count())
        m_plan.SetUzelNumber(row - 1, number);
    else if (grid == m_branchGrid && row >= 1 && row <= m_plan.Count())
        m_plan.SetBranchNumber(row, number);
    FillGrids();
    return true;
}

bool TBranchBreakForm::Apply()
{
    // Positions are checked before numbers: a node at an end gives a warning and coinciding nodes
    // an error, both leaving the dialog open for another try.
    const TBreakCheck check = m_plan.Check();
    if (check == TBreakCheck::AtEnd) {
        m_messages.Warning(MessageCaption(), BreakPositionsMessage());
        return false;
    }
    if (check == TBreakCheck::Coinciding) {
        m_messages.Error(ProgramCaption(), BreakPositionsMessage());
        return false;
    }
    // Zero split nodes has nothing to apply and shows no message.
    if (m_plan.Count() == 0)
        return false;
    if (const TBreakNumberRefusal refused = m_plan.CheckNumbers()) {
        // The refused cell is made current and focused so the user can type over it.
        QTableWidget* grid = refused.Uzel ? m_uzelGrid : m_branchGrid;
        // Node I stands in row I + 1 below the begin node; piece I in row I.
        grid->setCurrentCell(refused.Uzel ? refused.Index + 1 : refused.Index, 0);
        grid->setFocus(Qt::OtherFocusReason);
        m_messages.Error(ProgramCaption(), refused.Message);
        return false;
    }
    // A working with more than three pipes asks first, the message warning that its degassing
    // pipes will be removed.
    if (m_working.Pipes().Count() > 3 &&
        !m_messages.AskYesNo(
            QStringLiteral("Подтверждение"),
            QStringLiteral("При разбиении ветви №%1 ее дегазационные трубы будут удалены.\r\n"
                           "Продолжить?")
                .arg(m_working.Number())))
        return false;
    TBranchSplitHooks hooks;
    // The hooks let the split add workings to and remove them from the schema, and tell the
    // document when a working is freed.
    hooks.SchemaList = [this](bool add, TBranch* working, bool redraw) {
        m_document.State().SetBranchOnSchema(add, working, redraw);
    };
    hooks.Release = [this](TBranch* working) { m_document.BranchFreed(working); };
    const std::vector<TBranch*> pieces = ApplyBranchSplit(m_plan, hooks);
    // An empty result counts as failure and the dialog stays open.
    if (pieces.empty())
        return false;
    // The plan names the freed working.
    m_strip->SetPlan(nullptr);
    // New nodes and workings: rows and extents again.
    m_document.State().NotifyViewsChanged(vcGridRows | vcSchemaExtents);
    // The piece that keeps the number stands in the old working's row and
    // is taken as a click on that row takes it: current and selected.
    m_document.ShowBranchInGrid(pieces.front());
    return true;
}

void TBranchBreakForm::done(int result)
{
    // Any close, by OK, Cancel or Escape, keeps the current bounds.
    Remembered.Keep(this, 0);
    QDialog::done(result);
}

bool TBranchBreakForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the panel's resizes are handled; every event still goes on to the base class.
    if (watched == m_panel && event->type() == QEvent::Resize)
        LayoutStrip();
    return QDialog::eventFilter(watched, event);
}

void TBranchBreakForm::LayoutStrip()
{
    // Up to five times the panel's width; the offset bar only when wider.
    const int base = m_panel->width();
    // Multiplying before dividing keeps the integer scale in whole steps: a 500-pixel panel at
    // size 50 gives 500 + 500 · 4 · 50 / 100 = 1500, an excess of 1000 to slide over.
    const int width = base + base * 4 * m_size->value() / m_size->maximum();
    const int excess = std::max(0, width - base);
    {
        // setRange can clamp the offset and emit valueChanged, which would re-enter this method;
        // the blocker keeps it to one layout pass.
        const QSignalBlocker block(m_delta);
        m_delta->setRange(0, excess);
        m_delta->setPageStep(std::max(1, base));
    }
    m_delta->setEnabled(excess > 0);
    m_deltaLabel->setEnabled(excess > 0);
    // The strip is shifted left by the offset, so the slid-to part shows in the panel.
    m_strip->setGeometry(-m_delta->value(), 0, width, m_panel->height());
}

bool ShowBranchBreakDialog(IDocumentWindow& document, TBranch& working)
{
    TBranchBreakForm form(document, working, ModalParent(document.DialogParent()));
    // True only after Apply succeeded, since only that path accepts.
    return form.exec() == QDialog::Accepted;
}

bool BreakCurrentBranch(IDocumentWindow& document)
{
    TBranch* working = document.GetCurrentBranch();
    // No current working returns false without a message.
    if (!working)
        return false;
    // Both end nodes are needed, since the grids and the split positions are read between them.
    if (!working->BeginNode() || !working->EndNode()) {
        document.Messages().Error(
            ProgramCaption(),
            QStringLiteral("Для разбиения ветви необходимо указать ее начальный и конечный узлы"));
        return false;
    }
    return ShowBranchBreakDialog(document, *working);
}

void TEditorsLibrary::BranchBreak(IFrameWindow&, IDocumentWindow& document)
{
    // The result is not used; any message has already been shown.
    BreakCurrentBranch(document);
}
