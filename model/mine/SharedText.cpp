#include "model/mine/SharedText.h"

#include <QHashFunctions>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

struct TTextHash {
    std::size_t operator()(const QString& S) const noexcept { return qHash(S); }
};
using TTextTable = std::unordered_map<QString, std::size_t, TTextHash>;
using TEntry = TTextTable::value_type;

TTextTable& Table()
{
    static TTextTable* table = new TTextTable; // outlives objects freed at exit
    return *table;
}

} // namespace

QString TSharedText::Get() const
{
    if (m_bits == 0)
        return QString();
    if (!(m_bits & 1))
        return reinterpret_cast<const TEntry*>(m_bits)->first;
    const int length = int((m_bits >> 1) & 7);
    QString s(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        s[i] = QChar(char16_t((m_bits >> (8 * (i + 1))) & 0xFF));
    return s;
}

bool TSharedText::Equals(const QString& Value) const
{
    if (m_bits == 0 || (m_bits & 1))
        return Get() == Value;
    return reinterpret_cast<const TEntry*>(m_bits)->first == Value;
}

void TSharedText::Set(const QString& Value)
{
    if (Equals(Value))
        return;
    std::uintptr_t bits = 0;
    if (Value.isEmpty()) {
    } else if (Value.size() <= kInlineChars &&
               std::all_of(Value.begin(), Value.end(), [](QChar c) { return c.unicode() <= 0xFF; })) {
        bits = 1 | (std::uintptr_t(Value.size()) << 1);
        for (qsizetype i = 0; i < Value.size(); ++i)
            bits |= std::uintptr_t(Value[i].unicode()) << (8 * (i + 1));
    } else {
        TEntry& entry = *Table().try_emplace(Value, 0).first;
        ++entry.second;
        bits = reinterpret_cast<std::uintptr_t>(&entry);
    }
    Release();
    m_bits = bits;
}

void TSharedText::Release() noexcept
{
    if (m_bits != 0 && !(m_bits & 1)) {
        TEntry* entry = reinterpret_cast<TEntry*>(m_bits);
        if (--entry->second == 0) {
            const QString key = entry->first;
            Table().erase(key);
        }
    }
    m_bits = 0;
}

std::size_t TSharedText::SharedCount()
{
    return Table().size();
}
