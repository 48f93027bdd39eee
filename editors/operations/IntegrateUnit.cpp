/*
 * Merges another open document's mine into a new document through a modal dialog. The dialog picks
 * the joined document and shows the coordinates of a chosen surface node in each mine, with their
 * absolute differences, to help choose the shift. It also reads how nodes and branches of the
 * joined mine are numbered and the XY shift. Apply validates all of this into m_shift, and accept
 * happens only after that. ShowIntegrateDialog checks its preconditions, runs the form, then hands
 * Shift() to MergeIntoNewDocument, which builds and names the new mine and shows any EMineError as
 * a message.
 */
#include "editors/operations/IntegrateUnit.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "editors/EditorsLibrary.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Uzel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Used both as the minimum width of the file labels and the joined box, and as the eliding width
// in FileText, so the text fits the label.
constexpr int FileLabelWidth = 330;

// Long names are cut in the middle to fit FileLabelWidth. The full name goes into the tooltip,
// which callers set separately.
QString FileText(const IDocumentWindow& document, const QLabel* label)
{
    if (!document.HasFile())
        return QStringLiteral("<не сохранен>");
    return label->fontMetrics().elidedText(document.FileName(), Qt::ElideMiddle, FileLabelWidth);
}

// The surface nodes by number, ascending.
std::vector<TUzel*> SurfaceUzels(const TMine& mine)
{
    std::vector<TUzel*> uzels;
    for (TMineObject* o : mine.SurfaceUzels())
        uzels.push_back(static_cast<TUzel*>(o));
    // A stable sort keeps nodes with equal numbers in the order the mine lists them.
    std::stable_sort(uzels.begin(), uzels.end(),
                     [](const TUzel* a, const TUzel* b) { return a->Number() < b->Number(); });
    return uzels;
}

void FillUzelBox(QComboBox* box, const TMine& mine)
{
    box->clear();
    for (TUzel* u : SurfaceUzels(mine))
        box->addItem(QString::number(u->Number()), QVariant::fromValue(static_cast<void*>(u)));
    // The placeholder item carries no data, so ChosenUzel gives null for it and ShowReference
    // leaves its fields blank.
    if (box->count() == 0)
        box->addItem(QStringLiteral("Отсутствуют"));
    box->setCurrentIndex(0);
}

// Null both for the placeholder and for an empty box, since an invalid QVariant converts to a null
// void pointer.
const TUzel* ChosenUzel(const QComboBox* box)
{
    return static_cast<const TUzel*>(box->currentData().value<void*>());
}

QLineEdit* ReadOnlyEdit()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    // No focus, so Tab passes over these display-only fields.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    return edit;
}

QString StartBelowText(bool uzels)
{
    // Only %1 is filled here; %2 stays for ReadStart, which fills it with the default start.
    return QStringLiteral("Номера %1 присоединяемой шахты должны начинаться с %2 или более.\r\n"
                          "Это необходимо для предотвращения пересечения номеров элементов объединяемых шахт")
        .arg(uzels ? QStringLiteral("узлов") : QStringLiteral("ветвей"));
}

} // namespace

TIntegrateForm::TIntegrateForm(IDocumentWindow& base, const QList<IDocumentWindow*>& others,
                               IMessageService& messages, QWidget* parent)
    : QDialog(parent), m_base(base), m_others(others), m_messages(messages),
      m_defaultUzelStart(DefaultMergeUzelStart(base.Mine())),
      m_defaultBranchStart(DefaultMergeBranchStart(base.Mine()))
{
    setWindowTitle(QStringLiteral("Объединение шахт"));
    SetHelpContext(this, HelpContexts::MergeMines);

    // What is joined with what.
    auto* what = new QGroupBox(QStringLiteral(" Объединить  "));
    m_baseName = new QLabel(base.Mine().Name());
    m_baseFile = new QLabel;
    m_joinedBox = new QComboBox;
    m_joinedBox->setMinimumWidth(FileLabelWidth);
    // Each item keeps its document pointer as data; Joined reads it back.
    for (IDocumentWindow* other : m_others)
        m_joinedBox->addItem(other->Mine().Name(), QVariant::fromValue(static_cast<void*>(other)));
    m_joinedFile = new QLabel;
    for (QLabel* label : {m_baseFile, m_joinedFile})
        label->setMinimumWidth(FileLabelWidth);
    m_baseFile->setText(FileText(base, m_baseFile));
    m_baseFile->setToolTip(base.FileName());
    auto* withLabel = new QLabel(QStringLiteral("&с шахтой"));
    withLabel->setBuddy(m_joinedBox);
    auto* whatGrid = new QGridLayout(what);
    whatGrid->addWidget(new QLabel(QStringLiteral("шахту")), 0, 0);
    whatGrid->addWidget(m_baseName, 0, 1);
    whatGrid->addWidget(new QLabel(QStringLiteral("файл:")), 1, 0);
    whatGrid->addWidget(m_baseFile, 1, 1);
    whatGrid->addWidget(withLabel, 2, 0);
    whatGrid->addWidget(m_joinedBox, 2, 1);
    whatGrid->addWidget(new QLabel(QStringLiteral("файл:")), 3, 0);
    whatGrid->addWidget(m_joinedFile, 3, 1);
    whatGrid->setColumnStretch(1, 1);

    // Reference nodes, only to help finding the shift.
    auto* reference = new QGroupBox(QStringLiteral(" Опорные узлы (информационно) "));
    m_baseUzels = new QComboBox;
    m_joinedUzels = new QComboBox;
    for (QComboBox* box : {m_baseUzels, m_joinedUzels})
        box->setMinimumWidth(110);
    // Six fields in order: base X and Y, joined X and Y, then |ΔX| and |ΔY| between the two chosen
    // nodes.
    for (QLineEdit*& edit : m_reference)
        edit = ReadOnlyEdit();
    auto* baseLabel = new QLabel(QStringLiteral("&базовой шахты"));
    baseLabel->setBuddy(m_baseUzels);
    auto* joinedLabel = new QLabel(QStringLiteral("&присоединяемой шахты"));
    joinedLabel->setBuddy(m_joinedUzels);
    auto* refGrid = new QGridLayout(reference);
    refGrid->addWidget(new QLabel(QStringLiteral("X")), 0, 2, Qt::AlignCenter);
    refGrid->addWidget(new QLabel(QStringLiteral("Y")), 0, 3, Qt::AlignCenter);
    refGrid->addWidget(baseLabel, 1, 0);
    refGrid->addWidget(m_baseUzels, 1, 1);
    refGrid->addWidget(m_reference[0], 1, 2);
    refGrid->addWidget(m_reference[1], 1, 3);
    refGrid->addWidget(joinedLabel, 2, 0);
    refGrid->addWidget(m_joinedUzels, 2, 1);
    refGrid->addWidget(m_reference[2], 2, 2);
    refGrid->addWidget(m_reference[3], 2, 3);
    refGrid->addWidget(new QLabel(QStringLiteral("|ΔX|, |ΔY|")), 3, 1, Qt::AlignRight);
    refGrid->addWidget(m_reference[4], 3, 2);
    refGrid->addWidget(m_reference[5], 3, 3);

    // Numbering of the joined mine.
    auto* numbering = new QGroupBox(QStringLiteral(" Нумерация элементов присоединяемой шахты  "));
    auto* numGrid = new QGridLayout(numbering);
    m_uzelMode = new QComboBox;
    m_branchMode = new QComboBox;
    m_uzelStart = new QLineEdit(QString::number(m_defaultUzelStart));
    m_branchStart = new QLineEdit(QString::number(m_defaultBranchStart));
    int row = 0;
    // Both rows get the same two modes; index 1 means a typed start. The edit stays disabled until
    // then, and the event filter limits its keys.
    for (auto [label, mode, edit] : {std::tuple{QStringLiteral("узлы"), m_uzelMode, m_uzelStart},
                                     std::tuple{QStringLiteral("ветви"), m_branchMode, m_branchStart}}) {
        mode->addItems(
            {QStringLiteral("с максимального доступного номера"), QStringLiteral("с указанного номера")});
        mode->setCurrentIndex(0);
        edit->setEnabled(false);
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(110);
        edit->installEventFilter(this);
        numGrid->addWidget(new QLabel(label), row, 0);
        numGrid->addWidget(mode, row, 1);
        numGrid->addWidget(new QLabel(QStringLiteral("номер")), row, 2);
        numGrid->addWidget(edit, row, 3);
        ++row;
    }
    numGrid->setColumnStretch(1, 1);
    // Going back to index 0 also puts the default start back into the edit, so a typed value does
    // not linger.
    connect(m_uzelMode, &QComboBox::currentIndexChanged, this,
            [this] { ModeChanged(m_uzelMode, m_uzelStart, m_defaultUzelStart); });
    connect(m_branchMode, &QComboBox::currentIndexChanged, this,
            [this] { ModeChanged(m_branchMode, m_branchStart, m_defaultBranchStart); });

    // The shift of the joined mine.
    auto* shift = new QGroupBox(QStringLiteral(" Смещение  "));
    m_shiftX = new QLineEdit(QStringLiteral("0"));
    m_shiftY = new QLineEdit(QStringLiteral("0"));
    auto* shiftRow = new QHBoxLayout(shift);
    shiftRow->addWidget(new QLabel(QStringLiteral("Сдвиг координат, м")));
    shiftRow->addStretch(1);
    for (auto [label, edit] :
         {std::pair{QStringLiteral("по X:"), m_shiftX}, std::pair{QStringLiteral("по Y:"), m_shiftY}}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(110);
        edit->installEventFilter(this);
        shiftRow->addWidget(new QLabel(label));
        shiftRow->addWidget(edit);
    }

    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    // The dialog closes only when Apply succeeds; on any refusal it stays open with the bad field
    // focused.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(what);
    layout->addWidget(reference);
    layout->addWidget(numbering);
    layout->addWidget(shift);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FillUzelBox(m_baseUzels, base.Mine());
    // These connections come after the base box is filled, so filling it triggers no ShowReference
    // yet.
    connect(m_joinedBox, &QComboBox::currentIndexChanged, this, [this] { JoinedChanged(); });
    connect(m_baseUzels, &QComboBox::currentIndexChanged, this, [this] { ShowReference(); });
    connect(m_joinedUzels, &QComboBox::currentIndexChanged, this, [this] { ShowReference(); });
    m_joinedBox->setCurrentIndex(0);
    // Called directly, since setCurrentIndex(0) emits nothing when index 0 is already current.
    // This fills the joined file label, joined nodes and reference fields for the first time.
    JoinedChanged();
}

IDocumentWindow* TIntegrateForm::Joined() const
{
    return static_cast<IDocumentWindow*>(m_joinedBox->currentData().value<void*>());
}

void TIntegrateForm::JoinedChanged()
{
    IDocumentWindow* joined = Joined();
    m_joinedFile->setText(joined ? FileText(*joined, m_joinedFile) : QString());
    m_joinedFile->setToolTip(joined ? joined->FileName() : QString());
    // Blocks the per-item signals while the joined node box is refilled; ShowReference then runs
    // once at the end.
    const QSignalBlocker block(m_joinedUzels);
    if (joined)
        FillUzelBox(m_joinedUzels, joined->Mine());
    else
        m_joinedUzels->clear();
    ShowReference();
}

void TIntegrateForm::ShowReference()
{
    const TUzel* b = ChosenUzel(m_baseUzels);
    const TUzel* j = ChosenUzel(m_joinedUzels);
    m_reference[0]->setText(b ? FormatNumber(b->GetX(), 1) : QString());
    m_reference[1]->setText(b ? FormatNumber(b->GetY(), 1) : QString());
    m_reference[2]->setText(j ? FormatNumber(j->GetX(), 1) : QString());
    m_reference[3]->setText(j ? FormatNumber(j->GetY(), 1) : QString());
    // The differences need both nodes; if either box has only the placeholder, they stay blank.
    m_reference[4]->setText(b && j ? FormatNumber(std::fabs(b->GetX() - j->GetX()), 1) : QString());
    m_reference[5]->setText(b && j ? FormatNumber(std::fabs(b->GetY() - j->GetY()), 1) : QString());
}

void TIntegrateForm::ModeChanged(QComboBox* mode, QLineEdit* edit, int defaultStart)
{
    const bool typed = mode->currentIndex() == 1;
    edit->setEnabled(typed);
    if (!typed)
        edit->setText(QString::number(defaultStart));
}

// Puts focus on the bad field with its text selected before the error box, and returns false so
// callers can return its result directly.
bool TIntegrateForm::Refuse(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    m_messages.Error(ProgramCaption(), text);
    return false;
}

bool TIntegrateForm::ReadStart(QComboBox* mode, QLineEdit* edit, int defaultStart, const TNumberSpan& span,
                               const QString& belowText, long long& start)
{
    // The default stands unless the typed mode is chosen.
    start = defaultStart;
    if (mode->currentIndex() == 1) {
        try {
            start = ReadInteger(edit->text());
        } catch (const EConvertError& e) {
            return Refuse(edit, e.Message());
        }
        // A start below the default is refused. The edit is reset to the default, which the
        // message also names. For example, with a default of 1001 and 500 typed, the field shows
        // 1001 and the message asks for 1001 or more.
        if (start < defaultStart) {
            edit->setText(QString::number(defaultStart));
            return Refuse(edit, belowText.arg(defaultStart));
        }
    }
    // Nothing of the joined mine may be carried past the largest number.
    if (!MergeStartFits(span, start))
        return Refuse(edit, QStringLiteral("Неверно указано число"));
    return true;
}

// Checks run in order: X shift, Y shift, node start, branch start. The first failure stops.
// m_shift is written only at the end, so Shift() holds only fully checked input.
bool TIntegrateForm::Apply()
{
    IDocumentWindow* joined = Joined();
    // Returns false without a message when no joined document is chosen.
    if (!joined)
        return false;
    TMergeShift shift;
    for (auto [edit, value] : {std::pair{m_shiftX, &shift.DX}, std::pair{m_shiftY, &shift.DY}}) {
        try {
            *value = ReadCoordinate(edit->text());
        } catch (const EConvertError& e) {
            return Refuse(edit, e.Message());
        }
    }
    const TMine& mine = joined->Mine();
    const TNumberSpan uzels = MergeUzelSpan(mine);
    const TNumberSpan branches = MergeBranchSpan(mine);
    long long uzelStart = 0;
    long long branchStart = 0;
    if (!ReadStart(m_uzelMode, m_uzelStart, m_defaultUzelStart, uzels, StartBelowText(true), uzelStart) ||
        !ReadStart(m_branchMode, m_branchStart, m_defaultBranchStart, branches, StartBelowText(false),
                   branchStart))
        return false;
    // The offsets come from the joined mine's number span and the chosen start; the spans were
    // checked by ReadStart.
    shift.UzelOffset = MergeOffset(uzels, uzelStart);
    shift.BranchOffset = MergeOffset(branches, branchStart);
    // A zero on either axis asks for confirmation; answering No keeps the dialog open.
    if ((shift.DX == 0 || shift.DY == 0) &&
        !m_messages.AskYesNo(
            ProgramCaption(),
            QStringLiteral("Одно или оба значения смещения по координатам XY имеют величину 0.\r\n"
                           "Возможно, это ошибка. Вы желаете продолжить?")))
        return false;
    m_shift = shift;
    return true;
}

bool TIntegrateForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The start fields and the shift fields pass different arguments to FilterNumberKeyPress.
        // Its result is returned, so true stops the key. Other events and other widgets fall
        // through to QDialog.
        if (watched == m_uzelStart || watched == m_branchStart)
            return FilterNumberKeyPress(static_cast<QLineEdit*>(watched), key, false, QString());
        if (watched == m_shiftX || watched == m_shiftY)
            return FilterNumberKeyPress(static_cast<QLineEdit*>(watched), key, true, QStringLiteral("-"));
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the merge ----------------------------------------------------------------------------------

IDocumentWindow* MergeIntoNewDocument(IFrameWindow& frame, IDocumentWindow& base, IDocumentWindow& joined,
                                      const TMergeShift& shift)
{
    // When the frame gives no new document, nothing is merged and the cursor is never changed.
    IDocumentWindow* child = frame.NewDocument();
    if (!child)
        return nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the wait cursor on every way out, including an exception thrown by
    // the merge.
    struct TCursor {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    try {
        TMine& mine = child->Mine();
        mine.SetName(MergedMineName(base.Mine(), joined.Mine()));
        mine.SetDescription(MergedMineRemark(base.Mine(), joined.Mine(), shift.DX, shift.DY));
        MergeMines(base.Mine(), joined.Mine(), shift, mine);
        // As a file read enters it, so the schema shows the merged mine
        // before it is saved.
        child->MineEntered();
        // Unsaved work: closing asks.
        child->SetModified(true);
    } catch (...) {
        // Any failure closes the partly built document without asking, then rethrows. The caller
        // shows only EMineError.
        child->ForceClose();
        throw;
    }
    // Runs only after a successful merge, so actions reflect the new document.
    frame.ScheduleActionUpdate();
    return child;
}

IDocumentWindow* ShowIntegrateDialog(IFrameWindow& frame, IDocumentWindow& base)
{
    IMessageService& messages = base.Messages();
    QList<IDocumentWindow*> others;
    // Every open document except the base can be joined.
    for (IDocumentWindow* doc : frame.Documents())
        if (doc != &base)
            others << doc;
    if (others.isEmpty()) {
        messages.Error(ProgramCaption(),
                       QStringLiteral("Для объединения шахт необходимо открыть не менее двух файлов"));
        return nullptr;
    }
    // Only the base must have surface nodes; a joined mine without them shows the placeholder in
    // its node box.
    if (base.Mine().SurfaceUzels().Count() == 0) {
        messages.Error(ProgramCaption(),
                       QStringLiteral("Для объединения этой шахты с другой необъходимо сначала указать "
                                      "поверхностные узлы"));
        return nullptr;
    }
    TIntegrateForm form(base, others, messages, frame.FrameWidget());
    if (form.exec() != QDialog::Accepted)
        return nullptr;
    // Read after exec while the form is still alive; a null pointer means there was no choice.
    IDocumentWindow* joined = form.Joined();
    if (!joined)
        return nullptr;
    try {
        // An EMineError becomes an error box and a null result; other exceptions propagate to the
        // caller.
        return MergeIntoNewDocument(frame, base, *joined, form.Shift());
    } catch (const EMineError& e) {
        messages.Error(ProgramCaption(), e.Message());
        return nullptr;
    }
}

void TEditorsLibrary::MineIntegrate(IFrameWindow& frame)
{
    // Without an active document, the same "two files" error goes through the frame's message
    // service, but only when the frame has one.
    if (IDocumentWindow* base = frame.ActiveDocument())
        ShowIntegrateDialog(frame, *base);
    else if (frame.MessageService())
        frame.MessageService()->Error(
            ProgramCaption(), QStringLiteral("Для объединения шахт необходимо открыть не менее двух файлов"));
}
