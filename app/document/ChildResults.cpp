// The results page as a piece of the document window.
#include "app/document/ChildParts.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "app/grids/ResultsPage.h"
#include "model/mine/Branch.h"
#include "model/results/HydroUnit.h"

#include <QAction>
#include <QSplitter>

namespace {

class TResultsPagePart : public IChildResultsPage {
public:
    explicit TResultsPagePart(TChildForm& form)
    {
        TResultsPageServices services;
        services.RunAction = [&form](const QString& name) {
            if (TMainForm* frame = form.Frame())
                if (QAction* a = frame->Action(name))
                    a->trigger();
        };
        services.ShowOnSchema = [this, &form] {
            int kind = 0;
            if (TMineObject* object = m_page->SchemaTarget(kind))
                form.ShowOnSchema(object, kind);
        };
        m_page = new TResultsPage(form, std::move(services));
        m_page->setObjectName(QStringLiteral("ResultsPage"));
    }

    QWidget* Widget() override { return m_page; }
    void UpdateRowCount() override { m_page->UpdateRowCount(); }
    void Repaint() override
    {
        for (QWidget* grid : {m_page->HydroBranchGrid(), m_page->WashersGrid(), m_page->LowersGrid()})
            static_cast<QAbstractScrollArea*>(grid)->viewport()->update();
    }
    void ApplyColumns() override { m_page->ApplyColumns(); }
    void ReadColumnWidths() override { m_page->ReadColumnWidths(); }
    void ApplySettings() override
    {
        m_page->SetGridRowHeights();
        m_page->ApplyColumns();
    }
    // The washer grid with the pressure-shortage grid below it, and their
    // splitter, make the right-hand side of the page.
    QWidget* WasherSide() const
    {
        QWidget* w = m_page->WashersGrid();
        while (w && w->parentWidget() && !qobject_cast<QSplitter*>(w->parentWidget()))
            w = w->parentWidget();
        auto* split = w ? qobject_cast<QSplitter*>(w->parentWidget()) : nullptr;
        return split ? split : w;
    }
    bool WashersGridVisible() const override
    {
        QWidget* side = WasherSide();
        return side && !side->isHidden();
    }
    void ToggleWashersGrid() override
    {
        if (QWidget* side = WasherSide())
            side->setVisible(side->isHidden());
    }
    TBranch* CurrentBranch() const override
    {
        const THydroBranch* row = m_page->CurrentResultRow();
        return row ? row->Branch() : nullptr;
    }
    bool GotoHydroBranch(const TBranch* working) override { return m_page->GotoHydroBranch(working); }

private:
    TResultsPage* m_page = nullptr;
};

} // namespace

std::unique_ptr<IChildResultsPage> CreateResultsPagePart(TChildForm& form)
{
    return std::make_unique<TResultsPagePart>(form);
}
