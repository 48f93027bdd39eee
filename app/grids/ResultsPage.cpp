/*
 * Lays out the results page: a grid of per-section hydraulic results on the left, and stacked
 * grids of washers and of pressure-shortfall points on the right. Each grid is a read-only
 * QTableView over a thin model that reads the document's result lists on every call, and one
 * delegate draws every cell through the model's canvas drawing code. The section model maps grid
 * columns to the visible column records. Header clicks become named sort actions run through the
 * page's services. Column moves and widths are written back into those records. The m_applying
 * flag separates moves made by the page itself from moves made by the user.
 */
#include "app/grids/ResultsPage.h"

#include "app/ports/DocumentWindow.h"
#include "model/base/ModelText.h"
#include "model/base/Utils.h"
#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultLists.h"
#include "model/results/ResultValues.h"
#include "model/settings/Config.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

#include <array>

namespace {

// System colours of the grids, as Windows numbers them.
constexpr TColor SysBtnFace = 0xFF00000F;
constexpr TColor SysWindow = 0xFF000005;
constexpr TColor SysWindowText = 0xFF000008;
constexpr TColor SysHighlight = 0xFF00000D;
constexpr TColor SysHighlightText = 0xFF00000E;
constexpr TColor SysActiveCaption = 0xFF000002;
constexpr TColor SysCaptionText = 0xFF000009;

// Turns Qt's inclusive rectangle into a TRect whose right and bottom lie one past the last pixel;
// QRect(10, 5, 20, 8) becomes {10, 5, 30, 13}.
TRect CellRect(const QRect& r)
{
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Built once, on first use, from an empty environment; used only when neither the page's services
// nor the global Config supply settings.
const TConfig& FallbackSettings()
{
    static const TConfig config(TConfigEnvironment{});
    return config;
}

} // namespace

// ---- actions ----------------------------------------------------------------

QString ResultSortAction(int param)
{
    // Indexed by the record's Param. The null last slot, like any Param outside the table, gives
    // an empty name, and HeaderClicked then runs nothing.
    static const std::array<const char*, 17> names = {
        "actHBranchesByNum", "actHBranchesBySNum", "actHBranchesByENum", "actHBranchesByL",
        "actHBranchesByK", "actHBranchesByLK", "actHBranchesByAngle", "actHBranchesByQ",
        "actHBranchesByV", "actHBranchesByD", "actHBranchesBy100i", "actHBranchesByR",
        "actHBranchesByDZ", "actHBranchesByH1", "actHBranchesByH2", "actHBranchesByRemark",
        nullptr,
    };
    return param >= 0 && param < int(names.size()) && names[param] ? QLatin1String(names[param])
                                                                    : QString();
}

QString WasherSortAction(int column)
{
    static const std::array<const char*, 7> names = {
        "actWashersByNum", "actWashersByP", "actWashersByP", "actWashersByDiam",
        "actWashersByDeltaPress", "actWashersPAfter", "actWashersByFactD",
    };
    // Indexed by the grid column rather than by a Param, since the washer grid has fixed columns;
    // any other column gives an empty name.
    return column >= 0 && column < 7 ? QLatin1String(names[column]) : QString();
}

QString LowerSortAction(int column)
{
    static const std::array<const char*, 3> names = {"actLowerByNum", "actLowerByP", "actLowerByP"};
    return column >= 0 && column < 3 ? QLatin1String(names[column]) : QString();
}

// ---- section rows -------------------------------------------------------------

THydroBranchModel::THydroBranchModel(IDocumentWindow& document, QObject* parent)
    : QAbstractTableModel(parent), m_document(document)
{
    // The columns must be mapped here, because the views ask columnCount as soon as the model is
    // set on them.
    MapColumns();
}

void THydroBranchModel::MapColumns()
{
    // Stores the record index of each visible record, in record order. Grid column c shows the
    // record at m_columns[c], so a hidden record takes up no grid column.
    m_columns.clear();
    const TColumnArray& cols = m_document.Columns(TColumnGroup::HydroBranch);
    for (int i = 0; i < cols.Count(); ++i)
        if (cols[i].Visible)
            m_columns.push_back(i);
}

void THydroBranchModel::Reset()
{
    // The reset wraps the remapping, so attached views drop their cached columns and read the new
    // count.
    beginResetModel();
    MapColumns();
    endResetModel();
}

bool THydroBranchModel::ListExists() const
{
    return m_document.Results().HydroBranches() != nullptr;
}

bool THydroBranchModel::HasRows() const
{
    const THydroBranchList* list = m_document.Results().HydroBranches();
    return list && list->Count() > 0;
}

const THydroBranch* THydroBranchModel::Row(int row) const
{
    const THydroBranchList* list = m_document.Results().HydroBranches();
    return list && row >= 0 && row < list->Count() ? list->GetItem(row) : nullptr;
}

int THydroBranchModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const THydroBranchList* list = m_document.Results().HydroBranches();
    // With no list, or an empty one, one placeholder row is reported so the grid still shows an
    // empty row; data and the delegate treat it as blank by checking HasRows.
    return list && list->Count() > 0 ? list->Count() : 1;
}

int THydroBranchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int THydroBranchModel::RecordIndex(int column) const
{
    // Gives -1 for a column outside the mapping, which makes Record return null.
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)] : -1;
}

const TColumnInfo* THydroBranchModel::Record(int column) const
{
    const int i = RecordIndex(column);
    return i < 0 ? nullptr : &m_document.Columns(TColumnGroup::HydroBranch)[i];
}

QVariant THydroBranchModel::data(const QModelIndex& index, int role) const
{
    const TColumnInfo* rec = Record(index.column());
    // Without this check, the placeholder row 0 of an empty list would fall through to Row. Row
    // gives null anyway, but the check keeps all blank-row cases on one path.
    const THydroBranch* row = HasRows() ? Row(index.row()) : nullptr;
    if (!rec)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (!row)
            return QString();
        // The remark column shows the working's own remark text rather than a computed value, and
        // stays empty for a section with no branch.
        if (rec->Param == hbpRemark)
            return row->Branch() ? row->Branch()->Remark() : QString();
        return FormatFixed(GetHydroBranchParam(*row, rec->Param), rec->Decimals);
    // The placeholder row asks for alignment 0, so its empty text is not laid out like a number.
    case ResultAlignmentRole: return row ? rec->Alignment : 0;
    case ResultGlyphRole: {
        // Only the start-node and end-node number columns carry a device, for the delegate to draw
        // its glyph. The pointer travels as void*, and PaintSectionCell casts it back.
        TDevice* d = !row                     ? nullptr
                     : rec->Param == hbpNumS ? row->StartDevice()
                     : rec->Param == hbpNumE ? row->EndDevice()
                                             : nullptr;
        return QVariant::fromValue(static_cast<void*>(d));
    }
    default: return {};
    }
}

QVariant THydroBranchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Vertical sections get an empty caption, so the row header shows no row numbers.
    if (orientation == Qt::Vertical)
        return QString();
    const TColumnInfo* rec = Record(section);
    if (!rec)
        return {};
    // With dimensions shown, the units line is appended below the caption. SetGridRowHeights gives
    // the header room for it.
    return m_showDims ? rec->Caption + rec->UnitsLine : rec->Caption;
}

// ---- crane tables ------------------------------------------------------------------

TCraneTableModel::TCraneTableModel(IDocumentWindow& document, TKind kind, QObject* parent)
    : QAbstractTableModel(parent), m_document(document), m_kind(kind)
{
}

const TInfoDeviceList* TCraneTableModel::List() const
{
    return m_kind == Washers ? m_document.Results().Washers() : m_document.Results().Lowers();
}

bool TCraneTableModel::HasRows() const
{
    const TInfoDeviceList* list = List();
    return list && list->Count() > 0;
}

TCrane* TCraneTableModel::Crane(int row) const
{
    const TInfoDeviceList* list = List();
    if (!list || row < 0 || row >= list->Count())
        return nullptr;
    // An item of the list that is not a crane gives null here, and data then shows an empty cell
    // for that row.
    return dynamic_cast<TCrane*>(list->GetItem(row));
}

void TCraneTableModel::Reset()
{
    // There are no columns to remap: only the row count may change, and views pick it up from the
    // reset.
    beginResetModel();
    endResetModel();
}

int TCraneTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (HasRows() ? List()->Count() : 1);
}

int TCraneTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_kind == Washers ? WasherColumnCount : LowerColumnCount);
}

QVariant TCraneTableModel::data(const QModelIndex& index, int role) const
{
    // Every crane cell, the placeholder row included, is drawn with alignment 0.
    if (role == ResultAlignmentRole)
        return 0;
    if (role != Qt::DisplayRole)
        return {};
    const TCrane* crane = HasRows() ? Crane(index.row()) : nullptr;
    if (!crane)
        return QString();
    return m_kind == Washers ? WasherCellText(*crane, index.column())
                             : LowerCellText(*crane, index.column());
}

QVariant TCraneTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_kind == Washers ? WasherHeader(section) : LowerHeader(section);
}

// ---- header ----------------------------------------------------------------------

TGridHeaderView::TGridHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize TGridHeaderView::sizeHint() const
{
    // When setFixedHeight or setFixedWidth has pinned the header, that size is reported as the
    // hint, so the table lays out the header at exactly that size rather than the computed one.
    if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
        return {length(), maximumHeight()};
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
        return {maximumWidth(), length()};
    return QHeaderView::sizeHint();
}

void TGridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString()
                                 : QString();
    // Grid lines between cells: the cell is one pixel short on the right and
    // bottom, as in the data area.
    painter->fillRect(rect, palette().color(QPalette::Mid));
    TPainterCanvas canvas(*painter);
    // CellFont is set by SetGridRowHeights, so header text uses the same font that the row heights
    // were measured with.
    AssignQFont(canvas.Font, CellFont);
    canvas.Font.Color = SysWindowText;
    canvas.Brush.Color = SysBtnFace;
    DrawHeaderCell(canvas, CellRect(rect.adjusted(0, 0, -2, -2)), text, false);
    painter->restore();
}

// ---- data cells ---------------------------------------------------------------------

TResultCellDelegate::TResultCellDelegate(QTableView* view, const TResultsPageServices& services)
    : QStyledItemDelegate(view), m_view(view), m_services(services)
{
}

void TResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    painter->save();
    // Dispatches on the model's type; an index of any other model is not painted at all.
    if (auto* hm = dynamic_cast<const THydroBranchModel*>(index.model()))
        PaintSectionCell(*painter, option.rect, index, *hm);
    else if (auto* cm = dynamic_cast<const TCraneTableModel*>(index.model()))
        PaintCraneCell(*painter, option.rect, index, *cm);
    painter->restore();
}

void TResultCellDelegate::PaintSectionCell(QPainter& p, const QRect& rect, const QModelIndex& index,
                                           const THydroBranchModel& model) const
{
    // Settings are resolved in the same order as in TResultsPage::Settings: the page's own
    // settings, then the global Config, then the built-in defaults.
    const TConfig& cfg = m_services.Settings ? *m_services.Settings
                         : Config           ? *Config
                                            : FallbackSettings();
    const bool hasRows = model.HasRows();
    const int current = m_view->currentIndex().row();
    const TCellStyle* style = nullptr;
    // The current-cell style covers the whole current row, since only the row is compared, not the
    // column.
    if (hasRows && index.row() == current) {
        style = &cfg.CurCell;
    } else if (model.ListExists()) {
        style = &cfg.DataCell;
        const THydroBranch* cur = hasRows ? model.Row(current) : nullptr;
        const THydroBranch* row = hasRows ? model.Row(index.row()) : nullptr;
        // Other rows that belong to the same working as the current row get the selection style.
        // Several result sections can share one branch, so moving the current row can restyle rows
        // far from it; HydroBranchGridClick repaints the whole viewport for this reason.
        if (cur && row && row->Branch() == cur->Branch())
            style = &cfg.SelCell;
    }
    TPainterCanvas canvas(p);
    canvas.Font.Name = cfg.Font;
    canvas.Font.SetSize(std::max(1, cfg.Fontsize));
    canvas.Font.Style = style ? style->Style : 0;
    canvas.Font.Color = style ? style->FontColor : SysBtnFace;
    // With no list at all, style stays null and the cell is painted in the button-face colour, as
    // an empty area.
    canvas.Brush.Color = style ? style->Background : SysBtnFace;
    const bool focused = hasRows && m_view->hasFocus() && m_view->currentIndex() == index;
    DrawTextCell(canvas, CellRect(rect), hasRows ? index.data(Qt::DisplayRole).toString() : QString(),
                 focused, hasRows ? index.data(ResultAlignmentRole).toInt() : 0);
    if (auto* device = static_cast<TDevice*>(index.data(ResultGlyphRole).value<void*>());
        device && m_services.DrawGlyph) {
        // The glyph is centred 10 pixels left of the cell's right edge and midway down: top 40 and
        // height 19 give y = (80 + 19) / 2 = 49.
        const TPoint at{rect.left() + rect.width() - 10, (2 * rect.top() + rect.height()) / 2};
        m_services.DrawGlyph(canvas, *device, at);
    }
}

void TResultCellDelegate::PaintCraneCell(QPainter& p, const QRect& rect, const QModelIndex& index,
                                         const TCraneTableModel& model) const
{
    const bool hasRows = model.HasRows();
    // The highlight covers the whole current row, and is skipped on the placeholder row of an
    // empty list.
    const bool current = hasRows && index.row() == m_view->currentIndex().row();
    TPainterCanvas canvas(p);
    AssignQFont(canvas.Font, m_view->font());
    canvas.Font.Color = current ? SysHighlightText : SysWindowText;
    // Rows of an existing list get the window colour; when there is no list, the area is painted
    // in the button-face colour.
    canvas.Brush.Color = current ? SysHighlight : model.List() ? SysWindow : SysBtnFace;
    const bool focused = current && m_view->hasFocus() && m_view->currentIndex() == index;
    DrawTextCell(canvas, CellRect(rect), index.data(Qt::DisplayRole).toString(), focused, 0);
}

// ---- the page --------------------------------------------------------------------------

TResultsPage::TResultsPage(IDocumentWindow& document, TResultsPageServices services, QWidget* parent)
    : QWidget(parent), m_document(document), m_services(std::move(services))
{
    // Without a glyph painter from the caller, devices are drawn with the symbol library at scale
    // 1 in black.
    if (!m_services.DrawGlyph)
        m_services.DrawGlyph = [](TCanvas& canvas, const TDevice& device, TPoint at) {
            DrawDeviceGlyph(device, canvas, at, 1, clBlack, 1);
        };
    m_hydroModel = new THydroBranchModel(m_document, this);
    m_washersModel = new TCraneTableModel(m_document, TCraneTableModel::Washers, this);
    m_lowersModel = new TCraneTableModel(m_document, TCraneTableModel::Lowers, this);

    m_menu = new QMenu(this);
    // The action opens for whichever grid was right-clicked last, as recorded in m_menuGrid, and
    // SchemaTarget decides from that grid what to show.
    m_menu->addAction(QStringLiteral("Перейти на схему"), this, [this] {
        if (m_services.ShowOnSchema)
            m_services.ShowOnSchema();
    });

    auto title = [](const QString& text) {
        auto* l = new QLabel(text);
        l->setFixedHeight(TitleHeight);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, ColorToQColor(SysActiveCaption));
        pal.setColor(QPalette::WindowText, ColorToQColor(SysCaptionText));
        l->setPalette(pal);
        return l;
    };
    auto stack = [](QLabel* label, QWidget* grid) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(label);
        v->addWidget(grid, 1);
        return w;
    };

    m_networkTitle = title(QStringLiteral(" Водопроводная сеть"));
    // The two crane titles stay empty until UpdateRowCount fills them in with the counts.
    m_washersTitle = title(QString());
    m_lowersTitle = title(QString());
    m_hydroGrid = MakeGrid(m_hydroModel, true);
    m_washersGrid = MakeGrid(m_washersModel, false);
    m_lowersGrid = MakeGrid(m_lowersModel, false);
    m_hydroGrid->setObjectName(QStringLiteral("HydroBranchGrid"));
    m_washersGrid->setObjectName(QStringLiteral("WashersGrid"));
    m_lowersGrid->setObjectName(QStringLiteral("LowersGrid"));
    // Only the section grid lets the user move columns; ResultColumnMoved turns a move into a
    // reorder of the column records.
    m_hydroGrid->horizontalHeader()->setSectionsMovable(true);
    for (int c = 0; c < 7; ++c)
        m_washersGrid->setColumnWidth(c, WasherWidths[c]);
    for (int c = 0; c < 3; ++c)
        m_lowersGrid->setColumnWidth(c, LowerWidths[c]);

    auto* right = new QSplitter(Qt::Vertical);
    right->setHandleWidth(4);
    right->addWidget(stack(m_washersTitle, m_washersGrid));
    auto* lowers = stack(m_lowersTitle, m_lowersGrid);
    right->addWidget(lowers);
    // The lower grid has a stretch factor of 0, so it keeps its height while the upper one takes
    // any growth; the right panel does the same inside the horizontal splitter.
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    right->setSizes({300, LowersPanelHeight});

    auto* split = new QSplitter(Qt::Horizontal);
    split->setHandleWidth(4);
    split->addWidget(stack(m_networkTitle, m_hydroGrid));
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({600, RightPanelWidth});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // A change of the section grid's current row repaints that grid and, when the user made the
    // change, points the document at the working.
    connect(m_hydroGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { HydroBranchGridClick(); });
    // The crane grids highlight the whole current row, so each change of row repaints the full
    // viewport instead of just the two cells Qt would refresh.
    for (QTableView* g : {m_washersGrid, m_lowersGrid})
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g->viewport(),
                qOverload<>(&QWidget::update));
    for (QTableView* g : {m_hydroGrid, m_washersGrid, m_lowersGrid})
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, g](int section) { HeaderClicked(g, section); });
    connect(m_hydroGrid->horizontalHeader(), &QHeaderView::sectionMoved, this,
            &TResultsPage::ResultColumnMoved);

    // Row heights and the header font come first, then the column mapping and widths, then the
    // rows and titles.
    SetGridRowHeights();
    ApplyColumns();
    UpdateRowCount();
}

TResultsPage::~TResultsPage() = default;

const TConfig& TResultsPage::Settings() const
{
    // When none of these sources supplies settings, the defaults built by FallbackSettings are
    // used.
    return m_services.Settings ? *m_services.Settings : Config ? *Config : FallbackSettings();
}

QTableView* TResultsPage::MakeGrid(QAbstractTableModel* model, bool fixedColumn)
{
    auto* grid = new QTableView;
    auto* header = new TGridHeaderView(Qt::Horizontal, grid);
    grid->setHorizontalHeader(header);
    auto* side = new TGridHeaderView(Qt::Vertical, grid);
    grid->setVerticalHeader(side);
    grid->setModel(model);
    // Every grid gets a delegate of its own, parented to the grid, which keeps the grid for
    // reading its current index and focus.
    grid->setItemDelegate(new TResultCellDelegate(grid, m_services));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    side->setSectionResizeMode(QHeaderView::Fixed);
    // The row header is used only as a fixed-width blank column, shown only on the section grid.
    side->setFixedWidth(FixedColumnWidth);
    side->setVisible(fixedColumn);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Remembers which grid asked for the menu, so SchemaTarget picks the object from that grid.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        m_menuGrid = grid;
        m_menu->popup(grid->viewport()->mapToGlobal(at));
    });
    return grid;
}

void TResultsPage::SetGridRowHeights()
{
    const TConfig& cfg = Settings();
    const QFont font = cfg.GridFont();
    // Row height is the text height of the grid font plus 6. With a text height of 13, rows are 19
    // pixels high.
    const int row = QFontMetrics(font).boundingRect(QStringLiteral("hy")).height() + 6;
    auto apply = [&](QTableView* grid, int lines, bool settingsFont) {
        auto* h = static_cast<TGridHeaderView*>(grid->horizontalHeader());
        h->CellFont = settingsFont ? font : grid->font();
        static_cast<TGridHeaderView*>(grid->verticalHeader())->CellFont = h->CellFont;
        if (settingsFont)
            grid->setFont(font);
        // With dimensions shown, the header holds `lines` text lines plus one margin of 6: with
        // rows of 19, two lines give 2 * 13 + 6 = 32 and three lines give 45. Without dimensions,
        // the header is one row high.
        h->setFixedHeight(cfg.ShowDims ? lines * (row - 6) + 6 : row);
        grid->verticalHeader()->setDefaultSectionSize(row);
        grid->verticalHeader()->setMinimumSectionSize(1);
    };
    m_hydroModel->SetShowDims(cfg.ShowDims);
    // Only the section grid takes the settings font; the crane grids keep their own, and their
    // header fonts follow it.
    apply(m_hydroGrid, 2, true);
    apply(m_washersGrid, 3, false);
    apply(m_lowersGrid, 2, false);
}

void TResultsPage::ApplyColumns()
{
    // Under m_applying, the current-row change made below only repaints the grid and is not sent
    // on to the document.
    const QScopedValueRollback<bool> quiet(m_applying, true);
    m_hydroModel->Reset();
    const TColumnArray& cols = m_document.Columns(TColumnGroup::HydroBranch);
    for (int c = 0; c < m_hydroModel->columnCount(); ++c)
        m_hydroGrid->setColumnWidth(c, cols[m_hydroModel->RecordIndex(c)].Width);
    if (m_hydroModel->HasRows())
        m_hydroGrid->setCurrentIndex(m_hydroModel->index(0, 0));
    m_hydroGrid->viewport()->update();
}

void TResultsPage::ReadColumnWidths()
{
    TColumnArray& cols = m_document.Columns(TColumnGroup::HydroBranch);
    // Writes each grid column's width back to the record shown in it; columns of hidden records
    // keep their stored width.
    for (int c = 0; c < m_hydroModel->columnCount(); ++c)
        cols[m_hydroModel->RecordIndex(c)].Width = m_hydroGrid->columnWidth(c);
}

void TResultsPage::UpdateRowCount()
{
    // The flag stays set through both resets and the moves to row 0, so none of them is reported
    // to the document as a click.
    const QScopedValueRollback<bool> quiet(m_applying, true);
    // Widths survive the reset of the rows.
    QList<int> widths;
    for (int c = 0; c < m_hydroModel->columnCount(); ++c)
        widths << m_hydroGrid->columnWidth(c);
    m_hydroModel->Reset();
    for (int c = 0; c < widths.size(); ++c)
        m_hydroGrid->setColumnWidth(c, widths[c]);
    for (TCraneTableModel* m : {m_washersModel, m_lowersModel}) {
        QTableView* grid = m == m_washersModel ? m_washersGrid : m_lowersGrid;
        QList<int> w;
        for (int c = 0; c < m->columnCount(); ++c)
            w << grid->columnWidth(c);
        m->Reset();
        for (int c = 0; c < w.size(); ++c)
            grid->setColumnWidth(c, w[c]);
        if (m->HasRows())
            grid->setCurrentIndex(m->index(0, 0));
    }
    if (m_hydroModel->HasRows())
        m_hydroGrid->setCurrentIndex(m_hydroModel->index(0, 0));

    const TInfoDeviceList* washers = m_document.Results().Washers();
    const TInfoDeviceList* lowers = m_document.Results().Lowers();
    m_washersTitle->setText(
        washers ? FormatModelText(QStringLiteral(" Дроссельные шайбы (%d шт.)"), {washers->Count()})
                : QStringLiteral(" Дроссельные шайбы"));
    m_lowersTitle->setText(
        lowers ? FormatModelText(QStringLiteral(" Недостаток давления (%d тчк.)"), {lowers->Count()})
               : QStringLiteral(" Недостаток давления"));
}

const THydroBranch* TResultsPage::CurrentResultRow() const
{
    // With only the placeholder row there is no current result, so null is returned instead of
    // asking Row.
    return m_hydroModel->HasRows() ? m_hydroModel->Row(m_hydroGrid->currentIndex().row()) : nullptr;
}

TWaterPipePart* TResultsPage::GetCurrentResultPart() const
{
    const THydroBranch* row = CurrentResultRow();
    return row ? row->Part() : nullptr;
}

TMineObject* TResultsPage::SchemaTarget(TSchemaObjectKind& kind) const
{
    // Crane grids and sections that lie on a device report Device; only a section without a device
    // reports its working as a Branch.
    kind = TSchemaObjectKind::Device;
    if (m_menuGrid == m_washersGrid)
        return GetCurrentWasherCrane();
    if (m_menuGrid == m_lowersGrid)
        return GetCurrentLowerCrane();
    const TWaterPipePart* part = GetCurrentResultPart();
    if (!part)
        return nullptr;
    if (TDevice* device = part->Device())
        return device;
    kind = TSchemaObjectKind::Branch;
    return part->Branch();
}

TCrane* TResultsPage::GetCurrentWasherCrane() const
{
    return m_washersModel->HasRows() ? m_washersModel->Crane(m_washersGrid->currentIndex().row())
                                     : nullptr;
}

TCrane* TResultsPage::GetCurrentLowerCrane() const
{
    return m_lowersModel->HasRows() ? m_lowersModel->Crane(m_lowersGrid->currentIndex().row())
                                    : nullptr;
}

bool TResultsPage::GotoHydroBranch(const TBranch* working)
{
    const THydroBranchList* list = m_document.Results().HydroBranches();
    if (!list || !working)
        return false;
    const int row = IndexOfHydroBranch(*list, working);
    if (row < 0)
        return false;
    // Keeps the column the user was in, and falls back to column 0 when the grid has no current
    // index and so reports -1.
    const int column = std::max(0, m_hydroGrid->currentIndex().column());
    // The flag keeps the row change made here from being sent back to the document through
    // HydroBranchGridClick.
    const QScopedValueRollback<bool> quiet(m_applying, true);
    m_hydroGrid->setCurrentIndex(m_hydroModel->index(row, column));
    m_hydroGrid->scrollTo(m_hydroModel->index(row, column));
    return true;
}

void TResultsPage::HydroBranchGridClick()
{
    // The repaint comes before the m_applying check, so rows styled as part of the same working
    // update after every change of row.
    m_hydroGrid->viewport()->update();
    if (m_applying)
        return;
    if (const THydroBranch* row = CurrentResultRow(); row && row->Branch())
        m_document.ShowBranchInGrid(row->Branch());
}

void TResultsPage::HeaderClicked(QTableView* grid, int section)
{
    QString action;
    if (grid == m_hydroGrid) {
        // Section is the logical column index, so the action follows the record shown there
        // wherever the user has dragged it.
        if (const TColumnInfo* rec = m_hydroModel->Record(section))
            action = ResultSortAction(rec->Param);
    } else if (grid == m_washersGrid) {
        action = WasherSortAction(section);
    } else {
        action = LowerSortAction(section);
    }
    if (!action.isEmpty() && m_services.RunAction)
        m_services.RunAction(action);
}

void TResultsPage::ResultColumnMoved(int, int oldVisual, int newVisual)
{
    // The move that this method makes itself through moveSection is blocked by the signal blocker;
    // the check covers moves made while columns are being applied.
    if (m_applying)
        return;
    const QScopedValueRollback<bool> quiet(m_applying, true);
    QHeaderView* header = m_hydroGrid->horizontalHeader();
    // The records take the new order; the header goes back to showing the
    // columns in model order.
    {
        const QSignalBlocker block(header);
        // Undoing the visual move keeps the header's visual order equal to model order, so grid
        // column c stays the c-th shown record after ApplyColumns.
        header->moveSection(newVisual, oldVisual);
    }
    // Widths are read while the old mapping still holds, so each width reaches the record it was
    // shown for before the records are reordered.
    ReadColumnWidths();
    // The moved positions are passed to ColumnMoved counted from 1; ApplyColumns then remaps the
    // columns and widths from the reordered records.
    m_document.Columns(TColumnGroup::HydroBranch).ColumnMoved(oldVisual + 1, newVisual + 1);
    ApplyColumns();
    m_document.SetModified(true);
}
