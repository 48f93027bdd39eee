/*
 * Moves nodes or workings through the system clipboard as a count-prefixed block of their stream
 * records, with their hints as plain text beside it. The block's MIME type names which kind the
 * objects are. Pasting reads the block back into new objects of the mine. Each new object is
 * handed to a callback; PastedBranchAdded is one such callback, which puts a pasted working onto
 * the schema.
 */
#include "model/files/Clipboard.h"

#include "model/base/ByteStream.h"
#include "model/files/ExchangeDocument.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

QString UzelsMimeType()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Uzels\"");
}

QString BranchesMimeType()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Branches\"");
}

namespace {

// The node list is tested first, so a list of neither kind yields None and nothing is copied.
TClipboardFormat FormatOfList(const TMineObjectList& List)
{
    if (dynamic_cast<const TCustomUzelList*>(&List))
        return TClipboardFormat::Uzels;
    if (dynamic_cast<const TCustomBranchList*>(&List))
        return TClipboardFormat::Branches;
    return TClipboardFormat::None;
}

} // namespace

QByteArray CopyBlock(const TMineObjectList& List, int First, int Last, TClipboardFormat& Format)
{
    // An empty range also yields None; for example First=2, Last=4 writes the count 3 and then
    // records 2, 3 and 4.
    Format = Last < First ? TClipboardFormat::None : FormatOfList(List);
    if (Format == TClipboardFormat::None)
        return {};
    TByteWriter w;
    w.WriteI32(Last - First + 1);
    for (int i = First; i <= Last; ++i)
        List.Items(i)->SaveToStream(w);
    return w.Data();
}

std::unique_ptr<QMimeData> CopyToMimeData(const TMineObjectList& List, int First, int Last)
{
    TClipboardFormat format;
    const QByteArray block = CopyBlock(List, First, Last, format);
    if (format == TClipboardFormat::None)
        return nullptr;
    QStringList hints;
    // The size is at least 1 here, because None was already returned for Last < First.
    hints.reserve(Last - First + 1);
    for (int i = First; i <= Last; ++i)
        hints << List.Items(i)->GetHint(true);
    auto data = std::make_unique<QMimeData>();
    data->setData(format == TClipboardFormat::Uzels ? UzelsMimeType() : BranchesMimeType(), block);
    // The plain text holds one hint per object, with an empty line between hints.
    data->setText(hints.join(QStringLiteral("\r\n\r\n")));
    return data;
}

void CopyToClipboard(const TMineObjectList& List, int First, int Last)
{
    std::unique_ptr<QMimeData> data = CopyToMimeData(List, First, Last);
    // The clipboard takes ownership of the released data.
    if (data)
        QGuiApplication::clipboard()->setMimeData(data.release());
}

TClipboardFormat PasteFormatOf(const QMimeData* Data)
{
    if (!Data)
        return TClipboardFormat::None;
    // When both types are present, nodes are chosen.
    if (Data->hasFormat(UzelsMimeType()))
        return TClipboardFormat::Uzels;
    if (Data->hasFormat(BranchesMimeType()))
        return TClipboardFormat::Branches;
    return TClipboardFormat::None;
}

TClipboardFormat ClipboardPasteFormat()
{
    return PasteFormatOf(QGuiApplication::clipboard()->mimeData());
}

int PasteBlockFromBytes(TMine& Mine, TClipboardFormat Format, const QByteArray& Block,
                        bool SelectPasted, const TPasteCallback& Callback)
{
    if (Format == TClipboardFormat::None)
        return 0;
    TByteReader r(Block);
    const std::int32_t count = r.ReadI32();
    // A negative count throws; a count larger than the block holds fails inside LoadFromStream.
    if (count < 0)
        throw EReadError();
    int pasted = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // The record gives the real numbers; linking follows them as they
        // are set. An object whose record breaks off is not kept half-read.
        TMineObject* object = nullptr;
        if (Format == TClipboardFormat::Uzels)
            object = new TUzel(&Mine, -1);
        else
            object = new TBranch(&Mine, -1, -1, -1);
        try {
            object->LoadFromStream(r);
        } catch (...) {
            delete object;
            throw;
        }
        // A failing record throws before this point, so the objects pasted earlier stay in the
        // mine.
        object->SetSelected(SelectPasted);
        ++pasted;
        if (Callback)
            Callback(object);
    }
    return pasted;
}

TClipboardFormat PasteFromMimeData(const QMimeData* Data, TMine& Mine, bool DeselectFirst,
                                   bool SelectPasted, const TPasteCallback& Callback)
{
    const TClipboardFormat format = PasteFormatOf(Data);
    if (format == TClipboardFormat::None)
        return format;
    if (DeselectFirst) {
        // Only the selection of the pasted kind is cleared; the other kind stays selected.
        if (format == TClipboardFormat::Uzels)
            Mine.Selection().RemoveClass<TUzel>();
        else
            Mine.Selection().RemoveClass<TBranch>();
    }
    // A copy of the block: the clipboard may change under callbacks.
    const QByteArray block =
        Data->data(format == TClipboardFormat::Uzels ? UzelsMimeType() : BranchesMimeType());
    // The pasted count is not used; the caller learns only the format.
    PasteBlockFromBytes(Mine, format, block, SelectPasted, Callback);
    return format;
}

TClipboardFormat PasteFromClipboard(TMine& Mine, bool DeselectFirst, bool SelectPasted,
                                    const TPasteCallback& Callback)
{
    return PasteFromMimeData(QGuiApplication::clipboard()->mimeData(), Mine, DeselectFirst,
                             SelectPasted, Callback);
}

void PastedBranchAdded(IExchangeDocument& Document, TMineObject* Object)
{
    // A node, or any other non-working object, is ignored.
    auto* branch = dynamic_cast<TBranch*>(Object);
    if (!branch)
        return;
    // The working is added to the draw list without a redraw, and its PLF and layer indexes are
    // set to -1.
    Document.SetBranchOnSchema(true, branch, false);
    branch->SetPLFIndex(-1);
    branch->SetLayerIndex(-1);
}
