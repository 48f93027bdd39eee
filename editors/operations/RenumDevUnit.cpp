/*
 * Shows a modal choice between two ways of renumbering the fire-pipe devices of the active
 * document's mine, then runs the renumbering and tells the views. `ShowRenumberDevicesDialog`
 * refuses a mine with no devices before the dialog is built. The number it gets from
 * `RenumberStart` only labels the second option. The chosen `TRenumberMode` is read from the form
 * after `exec` returns and passed to `RenumberDevices`. A refusal from the model ends in an error
 * box and leaves the views alone.
 */
#include "editors/operations/RenumDevUnit.h"

#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "app/common/WindowFurniture.h"
#include "app/ports/DocumentWindow.h"
#include "editors/EditorsLibrary.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Neither radio button starts checked, so OK stays disabled until the user picks a mode; `start`
// only appears in the second button's text.
TfrmRenumDev::TfrmRenumDev(long long start, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Перенумеровать устройства"));
    SetHelpContext(this, HelpContexts::RenumberDevices);
    auto* group = new QGroupBox(QStringLiteral(" Режим перенумерации "));
    m_fillFree = new QRadioButton(QStringLiteral("Заполнить свободные номера"));
    m_afterUzels = new QRadioButton(QStringLiteral("Начать после максимального номера узла (%1)").arg(start));
    auto* buttonsGroup = new QButtonGroup(this);
    auto* groupLayout = new QVBoxLayout(group);
    for (QRadioButton* b : {m_fillFree, m_afterUzels}) {
        buttonsGroup->addButton(b);
        groupLayout->addWidget(b);
    }

    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    // `buttonToggled` fires for any change in the exclusive group, so after the first pick OK
    // stays enabled and exactly one mode is checked.
    connect(buttonsGroup, &QButtonGroup::buttonToggled, this, [this] { m_ok->setEnabled(true); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TRenumberMode TfrmRenumDev::Mode() const
{
    // Anything other than "fill free" counts as "after the nodes"; this relies on OK having been
    // reachable only once a button was checked.
    return m_fillFree->isChecked() ? TRenumberMode::FillFree : TRenumberMode::AfterUzels;
}

bool ShowRenumberDevicesDialog(IDocumentWindow& document)
{
    TMine& mine = document.Mine();
    // The count is taken from the `pkFire` device lists only; devices of any other kind do not
    // stop the refusal.
    if (mine.DeviceLists(pkFire).Count() == 0) {
        document.Messages().Error(ProgramCaption(), QStringLiteral("Водопроводное оборудование отсутствует"));
        return false;
    }
    TfrmRenumDev form(RenumberStart(mine), ModalParent(document.DialogParent()));
    if (form.exec() != QDialog::Accepted)
        return false;
    // The wait cursor is restored by the local struct's destructor, which also runs when
    // `RenumberDevices` throws and the stack unwinds into the catch below.
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TCursor {
            ~TCursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        RenumberDevices(mine, form.Mode());
    } catch (const EMineError& e) {
        document.Messages().Error(ProgramCaption(), e.Message());
        return false;
    }
    // Reached only after a successful run, so a refused renumbering leaves every view untouched.
    document.State().NotifyViewsChanged(vcEquipment | vcGrids | vc3D | vcSchemaExtents);
    return true;
}

// The frame command drops the result; only the dialog's own messages tell the user what happened.
void TEditorsLibrary::RenumDevices(IFrameWindow&, IDocumentWindow& document)
{
    ShowRenumberDevicesDialog(document);
}
