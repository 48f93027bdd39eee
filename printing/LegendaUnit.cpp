/*
 * Shows one row per legend entry, each with a drawn symbol, a name and a check box, over Copy, a
 * working copy of the global LegendSymbols. Clicking a box writes its Print flag into Copy; Auto
 * and All rewrite Copy and then refresh every box through LegendChecksFromTable. ShowLegendForm
 * copies Copy back to LegendSymbols only on OK and only outside view-only mode. In view-only mode
 * the boxes and the extra buttons are hidden, leaving pictures, names and a centred OK.
 */
#include "printing/LegendaUnit.h"

#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "model/canvas/PainterCanvas.h"
#include "model/symbols/FireEnginePicture.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 30;

// Indexed by entry number, so it must have a text for every index below LegendEntryCount.
const char* const BoxTexts[] = {"Пожарный кран",
                                "Водяная завеса",
                                "УАП",
                                "Технол. нужды",
                                "Задвижка",
                                "Гидроредуктор",
                                "Насос",
                                "Бак разрыва струи",
                                "Пожарная машина",
                                "Поверхностный узел",
                                "Цвета диаметров труб"};

// Draws a symbol centred on a white 40 x 28 image at scale 2, in red. Only the fire-fighting entry
// gets the fire engine picture; a symbol without DrawProc stays blank.
QPixmap SymbolPicture(const TSymbol& symbol, int entry)
{
    QImage image(40, 28, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (symbol.DrawProc) {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        TFireEnginePicture picture;
        symbol.DrawProc(canvas, TPoint{20, 14}, 2, entry == leFireFighting ? &picture : nullptr, clRed, clRed,
                        0, 1.5);
    }
    return QPixmap::fromImage(image);
}

} // namespace

TLegendForm::TLegendForm(bool viewOnly, TAutoDetect autoDetect, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Copy(LegendSymbols), m_viewOnly(viewOnly), m_autoDetect(std::move(autoDetect)),
      m_ok(new QPushButton(QStringLiteral("&ОК"), this)),
      m_cancel(new QPushButton(QStringLiteral("О&тмена"), this)),
      m_auto(new QPushButton(QStringLiteral("А&вто"), this)),
      m_all(new QPushButton(QStringLiteral("&Все"), this))
{
    setObjectName(QStringLiteral("LegendForm"));
    setWindowTitle(QStringLiteral("Условные обозначения"));
    auto* devices = new QGroupBox(QStringLiteral(" Устройства "), this);
    auto* common = new QGroupBox(QStringLiteral(" Общие "), this);
    auto* deviceGrid = new QGridLayout(devices);
    auto* commonGrid = new QGridLayout(common);
    // Room to spare goes to the names: they stay beside their pictures.
    for (QGridLayout* grid : {deviceGrid, commonGrid})
        grid->setColumnStretch(1, 1);
    for (int i = 0; i < LegendEntryCount; ++i) {
        // Entries up to leFireFighting go to the devices group at their own row; later entries go
        // to the common group, with rows counted from leSurfaceNode.
        QGridLayout* grid = i <= leFireFighting ? deviceGrid : commonGrid;
        const int row = i <= leFireFighting ? i : i - leSurfaceNode;
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("Box%1").arg(i + 1));
        box->setProperty("Tag", i);
        m_boxes[size_t(i)] = box;
        // The pipe-colour entry has no picture; its box carries its own text and spans all three
        // columns.
        if (i == leDiamColors) {
            box->setText(QString::fromUtf8(BoxTexts[i]));
            grid->addWidget(box, row, 0, 1, 3);
        } else {
            auto* picture = new QLabel(this);
            picture->setPixmap(SymbolPicture(Copy[size_t(i)], i));
            grid->addWidget(picture, row, 0);
            grid->addWidget(new QLabel(QString::fromUtf8(BoxTexts[i]), this), row, 1);
            grid->addWidget(box, row, 2);
        }
        // clicked fires only on user clicks, not on setChecked, so refreshing the boxes never
        // writes back into Copy.
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { Copy[size_t(i)].Print = checked; });
    }
    // View only: OK alone in the middle.
    auto* buttons = new QHBoxLayout;
    if (!viewOnly) {
        buttons->addWidget(m_auto);
        buttons->addWidget(m_all);
    }
    buttons->addStretch();
    buttons->addWidget(m_ok);
    if (viewOnly)
        buttons->addStretch();
    else
        buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    // A dialog border: sized by its contents, not by the user, and wide
    // enough for its caption in a window manager's title bar.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QMargins margins = layout->contentsMargins();
    // Keeps the dialog at least CaptionRoomWidth wide by giving the devices group that width minus
    // the layout margins.
    devices->setMinimumWidth(CaptionRoomWidth(*this) - margins.left() - margins.right());
    layout->addWidget(devices);
    layout->addWidget(common);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without an auto-detect service, Copy is left as it is and the boxes are simply refreshed.
    connect(m_auto, &QPushButton::clicked, this, [this] {
        if (m_autoDetect)
            m_autoDetect(Copy);
        LegendChecksFromTable();
    });
    connect(m_all, &QPushButton::clicked, this, [this] {
        for (TSymbol& s : Copy)
            s.Print = true;
        LegendChecksFromTable();
    });
    SetHelpContext(this, HelpContext);
    // Only checks, in debug builds, that each box's Tag matches its index.
    BindLegendBoxes();
    // In view-only mode the boxes are hidden and never loaded from Copy.
    if (m_viewOnly) {
        for (QCheckBox* box : m_boxes)
            box->hide();
        m_cancel->hide();
        m_auto->hide();
        m_all->hide();
    } else {
        LegendChecksFromTable();
    }
}

void TLegendForm::BindLegendBoxes()
{
    // The boxes were made in entry order; their Tag is the entry.
    for (size_t i = 0; i < m_boxes.size(); ++i)
        Q_ASSERT(m_boxes[i]->property("Tag").toInt() == int(i));
}

void TLegendForm::LegendChecksFromTable()
{
    // Box i shows Copy[i], relying on the boxes being in entry order.
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(Copy[i].Print);
}

int ShowLegendForm(bool viewOnly, TLegendForm::TAutoDetect autoDetect, QWidget* parent)
{
    // The form gets its parent through ModalParent rather than the parent passed in.
    TLegendForm form(viewOnly, std::move(autoDetect), ModalParent(parent));
    const int result = form.exec();
    // A view-only form leaves LegendSymbols unchanged even on OK, and Cancel discards Copy.
    if (result == QDialog::Accepted && !viewOnly)
        LegendSymbols = form.Copy;
    return result;
}
