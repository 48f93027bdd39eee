#pragma once
// The schema window open on a document, to see whether a change left the
// schema's extents as they were or measured them again. Arm() moves a node
// far out behind the window's back: from then on only a recalculation of the
// extents widens the scroll range, a redraw keeps it.
#include "tests/model/schema/SchemaTestSupport.h"

#include "app/ports/DocumentWindow.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "schema2d/window/Shema2DForm.h"

#include <QApplication>

#include <utility>

class TSchemaRangeProbe {
public:
    // Opens the window unless it is open already; the one it opened goes
    // with it.
    explicit TSchemaRangeProbe(IDocumentWindow& document) : m_document(document), m_owned(!Shema2DForm)
    {
        if (m_owned)
            KeptShemaState() = {};
        ShowShema2D(&document, true);
        QApplication::processEvents();
    }
    ~TSchemaRangeProbe()
    {
        if (m_owned)
            delete Shema2DForm;
    }
    TSchemaRangeProbe(const TSchemaRangeProbe&) = delete;
    TSchemaRangeProbe& operator=(const TSchemaRangeProbe&) = delete;

    // The horizontal and the vertical bar's range; 0 for a hidden bar.
    std::pair<int, int> Range() const
    {
        if (!Shema2DForm)
            return {-1, -1};
        const TSchemaView& view = Shema2DForm->View();
        const auto range = [](const TScrollBarState& bar) { return bar.Visible ? bar.Max : 0; };
        return {range(view.HBar()), range(view.VBar())};
    }
    // False when the mine has no node to move.
    bool Arm()
    {
        const TCustomUzelList& nodes = m_document.Mine().Uzels();
        if (nodes.IsEmpty())
            return false;
        nodes[0]->SetX2D(nodes[0]->GetX2D() + 20000);
        nodes[0]->SetY2D(nodes[0]->GetY2D() + 20000);
        m_armed = Range();
        return true;
    }
    // Since Arm().
    bool Remeasured() const { return Range() != m_armed; }

private:
    TScopedParams2D m_params;
    IDocumentWindow& m_document;
    bool m_owned;
    std::pair<int, int> m_armed;
};
