// The frame's device commands and the document's way into the device
// dialog.
#include "app/ports/DocumentWindow.h"
#include "editors/EditorsLibrary.h"
#include "editors/devices/EditDeviceUnit.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"

#include <algorithm>

namespace {

// `changes`: what else the command changed (TViewChange bits).
void RefillDevices(IDocumentWindow& child, unsigned changes = 0)
{
    // Equipment views are always refreshed; callers add bits for whatever else their command
    // changed.
    child.State().NotifyViewsChanged(vcEquipment | changes);
}

} // namespace

// "Удалить Задвижка \"ЗКЛ-150\"?", or with the number when there is no model.
QString DeleteDeviceQuestion(const TDevice& device)
{
    // Without a model name the question uses the device's number instead, such as "Удалить
    // Задвижка 3?".
    const QString what = device.Model().isEmpty()
                             ? device.KindName() + u' ' + QString::number(device.Number())
                             : device.KindName() + QStringLiteral(" \"") + device.Model() + u'"';
    return QStringLiteral("Удалить %1?").arg(what);
}

void TEditorsLibrary::AddDevice(IFrameWindow&, IDocumentWindow& document)
{
    // Does nothing unless a working is current.
    TBranch* working = document.GetCurrentBranch();
    if (!working)
        return;
    const std::optional<TDeviceKind> chosen = document.ChosenDeviceKind();
    // The kind chosen in the document is passed as a hint, or 0 when none is chosen. The device
    // pointer starts null and the working's first pipe is given.
    const int hint = chosen ? int(*chosen) : 0;
    TDevice* device = nullptr;
    ::EditDevice(working, device, hint, working->Pipes()[0], &document);
    // The views are refreshed after the dialog whatever it did.
    RefillDevices(document);
}

void TEditorsLibrary::EditDevice(IFrameWindow&, IDocumentWindow& document)
{
    TDevice* device = document.ChosenDevice();
    // Does nothing unless a device is chosen; the device's own working and pipe are passed.
    if (!device)
        return;
    ::EditDevice(device->Branch(), device, 0, device->Pipe(), &document);
    RefillDevices(document);
}

void TEditorsLibrary::DeleteDevice(IFrameWindow&, IDocumentWindow& document)
{
    TDevice* device = document.ChosenDevice();
    if (!device)
        return;
    // A "no" answer leaves the device in place and refreshes nothing.
    if (!document.Messages().AskYesNo(QStringLiteral("Подтверждение"), DeleteDeviceQuestion(*device)))
        return;
    delete device;
    // Removing a device also changes the 3D view and the schema's extents, so those are refreshed
    // too.
    RefillDevices(document, vc3D | vcSchemaExtents);
}

void TEditorsLibrary::ShowDeviceEditor(IDocumentWindow& document, TDevice& device)
{
    // Same call as EditDevice, but for a device the caller names instead of the chosen one.
    TDevice* edited = &device;
    ::EditDevice(device.Branch(), edited, 0, device.Pipe(), &document);
    RefillDevices(document);
}
