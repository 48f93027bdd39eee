/*
 * Builds the crane page and moves values between it and a crane device. The method list, the two
 * check boxes with the flow and washer diameter edits they gate, and the manometer edit are laid
 * out once in the constructor. Load writes a crane's numbers as text with the current decimal
 * sign, Clear puts back the defaults, and Values hands the raw texts back unparsed for the dialog
 * to check and apply. ApplyEnabling runs on every toggle of either box and after each Load and
 * Clear, so an edit is enabled only while its box is checked.
 */
#include "editors/devices/pages/CranePage.h"

#include "editors/devices/pages/PageControls.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/DeviceKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

} // namespace

TCranePage::TCranePage(QWidget* parent) : TDeviceKindPage(dkCrane, parent)
{
    // The method row sits above a three-row grid, so the check boxes, their labels and the edits
    // form aligned columns.
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    auto* methodLabel = new QLabel(QStringLiteral("Метод потребления  "), this);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("CraneMethodBox"));
    m_method->addItems({QStringLiteral("Пожарный ствол"), QStringLiteral("Водяная завеса"),
                        QStringLiteral("Установка автоматического пожаротушения"),
                        QStringLiteral("Технологические нужды")});
    methodLabel->setBuddy(m_method);
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(methodLabel);
    methodRow->addWidget(m_method);
    methodRow->addStretch();
    layout->addLayout(methodRow);

    m_consumption = new QCheckBox(QStringLiteral("Есть потребление"), this);
    m_consumption->setObjectName(QStringLiteral("ConsumptionBox"));
    m_flowLabel = new QLabel(QStringLiteral("Расход, м3/час"), this);
    // The arrows step the flow by 10 within 0..500, and the diameter below by 5 within 1..500.
    m_flow = new TStepEdit(10, 0, 500, this);
    m_flow->setObjectName(QString::fromLatin1(CraneFlowField));
    m_flowLabel->setBuddy(m_flow);
    m_washer = new QCheckBox(QStringLiteral("Установлена дроссельная шайба"), this);
    m_washer->setObjectName(QStringLiteral("WasherBox"));
    m_diameterLabel = new QLabel(QStringLiteral("Диаметр, мм"), this);
    m_diameter = new TStepEdit(5, 1, 500, this);
    m_diameter->setObjectName(QString::fromLatin1(CraneDiameterField));
    m_diameterLabel->setBuddy(m_diameter);
    for (TStepEdit* e : {m_flow, m_diameter}) {
        e->setFixedWidth(90);
        // Both edits accept a decimal sign, and this call gives them no length limit.
        FilterNumberEdit(e, true);
    }
    grid->addWidget(m_consumption, 0, 0);
    grid->addWidget(m_flowLabel, 0, 1);
    grid->addWidget(m_flow, 0, 2);
    grid->addWidget(m_washer, 1, 0);
    grid->addWidget(m_diameterLabel, 1, 1);
    grid->addWidget(m_diameter, 1, 2);
    auto* manometerLabel = new QLabel(QStringLiteral("Показания манометра, м:"), this);
    m_manometer = new QLineEdit(this);
    m_manometer->setObjectName(QStringLiteral("CraneManometerEdit"));
    m_manometer->setFixedWidth(90);
    manometerLabel->setBuddy(m_manometer);
    grid->addWidget(manometerLabel, 2, 1);
    grid->addWidget(m_manometer, 2, 2);
    // The empty fourth column takes all the spare width, so the fixed 90-pixel edits stay beside
    // their labels.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    connect(m_consumption, &QCheckBox::toggled, this, [this] { ApplyEnabling(); });
    connect(m_washer, &QCheckBox::toggled, this, [this] { ApplyEnabling(); });
    // Called last, once every control exists, so the page opens with the defaults and with the
    // flow and diameter disabled.
    Clear();
}

// Controls are only disabled, never emptied; Values still reports their texts whatever the boxes
// say.
void TCranePage::ApplyEnabling()
{
    const bool consumption = m_consumption->isChecked();
    m_flowLabel->setEnabled(consumption);
    m_flow->setEnabled(consumption);
    const bool washer = m_washer->isChecked();
    m_diameterLabel->setEnabled(washer);
    m_diameter->setEnabled(washer);
}

void TCranePage::Load(const TDevice& device)
{
    const auto* crane = dynamic_cast<const TCrane*>(&device);
    // A device of another kind leaves every control as it was.
    if (!crane)
        return;
    const QChar sep = NumberDecimalSign();
    m_consumption->setChecked(crane->ConsumptionOn());
    m_washer->setChecked(crane->WasherInstalled());
    // Called directly because setChecked emits no toggled when the state is unchanged, and the
    // enabling must still match the loaded boxes.
    ApplyEnabling();
    m_diameter->SetText(FloatToStr(crane->WasherDiameter(), sep));
    m_flow->SetText(FloatToStr(crane->Flow(), sep));
    // A stored method past the four items falls back to the first, "Пожарный ствол".
    m_method->setCurrentIndex(crane->Method() < m_method->count() ? crane->Method() : 0);
    // The manometer is shown with 2 decimals; the other numbers use FloatToStr's own formatting.
    m_manometer->setText(FormatNumber(crane->Manometer(), 2, sep));
}

void TCranePage::Clear()
{
    m_consumption->setChecked(false);
    m_washer->setChecked(false);
    ApplyEnabling();
    m_method->setCurrentIndex(0);
    m_flow->SetText(QStringLiteral("0"));
    // The diameter starts at 1, the lowest value its step edit allows.
    m_diameter->SetText(QStringLiteral("1"));
    m_manometer->setText(QStringLiteral("0"));
}

// The separator is stored with the texts so they are read with the same sign they were written
// with.
const IDeviceKindValues* TCranePage::Values()
{
    m_values.Separator = NumberDecimalSign();
    m_values.ConsumptionOn = m_consumption->isChecked();
    // An empty selection (-1) is reported as method 0.
    m_values.Method = std::max(0, m_method->currentIndex());
    m_values.Flow = m_flow->Text();
    m_values.WasherInstalled = m_washer->isChecked();
    m_values.WasherDiameter = m_diameter->Text();
    m_values.Manometer = m_manometer->text();
    // The pointer is to a member: it stays valid while the page lives, and the next call
    // overwrites what it points to.
    return &m_values;
}
