#pragma once
// Weak references to model objects. A reference turns null when its object
// is freed, so a message line or a view never reaches a freed object, even
// after a new object has been given the same address.
#include <memory>

class TMineObject;

class TMineObjectRef {
public:
    TMineObjectRef() = default;
    explicit TMineObjectRef(std::shared_ptr<TMineObject* const> Cell) : m_cell(std::move(Cell)) {}

    // The object, or null when there was none or it has been freed.
    TMineObject* Get() const { return m_cell ? *m_cell : nullptr; }
    template <class T> T* As() const { return dynamic_cast<T*>(Get()); }
    bool IsNull() const { return Get() == nullptr; }

private:
    std::shared_ptr<TMineObject* const> m_cell;
};
