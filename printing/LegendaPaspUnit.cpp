/*
 * Edits a sheet passport: the title lines, the print switches, two signature names and a stamp
 * made of four grids whose cells map onto the T1 to T4 strings of PasportWorkCopy. FillFrom copies
 * a passport into the widgets and the working copy, and FillGrids rebuilds every grid item from
 * that copy; LayoutStampGrids must run afterwards to size the columns from centimetres and place
 * the grids against each other. Grid edits go straight into the working copy through CellText, and
 * m_filling mutes the grid handlers while the code itself changes cells. Result lays the widgets'
 * state over the working copy, and EditPasport hands it back only on OK.
 */
#include "printing/LegendaPaspUnit.h"

#include "app/common/QtMessageService.h"

#include "app/common/Help.h"
#include "app/dialogs/ImpExpResults.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "printing/LegendaUnit.h"
#include "printing/SetTextUnit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>

#include <algorithm>
#include <vector>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Help topic used both for the dialog's context and for the Help button.
constexpr int HelpContext = 120;

// One stamp table: bounds holds n+1 column edges for n columns, so a grid gets bounds.size()-1
// columns and rows.size() rows.
struct TGridShape {
    std::vector<double> bounds; // column boundaries, cm
    std::vector<int> rows; // row heights, pixels
};

// Indexed by table 0 to 3. Table 0 has edges 0, 1.7, 4.0, 5.5 and 6.55, giving four columns of
// 1.7, 2.3, 1.5 and 1.05 cm, and 11 rows of 18 px. Table 3 has three columns, matching its three
// captions.
const TGridShape Shapes[4] = {
    {{0, 1.7, 4.0, 5.5, 6.55}, std::vector<int>(11, 18)},
    {{6.55, 18.5}, {56, 37}},
    {{6.55, 13.5, 18.5}, {56, 56}},
    {{13.5, 15.4, 16.7, 18.5}, {18, 37}},
};

// Marks caption cells in item data, so FitCaptions finds them without knowing which rows hold
// captions.
constexpr int CaptionRole = Qt::UserRole + 1;

// The bold captions of all the grids stand in one size: the grids' own,
// or as much smaller as the widest of them needs to fit its narrow column
// whatever face the system puts in.
void FitCaptions(const std::array<QTableWidget*, 4>& grids)
{
    // Each caption is kept with its column's width at the time of the call, so the result depends
    // on whether the columns are already sized.
    std::vector<std::pair<QTableWidgetItem*, int>> captions; // with their column's width
    // Starts from the largest grid font, which is 8 pt after the constructor.
    double size = 0;
    for (QTableWidget* grid : grids) {
        // Null entries are skipped, since m_grids starts out all null.
        if (!grid)
            continue;
        size = std::max(size, grid->font().pointSizeF());
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (QTableWidgetItem* item = grid->item(r, c); item && item->data(CaptionRole).toBool())
                    captions.emplace_back(item, grid->columnWidth(c));
    }
    // With no captions there is nothing to fit, and front() below would have no element.
    if (captions.empty())
        return;
    // The bold face of the first caption is used, so all captions share it.
    QFont f = captions.front().first->font();
    // A font fits when every caption's text plus a 10 px margin is no wider than its column. For
    // example, text 60 px wide in a 65 px column needs 70 px, so it fails.
    const auto fits = [&](const QFont& font) {
        for (const auto& [item, width] : captions)
            if (QFontMetrics(font).horizontalAdvance(item->text()) + 10 > width)
                return false;
        return true;
    };
    f.setPointSizeF(size);
    // Shrinks in steps of 0.5 pt and stops at 5 pt even if a caption still overflows: from 8 pt
    // that is at most six steps.
    while (f.pointSizeF() > 5 && !fits(f))
        f.setPointSizeF(f.pointSizeF() - 0.5);
    // Every caption gets the final size, including those that fitted at the larger one.
    for (const auto& [item, width] : captions)
        item->setFont(f);
}

// Only the fixed header rows count as captions: row 2 of table 0 and row 0 of table 3. Every other
// cell holds editable passport text.
bool IsCaption(int table, int row)
{
    return (table == 0 && row == 2) || (table == 3 && row == 0);
}

// Only called for caption rows. The column must be below 4 for table 0 and below 3 for table 3,
// which matches the column counts in Shapes.
QString CaptionText(int table, int column)
{
    static const char* const t1[] = {"Должность", "Фамилия", "Подпись", "Дата"};
    static const char* const t4[] = {"Стадия", "Лист", "Листов"};
    return QString::fromUtf8(table == 0 ? t1[column] : t4[column]);
}

// Stored text uses CRLF, while the grid shows plain line feeds.
QString ShownText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// Normalizing first keeps an existing CRLF from becoming CR CR LF: "a\r\nb\nc" becomes "a\nb\nc"
// and then "a\r\nb\r\nc".
QString StoredText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

} // namespace

// Builds the widgets but shows no data; callers must call FillFrom and then LayoutStampGrids
// before exec, as EditPasport does.
TFormPasport::TFormPasport(TPasportServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_services(std::move(services))
{
    // A failed save or load is always told.
    m_services.Messages = &GivenMessages(m_services.Messages, "FormPasport");
    setObjectName(QStringLiteral("FormPasport"));
    setWindowTitle(QStringLiteral("Паспорт"));
    SetHelpContext(this, HelpContext);

    m_titleGroup = new QGroupBox(QStringLiteral(" Заголовок "), this);
    m_memoName = new QPlainTextEdit(m_titleGroup);
    m_memoName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoName->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_boxLayer = new QCheckBox(QStringLiteral("Пласт"), m_titleGroup);
    m_editLayer = new QLineEdit(m_titleGroup);
    m_editTime = new QLineEdit(m_titleGroup);
    auto* title = new QGridLayout(m_titleGroup);
    title->addWidget(m_memoName, 0, 0, 1, 2);
    title->addWidget(m_boxLayer, 1, 0);
    title->addWidget(m_editLayer, 1, 1);
    title->addWidget(new QLabel(QStringLiteral("Период"), m_titleGroup), 2, 0);
    title->addWidget(m_editTime, 2, 1);

    auto* printGroup = new QGroupBox(QStringLiteral(" Печатать "), this);
    m_boxZag = new QCheckBox(QStringLiteral("Заголовок"), printGroup);
    m_boxUsl = new QCheckBox(QStringLiteral("Усл. обознач."), printGroup);
    m_boxLabel = new QCheckBox(QStringLiteral("Подпись"), printGroup);
    m_boxSh = new QCheckBox(QStringLiteral("Шапка"), printGroup);
    m_btnSelect = new QPushButton(QStringLiteral("Выбрать..."), printGroup);
    auto* print = new QGridLayout(printGroup);
    print->addWidget(m_boxZag, 0, 0);
    print->addWidget(m_boxUsl, 1, 0);
    print->addWidget(m_btnSelect, 1, 1);
    print->addWidget(m_boxLabel, 2, 0);
    print->addWidget(m_boxSh, 3, 0);

    m_labelGroup = new QGroupBox(QStringLiteral(" Подпись "), this);
    m_editIngener = new QLineEdit(m_labelGroup);
    m_editNach = new QLineEdit(m_labelGroup);
    auto* label = new QGridLayout(m_labelGroup);
    label->addWidget(new QLabel(QStringLiteral("Главный инженер"), m_labelGroup), 0, 0);
    label->addWidget(m_editIngener, 0, 1);
    label->addWidget(new QLabel(QStringLiteral("Начальник ВТБ"), m_labelGroup), 1, 0);
    label->addWidget(m_editNach, 1, 1);

    m_stampGroup = new QGroupBox(QStringLiteral(" Шапка "), this);
    auto* frame = new QFrame(m_stampGroup);
    frame->setObjectName(QStringLiteral("StampFrame"));
    // One grid per stamp table, all inside one frame so that LayoutStampGrids can place them by
    // absolute geometry.
    for (int t = 0; t < 4; ++t) {
        auto* grid = new QTableWidget(int(Shapes[t].rows.size()), int(Shapes[t].bounds.size()) - 1, frame);
        grid->setObjectName(QStringLiteral("Grid%1").arg(t + 2));
        // The Tag property carries the table index.
        grid->setProperty("Tag", t);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setFrameShape(QFrame::NoFrame);
        // Table 0 cells stay on one line, which suits its 18 px rows; the other tables wrap.
        grid->setWordWrap(t != 0);
        // Typing any key starts editing a cell, so entering text needs no double-click.
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        QFont f = grid->font();
        // This 8 pt size is where FitCaptions starts.
        f.setPointSize(8);
        grid->setFont(f);
        m_grids[size_t(t)] = grid;
        // Each lambda captures t, so the shared handlers know which table sent the signal.
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, t](int row, int column, int, int) { CellChosen(t, row, column); });
        connect(grid, &QTableWidget::cellChanged, this,
                [this, t](int row, int column) { CellEdited(t, row, column); });
    }
    // A single "..." button floats over the chosen cell of tables 1 to 3. It is parented to the
    // frame so it can be moved in the frame's coordinates, and stays hidden until such a cell is
    // chosen.
    m_btnSetText = new QPushButton(QStringLiteral("..."), frame);
    m_btnSetText->setObjectName(QStringLiteral("btnSetText"));
    m_btnSetText->setFixedSize(18, 18);
    m_btnSetText->hide();
    auto* stamp = new QVBoxLayout(m_stampGroup);
    stamp->addWidget(frame);

    m_btnClear = new QPushButton(QStringLiteral("О&чистить"), this);
    m_btnLoad = new QPushButton(QStringLiteral("&Загрузить"), this);
    m_btnSave = new QPushButton(QStringLiteral("&Сохранить"), this);
    m_btnOK = new QPushButton(QStringLiteral("&ОК"), this);
    m_btnCancel = new QPushButton(QStringLiteral("О&тмена"), this);
    m_btnHelp = new QPushButton(QStringLiteral("&Справка"), this);
    m_btnOK->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_titleGroup, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(printGroup);
    right->addWidget(m_labelGroup);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnClear);
    buttons->addWidget(m_btnLoad);
    buttons->addWidget(m_btnSave);
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnHelp);
    auto* layout = new QVBoxLayout(this);
    // A dialog border: sized by its contents, not by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(m_stampGroup);
    layout->addLayout(buttons);

    // Each print switch enables or disables the controls it governs as soon as it is toggled.
    for (QCheckBox* box : {m_boxZag, m_boxUsl, m_boxLabel, m_boxSh})
        connect(box, &QCheckBox::toggled, this, [this] { EnableGroupControls(); });
    // Uses the injected legend chooser if there is one, otherwise the legend dialog in editing
    // mode with the auto-detect service.
    connect(m_btnSelect, &QPushButton::clicked, this, [this] {
        if (m_services.SelectLegend)
            m_services.SelectLegend(this);
        else
            ShowLegendForm(false, m_services.AutoDetect, this);
    });
    connect(m_btnSetText, &QPushButton::clicked, this, [this] { EditChosenCell(); });
    connect(m_btnClear, &QPushButton::clicked, this, [this] { ClearPasport(); });
    connect(m_btnLoad, &QPushButton::clicked, this, [this] { LoadPasportFile(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { SavePasportFile(); });
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHelp, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
    // Sets the initial enabled state, since all boxes start unchecked.
    EnableGroupControls();
}

// The legend switch only enables the Select button; the other three switches each enable a whole
// group.
void TFormPasport::EnableGroupControls()
{
    m_titleGroup->setEnabled(m_boxZag->isChecked());
    m_btnSelect->setEnabled(m_boxUsl->isChecked());
    m_labelGroup->setEnabled(m_boxLabel->isChecked());
    m_stampGroup->setEnabled(m_boxSh->isChecked());
}

void TFormPasport::FillFrom(const TPasport& pasport)
{
    // The title lines are shown joined by line feeds; Result splits them back the same way.
    m_memoName->setPlainText(pasport.MineName.Lines.join(QLatin1Char('\n')));
    m_boxLayer->setChecked(pasport.MineName.Layer.Enabled);
    m_editLayer->setText(pasport.MineName.Layer.Text);
    m_editTime->setText(pasport.MineName.Period);
    m_editIngener->setText(pasport.MineLabel.ChiefEngineer);
    m_editNach->setText(pasport.MineLabel.HeadVTB);
    // setChecked emits toggled only when the state changes, so the explicit call below covers the
    // case where nothing changed.
    m_boxZag->setChecked(pasport.MineName.Print);
    m_boxUsl->setChecked(pasport.PrintLegend);
    m_boxLabel->setChecked(pasport.MineLabel.Print);
    m_boxSh->setChecked(pasport.Shapka.Print);
    EnableGroupControls();
    // The working copy must be replaced before FillGrids, because the grids read their cells from
    // it.
    PasportWorkCopy = pasport;
    FillGrids();
}

TPasport TFormPasport::Result() const
{
    // Starts from the working copy, so stamp cells edited in place carry over and only the
    // widget-held fields are overwritten.
    TPasport p = PasportWorkCopy;
    p.MineName.Print = m_boxZag->isChecked();
    const QString memo = m_memoName->toPlainText();
    // An empty memo gives an empty list; splitting "" would give one empty line.
    p.MineName.Lines = memo.isEmpty() ? QStringList() : memo.split(QLatin1Char('\n'));
    p.MineName.Period = m_editTime->text();
    // The layer flag is kept only while title printing is on. Save and Load override it with the
    // box alone.
    p.MineName.Layer.Enabled = m_boxLayer->isChecked() && m_boxZag->isChecked();
    p.MineName.Layer.Text = m_editLayer->text();
    p.PrintLegend = m_boxUsl->isChecked();
    p.MineLabel.Print = m_boxLabel->isChecked();
    p.MineLabel.ChiefEngineer = m_editIngener->text();
    p.MineLabel.HeadVTB = m_editNach->text();
    p.Shapka.Print = m_boxSh->isChecked();
    return p;
}

// Maps a grid cell to its string in the working copy. Tables are stored column by column, so index
// = Rows * column + row; for example, table 0 row 3 column 2 is T1[2 * T1Rows + 3]. Table 1 has
// one column, so the row alone is used. Callers pass only tables 0 to 3, because the pointer is
// dereferenced.
QString* TFormPasport::CellText(int table, int row, int column)
{
    TShapka& s = PasportWorkCopy.Shapka;
    switch (table) {
    case 0:
        return &s.T1[size_t(TShapka::T1Rows * column + row)];
    case 1:
        return &s.T2[size_t(row)];
    case 2:
        return &s.T3[size_t(TShapka::T3Rows * column + row)];
    case 3:
        return &s.T4[size_t(TShapka::T4Rows * column + row)];
    default:
        return nullptr;
    }
}

void TFormPasport::FillGrids()
{
    // setItem emits cellChanged; the flag keeps CellEdited from writing the new items back and
    // warning.
    m_filling = true;
    for (int t = 0; t < 4; ++t) {
        QTableWidget* grid = m_grids[size_t(t)];
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                // Every cell gets a fresh item, replacing the old one.
                auto* item = new QTableWidgetItem;
                // Caption cells are bold, centred, marked with CaptionRole, and enabled but
                // neither selectable nor editable.
                if (IsCaption(t, r)) {
                    item->setText(CaptionText(t, c));
                    QFont f = grid->font();
                    f.setBold(true);
                    item->setFont(f);
                    item->setData(CaptionRole, true);
                    item->setFlags(Qt::ItemIsEnabled);
                    item->setTextAlignment(Qt::AlignCenter);
                } else {
                    // Data cells show the working copy's text with CRLF turned into line feeds.
                    item->setText(ShownText(*CellText(t, r, c)));
                    item->setTextAlignment(t == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                  : int(Qt::AlignCenter));
                    // Only the first row of table 1 uses a larger 10 pt font.
                    if (t == 1 && r == 0) {
                        QFont f = grid->font();
                        f.setPointSize(10);
                        item->setFont(f);
                    }
                }
                grid->setItem(r, c, item);
            }
        // Clears the current cell while the flag is still set, so CellChosen ignores the change
        // and no cell stays chosen.
        grid->clearSelection();
        grid->setCurrentItem(nullptr);
    }
    // The columns may not have their final widths yet; LayoutStampGrids fits the captions again
    // once it has sized them.
    FitCaptions(m_grids);
    m_filling = false;
    // The "..." button is hidden because no cell is chosen after a refill.
    m_btnSetText->hide();
}

void TFormPasport::LayoutStampGrids()
{
    // Screen pixels per centimetre, scaled by 0.956.
    const double perCm = PixelsPerCmX * 0.956;
    QPoint at(1, 1);
    std::array<QRect, 4> placed;
    for (int t = 0; t < 4; ++t) {
        QTableWidget* grid = m_grids[size_t(t)];
        const std::vector<double>& b = Shapes[t].bounds;
        int width = 0;
        for (size_t c = 0; c + 1 < b.size(); ++c) {
            // Every column after the first loses 1 px, so neighbouring columns share a border
            // line. For example, with perCm at 36, a 2.3 cm second column becomes round(82.8) - 1
            // = 82 px.
            const int w = RoundInt((b[c + 1] - b[c]) * perCm) - (c > 0 ? 1 : 0);
            grid->setColumnWidth(int(c), w);
            width += w;
        }
        int height = 0;
        for (size_t r = 0; r < Shapes[t].rows.size(); ++r) {
            grid->setRowHeight(int(r), Shapes[t].rows[r]);
            height += Shapes[t].rows[r];
        }
        // Table 0 sits at (1, 1). Table 1 sits right of table 0 at the same top. Table 2 starts at
        // table 1's left edge, 95 px below table 0's top. Table 3 sits at table 2's top, shifted
        // right by table 2's first column.
        if (t == 1)
            at = QPoint(placed[0].right() + 1, placed[0].top());
        else if (t == 2)
            at = QPoint(placed[1].left(), placed[0].top() + 95);
        else if (t == 3)
            at = QPoint(placed[2].left() + m_grids[2]->columnWidth(0), placed[2].top());
        // The extra pixel in each direction leaves room for the closing border line.
        grid->setGeometry(at.x(), at.y(), width + 1, height + 1);
        placed[size_t(t)] = grid->geometry();
    }
    // Fits the captions again now that the column widths are final.
    FitCaptions(m_grids);
    // The frame is fixed to the union of all grids plus a 2 px margin; the dialog's fixed-size
    // layout then follows the frame.
    QRect all;
    for (const QRect& r : placed)
        all |= r;
    if (QWidget* frame = m_grids[0]->parentWidget())
        frame->setFixedSize(all.right() + 2, all.bottom() + 2);
}

void TFormPasport::CellChosen(int table, int row, int column)
{
    // Ignores changes made while filling, and the -1 coordinates sent when the current cell is
    // cleared.
    if (m_filling || row < 0 || column < 0)
        return;
    // A caption cannot stay current. Clearing it re-enters this handler with -1 coordinates, which
    // return at once.
    if (IsCaption(table, row)) {
        m_grids[size_t(table)]->setCurrentItem(nullptr);
        return;
    }
    // Only one table holds a chosen cell at a time. The flag mutes the other tables' handlers and
    // is then restored to its previous value, which may already be true.
    for (int t = 0; t < 4; ++t)
        if (t != table) {
            const bool was = m_filling;
            m_filling = true;
            m_grids[size_t(t)]->clearSelection();
            m_grids[size_t(t)]->setCurrentItem(nullptr);
            m_filling = was;
        }
    m_chosenTable = table;
    m_chosenRow = row;
    m_chosenColumn = column;
    // Table 0 is edited only in place and gets no "..." button.
    if (table == 0) {
        m_btnSetText->hide();
        return;
    }
    QTableWidget* grid = m_grids[size_t(table)];
    // The button's right edge is aligned with the cell's top-right corner, mapped into the frame's
    // coordinates.
    const QRect cell = grid->visualItemRect(grid->item(row, column));
    const QPoint corner = grid->mapTo(m_btnSetText->parentWidget(), cell.topRight());
    m_btnSetText->move(corner.x() - m_btnSetText->width() + 1, corner.y());
    m_btnSetText->show();
    m_btnSetText->raise();
}

void TFormPasport::CellEdited(int table, int row, int column)
{
    // Caption cells are never written back.
    if (m_filling || IsCaption(table, row))
        return;
    // The grid's line feeds are stored as CRLF in the working copy.
    const QString text = StoredText(m_grids[size_t(table)]->item(row, column)->text());
    *CellText(table, row, column) = text;
    WarnAboutHash(text);
}

void TFormPasport::EditChosenCell()
{
    // A value below 1 covers both "nothing chosen" (-1) and table 0.
    if (m_chosenTable < 1)
        return;
    // The dialog receives and returns the stored CRLF form of the text.
    QString text = *CellText(m_chosenTable, m_chosenRow, m_chosenColumn);
    const bool ok = m_services.EditCellText
                        ? m_services.EditCellText(this, text)
                        : EditTextDialog(QStringLiteral("Редактирование штампа"),
                                         QStringLiteral(" Введите новый текст ячейки штампа "), text,
                                         this) == QDialog::Accepted;
    if (!ok)
        return;
    *CellText(m_chosenTable, m_chosenRow, m_chosenColumn) = text;
    // Muting cellChanged stops CellEdited from storing the text a second time and warning twice.
    m_filling = true;
    m_grids[size_t(m_chosenTable)]->item(m_chosenRow, m_chosenColumn)->setText(ShownText(text));
    m_filling = false;
    WarnAboutHash(text);
}

void TFormPasport::WarnAboutHash(const QString& text)
{
    // Warns whenever the text contains "#", because, as the message says, it comes back as a line
    // break after the passport file is saved and loaded. Messages is never null after the
    // constructor.
    if (text.contains(QLatin1Char('#')))
        m_services.Messages->Warning(
            QStringLiteral("Предупреждение"),
            QStringLiteral("Знак \"#\" в ячейке штампа сохраняется в файле паспорта как перевод "
                           "строки и после загрузки станет переводом строки."));
}

// Clears the text fields and every stamp cell, but leaves the print switches alone. It also marks
// every entry of the global LegendSymbols for printing, which takes effect at once, not only on
// OK.
void TFormPasport::ClearPasport()
{
    m_memoName->clear();
    m_editLayer->clear();
    m_editTime->clear();
    m_editIngener->clear();
    m_editNach->clear();
    TShapka& s = PasportWorkCopy.Shapka;
    for (QString& t : s.T1)
        t.clear();
    for (QString& t : s.T2)
        t.clear();
    for (QString& t : s.T3)
        t.clear();
    for (QString& t : s.T4)
        t.clear();
    for (TSymbol& symbol : LegendSymbols)
        symbol.Print = true;
    FillGrids();
}

void TFormPasport::SavePasportFile()
{
    // The chosen filter index is passed in and out of the file dialog.
    int filterIndex = 1;
    const QString filter = QString::fromUtf8(PasportFilter);
    const QString name = m_services.SaveFileName
                             ? m_services.SaveFileName(this, QStringLiteral("Сохранить паспорт"), filter,
                                                       QStringLiteral("txt"), filterIndex)
                             : ChooseSaveFileName(this, QStringLiteral("Сохранить паспорт"), filter,
                                                  QStringLiteral("txt"), filterIndex);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    TPasport value = Result();
    // The file takes the layer box as it stands, even when title printing is off.
    value.MineName.Layer.Enabled = m_boxLayer->isChecked();
    try {
        ::SavePasportFile(name, value, LegendFlags(LegendSymbols));
    } catch (const std::exception&) {
        m_services.Messages->Error(QStringLiteral("Ошибка"), QString::fromUtf8(PasportWriteErrorText));
    }
}

void TFormPasport::LoadPasportFile()
{
    const QString filter = QString::fromUtf8(PasportFilter);
    QString name;
    if (m_services.OpenFileName) {
        name = m_services.OpenFileName(this, QStringLiteral("Открыть паспорт"), filter);
    } else {
        name = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть паспорт"), QString(),
                                            QStringLiteral("Текстовые файлы (*.txt)"));
    }
    if (name.isEmpty())
        return;
    // The loaded file is read into the editor's current state together with the current legend
    // flags.
    TPasport read = Result();
    read.MineName.Layer.Enabled = m_boxLayer->isChecked();
    TLegendFlags legend = LegendFlags(LegendSymbols);
    const bool ok = ::LoadPasportFile(name, read, legend);
    // The legend flags and the form are updated even when reading fails, and only then is the
    // error shown.
    SetLegendFlags(LegendSymbols, legend);
    FillFrom(read);
    if (!ok)
        ReadError();
}

void TFormPasport::ReadError()
{
    m_services.Messages->Error(QStringLiteral("Ошибка"), QString::fromUtf8(PasportReadErrorText));
}

// Order matters: the form is filled, then its grids are laid out, then it runs; the passport is
// changed only on Accepted.
int EditPasport(TPasport& pasport, TPasportServices services, QWidget* parent)
{
    TFormPasport form(std::move(services), parent);
    form.FillFrom(pasport);
    form.LayoutStampGrids();
    const int result = form.exec();
    if (result == QDialog::Accepted)
        pasport = form.Result();
    return result;
}
