/*
 * Keeps text in one pointer-sized field in two ways. TSharedText packs short Latin-1 texts into
 * the field's own bits. Other texts become a pointer to a reference-counted node of a process-wide
 * hash table keyed by the text, so equal texts share one QString. Set counts the new node before
 * Release drops the old one, and a node is erased when its count reaches zero. TCompactText owns a
 * heap block whose head gives the length and says whether Windows-1251 bytes or UTF-16 follow; Set
 * takes the bytes whenever they convert back to the same text.
 */
#include "model/mine/SharedText.h"

#include "model/base/Cp1251.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <new>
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
    // Table nodes are at least 2-aligned, so a nonzero even value is the address of an entry whose
    // key is the text.
    if (!(m_bits & 1))
        return reinterpret_cast<const TEntry*>(m_bits)->first;
    // Example: "Ab" is 0x624105: low bit 1, length 2 in bits 1..3, 'A' (0x41) in bits 8..15 and
    // 'b' (0x62) in bits 16..23.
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
    // A shared text is compared in place, without building a copy through Get.
    return reinterpret_cast<const TEntry*>(m_bits)->first == Value;
}

void TSharedText::Set(const QString& Value)
{
    // An equal text leaves the field alone, so the same entry is never counted and released in one
    // call.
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
        // try_emplace finds the text or adds it with count 0. References to unordered_map elements
        // survive rehashing, so the entry's address can be stored.
        TEntry& entry = *Table().try_emplace(Value, 0).first;
        ++entry.second;
        bits = reinterpret_cast<std::uintptr_t>(&entry);
    }
    // The old value is released only after the new one is built, so an allocation failure above
    // leaves it in place.
    Release();
    m_bits = bits;
}

void TSharedText::Release() noexcept
{
    if (m_bits != 0 && !(m_bits & 1)) {
        TEntry* entry = reinterpret_cast<TEntry*>(m_bits);
        if (--entry->second == 0) {
            // erase takes the key by reference, so it gets a copy rather than the string inside
            // the node it destroys.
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

// ---- TCompactText ----------------------------------------------------------------

namespace {
// Where the characters start: after the head, UTF-16 on its alignment.
constexpr std::size_t kNarrowAt = 5;
constexpr std::size_t kWideAt = 8;
} // namespace

QString TCompactText::Get() const
{
    if (!m_block)
        return QString();
    const char* chars = reinterpret_cast<const char*>(m_block);
    if (m_block->wide)
        return QString(reinterpret_cast<const QChar*>(chars + kWideAt), qsizetype(m_block->length));
    return Cp1251ToString(chars + kNarrowAt, qsizetype(m_block->length));
}

void TCompactText::Set(const QString& Value)
{
    const QByteArray bytes = StringToCp1251(Value);
    // A character with no Windows-1251 byte comes back changed, which selects the UTF-16 block
    // below. An empty text round-trips and ends with no block.
    if (Cp1251ToString(bytes) == Value) {
        SetCp1251(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return;
    }
    // Some character has no byte: the UTF-16 is kept.
    const std::size_t size = std::size_t(Value.size()) * sizeof(char16_t);
    // Built before Release, so a failed allocation keeps the old text; a 3-character text takes 8
    // + 6 = 14 bytes.
    auto* block = static_cast<THead*>(::operator new(kWideAt + size));
    block->length = std::uint32_t(Value.size());
    block->wide = true;
    std::memcpy(reinterpret_cast<char*>(block) + kWideAt, Value.utf16(), size);
    Release();
    m_block = block;
}

void TCompactText::SetCp1251(std::string_view Bytes)
{
    THead* block = nullptr;
    if (!Bytes.empty()) {
        // Example: "abc" takes 5 + 3 = 8 bytes; an empty view leaves no block at all.
        block = static_cast<THead*>(::operator new(kNarrowAt + Bytes.size()));
        block->length = std::uint32_t(Bytes.size());
        block->wide = false;
        std::memcpy(reinterpret_cast<char*>(block) + kNarrowAt, Bytes.data(), Bytes.size());
    }
    Release();
    m_block = block;
}

void TCompactText::Release() noexcept
{
    ::operator delete(m_block);
    m_block = nullptr;
}
