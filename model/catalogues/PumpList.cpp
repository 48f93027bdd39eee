/*
 * Holds the pump catalogue as owned TPumpStore objects, loaded from every pump file of the
 * database folder and saved back store by store. LoadAll reads the files in name order, shows each
 * failure through the message service and skips that file, so indexes follow the order of the
 * files that loaded. Lookups by index throw EListError when out of range, and PumpList hands out
 * one list for the whole program.
 */
#include "model/catalogues/PumpList.h"

#include "model/base/MessageService.h"
#include "model/mine/MineErrors.h"

#include <QCollator>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <exception>

namespace {

// The hourglass while the folder is read, when there is a screen to show it.
class TWaitCursor {
public:
    // The override cursor is set only when the application object is a QGuiApplication, so a
    // console run reads the files without one.
    TWaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool m_shown;
};

} // namespace

int TPumpList::Add(std::unique_ptr<TPumpStore> Store)
{
    m_items.push_back(std::move(Store));
    // The index is 0-based, unlike the numbering of TCoefList.
    return Count() - 1;
}

TPumpStore* TPumpList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_items[std::size_t(Index)].get();
}

void TPumpList::LoadAll(IMessageService& Messages)
{
    const TWaitCursor wait;
    const QString folder = PumpDatabaseFolder();
    // The folder's own order is arbitrary here: take the files by name.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Hidden files are included; an empty folder setting reads the working directory.
    const QStringList names =
        dir.entryList({QStringLiteral("*") + PumpFileExtension()}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        auto store = std::make_unique<TPumpStore>();
        // A file that fails to load is reported, and its store is discarded without being added.
        try {
            store->LoadFromFile(JoinPumpPath(folder, name));
        } catch (const EPumpError& e) {
            Messages.Error(ProgramCaption(), e.Message());
            continue;
        } catch (const std::exception& e) {
            Messages.Error(ProgramCaption(), QString::fromUtf8(e.what()));
            continue;
        }
        Add(std::move(store));
    }
}

void TPumpList::SaveAll()
{
    const QString folder = PumpDatabaseFolder();
    // The folder is created when one is set, before any store is written.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    for (const auto& store : m_items)
        store->SaveToFile();
}

bool TPumpList::DeletePump(int Index)
{
    // GetItem throws for a bad index before anything is removed. The store leaves the list even
    // when its file could not be deleted, and the result tells whether it was.
    const bool removed = GetItem(Index)->DeleteFile();
    m_items.erase(m_items.begin() + Index);
    return removed;
}

int TPumpList::IndexOfName(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)]->Name == Name)
            return i;
    return -1;
}

void TPumpList::FillNames(QStringList& Strings) const
{
    Strings.clear();
    for (const auto& store : m_items)
        Strings << store->Name;
}

void TPumpList::SortByName()
{
    // Names are compared by Russian collation, ignoring case; stable_sort keeps pumps whose names
    // compare equal in their previous order.
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const std::unique_ptr<TPumpStore>& a, const std::unique_ptr<TPumpStore>& b) {
                         return collator.compare(a->Name, b->Name) < 0;
                     });
}

TPumpList& PumpList()
{
    // Made on first use and shared by every caller.
    static TPumpList list;
    return list;
}
