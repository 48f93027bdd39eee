#pragma once
// A long pass over a big mine tells its caller after every Every items, so
// that a bar can move while it runs; without a hook an item costs a test.
#include <functional>

class TSliceTicker {
public:
    static constexpr int Every = 4096;
    std::function<void()> OnSlice;

    void Item()
    {
        if (OnSlice && ++m_count >= Every) {
            m_count = 0;
            OnSlice();
        }
    }

private:
    int m_count = 0;
};
