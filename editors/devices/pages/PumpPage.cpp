/*
 * Builds the pump's page: six read-only edits for the characteristic Q1, H1, Q2, H2, A, B, above
 * the shared direction panel. The name, values and off flag are kept in members. Load fills them
 * from a TPump and Choose replaces name and values from the pump dialog; both then copy them into
 * the edits through ShowPumpValues. Values gathers the members and the panel's controls into
 * m_values and returns that member's address, which each later call refills.
 */
#include "editors/devices/pages/PumpPage.h"

#include "editors/devices/pages/PageControls.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/DeviceKinds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

} // namespace

TPumpPage::TPumpPage(QWidget* parent) : TDeviceKindPage(dkPump, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // In the order of m_edits, which ValueEdit indexes from 1 in the order of the characteristic.
    static const char* const names[6] = {"PumpQ1Edit", "PumpH1Edit", "PumpQ2Edit",
                                         "PumpH2Edit", "PumpAEdit",  "PumpBEdit"};
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QString::fromLatin1(names[i]));
        // Read-only with click focus: Tab passes the edits by, but a click can still select and
        // copy their text; the window colour as base sets them apart from the editable manometers.
        m_edits[i]->setReadOnly(true);
        m_edits[i]->setFocusPolicy(Qt::ClickFocus);
        m_edits[i]->setFixedWidth(72);
        QPalette palette = m_edits[i]->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        m_edits[i]->setPalette(palette);
    }
    // Q1 "м3/ч     H1" H1 "м", the second point below; A and B beside them.
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(row == 0 ? QStringLiteral("Q1") : QStringLiteral("Q2"), this), row, 0);
        grid->addWidget(m_edits[2 * row], row, 1);
        grid->addWidget(
            new QLabel(row == 0 ? QStringLiteral("м3/ч     H1") : QStringLiteral("м3/ч     H2"), this), row,
            2);
        grid->addWidget(m_edits[2 * row + 1], row, 3);
        grid->addWidget(new QLabel(QStringLiteral("м"), this), row, 4);
    }
    // An empty column 16 pixels wide separates the two points from A and B.
    grid->setColumnMinimumWidth(5, 16);
    grid->addWidget(new QLabel(QStringLiteral("Напор, м"), this), 0, 6);
    grid->addWidget(m_edits[4], 0, 7);
    grid->addWidget(new QLabel(QStringLiteral("Сопротивление, c2/м5"), this), 1, 6);
    grid->addWidget(m_edits[5], 1, 7);
    // Column 8 takes the spare width, so the controls stay packed at the left.
    grid->setColumnStretch(8, 1);
    layout->addLayout(grid);
    m_direction = new TDirectionPanel(this);
    layout->addWidget(m_direction);
    layout->addStretch();
    // Runs after m_direction exists, since Clear writes to the panel.
    Clear();
}

void TPumpPage::ShowPumpValues()
{
    const QChar sep = NumberDecimalSign();
    const double values[6] = {m_pumpValues.Q1, m_pumpValues.H1, m_pumpValues.Q2,
                              m_pumpValues.H2, m_pumpValues.A,  m_pumpValues.B};
    for (int i = 0; i < 6; ++i)
        m_edits[i]->setText(FormatNumber(values[i], i == 5 ? 3 : 2, sep));
    // Choose calls this too, so after a choice the box again shows the loaded pump's state.
    m_direction->OffBox()->setChecked(m_pumpOff);
}

void TPumpPage::Load(const TDevice& device)
{
    const auto* pump = dynamic_cast<const TPump*>(&device);
    // A device of another kind leaves the page as it was.
    if (!pump)
        return;
    m_pumpName = pump->Model();
    m_pumpValues = {pump->Q1(), pump->H1(), pump->Q2(), pump->H2(), pump->A(), pump->B()};
    m_pumpOff = pump->Off();
    ShowPumpValues();
    // Direction 1 selects towards the beginning; any other value selects the other button.
    m_direction->SetTowardsBegin(pump->Direction() == 1);
    const QChar sep = NumberDecimalSign();
    m_direction->Manometer(1)->setText(FormatNumber(pump->ManometerBefore(), 2, sep));
    m_direction->Manometer(2)->setText(FormatNumber(pump->ManometerAfter(), 2, sep));
}

void TPumpPage::Clear()
{
    m_pumpName.clear();
    m_pumpValues = {};
    m_pumpOff = false;
    // The edits are emptied rather than showing the zeroed values.
    for (QLineEdit* e : m_edits)
        e->clear();
    m_direction->OffBox()->setChecked(false);
    m_direction->SetTowardsBegin(false);
    m_direction->Manometer(1)->setText(QStringLiteral("0"));
    m_direction->Manometer(2)->setText(QStringLiteral("0"));
}

void TPumpPage::Choose()
{
    // The dialog works on copies, so a cancelled dialog leaves the name and values unchanged.
    QString name = m_pumpName;
    TPumpCharacteristic values = m_pumpValues;
    TPumpDialogServices services;
    services.Messages = Messages;
    if (!ShowPumpDialog(name, &values, std::move(services), window()))
        return;
    m_pumpName = name;
    m_pumpValues = values;
    ShowPumpValues();
    // Signalled only after the dialog was accepted.
    Q_EMIT ModelChosen();
}

const IDeviceKindValues* TPumpPage::Values()
{
    m_values.Separator = NumberDecimalSign();
    const TPumpCharacteristic& v = m_pumpValues;
    const double characteristic[6] = {v.Q1, v.H1, v.Q2, v.H2, v.A, v.B};
    std::copy(std::begin(characteristic), std::end(characteristic), m_values.Characteristic);
    // H1 also goes as the text on the page: two decimals after a load or a choice, empty after
    // Clear.
    m_values.H1Text = m_edits[1]->text();
    m_values.TowardsBegin = m_direction->TowardsBegin();
    m_values.Off = m_direction->OffBox()->isChecked();
    // The manometers go as typed text, the characteristic as numbers.
    m_values.Manometer1 = m_direction->Manometer(1)->text();
    m_values.Manometer2 = m_direction->Manometer(2)->text();
    return &m_values;
}
