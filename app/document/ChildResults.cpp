// The results page as a piece of the document window.
#include "app/document/ChildParts.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "app/grids/ResultsPage.h"
#include "model/mine/Branch.h"
#include "model/results/HydroUnit.h"

#include <QAction>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>

namespace {

// Stands in the notebook for the results page until the page is first
// shown: a document opened on its topology page pays nothing for three
// grids it does not show.
class TPageHolder : public QWidget {
public:
    explicit TPageHolder(std::function<void()> onShow) : m_onShow(std::move(onShow))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void Detach() { m_onShow = nullptr; }

protected:
    void showEvent(QShowEvent* event) override
    {
        if (m_onShow)
            m_onShow();
        QWidget::showEvent(event);
    }

private:
    std::function<void()> m_onShow;
};

class TResultsPagePart : public IChildResultsPage {
public:
    explicit TResultsPagePart(TChildForm& form) : m_form(form)
    {
        m_holder = new TPageHolder([this] { Page(); });
    }
    ~TResultsPagePart() override
    {
        if (m_holder)
            m_holder->Detach();
    }

    QWidget* Widget() override { return m_holder; }
    // Until the page is built there is nothing of it to refresh: it is
    // built from the lists, columns and settings as they are then.
    void UpdateRowCount() override
    {
        if (m_page)
            m_page->UpdateRowCount();
    }
    void Repaint() override
    {
        if (!m_page)
            return;
        for (QWidget* grid : {m_page->HydroBranchGrid(), m_page->WashersGrid(), m_page->LowersGrid()})
            static_cast<QAbstractScrollArea*>(grid)->viewport()->update();
    }
    void ApplyColumns() override
    {
        if (m_page)
            m_page->ApplyColumns();
    }
    void ReadColumnWidths() override
    {
        if (m_page)
            m_page->ReadColumnWidths();
    }
    void ApplySettings() override
    {
        if (!m_page)
            return;
        m_page->SetGridRowHeights();
        m_page->ApplyColumns();
    }
    bool WashersGridVisible() const override
    {
        if (!m_page)
            return m_washersShown;
        QWidget* side = WasherSide();
        return side && !side->isHidden();
    }
    void ToggleWashersGrid() override
    {
        if (!m_page) {
            m_washersShown = !m_washersShown;
            return;
        }
        if (QWidget* side = WasherSide())
            side->setVisible(side->isHidden());
    }
    TBranch* CurrentBranch() const override
    {
        const THydroBranch* row = Page().CurrentResultRow();
        return row ? row->Branch() : nullptr;
    }
    bool GotoHydroBranch(const TBranch* working) override { return Page().GotoHydroBranch(working); }

private:
    TResultsPage& Page() const
    {
        if (!m_page)
            const_cast<TResultsPagePart*>(this)->Build();
        return *m_page;
    }

    void Build()
    {
        TResultsPageServices services;
        TChildForm& form = m_form;
        services.RunAction = [&form](const QString& name) {
            if (TMainForm* frame = form.Frame())
                if (QAction* a = frame->Action(name))
                    a->trigger();
        };
        services.ShowOnSchema = [this, &form] {
            TSchemaObjectKind kind = TSchemaObjectKind::Device;
            if (TMineObject* object = m_page->SchemaTarget(kind))
                form.ShowOnSchema(object, kind);
        };
        m_page = new TResultsPage(form, std::move(services));
        m_page->setObjectName(QStringLiteral("ResultsPage"));
        if (!m_washersShown)
            if (QWidget* side = WasherSide())
                side->hide();
        m_holder->layout()->addWidget(m_page);
        // Added to a holder already on screen, it would show only at the
        // next turn of the event loop.
        if (m_holder->isVisible())
            m_page->show();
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

    TChildForm& m_form;
    QPointer<TPageHolder> m_holder;
    TResultsPage* m_page = nullptr;
    bool m_washersShown = true;
};

} // namespace

std::unique_ptr<IChildResultsPage> CreateResultsPagePart(TChildForm& form)
{
    return std::make_unique<TResultsPagePart>(form);
}
