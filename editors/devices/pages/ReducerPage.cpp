/*
 * Builds the hydro-reducer's page: an information label and "Править" above the shared direction
 * panel. The characteristic and locking pressure are a working copy in members. Load fills them
 * from a TReducer; the reducer dialog, opened in mode 1 by Choose or in mode 2 by "Править", works
 * on them. After each load, clear or accepted dialog, ShowCharacter rewrites the label and enables
 * "Править" only when the copy has a model name. Values copies the working copy and the panel's
 * controls into m_values and returns its address.
 */
#include "editors/devices/pages/ReducerPage.h"

#include "editors/catalogues/EditReducerUnit.h"
#include "editors/devices/pages/PageControls.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/DeviceKinds.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

} // namespace

TReducerPage::TReducerPage(QWidget* parent) : TDeviceKindPage(dkReducer, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("ReducerInfoLabel"));
    m_edit = new QPushButton(QStringLiteral("Править"), this);
    m_edit->setObjectName(QStringLiteral("EditReducerButton"));
    // Kept from becoming a default button, so Enter in the page's edits does not press it.
    m_edit->setAutoDefault(false);
    top->addWidget(m_info, 1);
    top->addWidget(m_edit, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_direction = new TDirectionPanel(this);
    layout->addWidget(m_direction);
    layout->addStretch();
    // Through EditCharacter, so the enabled check applies to the click as well.
    connect(m_edit, &QPushButton::clicked, this, [this] { EditCharacter(); });
    Clear();
}

void TReducerPage::ShowCharacter()
{
    // A model name marks a chosen characteristic; without one the label asks for a choice.
    const bool chosen = !m_character.Model().isEmpty();
    QString text = chosen ? QStringLiteral("Для выбора новой характеристики нажмите \"Выбрать\",\r\n"
                                           "Для изменения текущей характеристики нажмите \"Править\".")
                          : QStringLiteral("Характеристика редуктора не выбрана.\r\n"
                                           "Для выбора характеристики редуктора нажмите \"Выбрать\"");
    // A label breaks lines at "\n" only.
    m_info->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // With no model there is nothing to change, so only "Выбрать" remains.
    m_edit->setEnabled(chosen);
}

void TReducerPage::Load(const TDevice& device)
{
    const auto* reducer = dynamic_cast<const TReducer*>(&device);
    // A device of another kind leaves the page as it was.
    if (!reducer)
        return;
    m_lockPressure = reducer->LockPressure();
    // The page keeps its own copy; the dialogs change this copy, not the device.
    m_character = reducer->Character();
    m_direction->SetTowardsBegin(reducer->Direction() == 1);
    m_direction->OffBox()->setChecked(reducer->Off());
    const QChar sep = NumberDecimalSign();
    m_direction->Manometer(1)->setText(FormatNumber(reducer->ManometerBefore(), 2, sep));
    m_direction->Manometer(2)->setText(FormatNumber(reducer->ManometerAfter(), 2, sep));
    ShowCharacter();
}

void TReducerPage::Clear()
{
    // The same arguments as the member's initialiser, so a cleared page matches a newly built one.
    m_character = TReducerCharacter(2, 2);
    m_lockPressure = 0;
    m_direction->SetTowardsBegin(false);
    m_direction->OffBox()->setChecked(false);
    m_direction->Manometer(1)->setText(QStringLiteral("0"));
    m_direction->Manometer(2)->setText(QStringLiteral("0"));
    ShowCharacter();
}

void TReducerPage::RunDialog(int mode)
{
    TReducerDialogServices services;
    services.Messages = Messages;
    // On a cancelled dialog nothing is redrawn and no signal is sent.
    if (!ShowReducerDialog(mode, m_character, m_lockPressure, std::move(services), window()))
        return;
    ShowCharacter();
    Q_EMIT ModelChosen();
}

void TReducerPage::Choose()
{
    RunDialog(1);
}

void TReducerPage::EditCharacter()
{
    // Checked here too, so a call from code does not open the dialog while no model is chosen.
    if (m_edit->isEnabled())
        RunDialog(2);
}

const IDeviceKindValues* TReducerPage::Values()
{
    m_values.Separator = NumberDecimalSign();
    // The working copy goes whole, with the locking pressure; direction, off and manometers come
    // from the panel.
    m_values.Character = m_character;
    m_values.LockPressure = m_lockPressure;
    m_values.TowardsBegin = m_direction->TowardsBegin();
    m_values.Off = m_direction->OffBox()->isChecked();
    m_values.Manometer1 = m_direction->Manometer(1)->text();
    m_values.Manometer2 = m_direction->Manometer(2)->text();
    return &m_values;
}
