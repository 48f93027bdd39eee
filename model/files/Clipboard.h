#pragma once
// Nodes and workings on the clipboard: a private format for each, holding an
// Int32 count and the objects' records at the current format version, and
// their hints as plain text for other programs.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QMimeData;
class TMine;
class TMineObject;
class TMineObjectList;

enum class TClipboardFormat { None = 0, Uzels = 1, Branches = 2 };

QString UzelsMimeType();
QString BranchesMimeType();

// The data that copying puts on the clipboard: the objects of List from
// First to Last inclusive, in the format of the list's class. Null when
// Last < First or List is neither a node list nor a working list; an index
// outside the list throws EListError.
std::unique_ptr<QMimeData> CopyToMimeData(const TMineObjectList& List, int First, int Last);
// The block alone (count and records), empty in the cases above.
QByteArray CopyBlock(const TMineObjectList& List, int First, int Last, TClipboardFormat& Format);
void CopyToClipboard(const TMineObjectList& List, int First, int Last);

// Called once for every object a paste created, after it was read and
// selected or not.
using TPasteCallback = std::function<void(TMineObject* Object)>;

// Nodes when the node format is there, else workings; None when neither is.
TClipboardFormat PasteFormatOf(const QMimeData* Data);
TClipboardFormat ClipboardPasteFormat();

// New objects for Mine from the clipboard: DeselectFirst takes every object
// of the pasted kind out of the selection first; SelectPasted selects each
// pasted object. A block shorter than its count throws EReadError; the
// objects pasted before stay. Returns the format pasted.
TClipboardFormat PasteFromMimeData(const QMimeData* Data, TMine& Mine, bool DeselectFirst,
                                   bool SelectPasted, const TPasteCallback& Callback = {});
TClipboardFormat PasteFromClipboard(TMine& Mine, bool DeselectFirst, bool SelectPasted,
                                    const TPasteCallback& Callback = {});

// Reads one block of the given format into Mine (no deselection); how many
// objects it created. Throws EReadError for a short or impossible block.
int PasteBlockFromBytes(TMine& Mine, TClipboardFormat Format, const QByteArray& Block,
                        bool SelectPasted, const TPasteCallback& Callback = {});
