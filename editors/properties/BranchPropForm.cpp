/*
 * Shows one working of a document in a read-only dialog with four tabs. The tabs hold the branch's
 * own parameters with its end nodes and their pressures, one chosen water pipe's parameters, the
 * devices on a chosen pipe, and the result sections as a list or a chart. The form keeps only a
 * weak reference to the branch. Refill rebuilds every tab from it, and a freed branch therefore
 * reads as none. FollowMineEdit redoes the fill after model edits and keeps the chosen rows where
 * it can. A single dialog lives in Instance; the free functions create it, rebind it and unbind
 * it. Editing goes through replaceable service hooks to the pipe editor and the device editor, and
 * the affected tab is refreshed when they return or close.
 */
#include "editors/properties/BranchPropForm.h"

#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "app/ports/DocumentWindow.h"
#include "editors/devices/EditDeviceUnit.h"
#include "editors/pipes/EditPipeUnit.h"
#include "editors/properties/PropFields.h"
#include "editors/properties/PropWindowPlace.h"
#include "editors/properties/SectionChartView.h"
#include "editors/properties/UzelPropForm.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/operations/PropertyTexts.h"
#include "model/operations/SectionChart.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultLists.h"
#include "model/results/SectionTexts.h"
#include "model/schema/SchemaWindowTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns null when the dialog is deleted on close, so the next ShowBranchPropForm builds a new one.
QPointer<TBranchPropForm> Instance;
// The hooks every dialog calls; the first constructor fills them with the program's own when none
// were set.
TBranchPropServices Services;

// The short text of the schema's info panel for an end node.
QString NodeInfo(const TUzel* node, const QFont& font)
{
    if (!node)
        return QString();
    // A 1x1 image exists only to give the canvas text measurement in the label's font.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TImageCanvas canvas(scratch);
    AssignQFont(canvas.Font, font);
    return UzelInfoText(canvas, *node, 95, false, false);
}

void SetPipeItems(QComboBox* box, const std::vector<TPipeBoxItem>& items)
{
    // Signals are blocked so clearing and refilling do not run the box's handlers midway; the
    // callers run them once afterwards.
    box->blockSignals(true);
    box->clear();
    for (const TPipeBoxItem& item : items)
        box->addItem(item.Text, QVariant::fromValue(static_cast<void*>(item.Pipe)));
    box->setCurrentIndex(0);
    box->blockSignals(false);
}

TWaterPipe* CurrentPipe(const QComboBox* box)
{
    return static_cast<TWaterPipe*>(box->currentData().value<void*>());
}

} // namespace

void SetBranchPropServices(TBranchPropServices services)
{
    // Each empty member falls back to the program's own, so passing {} restores all defaults.
    if (!services.EditPipe)
        services.EditPipe = [](TBranch* b, IDocumentWindow* d) { ShowEditPipeForm(b, d); };
    if (!services.EditDevice)
        services.EditDevice = [](TBranch* b, TDevice*& d, int hint, TPipe* p, IDocumentWindow* doc) {
            return EditDevice(b, d, hint, p, doc);
        };
    if (!services.ShowNodeModal)
        services.ShowNodeModal = [](const TUzel* node) { ShowUzelPropModal(node); };
    if (!services.PipeEditorWindow)
        services.PipeEditorWindow = []() -> QObject* { return EditPipeForm(); };
    Services = std::move(services);
}

TBranchPropForm::TBranchPropForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // EditPipe is empty only before any services were set.
    if (!Services.EditPipe)
        SetBranchPropServices({});
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("BranchPropForm"));
    SetHelpContext(this, HelpContext);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(BuildParams(), QStringLiteral("Параметры ветви"));
    m_tabs->addTab(BuildPipe(), QStringLiteral("Трубопровод"));
    m_tabs->addTab(BuildDevices(), QStringLiteral("Устройства"));
    m_tabs->addTab(BuildSections(), QStringLiteral("Участки трубопровода"));
    // Hidden until FillSitePipes finds result rows.
    m_tabs->setTabVisible(SectionsTab, false);
    m_tabs->setCurrentIndex(0);

    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("С&правка"), this);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // Starts bound to nothing, so every field shows its empty state until a branch is set.
    SetBranch(nullptr, nullptr);
}

QWidget* TBranchPropForm::BuildParams()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    m_number = ReadOnlyEdit(page);
    grid->addWidget(new QLabel(QStringLiteral("Номер"), page), 0, 0);
    grid->addWidget(m_number, 0, 1);
    // Each end node takes three grid rows: caption with name and button, the info text below, and
    // the pressure row; begin uses rows 1–3, end rows 4–6, so the remaining fields start at row 7.
    const auto endNode = [&](int row, const QString& caption, QLineEdit*& edit, QPushButton*& button,
                             QLabel*& info, QLineEdit*& pressure, QLabel*& pressureLabel) {
        edit = ReadOnlyEdit(page);
        button = new QPushButton(QStringLiteral("..."), page);
        button->setFixedWidth(28);
        info = new QLabel(page);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pressure = ReadOnlyEdit(page);
        pressureLabel = new QLabel(QStringLiteral("Давление (м)"), page);
        grid->addWidget(new QLabel(caption, page), row, 0);
        auto* line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(button);
        grid->addLayout(line, row, 1);
        grid->addWidget(info, row + 1, 1);
        grid->addWidget(pressureLabel, row + 2, 0);
        grid->addWidget(pressure, row + 2, 1);
    };
    endNode(1, QStringLiteral("Начальный узел"), m_begin, m_beginButton, m_beginInfo, m_beginPressure,
            m_beginPressureLabel);
    endNode(4, QStringLiteral("Конечный узел"), m_end, m_endButton, m_endInfo, m_endPressure,
            m_endPressureLabel);
    connect(m_beginButton, &QPushButton::clicked, this, [this] { ShowNode(false); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { ShowNode(true); });
    m_length = ReadOnlyEdit(page);
    m_angle = ReadOnlyEdit(page);
    m_comment = new QPlainTextEdit(page);
    m_comment->setReadOnly(true);
    m_comment->setFixedHeight(48);
    m_layer = ReadOnlyEdit(page);
    m_plf = ReadOnlyEdit(page);
    const std::pair<const char*, QWidget*> rows[] = {{"Длина (м)", m_length},
                                                     {"Угол наклона (°)", m_angle},
                                                     {"Комментарий", m_comment},
                                                     {"Пласт", m_layer},
                                                     {"Позиция ПЛА", m_plf}};
    int row = 7;
    for (const auto& [caption, field] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        grid->addWidget(field, row++, 1);
    }
    // The stretch after the last row keeps the fields packed at the top.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TBranchPropForm::BuildPipe()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_pipeBox = new QComboBox(page);
    connect(m_pipeBox, &QComboBox::currentIndexChanged, this, [this] { ShowBranchPipe(); });
    m_pipeLength = ReadOnlyEdit(page);
    m_diameter = ReadOnlyEdit(page);
    m_koef = ReadOnlyEdit(page);
    m_location = ReadOnlyEdit(page);
    m_wall = ReadOnlyEdit(page);
    m_resistance = new QLabel(page);
    m_resistance->setWordWrap(true);
    m_editPipe = new QPushButton(QStringLiteral("&Редактировать..."), page);
    connect(m_editPipe, &QPushButton::clicked, this, &TBranchPropForm::EditPipeClick);
    form->addRow(QStringLiteral("Трубопровод:"), m_pipeBox);
    form->addRow(QStringLiteral("Длина трубы (м)"), m_pipeLength);
    form->addRow(QStringLiteral("Диаметр трубы (мм)"), m_diameter);
    form->addRow(QStringLiteral("Коэф. сопрот-я"), m_koef);
    form->addRow(QStringLiteral("Расположение трубы"), m_location);
    form->addRow(QStringLiteral("Толщина стенок"), m_wall);
    form->addRow(QStringLiteral("Удельное сопр-е (с2/м6)"), m_resistance);
    form->addRow(QString(), m_editPipe);
    return page;
}

QWidget* TBranchPropForm::BuildDevices()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* listGroup = new QGroupBox(QStringLiteral("Список устройств ветви"), page);
    auto* listLayout = new QVBoxLayout(listGroup);
    auto* pipeLine = new QHBoxLayout;
    pipeLine->addWidget(new QLabel(QStringLiteral("Трубопровод:"), listGroup));
    m_devicePipeBox = new QComboBox(listGroup);
    pipeLine->addWidget(m_devicePipeBox, 1);
    listLayout->addLayout(pipeLine);
    m_deviceList = new QListWidget(listGroup);
    m_deviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listLayout->addWidget(m_deviceList, 1);
    // The count starts at zero; DevicePipeChosen sets it after each fill.
    m_deviceCount = new QLabel(DeviceCountText(0), listGroup);
    listLayout->addWidget(m_deviceCount);
    connect(m_devicePipeBox, &QComboBox::currentIndexChanged, this, [this] { DevicePipeChosen(); });
    connect(m_deviceList, &QListWidget::currentRowChanged, this, [this] { ShowBranchDevice(); });

    auto* params = new QGroupBox(QStringLiteral(" Параметры устройства "), page);
    auto* form = new QFormLayout(params);
    m_model = ReadOnlyEdit(params);
    m_deviceNumber = ReadOnlyEdit(params);
    m_fromBegin = ReadOnlyEdit(params);
    m_fromEnd = ReadOnlyEdit(params);
    m_elevation = ReadOnlyEdit(params);
    m_devicePressure = ReadOnlyEdit(params);
    m_fromBeginLabel = new QLabel(QStringLiteral("Расст. от узла (м)"), params);
    m_fromEndLabel = new QLabel(QStringLiteral("Расст. от узла (м)"), params);
    m_devicePressureLabel = new QLabel(QStringLiteral("Давление (м)"), params);
    form->addRow(QStringLiteral("Модель"), m_model);
    form->addRow(QStringLiteral("Номер"), m_deviceNumber);
    form->addRow(m_fromBeginLabel, m_fromBegin);
    form->addRow(m_fromEndLabel, m_fromEnd);
    form->addRow(QStringLiteral("Выс. отметка (м)"), m_elevation);
    form->addRow(m_devicePressureLabel, m_devicePressure);
    // The kind page's rows depend on the device and are rebuilt by ShowBranchDevice.
    m_kindPage = new QGroupBox(params);
    m_kindForm = new QFormLayout(m_kindPage);
    form->addRow(m_kindPage);
    m_editDevice = new QPushButton(QStringLiteral("&Редактировать..."), params);
    connect(m_editDevice, &QPushButton::clicked, this, &TBranchPropForm::EditDeviceClick);
    form->addRow(QString(), m_editDevice);
    layout->addWidget(listGroup, 2);
    layout->addWidget(params, 3);
    return page;
}

QWidget* TBranchPropForm::BuildSections()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_sectionPages = new QStackedWidget(page);

    auto* data = new QWidget;
    auto* dataLayout = new QHBoxLayout(data);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    auto* listGroup = new QGroupBox(QStringLiteral("Список участков ветви"), data);
    auto* listLayout = new QVBoxLayout(listGroup);
    auto* pipeLine = new QHBoxLayout;
    pipeLine->addWidget(new QLabel(QStringLiteral("Трубопровод:"), listGroup));
    m_sitePipeBox = new QComboBox(listGroup);
    // The longest pipe name stays whole.
    m_sitePipeBox->setMinimumWidth(
        m_sitePipeBox->fontMetrics().horizontalAdvance(QStringLiteral("пожарно-оросительный")) + 40);
    pipeLine->addWidget(m_sitePipeBox, 1);
    listLayout->addLayout(pipeLine);
    m_sectionList = new QListWidget(listGroup);
    m_sectionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listLayout->addWidget(m_sectionList, 1);
    m_sectionCount = new QLabel(SectionCountText(0), listGroup);
    listLayout->addWidget(m_sectionCount);
    connect(m_sitePipeBox, &QComboBox::currentIndexChanged, this, [this] { SitePipeChosen(); });
    connect(m_sectionList, &QListWidget::currentRowChanged, this, [this] { ShowSite(); });

    auto* params = new QGroupBox(QStringLiteral(" Параметры участка "), data);
    auto* form = new QFormLayout(params);
    for (QLineEdit*& edit : m_sectionFields) {
        edit = ReadOnlyEdit(params);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000,00")) + 16);
    }
    m_sectionBeginLabel = new QLabel(params);
    m_sectionEndLabel = new QLabel(params);
    form->addRow(m_sectionBeginLabel, m_sectionFields[sfPStart]);
    form->addRow(m_sectionEndLabel, m_sectionFields[sfPEnd]);
    const std::pair<const char*, int> rows[] = {{"Длина (м)", sfLength},
                                                {"Длина*K (м)", sfLengthK},
                                                {"Расход воды (м3/ч)", sfQ},
                                                {"Скорость (м/с)", sfVelocity},
                                                {"Сопротивление (с2/м5)", sfR},
                                                {"Гидравлический уклон", sfGrad100i},
                                                {"Разность высотных отметок (м)", sfHeightDiff},
                                                {"Перепад давлений (м)", sfPressureDiff},
                                                {"Потери напора (м)", sfLosses}};
    for (const auto& [caption, field] : rows)
        form->addRow(QString::fromUtf8(caption), m_sectionFields[field]);
    dataLayout->addWidget(listGroup, 2);
    dataLayout->addWidget(params, 3);
    m_sectionPages->addWidget(data);

    auto* chartPage = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    m_quantities = new QButtonGroup(this);
    m_quantities->setExclusive(true);
    static const char* const faces[] = {"Q", "V", "R", "i", "dP", "dZ", "h", "P1", "P2", "L", "LK"};
    // Button ids 0..10 are the tags the chart and the hint texts take; the group is exclusive, so
    // at most one quantity is checked.
    for (int tag = 0; tag < 11; ++tag) {
        auto* button = new QToolButton(chartPage);
        button->setText(QString::fromLatin1(faces[tag]));
        button->setToolTip(ChartQuantityHint(tag));
        button->setCheckable(true);
        button->setAutoRaise(true);
        m_quantities->addButton(button, tag);
        tools->addWidget(button);
    }
    tools->addStretch();
    m_quantities->button(0)->setChecked(true);
    connect(m_quantities, &QButtonGroup::idClicked, this, [this] { DrawChart(); });
    chartLayout->addLayout(tools);
    m_chart = new TSectionChartView(chartPage);
    chartLayout->addWidget(m_chart, 1);
    m_sectionPages->addWidget(chartPage);
    layout->addWidget(m_sectionPages, 1);

    m_switch = new QPushButton(QStringLiteral("График"), page);
    connect(m_switch, &QPushButton::clicked, this, [this] {
        // Toggles between the data page (0) and the chart page (1), and the caption names the page
        // the next click leads to.
        const bool toChart = m_sectionPages->currentIndex() == 0;
        m_sectionPages->setCurrentIndex(toChart ? 1 : 0);
        m_switch->setText(toChart ? QStringLiteral("Данные") : QStringLiteral("График"));
    });
    auto* switchLine = new QHBoxLayout;
    switchLine->addStretch();
    switchLine->addWidget(m_switch);
    layout->addLayout(switchLine);
    return page;
}

QAbstractButton* TBranchPropForm::QuantityButton(int tag) const
{
    return m_quantities->button(tag);
}

TBranch* TBranchPropForm::Branch() const
{
    return m_branch.As<TBranch>();
}

void TBranchPropForm::SetBranch(TBranch* branch, IDocumentWindow* document)
{
    // A weak reference, so a branch freed later reads back as null instead of a dangling pointer.
    m_branch = branch ? branch->WeakRef() : TMineObjectRef();
    m_document = document;
    // Model edits are watched only while both a branch and a document are bound.
    m_mineEdits.Watch(branch && document ? &document->State() : nullptr);
    Refill();
}

void TBranchPropForm::FollowMineEdit()
{
    // For a freed branch, refill only once: the refill clears m_hadBranch, so later edits leave
    // the empty view alone.
    if (!Branch()) {
        if (ShowsFreedBranch())
            Refill();
        return;
    }
    const int pipe = m_pipeBox->currentIndex();
    const int devicePipe = m_devicePipeBox->currentIndex();
    const int deviceRow = m_deviceList->currentRow();
    Refill();
    // Refill resets every box to row 0; the earlier rows are restored only when nonzero and still
    // present. E.g. pipe 2 chosen, and after the edit the box has 2 items: it stays on 0.
    if (pipe > 0 && pipe < m_pipeBox->count())
        m_pipeBox->setCurrentIndex(pipe);
    if (devicePipe > 0 && devicePipe < m_devicePipeBox->count())
        m_devicePipeBox->setCurrentIndex(devicePipe);
    if (deviceRow > 0 && deviceRow < m_deviceList->count())
        m_deviceList->setCurrentRow(deviceRow);
}

void TBranchPropForm::Refill()
{
    TBranch* branch = Branch();
    // Remembered so ShowsFreedBranch can tell a freed branch from one never bound.
    m_hadBranch = branch != nullptr;
    setWindowTitle(BranchPropCaption(branch));
    FillBranchParams(branch);
    FillPipeBox(branch);
    FillDevicePipes(branch);
    FillSitePipes();
}

void TBranchPropForm::FillBranchParams(TBranch* branch)
{
    const TBranchParamTexts t = BranchParamTexts(branch, NumberDecimalSign());
    SetField(m_number, t.Number, t.Filled);
    SetField(m_begin, t.BeginNode, t.Filled);
    SetField(m_end, t.EndNode, t.Filled);
    SetField(m_length, t.Length, t.Filled);
    SetField(m_angle, t.Angle, t.Filled);
    m_comment->setPlainText(t.Comment);
    SetField(m_layer, t.Layer, t.LayerKnown);
    SetField(m_plf, t.PLF, t.PLFKnown);
    m_beginInfo->setText(NodeInfo(branch ? branch->BeginNode() : nullptr, m_beginInfo->font()));
    m_endInfo->setText(NodeInfo(branch ? branch->EndNode() : nullptr, m_endInfo->font()));
    m_beginButton->setEnabled(branch && branch->BeginNode());
    m_endButton->setEnabled(branch && branch->EndNode());
    // Only result rows give the end nodes a pressure.
    const THydroBranchList* rows = ResultRows();
    const TNodePressureTexts p =
        rows && branch ? BranchNodePressures(*rows, branch, NumberDecimalSign()) : TNodePressureTexts();
    SetField(m_beginPressure, p.Begin, p.BeginKnown);
    SetField(m_endPressure, p.End, p.EndKnown);
    m_beginPressureLabel->setEnabled(p.BeginKnown);
    m_endPressureLabel->setEnabled(p.EndKnown);
}

void TBranchPropForm::FillPipeBox(TBranch* branch)
{
    SetPipeItems(m_pipeBox, WaterPipeItems(branch));
    m_pipeBox->setEnabled(branch != nullptr);
    m_editPipe->setEnabled(branch != nullptr);
    // Called directly because SetPipeItems filled the box with its signals blocked.
    ShowBranchPipe();
}

void TBranchPropForm::ShowBranchPipe()
{
    // Checks Branch() first so a freed branch's pipe pointer stored in the box is never read.
    const TWaterPipe* pipe = Branch() ? CurrentPipe(m_pipeBox) : nullptr;
    const TPipeTexts t = PipeTexts(pipe, NumberDecimalSign());
    SetField(m_pipeLength, t.Length, t.Filled);
    SetField(m_diameter, t.Diameter, t.Filled);
    SetField(m_koef, t.Koef, t.Filled);
    SetField(m_location, t.Location, t.Filled);
    SetField(m_wall, t.Wall, t.Filled);
    m_resistance->setText(t.Resistance);
}

void TBranchPropForm::FillDevicePipes(TBranch* branch)
{
    const auto items = WaterPipeItems(branch);
    SetPipeItems(m_devicePipeBox, items);
    // WaterPipeItems is taken to return at least one item; a null pipe in the first item means the
    // branch has no water pipe.
    const bool any = items.front().Pipe != nullptr;
    m_devicePipeBox->setEnabled(branch != nullptr);
    m_deviceList->setEnabled(any);
    QPalette palette = m_deviceList->palette();
    // The list is disabled and greyed like a button face when there is no pipe.
    palette.setColor(QPalette::Base, QPalette().color(any ? QPalette::Base : QPalette::Button));
    m_deviceList->setPalette(palette);
    DevicePipeChosen();
}

void TBranchPropForm::DevicePipeChosen()
{
    // Blocked so setting row 0 below does not show the device twice; ShowBranchDevice runs once at
    // the end.
    m_deviceList->blockSignals(true);
    m_deviceList->clear();
    m_devices.clear();
    if (const TWaterPipe* pipe = Branch() ? CurrentPipe(m_devicePipeBox) : nullptr)
        for (int i = 0; i < pipe->Devices().Count(); ++i) {
            TDevice* device = pipe->Devices()[i];
            const QString line = DeviceLineText(*device);
            m_deviceList->addItem(line);
            // m_devices holds a weak reference per list row, so SelectedDevice can detect a device
            // freed meanwhile.
            m_devices.push_back(device->WeakRef());
        }
    FitScrollExtent(m_deviceList);
    if (m_deviceList->count() > 0)
        m_deviceList->setCurrentRow(0);
    m_deviceList->blockSignals(false);
    // The count reads 0 when no row is current, i.e. when the list is empty.
    m_deviceCount->setText(DeviceCountText(m_deviceList->currentRow() >= 0 ? m_deviceList->count() : 0));
    ShowBranchDevice();
}

TDevice* TBranchPropForm::SelectedDevice() const
{
    const int row = m_deviceList->currentRow();
    // Null for no row, a row past the references, or a device already freed.
    return row >= 0 && row < int(m_devices.size()) ? m_devices[row].As<TDevice>() : nullptr;
}

void TBranchPropForm::ShowBranchDevice()
{
    TBranch* branch = Branch();
    const TDevice* device = branch ? SelectedDevice() : nullptr;
    const TDevicePropTexts t = DevicePropTexts(branch, device, NumberDecimalSign());
    SetField(m_model, t.Model, t.Filled);
    SetField(m_deviceNumber, t.Number, t.Filled);
    SetField(m_elevation, t.Elevation, t.Filled);
    SetField(m_fromBegin, t.FromBegin, t.Filled);
    SetField(m_fromEnd, t.FromEnd, t.Filled);
    m_fromBeginLabel->setText(t.BeginCaption);
    m_fromEndLabel->setText(t.EndCaption);
    const THydroBranchList* results = ResultRows();
    const QString pressure =
        results && device ? DevicePressureText(*results, *device, NumberDecimalSign()) : QString();
    SetField(m_devicePressure, pressure, !pressure.isEmpty());
    m_devicePressureLabel->setEnabled(!pressure.isEmpty());
    m_editDevice->setEnabled(device != nullptr);

    // The kind rows of the previous device are removed and their widgets deleted before the new
    // device's rows are built.
    while (m_kindForm->rowCount() > 0)
        m_kindForm->removeRow(0);
    const int kind = device ? device->GetKind() : 0;
    m_kindPage->setTitle(DeviceKindPageTitle(kind));
    if (!device) {
        m_kindPage->setVisible(false);
        return;
    }
    const auto rows = DeviceKindRows(*device, NumberDecimalSign());
    // Hidden both without a device and for a kind with no rows.
    m_kindPage->setVisible(!rows.empty());
    for (const TKindPageRow& row : rows) {
        auto* label = new QLabel(row.Label, m_kindPage);
        label->setEnabled(row.Enabled);
        if (row.IsPicture) {
            QCheckBox* box = PictureBox(m_kindPage);
            box->setChecked(row.Checked);
            m_kindForm->addRow(label, box);
        } else {
            QLineEdit* edit = ReadOnlyEdit(m_kindPage);
            SetField(edit, row.Value, true);
            // The crane's method names are the longest values here.
            edit->setMinimumWidth(
                edit->fontMetrics().horizontalAdvance(QStringLiteral("Технологические нужды")) + 12);
            edit->setEnabled(row.Enabled);
            m_kindForm->addRow(label, edit);
        }
    }
}

const THydroBranchList* TBranchPropForm::ResultRows() const
{
    IDocumentWindow* document = Document();
    // Null without a document or without results; callers treat that as no pressures.
    return document && document->HasResults() ? document->Results().HydroBranches() : nullptr;
}

std::vector<const THydroBranch*> TBranchPropForm::Sections() const
{
    IDocumentWindow* document = Document();
    TBranch* branch = Branch();
    // Empty without a document, a branch or results.
    if (!document || !branch || !document->HasResults())
        return {};
    return BranchSections(*document->Results().HydroBranches(), branch);
}

void TBranchPropForm::FillSitePipes()
{
    IDocumentWindow* document = Document();
    // The tab shows whenever the results have any rows, even when this branch has no sections
    // among them.
    const bool rows = document && document->HasResults() && document->Results().HydroBranches()->Count() > 0;
    m_tabs->setTabVisible(SectionsTab, rows);
    const bool any = !Sections().empty();
    m_sitePipeBox->blockSignals(true);
    m_sitePipeBox->clear();
    // Only the fire-fighting pipe has sections with results.
    if (any)
        m_sitePipeBox->addItem(QStringLiteral("пожарно-оросительный"), 0);
    else
        m_sitePipeBox->addItem(QStringLiteral("нет"), -1);
    m_sitePipeBox->setCurrentIndex(0);
    m_sitePipeBox->blockSignals(false);
    m_sectionList->setEnabled(any);
    QPalette palette = m_sectionList->palette();
    palette.setColor(QPalette::Base, QPalette().color(any ? QPalette::Base : QPalette::Button));
    m_sectionList->setPalette(palette);
    // Called directly because the box's signals were blocked while filling.
    SitePipeChosen();
}

void TBranchPropForm::SitePipeChosen()
{
    m_sectionList->blockSignals(true);
    m_sectionList->clear();
    if (m_sitePipeBox->currentData().toInt() == 0)
        for (const THydroBranch* row : Sections())
            m_sectionList->addItem(SectionLineText(*row));
    FitScrollExtent(m_sectionList);
    if (m_sectionList->count() > 0)
        m_sectionList->setCurrentRow(0);
    m_sectionList->blockSignals(false);
    // The count reads 0 when no row is current.
    m_sectionCount->setText(SectionCountText(m_sectionList->currentRow() >= 0 ? m_sectionList->count() : 0));
    ShowSite();
    DrawChart();
}

void TBranchPropForm::ShowSite()
{
    const auto sections =
        m_sitePipeBox->currentData().toInt() == 0 ? Sections() : std::vector<const THydroBranch*>();
    // A different count means the results changed under the list; the full refill lists them again
    // and ends in ShowSite with matching counts.
    if (int(sections.size()) != m_sectionList->count()) {
        // The results changed under the list.
        FillSitePipes();
        return;
    }
    const int row = m_sectionList->currentRow();
    const THydroBranch* section =
        row >= 0 && row < int(sections.size()) ? sections[std::size_t(row)] : nullptr;
    const TSectionTexts t = SectionTexts(section, NumberDecimalSign());
    m_sectionBeginLabel->setText(t.BeginCaption);
    m_sectionEndLabel->setText(t.EndCaption);
    // Ordered to match the sf field indices of m_sectionFields.
    const QString* values[SectionFieldCount] = {&t.PStart,     &t.PEnd,         &t.Length, &t.LengthK,
                                                &t.Q,          &t.Velocity,     &t.R,      &t.Grad100i,
                                                &t.HeightDiff, &t.PressureDiff, &t.Losses};
    for (int i = 0; i < SectionFieldCount; ++i)
        SetField(m_sectionFields[i], *values[i], t.Filled);
}

void TBranchPropForm::DrawChart()
{
    // With nothing checked, tag 7 (the P1 button) is charted.
    const int tag = m_quantities->checkedId() >= 0 ? m_quantities->checkedId() : 7;
    TSectionChart chart;
    chart.LeftTitle = ChartAxisTitle(tag);
    if (m_sitePipeBox->currentData().toInt() == 0)
        for (const THydroBranch* row : Sections())
            chart.Bars.push_back({SectionChartLabel(*row), SectionChartValue(*row, tag)});
    m_chart->SetChart(std::move(chart));
}

void TBranchPropForm::ShowNode(bool end)
{
    if (TBranch* branch = Branch())
        if (const TUzel* node = end ? branch->EndNode() : branch->BeginNode())
            Services.ShowNodeModal(node);
}

void TBranchPropForm::EditPipeClick()
{
    TBranch* branch = Branch();
    if (!branch)
        return;
    Services.EditPipe(branch, Document());
    // No nested loop: the pipe is shown again once the editor has gone,
    // when this window and its working still exist.
    if (QObject* editor = Services.PipeEditorWindow()) {
        QPointer<TBranchPropForm> self = this;
        connect(editor, &QObject::destroyed, this, [self] {
            if (self && self->Branch())
                self->ShowBranchPipe();
        });
    } else {
        // Without an editor window the editing has already finished, so the pipe is shown again at
        // once.
        ShowBranchPipe();
    }
}

void TBranchPropForm::EditDeviceClick()
{
    TBranch* branch = Branch();
    TDevice* device = branch ? SelectedDevice() : nullptr;
    if (!device)
        return;
    TPipe* pipe = device->Pipe();
    // The device editor may run its own loop, during which this dialog can be deleted; self guards
    // the refresh afterwards.
    QPointer<TBranchPropForm> self = this;
    // The device is passed by reference, so the editor may replace it; the list is refilled only
    // when the editor reports a change.
    const bool ok = Services.EditDevice(branch, device, device->GetKind(), pipe, Document());
    if (ok && self && self->Branch())
        self->DevicePipeChosen();
}

bool TBranchPropForm::ShowsFreedBranch() const
{
    // True only when a branch was shown by the last fill and has since been freed.
    return m_hadBranch && !Branch();
}

void TBranchPropForm::changeEvent(QEvent* event)
{
    // A working freed while shown: the window shows none.
    if (event->type() == QEvent::ActivationChange && ShowsFreedBranch())
        Refill();
    QDialog::changeEvent(event);
}

void TBranchPropForm::closeEvent(QCloseEvent* event)
{
    // The position is kept both when the window is closed and when the dialog ends through done,
    // so both ways of leaving remember it.
    KeepPropWindowPosition(*this);
    QDialog::closeEvent(event);
}

void TBranchPropForm::done(int result)
{
    KeepPropWindowPosition(*this);
    QDialog::done(result);
}

void ShowBranchPropForm(TBranch* branch, IDocumentWindow* document)
{
    if (!Instance) {
        // Owned by the tool window owner and deleted on close, which nulls Instance.
        Instance = new TBranchPropForm(ToolWindowOwner());
        Instance->SetBranch(branch, document);
    } else {
        // An existing dialog is rebound only when the branch differs, so the current tab rows
        // stay.
        UpdateBranchPropForm(branch, document);
    }
    Instance->show();
    PlacePropWindow(*Instance);
}

void UpdateBranchPropForm(TBranch* branch, IDocumentWindow* document)
{
    if (!Instance)
        return;
    // Same branch: nothing to do, except when both are null because the shown branch was freed;
    // then rebinding to null clears the stale view.
    if (Instance->Branch() == branch && (branch || !Instance->ShowsFreedBranch()))
        return;
    Instance->SetBranch(branch, document);
}

bool BranchPropFormClosed()
{
    return Instance.isNull();
}

void CloseBranchPropForm()
{
    // Closing deletes the dialog through WA_DeleteOnClose, which nulls Instance.
    if (Instance)
        Instance->close();
}

TBranchPropForm* BranchPropForm()
{
    return Instance;
}

void BranchPropDocumentClosing(const IDocumentWindow& document)
{
    // The dialog stays open but unbinds from the closing document, showing no branch.
    if (Instance && Instance->Document() == &document)
        Instance->SetBranch(nullptr, nullptr);
}
