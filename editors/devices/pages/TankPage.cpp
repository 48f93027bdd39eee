/*
 * Builds the jet-break reservoir's page: a bypass box above a grid of four number edits with
 * labels. The box decides which edits are live. When it is checked, the added pressure, its label
 * and its note are enabled and the feed flow is disabled; when it is unchecked, the reverse.
 * ApplyEnabling applies this on every toggle and after Load and Clear. Values returns the edits'
 * texts as typed, with the current decimal sign, in a member whose address it returns.
 */
#include "editors/devices/pages/TankPage.h"

#include "editors/devices/pages/PageControls.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/DeviceKinds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The fraction cut off.
QString WholeText(double value)
{
    // For example, 12.9 is shown as "12".
    return QString::number(Trunc64(value));
}

} // namespace

TTankPage::TTankPage(QWidget* parent) : TDeviceKindPage(dkJetBreakTank, parent)
{
    auto* layout = new QVBoxLayout(this);
    m_bypass = new QCheckBox(QStringLiteral("Подача воды по обводному пути"), this);
    m_bypass->setObjectName(QStringLiteral("BypassBox"));
    layout->addWidget(m_bypass);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // Every edit gets the keystroke filter with its own limit and a fixed width of 90 pixels.
    auto edit = [this](const char* name, bool decimal, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        FilterNumberEdit(e, decimal, maxLength);
        e->setFixedWidth(90);
        return e;
    };
    // "&" marks the access key; setBuddy makes Alt with that letter move focus to the edit.
    m_feedFlowLabel = new QLabel(QStringLiteral("&Подпитка, м3/час"), this);
    m_feedFlow = edit(TankFeedFlowField, true, 5);
    m_feedFlowLabel->setBuddy(m_feedFlow);
    auto* volumeLabel = new QLabel(QStringLiteral("&Объем, м3"), this);
    // The volume takes no separator; it and the two other limited edits take at most 5 characters.
    m_volume = edit("TankVolumeEdit", false, 5);
    volumeLabel->setBuddy(m_volume);
    m_addPressureLabel = new QLabel(QStringLiteral("&Доп. давление, м"), this);
    m_addPressure = edit(TankAddPressureField, true, 5);
    m_addPressureLabel->setBuddy(m_addPressure);
    m_note = new QLabel(QStringLiteral("(только для резервуаров-источников)"), this);
    m_note->setObjectName(QStringLiteral("TankNoteLabel"));
    auto* manometerLabel = new QLabel(QStringLiteral("Показания &манометра, м:"), this);
    // A limit of 0 leaves the manometer unlimited.
    m_manometer = edit("TankManometerEdit", true, 0);
    manometerLabel->setBuddy(m_manometer);
    grid->addWidget(volumeLabel, 0, 0);
    grid->addWidget(m_volume, 0, 1);
    grid->addWidget(m_feedFlowLabel, 1, 0);
    grid->addWidget(m_feedFlow, 1, 1);
    grid->addWidget(m_addPressureLabel, 2, 0);
    grid->addWidget(m_addPressure, 2, 1);
    // The note sits beside the added pressure and is enabled and disabled with it.
    grid->addWidget(m_note, 2, 2);
    grid->addWidget(manometerLabel, 3, 0);
    grid->addWidget(m_manometer, 3, 1);
    // Column 3 takes the spare width, so the controls stay at the left.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();
    // toggled fires only on a change of state, which is why Load and Clear also call ApplyEnabling
    // directly.
    connect(m_bypass, &QCheckBox::toggled, this, [this] { ApplyEnabling(); });
    Clear();
}

void TTankPage::ApplyEnabling()
{
    const bool bypass = m_bypass->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_addPressureLabel), static_cast<QWidget*>(m_addPressure),
                       static_cast<QWidget*>(m_note)})
        w->setEnabled(bypass);
    m_feedFlowLabel->setEnabled(!bypass);
    m_feedFlow->setEnabled(!bypass);
}

void TTankPage::Load(const TDevice& device)
{
    const auto* tank = dynamic_cast<const TJetBreakTank*>(&device);
    // A device of another kind leaves the page as it was.
    if (!tank)
        return;
    // Volume, feed flow and added pressure are shown whole; the manometer is shown with 2
    // decimals.
    m_volume->setText(WholeText(tank->Volume()));
    m_feedFlow->setText(WholeText(tank->FeedFlow()));
    m_addPressure->setText(WholeText(tank->AddPressure()));
    m_bypass->setChecked(tank->BypassFeed());
    // Needed when the box already had the loaded state, because setChecked then emits no toggled.
    ApplyEnabling();
    m_manometer->setText(FormatNumber(tank->Manometer(), 2, NumberDecimalSign()));
}

void TTankPage::Clear()
{
    m_bypass->setChecked(false);
    ApplyEnabling();
    // The edits are left empty, while the manometer reads "0".
    m_volume->clear();
    m_feedFlow->clear();
    m_addPressure->clear();
    m_manometer->setText(QStringLiteral("0"));
}

const IDeviceKindValues* TTankPage::Values()
{
    m_values.Separator = NumberDecimalSign();
    m_values.BypassFeed = m_bypass->isChecked();
    m_values.Volume = m_volume->text();
    m_values.FeedFlow = m_feedFlow->text();
    m_values.AddPressure = m_addPressure->text();
    m_values.Manometer = m_manometer->text();
    return &m_values;
}
