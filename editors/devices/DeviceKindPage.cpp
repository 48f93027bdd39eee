/*
 * Builds the kind-specific page of the device dialog. CreateDeviceKindPage maps a kind code to its
 * page. The gate's page is defined here: Load fills its checkbox from a gate, Clear resets it, and
 * Values copies it into a values object the page owns. Kinds with no editor, and kind 0, get a
 * page that shows a text only. Caption gives each page its title, with short names for two kinds.
 */
#include "editors/devices/DeviceKindPage.h"

#include "editors/devices/pages/CranePage.h"
#include "editors/devices/pages/FireMachinePage.h"
#include "editors/devices/pages/PumpPage.h"
#include "editors/devices/pages/ReducerPage.h"
#include "editors/devices/pages/TankPage.h"

#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/operations/DeviceApply.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

class TGatePage : public TDeviceKindPage {
public:
    explicit TGatePage(QWidget* parent) : TDeviceKindPage(dkGate, parent)
    {
        auto* layout = new QVBoxLayout(this);
        m_closed = new QCheckBox(QStringLiteral("Задвижка закрыта"), this);
        m_closed->setObjectName(QStringLiteral("GateClosedBox"));
        layout->addWidget(m_closed);
        layout->addStretch();
    }
    void Load(const TDevice& device) override
    {
        // A device that is not a gate leaves the checkbox as it was.
        if (auto* gate = dynamic_cast<const TGate*>(&device))
            m_closed->setChecked(gate->Closed());
    }
    void Clear() override { m_closed->setChecked(false); }
    const IDeviceKindValues* Values() override
    {
        // The returned pointer is to the page's own member, refreshed on each call and valid as
        // long as the page exists.
        m_values.Closed = m_closed->isChecked();
        return &m_values;
    }

private:
    QCheckBox* m_closed = nullptr;
    TGateValues m_values;
};

// A kind whose page comes later, and the page of a pipe that takes no such
// device: a text only.
class TTextPage : public TDeviceKindPage {
public:
    TTextPage(int kind, const QString& text, QWidget* parent) : TDeviceKindPage(kind, parent)
    {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("PageText"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
};

} // namespace

TDeviceKindPage::TDeviceKindPage(int kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Pages are named "DevicePage" plus the kind code, such as "DevicePage0" for the unsupported
    // page.
    setObjectName(QStringLiteral("DevicePage%1").arg(kind));
}

QString TDeviceKindPage::Caption() const
{
    // Kind 0 is the page of a pipe that takes no such device.
    if (m_kind == 0)
        return QStringLiteral("Не поддерживается");
    if (m_kind == dkJetBreakTank)
        return QStringLiteral("БРС");
    if (m_kind == dkReducer)
        return QStringLiteral("Редуктор");
    return DeviceKindName(m_kind);
}

std::unique_ptr<TDeviceKindPage> CreateDeviceKindPage(int kind, QWidget* parent)
{
    // A code that DeviceKindFromCode does not recognise skips the switch and gets a text page with
    // the name DeviceKindName gives it.
    if (const auto known = DeviceKindFromCode(kind)) {
        switch (*known) {
        case dkPump:
            return std::make_unique<TPumpPage>(parent);
        case dkReducer:
            return std::make_unique<TReducerPage>(parent);
        case dkGate:
            return std::make_unique<TGatePage>(parent);
        case dkCrane:
            return std::make_unique<TCranePage>(parent);
        case dkJetBreakTank:
            return std::make_unique<TTankPage>(parent);
        case dkFireMachine:
            return std::make_unique<TFireMachinePage>(parent);
        case dkVacuumPump:
        case dkSlit:
        case dkConnection:
        case dkNumberDev:
            break; // gas equipment is only named
        }
    }
    // Kind 0 gets the explanation instead of a kind name.
    if (kind == 0)
        return std::make_unique<TTextPage>(
            0, QStringLiteral("Выбранное устройство не поддерживается трубопроводом этого типа"), parent);
    return std::make_unique<TTextPage>(kind, DeviceKindName(kind), parent);
}
