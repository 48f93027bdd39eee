#pragma once
// A document's busy counter raised while a long operation runs (none when
// the counter is null): requests of other programs wait for it and the
// document refuses to close meanwhile.
class TBusyHold {
public:
    explicit TBusyHold(int* Counter) : m_counter(Counter)
    {
        if (m_counter)
            ++*m_counter;
    }
    ~TBusyHold()
    {
        if (m_counter)
            --*m_counter;
    }
    TBusyHold(const TBusyHold&) = delete;
    TBusyHold& operator=(const TBusyHold&) = delete;

private:
    int* m_counter;
};
