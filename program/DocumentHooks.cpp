/*
 * Fills the frame's hook table with lambdas that create TChildForm document windows and send
 * import, export, mine properties and statistics to them. The services passed in are moved into a
 * shared_ptr that the capturing lambdas hold, so they live as long as the hooks. A hook given an
 * IFrameDocument casts it to TChildForm and returns quietly when the cast fails. Import goes
 * through a local host that adapts the frame to IExchangeHost for one ImportSiblingFile call.
 */
#include "program/DocumentHooks.h"

#include "app/common/Application.h"
#include "app/common/Help.h"
#include "app/dialogs/ImpExpResults.h"
#include "app/dialogs/PropertyUnit.h"
#include "app/dialogs/StatisticaUnit.h"
#include "app/frame/MainUnit.h"
#include "model/document/DocumentState.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/ModelFile.h"
#include "model/settings/Config.h"

#include <memory>
#include <stdexcept>

namespace {

// The frame as the import sees it: new windows, discarded ones close
// without a question, and the frame does not paint meanwhile.
class TFrameExchangeHost : public IExchangeHost {
public:
    explicit TFrameExchangeHost(TMainForm& frame) : m_frame(frame) {}

    IExchangeDocument* NewDocument() override
    {
        // Throws when the frame's new window is not a TChildForm, so the import stops instead of
        // writing into a null document.
        auto* child = dynamic_cast<TChildForm*>(m_frame.NewDocumentWindow());
        if (!child)
            throw std::runtime_error("no document window");
        return child;
    }
    void DiscardDocument(IExchangeDocument* document) override
    {
        // Documents of any other type are left open.
        if (auto* child = dynamic_cast<TChildForm*>(document))
            child->ForceClose();
    }
    void LockDrawing() override { m_frame.setUpdatesEnabled(false); }
    void UnlockDrawing() override { m_frame.setUpdatesEnabled(true); }

private:
    TMainForm& m_frame;
};

} // namespace

TChildForm* ImportIntoNewDocument(TMainForm& frame, const QString& path)
{
    // The host holds the frame by reference and lives only for this call.
    TFrameExchangeHost host(frame);
    auto* child = dynamic_cast<TChildForm*>(ImportSiblingFile(host, path));
    // Runs even when no TChildForm comes back; an exception from ImportSiblingFile skips it.
    frame.ScheduleActionUpdate();
    return child;
}

void InstallDocumentHooks(TFrameHooks& hooks, TDocumentHookServices services)
{
    auto shared = std::make_shared<TDocumentHookServices>(std::move(services));
    hooks.CreateDocument = [shared](TMainForm& frame) -> IFrameDocument* {
        // A copy, so filling in the frame's message service for one window leaves the shared
        // services unchanged for later windows.
        TChildServices child = shared->Child;
        if (!child.Messages)
            child.Messages = frame.Hooks().Messages;
        return new TChildForm(&frame, std::move(child));
    };
    // Their errors go to the error box here: no exception may leave the
    // frame's slots.
    hooks.ImportFile = [](TMainForm& frame, const QString& path) {
        GuardedCall([&] { return ImportIntoNewDocument(frame, path) != nullptr; });
    };
    hooks.Export = [shared](TMainForm& frame, IFrameDocument& document) {
        auto* child = dynamic_cast<TChildForm*>(&document);
        if (!child)
            return;
        TExportServices services;
        if (shared->ChooseExportFile)
            services.SaveFileName = [shared](QWidget* parent, const QString&, const QString&, const QString&,
                                             int&) { return shared->ChooseExportFile(parent); };
        GuardedCall([&] { return ExecuteExport(*child, &frame, std::move(services)); });
    };
    hooks.MineProperties = [shared](TMainForm& frame, IFrameDocument& document) {
        auto* child = dynamic_cast<TChildForm*>(&document);
        if (!child)
            return;
        TPropertyFormServices services;
        services.Messages = shared->Child.Messages ? shared->Child.Messages : frame.Hooks().Messages;
        // The offsets are in the scale the document's points are laid out in.
        services.PixelsPerMetre = [child] { return child->State().PixPerMetre(); };
        services.ShowHelp = [](int context) { ShowHelp(context); };
        services.RedrawSchema = [child] { child->State().NotifyViewsChanged(vcSchema); };
        // The frame is notified and the 3D view redrawn only when the guarded dialog call returns
        // true.
        if (GuardedCall([&] { return ShowMinePropertiesDialog(*child, &frame, std::move(services)); })) {
            child->NotifyFrame();
            child->State().NotifyViewsChanged(vc3D);
        }
    };
    hooks.Statistics = [](TMainForm& frame, IFrameDocument& document) {
        if (auto* child = dynamic_cast<TChildForm*>(&document))
            GuardedCall([&] {
                ShowStatistics(*child, &frame);
                return true;
            });
    };
}
