#pragma once
// The schema window as its mouse tools and its overview map see it. The
// window owns one; the tools and the map reach the window, the document and
// the other windows only through it.
#include "schema2d/map/SchemaMapHost.h"
#include "schema2d/tools/SchemaTool.h"

class TShema2DForm;

class TSchemaToolHost : public ISchemaToolHost, public ISchemaMapHost {
public:
    explicit TSchemaToolHost(TShema2DForm& form) : m_form(form) { }
    TSchemaToolHost(const TSchemaToolHost&) = delete;
    TSchemaToolHost& operator=(const TSchemaToolHost&) = delete;

    // The schema cursor the paint box shows.
    TSchemaCursor BoxCursor() const { return m_boxCursor; }

    // ---- both hosts
    TSchemaView& View() override;
    void ScrollTo(int x, int y) override;

    // ---- ISchemaToolHost
    TSchemaPaint& Paint() override;
    bool EditorMode() const override;
    bool FindObjectAt(const QPoint& point, bool skip, TSchemaHit& hit) override;
    TSchemaDrawContext& SelectionContext() override;
    TSchemaCurrentObjects& Current() override;
    void ClearSelection(bool clearInfo, bool clearCurrentBranch) override;
    void SetLabelTarget(const TSchemaLabelTarget& target) override;
    void ShowObjectInfo(TMineObject* object) override;
    void Hover(const QPoint& point, const TSchemaHit& hit) override;
    void Repaint() override;
    void RedrawAll() override;
    void UpdateScrollBars() override;
    void UpdateSchema(bool keepExtents) override;
    QPoint BandLimits() const override;
    void ScrollUnderBand(int dx, int dy, const QPoint& mouseAt) override;
    void SetToolCursor(TSchemaCursor cursor) override;
    void PopupContextMenu(TSchemaContextMenu menu, const QPoint& point) override;
    void FollowGrids(TUzel* node, TBranch* working) override;
    void RebindPipeEditor(TBranch* working) override;
    void EditCurrentWorking() override;
    TSchemaEditEnd EditTextBlock(const QPoint& point, TTextBlock2D& block) override;
    void StopBlinking() override;
    void ReturnToPreviousTool() override;

    // ---- ISchemaMapHost
    QWidget& MapOwner() override;
    TMapValue MapValue() const override;

private:
    // One properties window at a time follows the click.
    void FollowProperties(TUzel* node, TBranch* working);

    TShema2DForm& m_form;
    TSchemaCursor m_boxCursor = TSchemaCursor::Default;
};
