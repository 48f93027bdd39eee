#pragma once
// What a document's views heard of its changes: one entry per
// notification, the TViewChange bits as told.
#include "model/document/DocumentState.h"

#include <vector>

class TViewChangeRecorder : public IDocumentObserver {
public:
    explicit TViewChangeRecorder(TDocumentState& state) : m_observation(state, *this) { }

    void ViewsChanged(unsigned changes) override { Heard.push_back(changes); }

    // Since the last look, and forgotten.
    std::vector<unsigned> Take()
    {
        std::vector<unsigned> heard;
        heard.swap(Heard);
        return heard;
    }
    // The bits of every notification so far, or-ed.
    unsigned All() const
    {
        unsigned all = 0;
        for (unsigned c : Heard)
            all |= c;
        return all;
    }

    std::vector<unsigned> Heard;

private:
    TDocumentObservation m_observation;
};
