#pragma once
// Text fields of the many small objects of a mine in one pointer's room.
//
// TSharedText (a device's model, its PPZ number): short Latin-1 texts are
// kept in the field itself, longer ones once per process, shared by every
// object that holds the same text.
//
// TCompactText (a working's remark, mostly its own): a block of the text's
// Windows-1251 bytes, or of its UTF-16 when some character has no byte.
#include <QString>

#include <cstdint>
#include <string_view>

class TSharedText {
public:
    TSharedText() = default;
    ~TSharedText() { Release(); }
    TSharedText(const TSharedText&) = delete;
    TSharedText& operator=(const TSharedText&) = delete;

    QString Get() const;
    void Set(const QString& Value);
    bool Equals(const QString& Value) const;
    bool IsEmpty() const { return m_bits == 0; }

    // Texts held once now (for the tests of sharing).
    static std::size_t SharedCount();

private:
    void Release() noexcept;

    // 0: empty. Low bit set: up to kInlineChars Latin-1 characters, the
    // length in bits 1..3 and the characters from bit 8 on. Otherwise the
    // address of the shared entry.
    static constexpr int kInlineChars = 7;
    std::uintptr_t m_bits = 0;
};
static_assert(sizeof(TSharedText) == sizeof(void*));

class TCompactText {
public:
    TCompactText() = default;
    ~TCompactText() { Release(); }
    TCompactText(const TCompactText&) = delete;
    TCompactText& operator=(const TCompactText&) = delete;

    QString Get() const;
    void Set(const QString& Value);
    // Windows-1251 bytes as a file holds them: kept as they are, without
    // the round trip through UTF-16 that Set makes.
    void SetCp1251(std::string_view Bytes);
    bool Equals(const QString& Value) const { return Get() == Value; }
    bool IsEmpty() const { return m_block == nullptr; }

private:
    void Release() noexcept;

    // Length in characters, whether they are UTF-16, then the characters.
    struct THead {
        std::uint32_t length;
        bool wide;
    };
    THead* m_block = nullptr;
};
static_assert(sizeof(TCompactText) == sizeof(void*));
