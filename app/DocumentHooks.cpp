/*
 * Connects the frame's document hooks to this program's child windows and to the sibling-format
 * exchange. InstallDocumentHooks keeps the services in one shared copy that the creation and
 * export lambdas both hold. Import goes through a TFrameExchangeHost, which lets ImportSiblingFile
 * open and discard child windows of the frame. Export asks for an .mdf path before it writes the
 * child's data.
 */
#include "DocumentHooks.h"

#include "Config.h"
#include "ImpExpKromvital.h"
#include "MainUnit.h"

#include <QFileDialog>
#include <QFileInfo>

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
        // A frame window that is not a TChildForm cannot take the import, so the exchange stops
        // with an exception instead of receiving null.
        auto* child = dynamic_cast<TChildForm*>(m_frame.NewDocumentWindow());
        if (!child)
            throw std::runtime_error("no document window");
        return child;
    }
    void DiscardDocument(IExchangeDocument* document) override
    {
        // Documents that are not child forms are left alone.
        if (auto* child = dynamic_cast<TChildForm*>(document))
            child->ForceClose();
    }
    void LockDrawing() override { m_frame.setUpdatesEnabled(false); }
    void UnlockDrawing() override { m_frame.setUpdatesEnabled(true); }

private:
    TMainForm& m_frame;
};

QString DefaultExportFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Экспорт"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("mdf"));
    dialog.setNameFilter(QStringLiteral("Кромвиталь 1.5 (*.mdf)"));
    // Without a loaded Config the dialog opens in its default directory.
    if (Config)
        dialog.setDirectory(Config->SourcePath.Value);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TChildForm* ImportIntoNewDocument(TMainForm& frame, const QString& path)
{
    TFrameExchangeHost host(frame);
    auto* child = dynamic_cast<TChildForm*>(ImportSiblingFile(host, path));
    frame.ScheduleActionUpdate();
    return child;
}

void ExportDocument(IFrameDocument& document, const QString& path)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    if (!child)
        return;
    // The suffix check ignores case: "a.MDF" passes and "a.mdf.bak" throws.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("mdf"))
        throw std::runtime_error("Указано неизвестное расширение файла");
    ExportSiblingFile(child->Mine(), path);
}

void InstallDocumentHooks(TFrameHooks& hooks, TDocumentHookServices services)
{
    // One heap copy is shared by both capturing lambdas, so the services outlive this call.
    auto shared = std::make_shared<TDocumentHookServices>(std::move(services));
    hooks.CreateDocument = [shared](TMainForm& frame) -> IFrameDocument* {
        TChildServices child = shared->Child;
        // Each new window gets its own copy of the services; one without a message service takes
        // the frame's.
        if (!child.Messages)
            child.Messages = frame.Hooks().Messages;
        return new TChildForm(&frame, std::move(child));
    };
    hooks.ImportFile = [](TMainForm& frame, const QString& path) { ImportIntoNewDocument(frame, path); };
    hooks.Export = [shared](TMainForm& frame, IFrameDocument& document) {
        // An empty path, as from a cancelled dialog, skips the export.
        const QString path = shared->ChooseExportFile ? shared->ChooseExportFile(&frame) : DefaultExportFile(&frame);
        if (!path.isEmpty())
            ExportDocument(document, path);
    };
}
