// The frame's device commands and the document's way into the device
// dialog.
#include "app/document/ChildUnit.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/MainUnit.h"
#include "editors/EditorsLibrary.h"
#include "editors/devices/EditDeviceUnit.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>

namespace {

TDevice* ChosenDevice(TMainForm& frame)
{
    TEquipmentPanel* panel = frame.EquipmentPanel();
    return panel ? panel->DeviceAt(panel->DevBox()->currentRow()) : nullptr;
}

// `changes`: what else the command changed (TViewChange bits).
void RefillDevices(TChildForm& child, unsigned changes = 0)
{
    child.State().NotifyViewsChanged(vcEquipment | changes);
}

} // namespace

// "Удалить Задвижка \"ЗКЛ-150\"?", or with the number when there is no model.
QString DeleteDeviceQuestion(const TDevice& device)
{
    const QString what = device.Model().isEmpty()
                             ? device.KindName() + u' ' + QString::number(device.Number())
                             : device.KindName() + QStringLiteral(" \"") + device.Model() + u'"';
    return QStringLiteral("Удалить %1?").arg(what);
}

void TEditorsLibrary::AddDevice(TMainForm& frame, IFrameDocument& document)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    TBranch* working = child ? child->GetCurrentBranch() : nullptr;
    if (!working)
        return;
    const int hint = frame.DevTypeBox() ? std::max(0, frame.DevTypeBox()->currentIndex()) : 0;
    TDevice* device = nullptr;
    ::EditDevice(working, device, hint, working->Pipes()[0], child);
    RefillDevices(*child);
}

void TEditorsLibrary::EditDevice(TMainForm& frame, IFrameDocument& document)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    TDevice* device = ChosenDevice(frame);
    if (!child || !device)
        return;
    ::EditDevice(device->Branch(), device, 0, device->Pipe(), child);
    RefillDevices(*child);
}

void TEditorsLibrary::DeleteDevice(TMainForm& frame, IFrameDocument& document)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    TDevice* device = ChosenDevice(frame);
    if (!child || !device)
        return;
    if (!child->Messages().AskYesNo(QStringLiteral("Подтверждение"), DeleteDeviceQuestion(*device)))
        return;
    delete device;
    RefillDevices(*child, vc3D | vcSchemaExtents);
}

void TEditorsLibrary::ShowDeviceEditor(TChildForm& document, TDevice& device)
{
    TDevice* edited = &device;
    ::EditDevice(device.Branch(), edited, 0, device.Pipe(), &document);
    RefillDevices(document);
}
