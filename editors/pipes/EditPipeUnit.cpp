/*
 * Runs a single, non-modal pipe editor for one branch (a working) of a mine. It lists the branch's
 * pipes, the fields of the selected pipe on a water or a gas page, the devices on that pipe, and a
 * zoomable strip of its parts. `ShowEditPipeForm` creates or rebinds the one instance, and
 * `SetBranch` refills every control. Edits are committed on Enter, on focus loss, on deactivation
 * and on close. A commit the model refuses keeps the focus in that edit and blocks a close. The
 * branch and devices are held through weak references, so a working deleted elsewhere unbinds the
 * form. `m_filling` silences the handlers while code fills controls. Each change reaches the
 * document through `Tell`.
 */
#include "editors/pipes/EditPipeUnit.h"

#include "app/common/Application.h"
#include "app/common/ControlUtils.h"
#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "app/common/SelectColorUnit.h"
#include "app/ports/DocumentWindow.h"
#include "editors/devices/EditDeviceUnit.h"
#include "editors/lists/DiamColorsUnit.h"
#include "editors/pipes/PipePartsStrip.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/operations/PipeEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Guarded pointer: it becomes null once the form deletes itself on close, and the next show builds
// a new form.
QPointer<TEditPipeForm> Instance;
// The first creation of a run is centred; later ones take the last bounds.
TDialogMemory PipeEditorBounds;
// Set through `SetPipeEditorServices`. Any member left empty falls back to the default call in
// `EffectiveServices`.
TPipeEditorServices Services;

// Dynamic property holding the `TPipeField` an edit commits to. `FieldOf` treats only edits
// carrying it as fields.
const char* const FieldProperty = "pipeField";

// Copies the set services and fills each empty one with the program's own device editor, colour
// picker or diameter-colour dialog.
TPipeEditorServices EffectiveServices()
{
    TPipeEditorServices s = Services;
    if (!s.EditDevice)
        s.EditDevice = [](TBranch* b, TDevice*& d, int hint, TPipe* p, IDocumentWindow* doc) {
            return ::EditDevice(b, d, hint, p, doc);
        };
    if (!s.PickColor)
        s.PickColor = [](TColor& colour, const QPoint& at) { return ::PickColor(colour, at); };
    if (!s.DiamColors)
        s.DiamColors = [](IDocumentWindow& doc) { ShowDiamColorsDialog(doc); };
    return s;
}

QLabel* Buddy(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text);
    label->setBuddy(control);
    return label;
}

} // namespace

void SetPipeEditorServices(TPipeEditorServices services)
{
    Services = std::move(services);
}

TEditPipeForm* EditPipeForm()
{
    return Instance.data();
}

// A null branch deletes the form, and its destructor keeps the bounds. A new form is parented to
// the document's frame widget when there is one, and takes the remembered bounds before it is
// bound.
void ShowEditPipeForm(TBranch* branch, IDocumentWindow* document)
{
    if (!branch) {
        delete Instance.data();
        return;
    }
    if (!Instance) {
        Instance = new TEditPipeForm(
            document && document->FrameWindow() ? document->FrameWindow()->FrameWidget() : nullptr);
        PipeEditorBounds.RestoreBounds(Instance);
    }
    Instance->SetBranch(branch, document);
    Instance->show();
    Instance->raise();
    // The editor takes the keys (and F1 its own help) from the window it
    // was opened from.
    Instance->activateWindow();
    // The focus goes to the pipe list only when it is not already inside the form, so reopening
    // keeps the field being typed in.
    if (!Instance->isAncestorOf(QApplication::focusWidget()))
        Instance->PipesBox()->setFocus(Qt::ActiveWindowFocusReason);
}

// ---- building ------------------------------------------------------------------------------

TEditPipeForm::TEditPipeForm(QWidget* parent) : QWidget(parent)
{
    // A tool window of the frame: it stays in front of the frame and its
    // documents, not of the dialogs opened over it or of other programs.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    MarkSystemMenuOnly(*this);
    // Closing deletes the form, which nulls `Instance`.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("EditPipeForm"));
    setWindowTitle(QStringLiteral("Трубопровод"));
    SetHelpContext(this, HelpContext);
    BuildControls();
    // Everything except Close starts disabled; `SetBranch` enables it once a branch is bound.
    EnableAll(false);
}

TEditPipeForm::~TEditPipeForm()
{
    // Stores the bounds that the next form created will restore.
    PipeEditorBounds.Keep(this, 0);
}

// `maxLength` 0 leaves Qt's default limit. `minus` lets `FieldKey` accept "-", which only the
// temperature edit has. The filter routes its focus-out and keys through `eventFilter`.
QLineEdit* TEditPipeForm::AddEdit(TPipeField field, int maxLength, bool minus)
{
    auto* edit = new QLineEdit;
    edit->setProperty(FieldProperty, int(field));
    edit->setProperty("minus", minus);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->installEventFilter(this);
    return edit;
}

void TEditPipeForm::BuildControls()
{
    // The pipes and where the selected one runs.
    m_pipesBox = new QListWidget;
    m_pipesBox->setObjectName(QStringLiteral("PipesBox"));
    m_pipesBox->setMinimumWidth(190);
    m_locationBox = new QComboBox;
    m_locationBox->addItems({QStringLiteral("сквозное"), QStringLiteral("от начального узла"),
                             QStringLiteral("от конечного узла")});
    m_locationLabel = Buddy(QStringLiteral("Р&асположение"), m_locationBox);
    m_gasGroup = new QGroupBox(QStringLiteral("Газопровод"));
    m_gasAdd = new QPushButton(QStringLiteral("Добавить"));
    m_gasAdd->setEnabled(false); // gas pipes come only from model files
    m_gasDelete = new QPushButton(QStringLiteral("Удалить"));
    auto* gasRow = new QHBoxLayout(m_gasGroup);
    gasRow->addWidget(m_gasAdd);
    gasRow->addWidget(m_gasDelete);
    auto* left = new QVBoxLayout;
    left->addWidget(m_pipesBox, 1);
    left->addWidget(m_locationLabel);
    left->addWidget(m_locationBox);
    left->addWidget(m_gasGroup);

    // What both kinds of pipe share.
    m_diameterBox = new QComboBox;
    // The editable diameter box commits through its line edit, which carries the Diameter field.
    // The box itself is filtered too, because `eventFilter` maps the box to that edit.
    m_diameterBox->setEditable(true);
    m_diameterBox->setInsertPolicy(QComboBox::NoInsert);
    m_diameterBox->lineEdit()->setMaxLength(6);
    m_diameterBox->lineEdit()->setProperty(FieldProperty, int(TPipeField::Diameter));
    m_diameterBox->lineEdit()->installEventFilter(this);
    m_diameterBox->installEventFilter(this);
    m_diameterLabel = Buddy(QStringLiteral("Диа&метр, мм"), m_diameterBox);
    m_colorButton = new QPushButton;
    m_colorButton->setToolTip(QStringLiteral("Изменить цвет диаметра"));
    m_colorButton->setFixedSize(25, 23);
    m_colorsButton = new QPushButton(QStringLiteral("..."));
    m_colorsButton->setToolTip(QStringLiteral("Редактор цветов"));
    m_colorsButton->setFixedSize(25, 23);
    m_lengthEdit = AddEdit(TPipeField::Length, 0, false);
    m_lengthLabel = Buddy(QStringLiteral("Дли&на трубы, м"), m_lengthEdit);
    auto* shared = new QGridLayout;
    auto* diameterRow = new QHBoxLayout;
    diameterRow->addWidget(m_diameterBox, 1);
    diameterRow->addWidget(m_colorButton);
    diameterRow->addWidget(m_colorsButton);
    shared->addWidget(m_diameterLabel, 0, 0);
    shared->addLayout(diameterRow, 0, 1);
    shared->addWidget(m_lengthLabel, 1, 0);
    shared->addWidget(m_lengthEdit, 1, 1);

    // The water page.
    auto* water = new QWidget;
    m_wallEdit = AddEdit(TPipeField::Wall, 3, false);
    m_wallLabel = Buddy(QStringLiteral("То&лщина стенок, мм"), m_wallEdit);
    m_koefEdit = AddEdit(TPipeField::KoefR, 0, false);
    m_koefLabel = Buddy(QStringLiteral("&Коэффициент сопротивления"), m_koefEdit);
    m_resistGroup = new QGroupBox(QStringLiteral(" Удельное сопротивление  "));
    m_oldPipes = new QCheckBox(QStringLiteral("&Неновые трубы"));
    m_snip = new QRadioButton(QStringLiteral("Рассчитывать по СНИП 2.04.02-84"));
    m_fixed = new QRadioButton(QStringLiteral("Фиксированное значение"));
    m_fixedEdit = AddEdit(TPipeField::FixedResistance, 0, false);
    m_fixedUnit = new QLabel(QStringLiteral("с2/м6"));
    auto* resist = new QGridLayout(m_resistGroup);
    resist->addWidget(m_snip, 0, 0, 1, 3);
    resist->addWidget(m_oldPipes, 1, 0, 1, 3);
    resist->addWidget(m_fixed, 2, 0);
    resist->addWidget(m_fixedEdit, 2, 1);
    resist->addWidget(m_fixedUnit, 2, 2);
    m_projected = new QCheckBox(QStringLiteral("Проектируемый трубопровод"));
    auto* waterGrid = new QGridLayout(water);
    waterGrid->setContentsMargins(0, 0, 0, 0);
    waterGrid->addWidget(m_wallLabel, 0, 0);
    waterGrid->addWidget(m_wallEdit, 0, 1);
    waterGrid->addWidget(m_koefLabel, 1, 0);
    waterGrid->addWidget(m_koefEdit, 1, 1);
    waterGrid->addWidget(m_resistGroup, 2, 0, 1, 2);
    waterGrid->addWidget(m_projected, 3, 0, 1, 2);
    waterGrid->setRowStretch(4, 1);

    // The gas page.
    auto* gas = new QWidget;
    m_numberEdit = new QSpinBox;
    // Gas pipe numbers are limited to 0…10000 by the spin box.
    m_numberEdit->setRange(0, 10000);
    m_numberLabel = Buddy(QStringLiteral("&Номер трубы"), m_numberEdit);
    m_diamTypeBox = new QComboBox;
    m_diamTypeBox->addItems({QStringLiteral("Диаметр известен"), QStringLiteral("Диаметр не более"),
                             QStringLiteral("Расчетный диаметр ")});
    m_diamTypeLabel = Buddy(QStringLiteral("&Тип диаметра"), m_diamTypeBox);
    m_flowEdit = AddEdit(TPipeField::GasFlow, 0, false);
    m_concEdit = AddEdit(TPipeField::GasConcentration, 0, false);
    m_tempEdit = AddEdit(TPipeField::GasTemperature, 0, true);
    m_fixedFlow = new QCheckBox(QStringLiteral("&Фиксированный расход"));
    auto* gasGrid = new QGridLayout(gas);
    gasGrid->setContentsMargins(0, 0, 0, 0);
    gasGrid->addWidget(m_numberLabel, 0, 0);
    gasGrid->addWidget(m_numberEdit, 0, 1);
    gasGrid->addWidget(m_diamTypeLabel, 1, 0);
    gasGrid->addWidget(m_diamTypeBox, 1, 1);
    gasGrid->addWidget(new QLabel(QStringLiteral("Треб. расход смеси, м3/мин")), 2, 0);
    gasGrid->addWidget(m_flowEdit, 2, 1);
    gasGrid->addWidget(new QLabel(QStringLiteral("Концентрация метана, %")), 3, 0);
    gasGrid->addWidget(m_concEdit, 3, 1);
    gasGrid->addWidget(new QLabel(QStringLiteral("Температура смеси, °C")), 4, 0);
    gasGrid->addWidget(m_tempEdit, 4, 1);
    gasGrid->addWidget(m_fixedFlow, 5, 0, 1, 2);
    gasGrid->setRowStretch(6, 1);

    // Page 0 is water and page 1 is gas, the indices `ShowPipeParams` picks between.
    m_book = new QStackedWidget;
    m_book->addWidget(water);
    m_book->addWidget(gas);
    auto* middle = new QVBoxLayout;
    middle->addLayout(shared);
    middle->addWidget(m_book, 1);

    // The devices on the selected pipe.
    m_filterBox = new QComboBox;
    m_filterBox->addItems(PipeDeviceFilterItems());
    m_deviceList = new QListWidget;
    m_deviceList->setObjectName(QStringLiteral("DeviceList"));
    m_deviceList->setMinimumWidth(210);
    // A long entry reads whole: scrolled to, or in its tip.
    m_deviceList->setTextElideMode(Qt::ElideNone);
    m_deviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_deviceList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_addButton = new QPushButton(QStringLiteral("&Добавить"));
    m_editButton = new QPushButton(QStringLiteral("&Правка"));
    m_deleteButton = new QPushButton(QStringLiteral("&Удалить"));
    auto* right = new QVBoxLayout;
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Buddy(QStringLiteral("Фильтр"), m_filterBox));
    filterRow->addWidget(m_filterBox, 1);
    right->addLayout(filterRow);
    right->addWidget(m_deviceList, 1);
    auto* deviceButtons = new QHBoxLayout;
    deviceButtons->addWidget(m_addButton);
    deviceButtons->addWidget(m_editButton);
    deviceButtons->addWidget(m_deleteButton);
    right->addLayout(deviceButtons);

    // The parts strip.
    m_partsGroup = new QGroupBox(QStringLiteral(" У&частки "));
    m_partsGroup->setFocusPolicy(Qt::ClickFocus);
    m_partsClip = new QWidget;
    // Room above the bar for two rows of part lengths.
    m_partsClip->setMinimumHeight(std::max(96, 44 + 4 * fontMetrics().height()));
    // The clip's resize is watched so that `LayoutStrip` can rescale the box and scroll bars to
    // the new width.
    m_partsClip->installEventFilter(this);
    // The parts box is a child of the clip, larger than it when zoomed, and moved left to scroll.
    m_partsBox = new TPipePartsBox(m_partsClip);
    m_sizeBar = new QScrollBar(Qt::Horizontal);
    m_offsetBar = new QScrollBar(Qt::Horizontal);
    m_offsetLabel = new QLabel(QStringLiteral("Смещение"));
    auto* parts = new QGridLayout(m_partsGroup);
    parts->addWidget(m_partsClip, 0, 0, 1, 4);
    parts->addWidget(new QLabel(QStringLiteral("Масштаб")), 1, 0);
    parts->addWidget(m_sizeBar, 1, 1);
    parts->addWidget(m_offsetLabel, 1, 2);
    parts->addWidget(m_offsetBar, 1, 3);

    m_closeButton = new QPushButton(QStringLiteral("&Закрыть"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(middle, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(m_partsGroup);
    all->addLayout(bottom);
    resize(760, 470);

    SetComboDropWidth(m_filterBox, 0);

    // Row changes made while filling do not count as clicks, so refills neither redraw the schema
    // nor change the pipe.
    connect(m_pipesBox, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            PipesBoxClick();
    });
    // `setCheckState` during a fill also emits `itemChanged`; the guard keeps that from writing
    // presence back to the pipes.
    connect(m_pipesBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            PipeChecked(m_pipesBox->row(item));
    });
    connect(m_locationBox, &QComboBox::activated, this, &TEditPipeForm::LocationChosen);
    // Picking a listed diameter commits it at once, like Enter in the edit.
    connect(m_diameterBox, &QComboBox::activated, this, [this] { CommitEdit(DiameterEdit()); });
    connect(m_oldPipes, &QCheckBox::clicked, this, &TEditPipeForm::OldPipesClick);
    connect(m_snip, &QRadioButton::clicked, this, &TEditPipeForm::ResistanceClick);
    connect(m_fixed, &QRadioButton::clicked, this, &TEditPipeForm::ResistanceClick);
    connect(m_projected, &QCheckBox::clicked, this, &TEditPipeForm::ProjectedClick);
    connect(m_numberEdit, &QSpinBox::valueChanged, this, [this] {
        if (!m_filling)
            NumberChanged();
    });
    connect(m_diamTypeBox, &QComboBox::activated, this, &TEditPipeForm::DiamTypeChosen);
    connect(m_fixedFlow, &QCheckBox::clicked, this, &TEditPipeForm::FixedFlowClick);
    connect(m_colorButton, &QPushButton::clicked, this, &TEditPipeForm::ColorClick);
    connect(m_colorsButton, &QPushButton::clicked, this, &TEditPipeForm::ColorsClick);
    connect(m_gasDelete, &QPushButton::clicked, this, &TEditPipeForm::GasDeleteClick);
    // The strip is repainted as well, since it marks the shown devices.
    connect(m_filterBox, &QComboBox::activated, this, [this] {
        FillDeviceList();
        m_partsBox->update();
    });
    connect(m_deviceList, &QListWidget::currentRowChanged, this, &TEditPipeForm::DeviceSelected);
    connect(m_deviceList, &QListWidget::itemDoubleClicked, this, &TEditPipeForm::EditDeviceClick);
    connect(m_addButton, &QPushButton::clicked, this, &TEditPipeForm::AddDeviceClick);
    connect(m_editButton, &QPushButton::clicked, this, &TEditPipeForm::EditDeviceClick);
    connect(m_deleteButton, &QPushButton::clicked, this, &TEditPipeForm::DeleteDeviceClick);
    connect(m_sizeBar, &QScrollBar::valueChanged, this, &TEditPipeForm::SizeChanged);
    connect(m_offsetBar, &QScrollBar::valueChanged, this, &TEditPipeForm::OffsetChanged);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { TryClose(); });

    // The scene is rebuilt on each request from the current selection, so the strip never holds a
    // pipe or device that may have been freed.
    m_partsBox->Scene = [this] {
        TPipeStripScene scene;
        if (TPipe* pipe = SelectedPipe()) {
            scene.Pipe = pipe;
            scene.Location = PipeLocation(*pipe);
        }
        scene.Active = isActiveWindow();
        scene.Selected = ShownDevice(m_deviceList->currentRow());
        return scene;
    };
    // Focusing the click-focus group before the drag takes the focus from any field, and that
    // field's focus-out commits its text before the pipe's extent changes.
    m_partsBox->DragStarted = [this] { m_partsGroup->setFocus(); };
    m_partsBox->Dragged = [this](int end, double position) { Drag(end, position); };
    // During the drag `Drag` only tells the grids; the schema is told once, at the end.
    m_partsBox->DragEnded = [this] { Tell(vcSchema); };
}

// ---- binding -----------------------------------------------------------------------------

TBranch* TEditPipeForm::Branch() const
{
    // Null once the branch has been freed, even while the form is still bound to it.
    return m_branch.As<TBranch>();
}

int TEditPipeForm::PipeIndex() const
{
    return m_pipesBox->currentRow();
}

TPipe* TEditPipeForm::SelectedPipe() const
{
    TBranch* branch = Branch();
    const int index = PipeIndex();
    if (!branch || index < 0 || index >= branch->Pipes().Count())
        return nullptr;
    return branch->Pipes()[index];
}

// Rows are matched to `m_shownRefs` by index. A row beyond them, or an entry whose device is gone,
// yields null.
TDevice* TEditPipeForm::ShownDevice(int row) const
{
    if (!Branch() || row < 0 || row >= int(m_shownRefs.size()))
        return nullptr;
    return m_shownRefs[row].As<TDevice>();
}

QLineEdit* TEditPipeForm::DiameterEdit() const
{
    return m_diameterBox->lineEdit();
}

// A focused field is committed to the old pipe while that branch is still bound. A text already
// refused is dropped instead, so its error is not shown twice. `m_reporting` keeps the move of
// focus to the pipe list from committing again.
void TEditPipeForm::SetBranch(TBranch* branch, IDocumentWindow* document)
{
    const int previous = PipeIndex();
    if (QLineEdit* edit = FieldOf(focusWidget())) {
        // A text the user has already been told about is dropped quietly.
        if (!(edit == m_refusedEdit && edit->text() == m_refusedText))
            CommitEdit(edit);
        m_reporting = true;
        m_pipesBox->setFocus();
        m_reporting = false;
    }
    m_refusedEdit = nullptr;
    // A list of the working's mine: a list needs one.
    m_shown.reset();
    if (branch)
        m_shown = std::make_unique<TInfoDeviceList>(branch->Mine());
    m_branch = branch ? branch->WeakRef() : TMineObjectRef();
    // `m_bound` remembers that a branch was set, so `DropFreedWorking` can tell a freed branch
    // from an empty form.
    m_bound = branch != nullptr;
    m_shownRefs.clear();
    m_document = document;
    // Clearing the lists emits row changes, which the guard turns into no-ops.
    m_filling = true;
    m_pipesBox->clear();
    m_deviceList->clear();
    m_diameterBox->clear();
    m_filling = false;
    if (!branch) {
        EnableAll(false);
        LayoutStrip();
        m_partsBox->update();
        return;
    }
    EnableAll(true);
    // `EnableAll(true)` switched on the gas Add button too; it is switched off again.
    m_gasAdd->setEnabled(false);
    LayoutStrip();
    m_filling = true;
    const std::vector<int> diameters = PipeDiameterChoices(branch->Mine()->DiamColors());
    for (int d : diameters)
        m_diameterBox->addItem(QString::number(d));
    const TPipeList& pipes = branch->Pipes();
    for (int i = 0; i < pipes.Count(); ++i) {
        auto* item = new QListWidgetItem(PipeItemText(*pipes[i]), m_pipesBox);
        // Only the first three rows get a check box the user can change; `PipeChecked` handles
        // those rows as water pipes.
        if (i < 3) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(PipeExists(pipes[i]) ? Qt::Checked : Qt::Unchecked);
        } else {
            // Always laid; its box cannot be changed but its text reads as usual.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Checked);
        }
    }
    // The row selected before the rebinding goes to `ReboundPipeIndex` together with the new pipe
    // count.
    m_pipesBox->setCurrentRow(ReboundPipeIndex(previous, pipes.Count()));
    m_filling = false;
    FillDeviceList();
    ShowPipeParams();
    m_partsBox->update();
}

void TEditPipeForm::DropFreedWorking()
{
    // Runs on activation: a working deleted while the form was bound clears the form instead of
    // leaving dead controls.
    if (m_bound && !Branch())
        SetBranch(nullptr, Document());
}

void TEditPipeForm::EnableAll(bool enabled)
{
    // Close stays enabled so that an empty form can still be shut.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_closeButton && !w->isWindow())
            w->setEnabled(enabled);
    if (!enabled) {
        m_gasAdd->setEnabled(false);
        // This also finds the line edits inside the diameter combo and the number spin box, so
        // they are emptied too.
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->clear();
    }
}

// ---- the selected pipe -------------------------------------------------------------------

void TEditPipeForm::PipesBoxClick()
{
    if (!SelectedPipe())
        return;
    FillDeviceList();
    ShowPipeParams();
    Tell(vcSchema | vc3D);
    m_partsBox->update();
}

// Presence is written only for the first three rows. That row is then selected quietly, and
// `PipesBoxClick` shows it once.
void TEditPipeForm::PipeChecked(int row)
{
    TBranch* branch = Branch();
    if (!branch || row < 0 || row >= 3)
        return;
    auto* pipe = static_cast<TWaterPipe*>(branch->Pipes()[row]);
    pipe->SetPresent(m_pipesBox->item(row)->checkState() == Qt::Checked);
    if (m_pipesBox->currentRow() != row) {
        m_filling = true;
        m_pipesBox->setCurrentRow(row);
        m_filling = false;
    }
    PipesBoxClick();
    Tell(vcGrids);
}

// All values are written under `m_filling`. `show` stores each text in the edit's "shown"
// property, which `CommitEdit` compares against to skip writes that change nothing.
void TEditPipeForm::ShowPipeParams()
{
    TPipe* pipe = SelectedPipe();
    if (!pipe)
        return;
    m_filling = true;
    const QChar sep = Separator();
    const bool laid = PipeExists(pipe);
    const bool water = pipe->IsWater();
    auto show = [](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        edit->setProperty("shown", text);
    };
    m_gasDelete->setEnabled(!water);
    m_locationBox->setEnabled(laid);
    m_locationLabel->setEnabled(laid);
    m_locationBox->setCurrentIndex(PipeLocation(*pipe));
    const bool lengthOn = PipeLengthEditable(*pipe);
    m_lengthEdit->setEnabled(lengthOn);
    m_lengthLabel->setEnabled(lengthOn);
    show(m_lengthEdit, FormatNumber(pipe->Length(), 1, sep));
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_diameterLabel, m_diameterBox, m_colorButton, m_colorsButton,
                                         m_wallLabel, m_wallEdit, m_koefLabel, m_koefEdit})
        w->setEnabled(laid);
    m_book->setCurrentIndex(water ? 0 : 1);
    QString diameter = QString::number(pipe->Diameter());
    if (water) {
        auto* w = static_cast<TWaterPipe*>(pipe);
        show(m_wallEdit, QString::number(pipe->Wall()));
        show(m_koefEdit, FloatToStr(w->KoefR(), sep));
        // Mode 0 is the SNIP calculation, and only it enables "old pipes". Any other mode is the
        // fixed value, which enables its edit.
        const bool snip = pipe->ResistanceMode() == 0;
        m_snip->setChecked(snip);
        m_fixed->setChecked(!snip);
        m_snip->setEnabled(laid);
        m_fixed->setEnabled(laid);
        m_resistGroup->setEnabled(laid);
        m_oldPipes->setEnabled(laid && snip);
        m_oldPipes->setChecked(pipe->OldPipes());
        m_fixedEdit->setEnabled(laid && !snip);
        m_fixedUnit->setEnabled(laid && !snip);
        show(m_fixedEdit, FloatToStr(pipe->FixedResistance(), sep));
        m_projected->setEnabled(laid);
        m_projected->setChecked(pipe->Projected());
        m_diamTypeBox->setCurrentIndex(0);
    } else {
        auto* g = static_cast<TGasPipe*>(pipe);
        m_numberEdit->setValue(g->Number());
        const bool fixedFlow = g->FixedFlow();
        m_diamTypeBox->setEnabled(!fixedFlow);
        m_diamTypeLabel->setEnabled(!fixedFlow);
        // A fixed flow shows diameter type 0 and locks the type box, whatever type is stored.
        const int type = fixedFlow ? 0 : g->DiameterType();
        m_diamTypeBox->setCurrentIndex(type);
        // Type 2, the computed diameter, disables the diameter and shows it as 0.
        const bool computed = type == 2;
        m_diameterLabel->setEnabled(!computed);
        m_diameterBox->setEnabled(!computed);
        if (computed)
            diameter = QStringLiteral("0");
        show(m_flowEdit, FormatNumber(g->Flow(), 1, sep));
        show(m_concEdit, FormatNumber(g->Concentration(), 1, sep));
        show(m_tempEdit, FormatNumber(g->Temperature(), 1, sep));
        m_fixedFlow->setEnabled(true);
        m_fixedFlow->setChecked(fixedFlow);
    }
    // A diameter not in the list leaves no item current; the edit below still shows it.
    m_diameterBox->setCurrentIndex(m_diameterBox->findText(diameter));
    show(DiameterEdit(), diameter);
    m_filling = false;
    RefreshSwatch();
}

void TEditPipeForm::RefreshSwatch()
{
    if (TPipe* pipe = SelectedPipe())
        PaintColorButtonGlyph(m_colorButton, 4, pipe->Color());
}

// The selected device is remembered before the references are cleared. The text lines come from
// the document, and the references from filtering the pipe's devices by the same kind. The
// selection is then restored by index, or becomes −1 when the device is no longer shown.
void TEditPipeForm::FillDeviceList()
{
    TBranch* branch = Branch();
    TPipe* pipe = SelectedPipe();
    const TDevice* selected = ShownDevice(m_deviceList->currentRow());
    m_shownRefs.clear();
    if (m_shown)
        m_shown->Clear();
    QStringList lines;
    const int kind = PipeDeviceFilterKind(m_filterBox->currentIndex());
    if (Document()) {
        // Each refill tells the equipment views, even when no branch is bound.
        Tell(vcEquipment);
        if (branch)
            Document()->FillPipeDeviceList(*branch, DeviceKindFromCode(kind), true, lines, PipeIndex());
    }
    if (pipe && m_shown) {
        FilterDevicesByKind(kind, pipe->Devices(), *m_shown);
        for (int i = 0; i < m_shown->Count(); ++i)
            m_shownRefs.push_back(m_shown->Items(i)->WeakRef());
    }
    // The earlier `m_filling` is restored rather than cleared, so a call made from a fill stays
    // silenced.
    const bool filling = m_filling;
    m_filling = true;
    m_deviceList->clear();
    m_deviceList->addItems(lines);
    for (int row = 0; row < m_deviceList->count(); ++row)
        m_deviceList->item(row)->setToolTip(m_deviceList->item(row)->text());
    m_filling = filling;
    const int again = selected && m_shown ? m_shown->IndexOf(selected) : -1;
    m_deviceList->setCurrentRow(again);
    // Called directly, because `setCurrentRow` emits nothing when the row stays the same, yet the
    // buttons and scroll still need updating.
    DeviceSelected();
}

// Changing where the pipe runs changes its extent, so the fields, all views and the strip are
// refreshed.
void TEditPipeForm::LocationChosen(int index)
{
    TPipe* pipe = SelectedPipe();
    if (!pipe)
        return;
    SetPipeLocation(*pipe, index);
    ShowPipeParams();
    Tell(vcGrids | vcSchema | vc3D);
    m_partsBox->update();
}

// ---- fields ----------------------------------------------------------------------------

QChar TEditPipeForm::Separator() const
{
    return NumberDecimalSign();
}

// Returns false only when the model refused the text. A pending report, a fill, no pipe, a
// disabled edit or an unchanged text all count as success and write nothing.
bool TEditPipeForm::CommitEdit(QLineEdit* edit)
{
    if (m_reporting || m_filling || !edit)
        return true;
    TPipe* pipe = SelectedPipe();
    if (!pipe || !edit->isEnabled())
        return true;
    // An unchanged text writes nothing: its shown form may be rounded.
    if (edit->text() == edit->property("shown").toString())
        return true;
    const auto field = TPipeField(edit->property(FieldProperty).toInt());
    try {
        CommitPipeField(*pipe, field, edit->text());
    } catch (...) {
        // The refused edit and text are recorded for `SetBranch`. `m_reporting` blocks nested
        // commits while the message box moves the focus. The focus is set again and the text
        // selected after the box closes.
        const QString text = CurrentExceptionText();
        m_refusedEdit = edit;
        m_refusedText = edit->text();
        m_reporting = true;
        edit->setFocus();
        ReportException(text);
        edit->setFocus();
        edit->selectAll();
        m_reporting = false;
        return false;
    }
    m_refusedEdit = nullptr;
    ShowPipeParams();
    // Length and diameter also change the drawings, so those two fields add the schema and 3D.
    const bool drawn = field == TPipeField::Length || field == TPipeField::Diameter;
    Tell(vcGrids | (drawn ? vcSchema | vc3D : 0u));
    m_partsBox->update();
    return true;
}

// The diameter combo maps to its own line edit. Other widgets count only as line edits carrying
// the field property.
QLineEdit* TEditPipeForm::FieldOf(QWidget* widget) const
{
    if (widget && widget == m_diameterBox)
        return DiameterEdit();
    auto* edit = qobject_cast<QLineEdit*>(widget);
    return edit && edit->property(FieldProperty).isValid() ? edit : nullptr;
}

bool TEditPipeForm::CommitFocused()
{
    QLineEdit* edit = FieldOf(focusWidget());
    return edit ? CommitEdit(edit) : true;
}

// Enter is always consumed. It commits and selects the text on success, or leaves the error's
// selection in place otherwise. Other keys go through the number filter, with "-" allowed only
// where the edit's "minus" property is set.
bool TEditPipeForm::FieldKey(QLineEdit* edit, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (CommitEdit(edit))
            edit->selectAll();
        return true;
    }
    const QString extra = edit->property("minus").toBool() ? QStringLiteral("-") : QString();
    return FilterNumberKeyPress(edit, key, true, extra);
}

bool TEditPipeForm::TryClose()
{
    if (!CommitFocused())
        return false;
    // Closing itself can still be refused: `closeEvent` commits the focused field again.
    return close();
}

bool TEditPipeForm::eventFilter(QObject* watched, QEvent* event)
{
    // Resizing is passed on; the layout is only recalculated here.
    if (watched == m_partsClip && event->type() == QEvent::Resize) {
        LayoutStrip();
        return false;
    }
    // The diameter's box gets the focus and the keys for its edit.
    QLineEdit* edit = watched == m_diameterBox ? DiameterEdit() : FieldOf(qobject_cast<QWidget*>(watched));
    if (edit) {
        // The diameter's inner edit does not commit on its own focus-out, only through its box. A
        // refused commit swallows the focus-out event.
        if (event->type() == QEvent::FocusOut && watched != DiameterEdit()) {
            if (!CommitEdit(edit))
                return true;
        } else if (event->type() == QEvent::KeyPress) {
            if (FieldKey(edit, static_cast<QKeyEvent*>(event)))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TEditPipeForm::changeEvent(QEvent* event)
{
    // Any activation change first drops a freed working. Losing activation commits the focused
    // field, and the strip repaints because its scene's `Active` flag changed.
    if (event->type() == QEvent::ActivationChange) {
        DropFreedWorking();
        if (!isActiveWindow())
            CommitFocused();
        m_partsBox->update();
    }
    QWidget::changeEvent(event);
}

void TEditPipeForm::closeEvent(QCloseEvent* event)
{
    // A refused field keeps the form open with the error shown. Otherwise the references are
    // dropped before the form deletes itself.
    if (!CommitFocused()) {
        event->ignore();
        return;
    }
    m_branch = TMineObjectRef();
    m_shown.reset();
    m_shownRefs.clear();
    event->accept();
}

void TEditPipeForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The clip has its real width only once shown, so the strip is laid out again then.
    LayoutStrip();
}

// ---- other controls ---------------------------------------------------------------------------

void TEditPipeForm::OldPipesClick()
{
    if (TPipe* pipe = SelectedPipe()) {
        pipe->SetOldPipes(m_oldPipes->isChecked());
        Tell(vcGrids);
    }
}

void TEditPipeForm::ResistanceClick()
{
    if (TPipe* pipe = SelectedPipe()) {
        // The fixed radio button gives mode 1 and SNIP gives 0. `ShowPipeParams` then re-enables
        // the controls that depend on the mode.
        pipe->SetResistanceMode(m_fixed->isChecked() ? 1 : 0);
        ShowPipeParams();
        Tell(vcGrids);
    }
}

void TEditPipeForm::ProjectedClick()
{
    if (TPipe* pipe = SelectedPipe()) {
        pipe->SetProjected(m_projected->isChecked());
        Tell(vcGrids | vcSchema | vc3D);
        m_partsBox->update();
    }
}

void TEditPipeForm::NumberChanged()
{
    TPipe* pipe = SelectedPipe();
    if (!pipe || pipe->IsWater())
        return;
    static_cast<TGasPipe*>(pipe)->SetNumber(m_numberEdit->value());
    // The list text is refreshed because it includes the gas pipe's number.
    m_pipesBox->item(PipeIndex())->setText(PipeItemText(*pipe));
}

void TEditPipeForm::DiamTypeChosen(int index)
{
    TPipe* pipe = SelectedPipe();
    if (!pipe || pipe->IsWater())
        return;
    // A negative index is stored as type 0.
    static_cast<TGasPipe*>(pipe)->SetDiameterType(std::uint8_t(std::max(0, index)));
    ShowPipeParams();
}

void TEditPipeForm::FixedFlowClick()
{
    TPipe* pipe = SelectedPipe();
    if (!pipe || pipe->IsWater())
        return;
    auto* gas = static_cast<TGasPipe*>(pipe);
    gas->SetFixedFlow(m_fixedFlow->isChecked());
    // Fixing the flow also resets the diameter type to 0, matching what `ShowPipeParams` shows.
    if (gas->FixedFlow())
        gas->SetDiameterType(0);
    ShowPipeParams();
}

void TEditPipeForm::ColorClick()
{
    TPipe* pipe = SelectedPipe();
    if (!pipe)
        return;
    TColor colour = pipe->Color();
    // `PickColor` returns false on cancel. The colour belongs to the diameter in the mine's colour
    // table, so every pipe of that diameter takes it.
    if (!EffectiveServices().PickColor(colour, BelowLeftOf(m_colorButton)))
        return;
    // The working may have gone while the palette was open.
    pipe = SelectedPipe();
    if (!pipe)
        return;
    pipe->Branch()->Mine()->DiamColors().SetDiameterColor(pipe->Diameter(), colour);
    RefreshSwatch();
    Tell(vcGrids | vcSchema | vc3D);
    m_partsBox->update();
}

void TEditPipeForm::ColorsClick()
{
    if (!Document())
        return;
    // The colour dialog may change the selected pipe's colour, so the swatch and strip are
    // refreshed afterwards.
    EffectiveServices().DiamColors(*Document());
    RefreshSwatch();
    m_partsBox->update();
}

void TEditPipeForm::GasDeleteClick()
{
    TPipe* pipe = SelectedPipe();
    if (!pipe || pipe->IsWater() || !Document())
        return;
    const int number = static_cast<TGasPipe*>(pipe)->Number();
    if (!Document()->Messages().AskYesNo(QStringLiteral("Подтверждение"),
                                         QStringLiteral("Удалить дегазационную трубу №%1?").arg(number)))
        return;
    // The pipe is looked up again after the question, because the working may have gone while the
    // box was open.
    pipe = SelectedPipe();
    if (!pipe)
        return;
    const int row = PipeIndex();
    delete pipe;
    m_filling = true;
    // The list row is removed by hand after the pipe is deleted, and the last remaining row is
    // selected quietly.
    delete m_pipesBox->takeItem(row);
    m_pipesBox->setCurrentRow(m_pipesBox->count() - 1);
    m_filling = false;
    PipesBoxClick();
    Tell(vcGrids);
}

// ---- devices -------------------------------------------------------------------------------

void TEditPipeForm::DeviceSelected()
{
    const int row = m_deviceList->currentRow();
    // Edit and Delete need a row and a live branch; they are set even during a fill.
    const bool chosen = row >= 0 && row < m_deviceList->count() && Branch();
    m_editButton->setEnabled(chosen);
    m_deleteButton->setEnabled(chosen);
    if (m_filling)
        return;
    const TDevice* d = ShownDevice(row);
    if (d && m_offsetBar->isEnabled()) {
        const int client = m_partsClip->width();
        // The device's pixel place is scaled from the box width less 30 px. The offset moves only
        // when the device lies out of view. E.g. a 600 px box, position 0.9 and a 300 px clip at
        // offset 0 give v = 513; 300 < 528, so the offset becomes 513 − 300 + 30 = 243.
        const int v = RoundInt((m_partsBox->width() - 30) * d->Position());
        int offset = m_offsetBar->value();
        if (v + 15 < offset)
            offset = v;
        else if (client + offset < v + 15)
            offset = v - client + 30;
        m_offsetBar->setValue(offset);
    }
    m_partsBox->update();
}

void TEditPipeForm::AddDeviceClick()
{
    TBranch* branch = Branch();
    TPipe* pipe = SelectedPipe();
    if (!branch || !pipe)
        return;
    TDevice* device = nullptr;
    // The device editor starts with no device. On return it holds the new one, if it created one,
    // which is then selected.
    EffectiveServices().EditDevice(branch, device, PipeDeviceFilterKind(m_filterBox->currentIndex()), pipe,
                                   Document());
    // The editor may have let the working be deleted; nothing more is touched then.
    if (!Branch())
        return;
    FillDeviceList();
    if (device && m_shown)
        m_deviceList->setCurrentRow(m_shown->IndexOf(device));
    m_partsBox->update();
}

void TEditPipeForm::EditDeviceClick()
{
    TBranch* branch = Branch();
    TDevice* device = ShownDevice(m_deviceList->currentRow());
    if (!branch || !device)
        return;
    // The weak reference lets the selection be found again after the editor, even if the device
    // list was rebuilt.
    const TMineObjectRef kept = device->WeakRef();
    EffectiveServices().EditDevice(branch, device, 0, SelectedPipe(), Document());
    if (!Branch())
        return;
    FillDeviceList();
    if (auto* still = kept.As<TDevice>(); still && m_shown)
        m_deviceList->setCurrentRow(m_shown->IndexOf(still));
    ShowPipeParams();
    m_partsBox->update();
}

void TEditPipeForm::DeleteDeviceClick()
{
    TDevice* device = ShownDevice(m_deviceList->currentRow());
    if (!device || !Document())
        return;
    const TMineObjectRef kept = device->WeakRef();
    if (!Document()->Messages().AskYesNo(QStringLiteral("Подтверждение"), DeleteDeviceQuestion(*device)))
        return;
    // The device is deleted through the weak reference taken before the question; if the reference
    // no longer resolves, nothing is deleted.
    delete kept.As<TDevice>();
    // With no current row, `FillDeviceList` starts with no remembered device to select.
    m_deviceList->setCurrentRow(-1);
    FillDeviceList();
    Tell(vcSchema | vc3D);
    m_partsBox->update();
}

// ---- the strip ----------------------------------------------------------------------------

void TEditPipeForm::LayoutStrip()
{
    // The panel's own width is the clip's less a margin on each side; the
    // size bar zooms it up to five times.
    const int w = std::max(40, m_partsClip->width() - 4);
    const int old = m_sizeBar->value();
    const int oldMin = m_sizeBar->minimum();
    // Signals are blocked while the range and value change, so `SizeChanged` runs once, below,
    // with the final value.
    const QSignalBlocker block(m_sizeBar);
    m_sizeBar->setRange(w, 5 * w);
    m_sizeBar->setPageStep(w);
    m_sizeBar->setSingleStep(std::max(1, w / 10));
    // Keep the zoom factor across a resize.
    m_sizeBar->setValue(oldMin > 0 ? RoundInt(double(old) * w / oldMin) : w);
    SizeChanged(m_sizeBar->value());
}

void TEditPipeForm::SizeChanged(int value)
{
    // The box width is the zoom value. The offset range is that width less the clip width plus 4,
    // e.g. 900 − 304 + 4 = 600, and is disabled when nothing is hidden or no branch is bound.
    m_partsBox->setGeometry(m_partsBox->x(), 0, value, m_partsClip->height());
    const int client = m_partsClip->width();
    const int maximum = value - client + 4;
    m_offsetBar->setPageStep(client);
    m_offsetBar->setRange(0, std::max(0, maximum));
    const bool enabled = maximum > 0 && Branch();
    m_offsetBar->setEnabled(enabled);
    m_offsetLabel->setEnabled(enabled);
    OffsetChanged(m_offsetBar->value());
}

void TEditPipeForm::OffsetChanged(int value)
{
    // The 2 px left margin matches the 4 px taken off the clip width in `LayoutStrip`.
    m_partsBox->move(2 - value, 0);
}

void TEditPipeForm::Drag(int end, double position)
{
    TPipe* pipe = SelectedPipe();
    if (!pipe)
        return;
    // The dragged end and its relative position go straight to the pipe's extent; the fields then
    // show the new length.
    pipe->SetExtent(end, position);
    ShowPipeParams();
    Tell(vcGrids);
    m_partsBox->update();
}

// ---- the document -------------------------------------------------------------------------

void TEditPipeForm::Tell(unsigned changes)
{
    // An unbound document drops the notification; the form itself is still redrawn by its callers.
    if (Document())
        Document()->State().NotifyViewsChanged(changes);
}
