#pragma once
// The results page of a document window: the sections of the water network
// with their calculated values, the cranes that need a throttle washer and
// the cranes short of pressure. The three tables answer from the document's
// result lists, which stay absent in this program unless something injects
// them; then each table shows its header and one blank row.
#include "app/ports/DocumentWindow.h"
#include "model/base/Types.h"
#include "model/document/ColumnModel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>

class IDocumentWindow;
class QLabel;
class QMenu;
class QPainter;
class TBranch;
class TCanvas;
class TConfig;
class TCrane;
class TDevice;
class THydroBranch;
class TInfoDeviceList;
class TMineObject;
class TWaterPipePart;

// Draws a device's symbol centred at a point.
using TGlyphPainter = std::function<void(TCanvas& canvas, const TDevice& device, TPoint at)>;

struct TResultsPageServices {
    // Fonts, colours and the units option; the program settings by default.
    const TConfig* Settings = nullptr;
    // Runs one of the frame window's actions by name (the sort actions).
    std::function<void(const QString& action)> RunAction;
    // The device symbols in the number columns; by default the device's
    // own symbol at scale 1 with a black pen one pixel wide.
    TGlyphPainter DrawGlyph;
    // "Перейти на схему" of the tables' popup menu.
    std::function<void()> ShowOnSchema;
};

// The sort action of a result column's quantity; empty for the head loss.
QString ResultSortAction(int param);
QString WasherSortAction(int column);
QString LowerSortAction(int column);

// Section rows: one per row of the list, a single blank row without any;
// columns are the visible result records in array order.
class THydroBranchModel : public QAbstractTableModel {
public:
    explicit THydroBranchModel(IDocumentWindow& document, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row of table row `row`; null for the blank row.
    const THydroBranch* Row(int row) const;
    bool ListExists() const;
    bool HasRows() const;
    // The record shown in column `column`; -1 when none.
    int RecordIndex(int column) const;
    const TColumnInfo* Record(int column) const;
    void SetShowDims(bool value) { m_showDims = value; }
    void Reset();

private:
    void MapColumns();

    IDocumentWindow& m_document;
    std::vector<int> m_columns; // visible record indices
    bool m_showDims = true;
};

// Cranes of the washer or pressure-shortage list.
class TCraneTableModel : public QAbstractTableModel {
public:
    enum TKind { Washers, Lowers };
    TCraneTableModel(IDocumentWindow& document, TKind kind, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TInfoDeviceList* List() const;
    bool HasRows() const;
    TCrane* Crane(int row) const;
    TKind Kind() const { return m_kind; }
    void Reset();

private:
    IDocumentWindow& m_document;
    TKind m_kind;
};

// Header sections drawn as raised cells in the fixed colour.
class TGridHeaderView : public QHeaderView {
public:
    TGridHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);
    QFont CellFont;
    // A thickness the page fixed is the hint, without measuring the texts
    // of the sections.
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// Paints the data cells of the three tables.
class TResultCellDelegate : public QStyledItemDelegate {
public:
    TResultCellDelegate(QTableView* view, const TResultsPageServices& services);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void PaintSectionCell(QPainter& p, const QRect& rect, const QModelIndex& index,
                          const THydroBranchModel& model) const;
    void PaintCraneCell(QPainter& p, const QRect& rect, const QModelIndex& index,
                        const TCraneTableModel& model) const;

    QTableView* m_view;
    const TResultsPageServices& m_services;
};

class TResultsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int FixedColumnWidth = 28;
    static constexpr int TitleHeight = 19;
    static constexpr int RightPanelWidth = 213;
    static constexpr int LowersPanelHeight = 200;
    static constexpr int WasherWidths[7] = {34, 57, 57, 63, 63, 66, 72};
    static constexpr int LowerWidths[3] = {36, 55, 66};

    TResultsPage(IDocumentWindow& document, TResultsPageServices services = {}, QWidget* parent = nullptr);
    ~TResultsPage() override;

    QTableView* HydroBranchGrid() const { return m_hydroGrid; }
    QTableView* WashersGrid() const { return m_washersGrid; }
    QTableView* LowersGrid() const { return m_lowersGrid; }
    QLabel* NetworkTitle() const { return m_networkTitle; }
    QLabel* WashersTitle() const { return m_washersTitle; }
    QLabel* LowersTitle() const { return m_lowersTitle; }
    THydroBranchModel& HydroModel() const { return *m_hydroModel; }
    TCraneTableModel& WashersModel() const { return *m_washersModel; }
    TCraneTableModel& LowersModel() const { return *m_lowersModel; }
    QMenu* GridMenu() const { return m_menu; }
    const TConfig& Settings() const;

    // Rows and titles from the lists as they are now (after results came
    // or went).
    void UpdateRowCount();
    // Grid columns from the result records (fixed column 28), and back.
    void ApplyColumns();
    void ReadColumnWidths();
    // Header heights from the settings' font and units option.
    void SetGridRowHeights();

    // Null while the list is absent or empty.
    const THydroBranch* CurrentResultRow() const;
    TWaterPipePart* GetCurrentResultPart() const;
    TCrane* GetCurrentWasherCrane() const;
    TCrane* GetCurrentLowerCrane() const;
    // The first result row of the working becomes current; false when
    // there is none.
    bool GotoHydroBranch(const TBranch* working);
    // What "Перейти на схему" of the table whose menu opened last (the
    // sections table before any) points at: the device at which the row's
    // section starts, else its working; a crane row's crane; null without a
    // row.
    TMineObject* SchemaTarget(TSchemaObjectKind& kind) const;

private:
    void HydroBranchGridClick();
    void HeaderClicked(QTableView* grid, int section);
    void ResultColumnMoved(int logical, int oldVisual, int newVisual);
    QTableView* MakeGrid(QAbstractTableModel* model, bool fixedColumn);

    IDocumentWindow& m_document;
    TResultsPageServices m_services;
    THydroBranchModel* m_hydroModel = nullptr;
    TCraneTableModel* m_washersModel = nullptr;
    TCraneTableModel* m_lowersModel = nullptr;
    QTableView* m_hydroGrid = nullptr;
    QTableView* m_washersGrid = nullptr;
    QTableView* m_lowersGrid = nullptr;
    QLabel* m_networkTitle = nullptr;
    QLabel* m_washersTitle = nullptr;
    QLabel* m_lowersTitle = nullptr;
    QMenu* m_menu = nullptr;
    QTableView* m_menuGrid = nullptr;
    // Set while the page itself changes rows, columns or the current row.
    bool m_applying = false;
};

// Roles of the models beside the display text.
enum TResultRole {
    ResultAlignmentRole = Qt::UserRole + 1, // 0 left, 2 right
    ResultGlyphRole,                        // TDevice* to draw in the cell, or null
};
