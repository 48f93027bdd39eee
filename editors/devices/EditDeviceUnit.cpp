/*
 * Runs the dialog that adds one device to a working's pipe or edits an existing one: working, pipe
 * and kind, number, PPZ number and model, and the position along the working, shown on a strip
 * that can be zoomed and scrolled. Prepare picks the working and then either loads the device or
 * sets up a new one. Each change of working, pipe or kind goes through RefreshPage, which shows a
 * notebook page and enables or disables the controls. Position edits are read through eventFilter
 * and CommitEntry. OK, the duplicate buttons and the neighbour buttons all write through
 * GuardedApply, which collects FormState and hands it to ApplyDeviceState. EditDevice opens the
 * dialog modally.
 */
#include "editors/devices/EditDeviceUnit.h"

#include "app/common/Application.h"
#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "app/dialogs/FreeNumUnit.h"
#include "app/ports/DocumentWindow.h"
#include "editors/devices/BranchComboModel.h"
#include "editors/devices/DeviceKindPage.h"
#include "editors/devices/DevicePositionStrip.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/operations/DevicePosition.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace {

// Kept at namespace level, so every dialog shares it: the constructor restores the saved bounds
// and done() stores them again.
TDialogMemory Remembered;
// Empty by default; once SetDeviceFreeNumberChooser sets it, ChooseNumber calls it instead of
// ChooseFreeNumber.
TDeviceFreeNumberChooser FreeNumberChooser;
// Where the marker stood on the visible strip when the size bar took the focus.
int StripZoomAnchor = 0;
// The duplicate step each new dialog starts with, shown in the step edit through MetresText.
constexpr double DefaultDuplicateStep = 50.0;

// Both branches pass the same arguments, with true fixed in fifth place. Callers pass autoPick
// true with an empty point for a number taken without asking, and false with the point below the
// free-number button.
int ChooseNumber(const QPoint& at, const TMine& mine, int kinds, bool autoPick,
                 const std::vector<int>& extra = {})
{
    if (FreeNumberChooser)
        return FreeNumberChooser(at, mine, kinds, autoPick, true, extra);
    return ChooseFreeNumber(at, mine, kinds, autoPick, true, extra);
}

// Index is the pipe's place in the working's pipe list. Places 0 to 2 get fixed names; any later
// place is named as a gas pipe with its number, for example number 2 gives "Газопровод №2". A pipe
// there that is not a TGasPipe shows 0.
QString PipeItemText(const TPipe& pipe, int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("Пожарно-оросительный");
    case 1:
        return QStringLiteral("Водоотлив");
    case 2:
        return QStringLiteral("Воздухопровод");
    default: {
        const auto* gas = dynamic_cast<const TGasPipe*>(&pipe);
        return QStringLiteral("Газопровод №%1").arg(gas ? gas->Number() : 0);
    }
    }
}

// The kind list: grey where the chosen pipe does not take the kind.
class TKindDelegate : public QStyledItemDelegate {
public:
    TKindDelegate(std::function<bool(int)> accepts, QObject* parent)
        : QStyledItemDelegate(parent), m_accepts(std::move(accepts))
    {
    }
    // The kind code is read from Qt::UserRole, which is where addItem stores the int passed in
    // BuildControls. Only the colour changes, so a greyed kind can still be picked, and
    // RefreshPage then shows the unsupported page.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_accepts(index.data(Qt::UserRole).toInt()))
            option->palette.setColor(QPalette::Text,
                                     option->palette.color(QPalette::Disabled, QPalette::Text));
    }

private:
    std::function<bool(int)> m_accepts;
};

// Whole numbers 0 to 1000000; digits only.
class TNumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Empty text is Intermediate, so the field can be cleared while typing, and any non-digit is
    // rejected outright. toLongLong fails on a digit string too long for the type, so such text is
    // Invalid as well. Examples: "1000000" is Acceptable, "1000001" is Invalid.
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (QChar c : input)
            if (!c.isDigit())
                return Invalid;
        bool ok = false;
        const qlonglong v = input.toLongLong(&ok);
        return ok && v <= 1000000 ? Acceptable : Invalid;
    }
};

} // namespace

void SetDeviceFreeNumberChooser(TDeviceFreeNumberChooser chooser)
{
    FreeNumberChooser = std::move(chooser);
}

// The kind list row of the last applied device, kept across dialogs. ApplyDevice sets it, and
// Prepare reads it when a new device comes with no kind hint.
int& LastDeviceKindIndex()
{
    static int index = 0;
    return index;
}

// The order matters. BuildControls must create the position edits before SetDuplicateStep writes
// to one of them, and the strip box's width (560 - 4 = 556) must be set before it becomes the zoom
// range. SizeChanged is called directly so that the offset bar gets its range even if setting the
// value emitted nothing.
TEditDeviceForm::TEditDeviceForm(IDocumentWindow* document, TMine* mine, QWidget* parent)
    : QDialog(parent), m_document(document), m_mine(mine)
{
    setObjectName(QStringLiteral("EditDeviceForm"));
    setWindowTitle(QStringLiteral("Оборудование"));
    SetHelpContext(this, HelpContext);
    BuildControls();
    Remembered.RestoreBounds(this);
    SetDuplicateStep(DefaultDuplicateStep);
    // The strip's zoom: from its own width up to seven times that.
    const int w = m_posBox->width();
    // With the 556-pixel box the range is 556..3892, the page step is 556 and a single step is 55.
    m_sizeBar->setRange(w, 7 * w);
    m_sizeBar->setPageStep(w);
    m_sizeBar->setSingleStep(std::max(1, w / 10));
    m_sizeBar->setValue(w);
    SizeChanged(w);
}

TEditDeviceForm::~TEditDeviceForm() = default;

void TEditDeviceForm::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    // The dialog follows its layout's size hint and cannot be resized by hand.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QGridLayout;
    m_branchLabel = new QLabel(QStringLiteral("&Выработка"), this);
    auto* branchBox = new TBranchCombo(this);
    m_branchBox = branchBox;
    m_branchBox->setObjectName(QStringLiteral("cbBranches"));
    m_branchModel = new TBranchComboModel(m_mine, this);
    branchBox->SetBranchModel(m_branchModel);
    branchBox->FitDropWidth(32);
    m_branchLabel->setBuddy(m_branchBox);
    m_pipeLabel = new QLabel(QStringLiteral("&Трубопровод"), this);
    m_pipesBox = new QComboBox(this);
    m_pipesBox->setObjectName(QStringLiteral("PipesBox"));
    m_pipeLabel->setBuddy(m_pipesBox);
    m_kindLabel = new QLabel(QStringLiteral("&Тип"), this);
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("cbDevices"));
    for (TDeviceKind kind : ListedKinds())
        m_kindBox->addItem(DeviceKindName(kind), int(kind));
    // The lambda reads the selected pipe at paint time, so RefreshPage's m_kindBox->update()
    // repaints the grey entries after a pipe change. While the box is disabled (editing), every
    // entry is grey.
    m_kindBox->setItemDelegate(new TKindDelegate(
        [this](int kind) {
            const TPipe* pipe = SelectedPipe();
            return m_kindBox->isEnabled() && pipe && pipe->AcceptsDevice(kind);
        },
        this));
    m_kindLabel->setBuddy(m_kindBox);
    top->addWidget(m_branchLabel, 0, 0);
    top->addWidget(m_branchBox, 1, 0);
    top->addWidget(m_pipeLabel, 0, 1);
    top->addWidget(m_pipesBox, 1, 1);
    top->addWidget(m_kindLabel, 0, 2);
    top->addWidget(m_kindBox, 1, 2);

    m_numberLabel = new QLabel(QStringLiteral("&Номер"), this);
    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(QString::fromLatin1(DeviceNumberField));
    m_numberEdit->setValidator(new TNumberValidator(m_numberEdit));
    m_numberLabel->setBuddy(m_numberEdit);
    m_freeNumButton = new QPushButton(QStringLiteral("Свободные номера"), this);
    m_freeNumButton->setObjectName(QStringLiteral("FreeNumButton"));
    auto* ppzLabel = new QLabel(QStringLiteral("Номер &ППЗ"), this);
    m_ppzEdit = new QLineEdit(this);
    m_ppzEdit->setObjectName(QStringLiteral("PPZEdit"));
    ppzLabel->setBuddy(m_ppzEdit);
    auto* modelLabel = new QLabel(QStringLiteral("&Модель"), this);
    m_modelEdit = new QLineEdit(this);
    m_modelEdit->setObjectName(QStringLiteral("ModelEdit"));
    modelLabel->setBuddy(m_modelEdit);
    m_chooseButton = new QPushButton(QStringLiteral("&Выбрать"), this);
    m_chooseButton->setObjectName(QStringLiteral("ChooseButton"));
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_numberLabel);
    numberRow->addWidget(m_numberEdit, 1);
    numberRow->addWidget(m_freeNumButton);
    numberRow->addSpacing(12);
    numberRow->addWidget(ppzLabel);
    numberRow->addWidget(m_ppzEdit, 1);
    top->addLayout(numberRow, 2, 0, 1, 3);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(m_modelEdit, 1);
    modelRow->addWidget(m_chooseButton);
    top->addLayout(modelRow, 3, 0, 1, 3);
    root->addLayout(top);

    // The position group.
    auto* group = new QGroupBox(QStringLiteral(" Положение "), this);
    auto* g = new QGridLayout(group);
    m_posPanel = new QFrame(group);
    m_posPanel->setObjectName(QStringLiteral("DevPosPanel"));
    m_posPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_posPanel->setLineWidth(1);
    // The strip box sits at (2,2) inside this fixed panel. Once zoomed it is wider than the panel,
    // and DeltaChanged slides it left through a negative x.
    m_posPanel->setFixedSize(560, 76);
    m_posPanel->setFocusPolicy(Qt::ClickFocus);
    m_posBox = new TDevicePosBox(m_posPanel);
    m_posBox->setGeometry(2, 2, m_posPanel->width() - 4, m_posPanel->height() - 4);
    // The strip reads this at every paint, so it always shows the current working, pipe, edited
    // device and position without being told of changes.
    m_posBox->Scene = [this] {
        return TDeviceStripScene{m_branch, SelectedPipe(), m_device, m_editPosition};
    };
    // The strip passes unclamped fractions; SetEditPosition clamps them to 0..1.
    m_posBox->Dragged = [this](double p) { SetEditPosition(p); };
    g->addWidget(m_posPanel, 0, 0, 1, 4);
    m_sizeLabel = new QLabel(QStringLiteral("Размер"), group);
    m_sizeBar = new QScrollBar(Qt::Horizontal, group);
    m_sizeBar->setObjectName(QStringLiteral("sbSize"));
    m_sizeBar->setFocusPolicy(Qt::StrongFocus);
    m_deltaLabel = new QLabel(QStringLiteral("Смещение"), group);
    m_deltaBar = new QScrollBar(Qt::Horizontal, group);
    m_deltaBar->setObjectName(QStringLiteral("sbDelta"));
    g->addWidget(m_sizeLabel, 1, 0);
    g->addWidget(m_sizeBar, 1, 1);
    g->addWidget(m_deltaLabel, 1, 2);
    g->addWidget(m_deltaBar, 1, 3);
    // Each edit's tag is its index in m_posEdits, which the rest of the file reaches through the
    // pf constants. eventFilter recognises position edits by this property, and CommitEntry passes
    // it on to ReadPositionEntry.
    static const char* const names[4] = {"FromLeftEdit", "FromRightEdit", "ZEdit", "StepEdit"};
    static const char* const captions[4] = {"от начал. узла", "от конеч. узла", "&высотная отметка",
                                            "&шаг дублирования"};
    auto* edits = new QGridLayout;
    for (int tag = 0; tag < 4; ++tag) {
        m_posLabels[tag] = new QLabel(QString::fromUtf8(captions[tag]), group);
        m_posEdits[tag] = new QLineEdit(group);
        m_posEdits[tag]->setObjectName(QString::fromLatin1(names[tag]));
        m_posEdits[tag]->setProperty("tag", tag);
        m_posEdits[tag]->installEventFilter(this);
        m_posLabels[tag]->setBuddy(m_posEdits[tag]);
        edits->addWidget(m_posLabels[tag], 0, tag);
        edits->addWidget(m_posEdits[tag], 1, tag);
    }
    m_dupLeft = new QPushButton(QStringLiteral("<< &дубль"), group);
    m_dupLeft->setObjectName(QStringLiteral("DupLeftButton"));
    m_dupRight = new QPushButton(QStringLiteral("д&убль >>"), group);
    m_dupRight->setObjectName(QStringLiteral("DupRightButton"));
    auto* dups = new QHBoxLayout;
    dups->addWidget(m_dupLeft);
    dups->addWidget(m_dupRight);
    edits->addLayout(dups, 2, 3);
    g->addLayout(edits, 2, 0, 1, 4);
    root->addWidget(group);

    m_book = new QStackedWidget(this);
    m_book->setObjectName(QStringLiteral("DeviceBook"));
    m_book->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_book->setMinimumHeight(150);
    // release() hands the page over to m_book as its Qt parent, and m_pages keeps plain pointers
    // in the order added. A model chosen on a page reaches the model field only while that page is
    // the one shown.
    auto addPage = [this](int kind) {
        TDeviceKindPage* page = CreateDeviceKindPage(kind, m_book).release();
        page->Messages = m_document ? &m_document->Messages() : nullptr;
        m_pages.push_back(page);
        m_book->addWidget(page);
        connect(page, &TDeviceKindPage::ModelChosen, this, [this, page] {
            if (page == CurrentPage())
                m_modelEdit->setText(page->PageModel());
        });
    };
    // A page per kind in code order, then the one for a kind the pipe does
    // not take.
    for (const TDeviceKindTraits& t : DeviceKindTable)
        addPage(t.Kind);
    addPage(0);
    root->addWidget(m_book);

    m_prev = new QPushButton(QStringLiteral("&<--- пред. устройство"), this);
    m_prev->setObjectName(QStringLiteral("PrevButton"));
    m_next = new QPushButton(QStringLiteral("след. ---&> устройство"), this);
    m_next->setObjectName(QStringLiteral("NextButton"));
    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_help = new QPushButton(QStringLiteral("&Справка"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_prev);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    root->addLayout(buttons);

    // A click on a button does not take the focus from a position edit: the
    // button's own handler takes the edit's text in, so that a bad text is
    // reported once.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(false);
    }
    // Set again after the loop, so Enter still presses OK when no position edit is active.
    m_ok->setDefault(true);
    // The number edit gets its own keys (Enter, Ctrl+Enter, Esc) in eventFilter, but it is not a
    // position edit.
    m_numberEdit->installEventFilter(this);

    connect(m_branchBox, &QComboBox::activated, this, &TEditDeviceForm::BranchChosen);
    connect(m_pipesBox, &QComboBox::activated, this, &TEditDeviceForm::PipeChosen);
    connect(m_kindBox, &QComboBox::activated, this, &TEditDeviceForm::KindChosen);
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
    connect(m_freeNumButton, &QPushButton::clicked, this, [this] { FreeNumberClick(); });
    connect(m_chooseButton, &QPushButton::clicked, this, [this] {
        // Guards programmatic clicks as well; RefreshPage enables the button only when the current
        // page supplies the model.
        if (m_chooseButton->isEnabled())
            CurrentPage()->Choose();
    });
    connect(m_dupLeft, &QPushButton::clicked, this, [this] { DuplicateClick(-1); });
    connect(m_dupRight, &QPushButton::clicked, this, [this] { DuplicateClick(+1); });
    connect(m_prev, &QPushButton::clicked, this, [this] { NeighbourClick(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { NeighbourClick(+1); });
    connect(m_sizeBar, &QScrollBar::valueChanged, this, &TEditDeviceForm::SizeChanged);
    connect(m_deltaBar, &QScrollBar::valueChanged, this, &TEditDeviceForm::DeltaChanged);
    // On FocusIn the filter takes the zoom anchor before the user moves the size bar.
    m_sizeBar->installEventFilter(this);
}

void TEditDeviceForm::done(int result)
{
    // Runs on every close, OK and cancel alike, so the bounds are always stored.
    Remembered.Keep(this, 0);
    QDialog::done(result);
}

// ---- working, pipe, kind -----------------------------------------------------------------

TPipe* TEditDeviceForm::SelectedPipe() const
{
    // The combo rows match the working's pipe list one to one because SetBranch fills them in list
    // order. An empty combo gives index -1, and then the result is null.
    if (!m_branch)
        return nullptr;
    const int index = m_pipesBox->currentIndex();
    const TPipeList& pipes = m_branch->Pipes();
    return index >= 0 && index < pipes.Count() ? pipes[index] : nullptr;
}

void TEditDeviceForm::SetBranch(TBranch* branch)
{
    // Returns at once for null or the working already shown, so calling it again from Prepare and
    // LoadDevice does not refill the pipe list.
    if (!branch || branch == m_branch)
        return;
    m_branch = branch;
    m_branchBox->setCurrentIndex(branch->GetIndex());
    const int selected = m_pipesBox->currentIndex();
    m_pipesBox->clear();
    const TPipeList& pipes = branch->Pipes();
    for (int i = 0; i < pipes.Count(); ++i)
        m_pipesBox->addItem(PipeItemText(*pipes[i], i));
    // Keeps the previously selected pipe row if the new working has that many pipes, and falls
    // back to 0 otherwise.
    m_pipesBox->setCurrentIndex(selected >= 0 && selected < pipes.Count() ? selected : 0);
    if (const TPipe* pipe = SelectedPipe())
        m_editPosition = std::clamp(m_editPosition, std::min(pipe->Begin(), pipe->End()), pipe->End());
    m_posLabels[pfFromBegin]->setText(branch->BeginNode()
                                          ? QStringLiteral("от узла %1").arg(branch->BeginNumber())
                                          : QStringLiteral("от начал. узла"));
    m_posLabels[pfFromEnd]->setText(branch->EndNode() ? QStringLiteral("от узла %1").arg(branch->EndNumber())
                                                      : QStringLiteral("от конеч. узла"));
    const bool length = branch->Length() > 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_dupLeft, m_dupRight, m_posLabels[pfStep], m_posEdits[pfStep]})
        w->setEnabled(length);
    UpdatePositionTexts();
}

void TEditDeviceForm::BranchChosen(int index)
{
    // SetBranch goes first so the pipe list is refilled. RefreshPage then re-checks the kind
    // against the pipe that is now selected.
    TBranch* branch = m_branchModel->BranchAt(index);
    SetBranch(branch);
    if (m_document && branch && m_document->BranchGridListsAll())
        m_document->GotoBranch(branch, false);
    RefreshPage();
    m_posBox->update();
}

void TEditDeviceForm::SelectPipe(int index)
{
    // Clamps the position into the new pipe's span the same way SetBranch does.
    m_pipesBox->setCurrentIndex(index);
    if (const TPipe* pipe = SelectedPipe())
        m_editPosition = std::clamp(m_editPosition, std::min(pipe->Begin(), pipe->End()), pipe->End());
    UpdatePositionTexts();
    RefreshPage();
    m_posBox->update();
}

void TEditDeviceForm::PipeChosen(int index)
{
    SelectPipe(index);
}

void TEditDeviceForm::SelectKind(int kind)
{
    // A kind that is not in the list leaves the box at row -1, with its name as the placeholder,
    // so an unlisted kind being edited is still named.
    m_kind = kind;
    const int item = m_kindBox->findData(kind);
    if (item < 0)
        m_kindBox->setPlaceholderText(DeviceKindName(kind));
    m_kindBox->setCurrentIndex(item);
}

void TEditDeviceForm::KindChosen(int index)
{
    m_kind = m_kindBox->itemData(index).toInt();
    RefreshPage();
}

TDeviceKindPage* TEditDeviceForm::Page(int kind) const
{
    // Codes that DeviceKindFromCode accepts map to m_pages[kind - 1], so kind 3 uses m_pages[2].
    // Code 0, or any unknown code, gets the unsupported page at the back.
    return DeviceKindFromCode(kind) ? m_pages[std::size_t(kind - 1)] : m_pages.back();
}

TDeviceKindPage* TEditDeviceForm::CurrentPage() const
{
    return static_cast<TDeviceKindPage*>(m_book->currentWidget());
}

void TEditDeviceForm::RefreshPage()
{
    // The current page and m_supported both come from here. m_supported is set before
    // UpdateMoveButtons, which reads it.
    const TPipe* pipe = SelectedPipe();
    const bool listed = std::ranges::find(ListedKinds(), m_kind) != ListedKinds().end();
    // Gas pipes and their kinds are only looked at.
    const bool supported = pipe && listed && pipe->IsWater() && pipe->AcceptsDevice(m_kind);
    m_book->setCurrentWidget(Page(supported ? m_kind : 0));
    m_kindBox->update();
    m_supported = supported;
    UpdateMoveButtons();
    // Returns early, so the model field, the pipe box and the position buttons are left as they
    // were apart from what UpdateMoveButtons switches off.
    if (!supported) {
        // Nothing here for "&Выбрать" to choose either.
        for (QWidget* w : std::initializer_list<QWidget*>{m_numberLabel, m_numberEdit, m_freeNumButton, m_ok,
                                                          m_chooseButton})
            w->setEnabled(false);
        return;
    }
    // A page that supplies the model turns the field read-only, paints it in the window colour and
    // fills it from the page.
    const bool fromPage = CurrentPage()->ModelFromPage();
    m_modelEdit->setReadOnly(fromPage);
    QPalette palette = m_modelEdit->palette();
    palette.setColor(QPalette::Base, fromPage ? this->palette().color(QPalette::Window)
                                              : this->palette().color(QPalette::Base));
    m_modelEdit->setPalette(palette);
    if (fromPage)
        m_modelEdit->setText(CurrentPage()->PageModel());
    m_chooseButton->setEnabled(fromPage);
    for (QWidget* w : std::initializer_list<QWidget*>{m_numberLabel, m_numberEdit, m_freeNumButton, m_ok})
        w->setEnabled(true);
    // For a connection the pipe box and its label are locked.
    const bool connection = m_kind == dkConnection;
    m_pipeLabel->setEnabled(!connection);
    m_pipesBox->setEnabled(!connection);
}

// ---- loading ---------------------------------------------------------------------------------

void TEditDeviceForm::LoadDevice(TDevice* device)
{
    // Only the same non-null device returns early; null always runs, which resets the dialog for a
    // new device. This also makes a neighbour click at either end of the list a no-op.
    if (device && device == m_device)
        return;
    m_device = device;
    if (device) {
        // The working must be set before the pipe row, because SetBranch refills the pipe combo.
        SetBranch(device->Branch());
        SelectKind(device->GetKind());
        m_pipesBox->setCurrentIndex(device->Pipe() ? device->Pipe()->IndexInBranch() : 0);
        m_modelEdit->setText(device->Model());
        m_ppzEdit->setText(device->PPZNumber());
        m_numberEdit->setText(QString::number(device->Number()));
        // The loaded position is kept apart from the edited one, which dragging and the edits
        // change.
        m_editPosition = m_loadedPosition = device->Position();
        Page(device->GetKind())->Load(*device);
        setWindowTitle(QStringLiteral("Оборудование (** редактирование)"));
    } else {
        m_kindBox->setCurrentIndex(0);
        m_kind = ListedKinds().front();
        m_pipesBox->setCurrentIndex(0);
        for (TDeviceKindPage* page : m_pages)
            page->Clear();
        setWindowTitle(QStringLiteral("Оборудование (** добавление)"));
    }
    UpdatePositionTexts();
    // While editing, kind and working are locked; only adding may change them.
    const bool adding = !m_device;
    m_kindBox->setEnabled(adding);
    m_kindLabel->setEnabled(adding);
    m_branchBox->setEnabled(adding);
    m_branchLabel->setEnabled(adding);
    const bool sloped = m_branch && m_branch->Angle() != 0;
    m_posEdits[pfElevation]->setEnabled(sloped);
    m_posLabels[pfElevation]->setEnabled(sloped);
    RefreshPage();
    ScrollMarkerIntoView();
    m_posBox->update();
}

// ---- the position --------------------------------------------------------------------------

void TEditDeviceForm::SetEditPosition(double p)
{
    // NaN is ignored, and the clamp is to the whole working (0..1), not to the pipe. An unchanged
    // value returns before repainting.
    if (std::isnan(p))
        return;
    p = std::clamp(p, 0.0, 1.0);
    if (p == m_editPosition)
        return;
    m_editPosition = p;
    UpdatePositionTexts();
    m_posBox->update();
}

void TEditDeviceForm::SetDuplicateStep(double step)
{
    // The edit shows the value through MetresText in the locale's decimal sign.
    m_duplicateStep = step;
    m_posEdits[pfStep]->setText(MetresText(step, NumberDecimalSign()));
}

void TEditDeviceForm::UpdatePositionTexts()
{
    // Rewrites all three position edits from m_editPosition, so a committed text shows as it was
    // read back. The step edit is not touched.
    if (!m_branch)
        return;
    const TPositionTexts t = PositionTexts(*m_branch, m_editPosition, NumberDecimalSign());
    m_posEdits[pfFromBegin]->setText(t.FromBegin);
    m_posEdits[pfFromEnd]->setText(t.FromEnd);
    m_posEdits[pfElevation]->setText(t.Elevation);
    const bool sloped = m_branch->Angle() != 0;
    m_posEdits[pfElevation]->setEnabled(sloped);
    m_posLabels[pfElevation]->setEnabled(sloped);
    UpdateMoveButtons();
}

void TEditDeviceForm::UpdateMoveButtons()
{
    const TPipe* pipe = SelectedPipe();
    // Without a pipe, or without a node at either end of the working, the buttons keep whatever
    // state they had.
    if (!m_branch || !pipe || !m_branch->BeginNode() || !m_branch->EndNode())
        return;
    if (!m_supported) {
        for (QPushButton* b : {m_dupLeft, m_dupRight, m_prev, m_next})
            b->setEnabled(false);
        return;
    }
    // Duplicate and neighbour enabling each come from the pipe, the edited position, the step and
    // the edited device.
    const TDuplicateEnabling dup =
        DuplicateEnabling(*pipe, m_branch->Length(), m_editPosition, m_duplicateStep);
    m_dupLeft->setEnabled(dup.Left);
    m_dupRight->setEnabled(dup.Right);
    const TNeighbourEnabling n = NeighbourEnabling(*pipe, m_device, m_editPosition);
    m_prev->setEnabled(n.Previous);
    m_next->setEnabled(n.Next);
}

void TEditDeviceForm::EnterEntry(QLineEdit* edit)
{
    // The text on entry is what Esc puts back.
    m_activeEntry = edit;
    m_entryText = edit->text();
    // Enter and Esc stay in the edit.
    m_ok->setDefault(false);
}

void TEditDeviceForm::LeaveEntry()
{
    m_activeEntry = nullptr;
    m_ok->setDefault(true);
}

bool TEditDeviceForm::CommitEntry(QLineEdit* edit)
{
    // m_committing blocks the focus events caused by this method's own setFocus and its error
    // report from committing again. Without a working, nothing is read and the call counts as a
    // success.
    if (m_committing || !m_branch)
        return true;
    m_committing = true;
    const int tag = edit->property("tag").toInt();
    bool ok = true;
    try {
        // ReadPositionEntry throws on text it cannot read, which sends control to the catch below.
        const double value = ReadPositionEntry(edit->text(), tag, *m_branch, m_editPosition, NumberDecimalSign());
        if (tag == pfStep) {
            SetDuplicateStep(value);
            UpdatePositionTexts();
        } else {
            SetEditPosition(value);
            // The edit shows the position as read back.
            UpdatePositionTexts();
        }
        if (tag == pfStep)
            edit->setText(MetresText(m_duplicateStep, NumberDecimalSign()));
    } catch (...) {
        ok = false;
        const QString text = CurrentExceptionText();
        edit->setFocus();
        edit->selectAll();
        // m_activeEntry stays on this edit, so the next GuardedApply commits it again before
        // writing.
        m_activeEntry = edit;
        ReportException(text);
        edit->setFocus();
        edit->selectAll();
    }
    if (ok) {
        // If the edit still has the focus, the text as read back becomes the new Esc text; if not,
        // the entry is closed.
        if (edit->hasFocus()) {
            edit->selectAll();
            m_entryText = edit->text();
        } else {
            LeaveEntry();
        }
    }
    m_committing = false;
    return ok;
}

bool TEditDeviceForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Position edits are the ones that carry the "tag" property; the number edit is excluded by
    // name.
    const bool position = edit && edit != m_numberEdit && edit->property("tag").isValid();
    if (position) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Ignored during a commit, whose own setFocus would otherwise reset the Esc text.
            if (!m_committing)
                EnterEntry(edit);
            break;
        case QEvent::FocusOut:
            // Only the edit that was entered commits on leaving. A failed commit keeps the entry
            // open.
            if (!m_committing && m_activeEntry == edit) {
                if (CommitEntry(edit))
                    LeaveEntry();
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter commits without leaving the edit and is consumed, so the dialog's default
            // button does not fire.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CommitEntry(edit);
                return true;
            }
            // Consumed, so Esc restores the edit's text instead of closing the dialog.
            if (key->key() == Qt::Key_Escape) {
                edit->setText(m_entryText);
                edit->selectAll();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == m_numberEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl+Enter opens the free-number list. Plain Enter presses OK only when it is
            // enabled, and the key is consumed either way.
            if (key->modifiers() & Qt::ControlModifier)
                m_freeNumButton->click();
            else if (m_ok->isEnabled())
                m_ok->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_cancel->click();
            return true;
        }
    } else if (watched == m_sizeBar && event->type() == QEvent::FocusIn) {
        SizeBarFocused();
    }
    return QDialog::eventFilter(watched, event);
}

// ---- zoom and offset -------------------------------------------------------------------------

void TEditDeviceForm::SizeBarFocused()
{
    // m_posBox->x() is 2 minus the offset, so the anchor is the marker's visible x. For example, a
    // strip 1112 wide at position 0.5 with offset 200 gives 546 - 200 = 346.
    StripZoomAnchor = RoundInt((m_posBox->width() - 20) * m_editPosition) - std::abs(m_posBox->x() - 2);
}

void TEditDeviceForm::SizeChanged(int value)
{
    m_posBox->resize(value, m_posBox->height());
    const int client = m_posPanel->contentsRect().width();
    // The offset needed to show the whole strip. With a 558-pixel client, a value of 556 gives 0
    // and the bar is off, while 1112 gives 556.
    const int maximum = value - client + 2;
    m_deltaBar->setPageStep(client);
    m_deltaBar->setRange(0, std::max(0, maximum));
    const bool enabled = maximum > 0;
    m_deltaBar->setEnabled(enabled);
    m_deltaLabel->setEnabled(enabled);
    if (enabled)
        m_deltaBar->setValue(RoundInt((m_posBox->width() - 20) * m_editPosition) - StripZoomAnchor);
    DeltaChanged(m_deltaBar->value());
}

void TEditDeviceForm::DeltaChanged(int value)
{
    // A disabled bar counts as offset 0, so the unzoomed strip stays at x = 2.
    m_posBox->move(2 - (m_deltaBar->isEnabled() ? value : 0), m_posBox->y());
}

void TEditDeviceForm::ScrollMarkerIntoView()
{
    if (!m_deltaBar->isEnabled())
        return;
    const int t = RoundInt((m_posBox->width() - 20) * m_editPosition);
    const int client = m_posPanel->contentsRect().width();
    const int offset = m_deltaBar->value();
    // Scrolls only when the marker lies outside the visible part, bringing it to the left edge or
    // near the right edge.
    if (t + 10 < offset)
        m_deltaBar->setValue(t);
    else if (client + offset < t + 10)
        m_deltaBar->setValue(t - client + 20);
}

// ---- applying ---------------------------------------------------------------------------------

TDeviceFormState TEditDeviceForm::FormState()
{
    TDeviceFormState s;
    s.Kind = m_kind;
    s.PipeIndex = m_pipesBox->currentIndex();
    // toInt gives 0 on empty or unreadable text.
    s.Number = m_numberEdit->text().trimmed().toInt();
    s.PPZNumber = m_ppzEdit->text();
    s.Model = m_modelEdit->text();
    s.Position = m_editPosition;
    // A pointer into the current page, valid only until that page changes, so the state must be
    // applied straight away.
    s.Page = CurrentPage()->Values();
    return s;
}

void TEditDeviceForm::Notify()
{
    if (!m_document)
        return;
    // The devices' symbols move, the drawing keeps its extents.
    m_document->State().NotifyViewsChanged(vc3D | vcSchema);
}

void TEditDeviceForm::ApplyDevice()
{
    if (!m_branch)
        return;
    const TDeviceFormState state = FormState();
    // A number a node has already moves the focus there; the number check
    // of the document reports it.
    if (state.Number != 0 && m_mine && m_mine->FindUzel(state.Number))
        m_numberEdit->setFocus();
    // Returns the device that was written. After adding, m_device is the new device, so later
    // applies edit it instead of adding again.
    m_device = ApplyDeviceState(*m_branch, m_device, state);
    // A row of -1 (an unlisted kind) is stored as 0.
    LastDeviceKindIndex() = std::max(0, m_kindBox->currentIndex());
    Notify();
}

bool TEditDeviceForm::GuardedApply()
{
    // A page that does not apply writes nothing, whichever button asked.
    if (!m_supported)
        return false;
    // The text of a position edit being left counts first.
    if (m_activeEntry && !CommitEntry(m_activeEntry))
        return false;
    if (m_activeEntry)
        LeaveEntry();
    try {
        ApplyDevice();
        return true;
    } catch (const EDeviceInputError& e) {
        // Focus() holds an object name, which is matched against the names set in BuildControls.
        if (!e.Focus().isEmpty())
            if (auto* w = findChild<QWidget*>(e.Focus()))
                w->setFocus();
        ReportException(e.Message());
    } catch (...) {
        ReportException(CurrentExceptionText());
    }
    return false;
}

void TEditDeviceForm::OkClick()
{
    if (!m_ok->isEnabled())
        return;
    if (GuardedApply())
        accept();
}

void TEditDeviceForm::NeighbourClick(int direction)
{
    // Writes the current device first, and moves only if that succeeds. The index is clamped to
    // the list, so the first device with direction -1 stays at 0.
    if (!m_device || !GuardedApply())
        return;
    const TDeviceList& list = m_device->Pipe()->Devices();
    const int index = std::clamp(list.IndexOf(m_device) + direction, 0, list.Count() - 1);
    LoadDevice(list[index]);
}

void TEditDeviceForm::DuplicateClick(int direction)
{
    // The copy is made from the device as just applied, with a first free number taken over nodes
    // and devices; a negative result is passed as 0.
    if (!GuardedApply() || !m_device || !m_mine)
        return;
    const int number = ChooseNumber(QPoint(), *m_mine, nkUzelsAndDevices, true);
    TDevice* copy = DuplicateDevice(*m_device, direction, m_duplicateStep, std::max(0, number));
    Notify();
    LoadDevice(copy);
    // The changes are already written, so cancelling no longer undoes them.
    m_cancel->setText(QStringLiteral("Закрыть"));
}

int TEditDeviceForm::FreeNumberKinds() const
{
    const TPipe* pipe = SelectedPipe();
    // Nodes, plus the devices of the pipe's kind: gas devices on a gas pipe, water devices
    // otherwise, including when no pipe is selected.
    return nkUzels | (pipe && !pipe->IsWater() ? nkGasDevices : nkWaterDevices);
}

void TEditDeviceForm::FillFirstFreeNumber()
{
    if (!m_mine)
        return;
    const int number = ChooseNumber(QPoint(), *m_mine, FreeNumberKinds(), true);
    // Zero or a negative result leaves the edit as it was.
    if (number > 0)
        m_numberEdit->setText(QString::number(number));
}

void TEditDeviceForm::FreeNumberClick()
{
    if (!m_mine || !m_freeNumButton->isEnabled())
        return;
    // The list opens at the button's lower-left corner in screen coordinates.
    const QPoint below = m_freeNumButton->mapToGlobal(QPoint(0, m_freeNumButton->height()));
    const int number = ChooseNumber(below, *m_mine, FreeNumberKinds(), false);
    if (number <= 0)
        return;
    m_numberEdit->setText(QString::number(number));
    if (m_numberEdit->isVisible() && m_numberEdit->isEnabled())
        m_numberEdit->setFocus();
}

// ---- the entry ---------------------------------------------------------------------------------

void TEditDeviceForm::Prepare(TBranch* branch, TDevice* device, int kindHint, TPipe* pipe)
{
    // The working is set before LoadDevice, so a new device gets its pipe list. The kind and pipe
    // for a new device are set after LoadDevice has reset them.
    SetBranch(branch);
    LoadDevice(device);
    if (device)
        return;
    if (kindHint == 0) {
        // The stored row is clamped to the current list, for example 12 with 10 listed kinds
        // becomes 9.
        const int index = std::clamp(LastDeviceKindIndex(), 0, int(ListedKinds().size()) - 1);
        SelectKind(ListedKinds()[index]);
    } else {
        SelectKind(kindHint);
    }
    // A pipe not found in the working (IndexOf giving -1), or no pipe given, selects row 0.
    SelectPipe(pipe && branch ? std::max(0, branch->Pipes().IndexOf(pipe)) : 0);
    FillFirstFreeNumber();
}

bool EditDevice(TBranch* branch, TDevice*& device, int kindHint, TPipe* pipe, IDocumentWindow* document)
{
    // At least one of branch and device must be given, because the mine is taken from one of them.
    if (!branch && !device)
        throw EDeviceInputError(
            QStringLiteral("Параметры ABranch и ADevice не могут одновременно иметь значения nil"));
    TMine* mine = device ? device->Mine() : branch->Mine();
    TEditDeviceForm form(document, mine, ModalParent(document ? document->DialogParent() : nullptr));
    form.Prepare(branch, device, kindHint, pipe);
    const bool adding = !device;
    const bool ok = form.exec() == QDialog::Accepted;
    // The caller's device is replaced only when a new device was added and OK closed the dialog.
    if (ok && adding)
        device = form.Device();
    return ok;
}
