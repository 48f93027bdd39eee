/*
 * Keeps the messages of the pipeline and free-number checks as a Qt list model, and leads from a
 * message to its mine object. Each line pairs its text with a message object whose Bind records
 * the object's kind, number and a weak reference. Lines are announced to views at once or, between
 * BeginUpdate and EndUpdate, held back until Flush announces them in one insertion; m_shown counts
 * the rows views have been told of. Clearing removes lines by message class, and GotoSource and
 * GotoSchema use a line's stored kind to find its object, through the weak reference or by number
 * in the mine.
 */
#include "model/checks/CheckMessages.h"

#include "model/base/MessageService.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

void TCustomMsg::Bind(TMineObject* Object)
{
    // A null object gives a line with nowhere to go, and CanGoto is false for it.
    if (!Object) {
        Kind = mkNone;
        Number = -1;
        return;
    }
    if (dynamic_cast<TUzel*>(Object))
        Kind = mkUzel;
    else if (dynamic_cast<TBranch*>(Object))
        Kind = mkBranch;
    else if (auto* device = dynamic_cast<TDevice*>(Object))
        Kind = device->Pipe() && device->Pipe()->Kind() == pkGas ? mkGasDevice : mkDevice;
    else
        throw EMineError(QString::fromLatin1(ClassName())
                         + QStringLiteral(": Передан неверный класс"));
    Number = Object->Number();
    Obj = Object->WeakRef();
}

TCheckMsg::TCheckMsg(TMineObject* Object)
{
    Bind(Object);
}

TFreeNumsMsg::TFreeNumsMsg(TMineObject* Object, int First) : FirstFree(First)
{
    Bind(Object);
}

// ---- the list ----------------------------------------------------------------

TMessageList::TMessageList(QObject* Parent) : QAbstractListModel(Parent) {}

TMessageList::~TMessageList() = default;

int TMessageList::rowCount(const QModelIndex& Parent) const
{
    // Only rows already announced by Flush are reported, so lines held during an update stay
    // hidden from views.
    return Parent.isValid() ? 0 : m_shown;
}

QVariant TMessageList::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() < 0 || Index.row() >= m_shown)
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
        return m_lines[size_t(Index.row())].Text;
    return {};
}

const TCustomMsg* TMessageList::Message(int Row) const
{
    if (Row < 0 || Row >= Count())
        return nullptr;
    return m_lines[size_t(Row)].Msg.get();
}

QStringList TMessageList::Lines() const
{
    QStringList out;
    out.reserve(Count());
    for (const TLine& l : m_lines)
        out << l.Text;
    return out;
}

void TMessageList::Append(QString Text, std::unique_ptr<TCustomMsg> Msg)
{
    m_lines.push_back({std::move(Text), std::move(Msg)});
    if (m_updateDepth == 0)
        Flush();
}

void TMessageList::Flush()
{
    const int n = Count();
    // With nothing new no signal is sent; otherwise the new rows are announced together: with 3
    // shown and 7 lines, rows 3 to 6 are inserted.
    if (n <= m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, n - 1);
    m_shown = n;
    endInsertRows();
}

void TMessageList::BeginUpdate()
{
    ++m_updateDepth;
}

void TMessageList::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, and only the outermost one flushes.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        Flush();
}

void TMessageList::AddError(const QString& Text, TMineObject* Obj)
{
    auto msg = std::make_unique<TCheckMsg>(Obj);
    // The count rises before the text is built, so errors are numbered from 1 and go on counting
    // until ClearCheckMessages.
    ++m_errorCount;
    Append(QStringLiteral("> [Ошибка %1]: ").arg(m_errorCount) + Text, std::move(msg));
}

void TMessageList::AddWarning(const QString& Text, TMineObject* Obj)
{
    auto msg = std::make_unique<TCheckMsg>(Obj);
    ++m_warningCount;
    Append(QStringLiteral("> [Предупреждение %1]: ").arg(m_warningCount) + Text, std::move(msg));
}

void TMessageList::AddCheckLine(const QString& Text, TMineObject* Obj)
{
    Append(Text, std::make_unique<TCheckMsg>(Obj));
}

void TMessageList::CloseCheckSection(bool Passed)
{
    // A passed section puts "Ok" at the end of the last line, or on a line of its own when there
    // is none; a failed one closes with an empty line.
    if (Passed && Count() > 0)
        AppendToLastLine(QStringLiteral("Ok"));
    else if (Passed)
        AddCheckLine(QStringLiteral("Ok"));
    else
        AddCheckLine(QString());
}

void TMessageList::AddFreeNumberLine(const QString& Text, TMineObject* Obj, int FirstFree)
{
    Append(Text, std::make_unique<TFreeNumsMsg>(Obj, FirstFree));
}

void TMessageList::AppendToLastLine(const QString& Suffix)
{
    if (m_lines.empty())
        return;
    m_lines.back().Text += Suffix;
    const int row = Count() - 1;
    // A held line changes without a signal, since its insertion will show it later.
    if (row < m_shown)
        Q_EMIT dataChanged(index(row), index(row));
}

template <class T> void TMessageList::RemoveLinesOf()
{
    // Flushes first, so that every line is shown and the row numbers in the removal signals match
    // the view.
    Flush();
    auto isOf = [](const TLine& l) { return dynamic_cast<const T*>(l.Msg.get()) != nullptr; };
    // Lines of one kind usually lie in one block: remove it as such, and
    // anything more scattered in a single reset.
    int first = -1, last = -1, blocks = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!isOf(m_lines[size_t(i)]))
            continue;
        // A block starts at the first match and at each match that does not follow the previous
        // one: matches at rows 2, 3 and 4 make one block, at rows 2 and 5 two.
        if (last != i - 1 || first < 0)
            ++blocks;
        if (first < 0)
            first = i;
        last = i;
    }
    if (blocks == 0)
        return;
    // One block goes out as a single row removal; more blocks need a model reset.
    if (blocks == 1) {
        beginRemoveRows(QModelIndex(), first, last);
        m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
        m_shown = Count();
        endRemoveRows();
        return;
    }
    beginResetModel();
    std::erase_if(m_lines, isOf);
    m_shown = Count();
    endResetModel();
}

void TMessageList::ClearCheckMessages()
{
    RemoveLinesOf<TCheckMsg>();
    // The counters are reset with the lines, so the next run numbers from 1 again.
    m_errorCount = 0;
    m_warningCount = 0;
}

void TMessageList::ClearFreeNumberMessages()
{
    RemoveLinesOf<TFreeNumsMsg>();
}

void TMessageList::ClearAll()
{
    ClearCheckMessages();
    ClearFreeNumberMessages();
}

// ---- going to the object of a line -------------------------------------------

bool TMessageList::CanGoto(int Row) const
{
    const TCustomMsg* m = Message(Row);
    return m && m->Kind != mkNone;
}

void TMessageList::GotoSource(int Row, const TMine& Mine, IMessageTarget& Target,
                              IMessageService& Messages) const
{
    const TCustomMsg* m = Message(Row);
    if (!m)
        return;
    const QString caption = QStringLiteral("Сообщение");
    switch (m->Kind) {
    case mkUzel: {
        TUzel* node = m->Obj.As<TUzel>();
        // A null result from the weak reference and a false from GotoUzel are both reported as not
        // found.
        if (!node || !Target.GotoUzel(node))
            Messages.Information(caption, QStringLiteral("Узел не найден"));
        break;
    }
    case mkBranch: {
        TBranch* working = m->Obj.As<TBranch>();
        if (!working || !Target.GotoBranch(working))
            Messages.Information(caption, QStringLiteral("Выработка не найдена"));
        break;
    }
    // Devices are looked up by number in the fire list only, and gas-device lines fall to the
    // default branch, which does nothing.
    case mkDevice: {
        const TInfoDeviceList& devices = Mine.DeviceLists(pkFire);
        const int i = devices.IndexOfNumber(m->Number);
        if (i >= 0)
            Target.GotoDevice(devices.GetItem(i));
        else
            Messages.Information(caption, QStringLiteral("Устройство не найдено"));
        break;
    }
    default:
        break;
    }
}

void TMessageList::GotoSchema(int Row, const TMine& Mine, IMessageTarget& Target) const
{
    const TCustomMsg* m = Message(Row);
    if (!m)
        return;
    TMineObject* found = nullptr;
    switch (m->Kind) {
    // The schema jump finds nodes and workings again by their numbers, not through the weak
    // reference.
    case mkUzel: found = Mine.FindUzel(m->Number); break;
    case mkBranch: found = Mine.FindBranch(m->Number); break;
    case mkDevice: {
        const TInfoDeviceList& devices = Mine.DeviceLists(pkFire);
        const int i = devices.IndexOfNumber(m->Number);
        if (i >= 0)
            found = devices.GetItem(i);
        break;
    }
    default: break;
    }
    // When nothing is found, nothing is shown and no message is given.
    if (found)
        Target.ShowOnSchema(found, TMsgKind(m->Kind));
}
