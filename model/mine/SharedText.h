#pragma once
// A text field of the many small objects of a mine (a device's model, its
// PPZ number) in one pointer's room: short Latin-1 texts are kept in the
// field itself, longer ones once per process, shared by every object that
// holds the same text.
#include <QString>

#include <cstdint>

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
