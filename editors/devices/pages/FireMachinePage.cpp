/*
 * Builds the fire engine page: three number edits made in a loop from a caption table, then Load,
 * Clear and Values. Load writes a TFireMachine's volume, added pressure and manometer as text with
 * the current decimal sign. Values returns the three texts unparsed in one reused
 * TFireMachineValues.
 */
#include "editors/devices/pages/FireMachinePage.h"

#include "editors/devices/pages/PageControls.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/DeviceKinds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

} // namespace

TFireMachinePage::TFireMachinePage(QWidget* parent) : TDeviceKindPage(dkFireMachine, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // One table row per edit: the caption with its & mnemonic, the object name, whether a decimal
    // sign may be typed, the typing length limit (0 means none), and the member that receives the
    // edit.
    struct Field {
        const char* caption;
        const char* name;
        bool decimal;
        int maxLength;
        QLineEdit** edit;
    };
    const Field fields[] = {
        {"&Объем, м3", "FireVolumeEdit", false, 5, &m_volume},
        {"&Доп. давление, м", "FireAddPressureEdit", true, 5, &m_addPressure},
        {"Показания &манометра, м:", "FireManometerEdit", true, 0, &m_manometer},
    };
    int row = 0;
    for (const Field& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.caption), this);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(f.name));
        FilterNumberEdit(e, f.decimal, f.maxLength);
        e->setFixedWidth(90);
        label->setBuddy(e);
        grid->addWidget(label, row, 0);
        grid->addWidget(e, row, 1);
        *f.edit = e;
        ++row;
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();
    Clear();
}

void TFireMachinePage::Load(const TDevice& device)
{
    const auto* engine = dynamic_cast<const TFireMachine*>(&device);
    // A device of another kind changes nothing.
    if (!engine)
        return;
    const QChar sep = NumberDecimalSign();
    m_volume->setText(FloatToStr(engine->Volume(), sep));
    m_addPressure->setText(FloatToStr(engine->AddPressure(), sep));
    m_manometer->setText(FloatToStr(engine->Manometer(), sep));
}

void TFireMachinePage::Clear()
{
    // Volume and added pressure start empty; the manometer starts at 0.
    m_volume->clear();
    m_addPressure->clear();
    m_manometer->setText(QStringLiteral("0"));
}

const IDeviceKindValues* TFireMachinePage::Values()
{
    m_values.Separator = NumberDecimalSign();
    m_values.Volume = m_volume->text();
    m_values.AddPressure = m_addPressure->text();
    m_values.Manometer = m_manometer->text();
    // The pointer is to a member and the next call overwrites it.
    return &m_values;
}
