// What each schema command does when it runs.
#include "schema2d/commands/ShemaActions.h"

#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/WaitCursor.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/Progress.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/BranchOrder.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaSelection.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/OptionsCommand.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/commands/ShemaIcons.h"
#include "schema2d/map/MapForm.h"
#include "schema2d/window/Shema2DForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// A separate copy of the fallback settings that is not shared with the one in ShemaActions.cpp, so
// while Params2D is null, writes made here are not seen there.
TParams2D& Params()
{
    static TParams2D defaults;
    return ::Params2D ? *::Params2D : defaults;
}

// Must keep the order used in ShemaActions.cpp: panel action i below shows or hides
// ToolBarNames[i].
const char* const ToolBarNames[6] = {"ToolBarFile",  "ToolBarEdit",   "ToolBarView",
                                     "ToolBarScale", "ToolBarWindow", "ToolBarMine"};

// The bit order must match ShemaActions.cpp, where bit i is ResultActions[i] as well.
const char* const ResultActions[10] = {"ActQ",  "ActV", "ActR",    "Act100i",      "ActDP",
                                       "ActDZ", "ActH", "ActH1H2", "ActManometer", "ActZ"};

} // namespace

// Every effect is followed by a deferred action update, so check marks and enabled states catch up
// with whatever the effect changed. The name must exist in the table, and the triggered checked
// value is passed on to the effect.
void TShemaActions::Connect(const char* name, std::function<void(bool checked)> effect)
{
    QAction* a = Action(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, effect](bool checked) {
        effect(checked);
        ScheduleUpdate();
    });
}

void TShemaActions::ConnectEffects()
{
    // f and p are references, so the lambdas reach the form and the settings object directly; p is
    // bound to whatever Params() returns now, which is the fallback if Params2D is null at this
    // point.
    TShema2DForm& f = m_form;
    TParams2D& p = Params();
    auto redraw = [&f] { f.UpdateSchema(false); };

    // Tools and zoom.
    Connect("ActArrow", [this](bool) { SetTool(0, 0, false); });
    // Tools 0 to 3 come with their cursor numbers, and each of them also becomes PrevTool, the
    // tool the text-block tool returns to.
    Connect("ActMove", [this](bool) { SetTool(1, 11, false); });
    Connect("ActIncScale", [this](bool) { SetTool(2, 12, false); });
    Connect("ActDecScale", [this](bool) { SetTool(3, 13, false); });
    // The text-block tool leaves PrevTool alone, so unchecking it goes back to whichever tool was
    // active before it, with cursor 0.
    Connect("ActTextBlock", [this, &f](bool checked) {
        if (checked)
            SetTool(4, 26, true);
        else
            SetTool(f.PrevTool, 0, true);
    });
    // One lambda per direction; each zooms a step about the visible centre, so the middle of the
    // view stays in place, then rebuilds the scroll range before redrawing.
    for (bool in : {true, false})
        Connect(in ? "ActIncScaleAuto" : "ActDecScaleAuto", [&f, in](bool) {
            f.View().ZoomStepAt(in, f.View().VisibleCentre());
            f.UpdateScrollBars();
            f.RedrawAll();
        });
    Connect("ActPageScale", [this](bool) { PageScale(); });
    Connect("ActPreviousScale", [this](bool) { PreviousScale(); });
    Connect("ActSelectionScale", [this](bool) { SelectionScale(); });
    Connect("ActUpdateUzel", [this](bool) { UpdateUzel(); });

    // Edit.
    Connect("ActEditor", [&f](bool) { f.Repaint(); });
    Connect("ActSelectAll", [this](bool) { SelectAll(); });
    Connect("ActShowHideNumUz", [this](bool) { ToggleLabels(true, false); });
    Connect("ActShowHideResUz", [this](bool) { ToggleLabels(true, true); });
    Connect("ActShowHideNumBr", [this](bool) { ToggleLabels(false, false); });
    Connect("ActShowHideResBr", [this](bool) { ToggleLabels(false, true); });
    // Flips the current device's label between 0 and 1, taking any nonzero value as hidden.
    Connect("ActShowHideDevRes", [&f](bool) {
        if (TDevice* d = f.CurrentDevice()) {
            d->SetLabelHidden(d->LabelHidden() ? 0 : 1);
            f.UpdateSchema(false);
        }
    });
    // Tags 100 to 103 select the stacking command that RunZOrderCommand carries out.
    const std::pair<const char*, int> zorder[] = {
        {"ActFront", 100}, {"ActBack", 101}, {"ActForward", 102}, {"ActBackvard", 103}};
    // tag = tag copies the structured binding, since a lambda cannot capture a structured binding
    // before C++20.
    for (auto [name, tag] : zorder)
        Connect(name, [&f, tag = tag](bool) { RunZOrderCommand(f, tag); });

    // View.
    const std::pair<const char*, int> colours[] = {
        {"ActStandartColors", 0}, {"ActLayerColors", 1}, {"ActColorsFromP", 2}, {"ActColorsPLF", 3}};
    // ColorsFromP has tag 2 and ColorsPLF tag 3, matching the order of the name array in
    // SetColouring.
    for (auto [name, tag] : colours)
        Connect(name, [this, tag = tag](bool) { SetColouring(tag); });
    Connect("ActBranchNapr", [&f, &p](bool checked) {
        p.BranchArrowVisible = checked;
        f.Repaint();
    });
    // Inverted, as in CreateActions: checked means ThickBranch is false.
    Connect("ActThickBranch", [&f, &p](bool checked) {
        p.ThickBranch = !checked;
        f.Repaint();
    });
    Connect("ActGrid", [&f, &p](bool checked) {
        p.GridVisible = checked;
        f.Repaint();
    });
    // Showing or hiding text blocks changes the schema's extents, so the scroll range is
    // recomputed before the repaint.
    Connect("ActTextBlocksVisible", [&f, &p](bool checked) {
        p.TextBlockVisible = checked;
        f.View().RecalcExtents();
        f.UpdateScrollBars();
        f.Repaint();
    });
    // Panel action i toggles ToolBarNames[i], so both arrays must keep the same order.
    for (int i = 0; i < 6; ++i) {
        static const char* const panels[6] = {"ActShemaPanel", "ActEditPanel",   "ActViewPanel",
                                              "ActScalePanel", "ActWindowPanel", "ActMinePanel"};
        Connect(panels[i], [&f, i](bool checked) {
            f.ToolBar(QString::fromLatin1(ToolBarNames[i]))->setVisible(checked);
        });
    }
    // ActAllPanels shows and ActNoPanels hides the six named bars; ToolBarTools is not among them.
    for (bool show : {false, true})
        Connect(show ? "ActAllPanels" : "ActNoPanels", [&f, show](bool) {
            for (const char* name : ToolBarNames)
                f.ToolBar(QString::fromLatin1(name))->setVisible(show);
        });

    // Mine information.
    Connect("ActUzelsNum", [&p, redraw](bool checked) {
        // Sets or clears only this one flag in VisibleObjects and keeps the other flags.
        p.VisibleObjects = checked ? p.VisibleObjects | TParams2D::VisibleUzelNumbers
                                   : p.VisibleObjects & ~TParams2D::VisibleUzelNumbers;
        redraw();
    });
    Connect("ActComment", [&p, redraw](bool checked) {
        p.VisibleObjects = checked ? p.VisibleObjects | TParams2D::VisibleComments
                                   : p.VisibleObjects & ~TParams2D::VisibleComments;
        redraw();
    });
    const std::pair<const char*, int> info[] = {{"ActBrNum", 1}, {"ActLen", 2}, {"ActAngle", 3}};
    for (auto [name, tag] : info)
        Connect(name, [&p, redraw, tag = tag](bool) {
            // WorkingInfoAfter derives both fields from the current pair and the tag (1 to 3), so
            // the two settings change together.
            const TWorkingInfo after = WorkingInfoAfter({p.VisibleObjects, p.BranchInfo}, tag);
            p.VisibleObjects = after.VisibleObjects;
            p.BranchInfo = after.BranchInfo;
            redraw();
        });
    // Tags 42 to 45 go to DevInfoAfter, which folds them into DevInfo.
    const std::pair<const char*, int> devInfo[] = {
        {"ActDevNums", 42}, {"ActDevModels", 43}, {"ActDevParams", 44}, {"ActDevPPZ", 45}};
    for (auto [name, tag] : devInfo)
        Connect(name, [&f, &p, tag = tag](bool) {
            p.DevInfo = DevInfoAfter(p.DevInfo, tag);
            f.Repaint();
        });
    // Action i sets or clears bit i through SetResultBit, keeping the other bits.
    for (int bit = 0; bit < 10; ++bit)
        Connect(ResultActions[bit], [this, bit](bool checked) { SetResultBit(bit, checked); });
    Connect("ActNo", [this](bool) { SetResultBits(0); });
    // Which bits count as "all" depends on whether the child window has results; with no child
    // window, false is passed.
    Connect("ActAll",
            [this, &f](bool) { SetResultBits(AllResultBits(f.ChildForm() && f.ChildForm()->HasResults())); });
    // Kinds 0 to 3, plus -1 for no pipe, as SetPipeKind and CreateActions expect.
    const std::pair<const char*, int> pipes[] = {
        {"ActFirePipe", 0}, {"ActWaterPipe", 1}, {"ActAirPipe", 2}, {"ActDegazPipe", 3}, {"ActNonePipe", -1}};
    for (auto [name, kind] : pipes)
        Connect(name, [this, kind = kind](bool) { SetPipeKind(kind); });
    Connect("ActDevices", [&f, &p](bool checked) {
        p.DevVisible = checked;
        f.Repaint();
    });
    // The map window is refreshed as well as the schema.
    Connect("ActOnlyDuct", [&f, &p](bool checked) {
        p.OnlyDuct = checked;
        f.Repaint();
        UpdateMapForm();
    });
    Connect("ActQArrow", [&f](bool) { f.Repaint(); });
    Connect("ActAirNapr", [&f, &p](bool checked) {
        p.QArrow = checked;
        f.Repaint();
    });
    Connect("ActBranchUzProperties", [this](bool) { BranchUzProperties(); });

    // Schema.
    Connect("ActSavePicture", [this](bool) { SavePicture(); });
    Connect("ActPrintShema", [this](bool) { PrintShema(); });
    Connect("ActRefresh", [this](bool) { Restore(); });
    Connect("ActOptions", [&f](bool) { RunOptionsCommand(f); });
    Connect("ActFind", [&f](bool) { RunFindCommand(f); });

    // Windows and the rest.
    Connect("ActToMainWindow", [&f](bool) {
        // The frame is shown, raised and activated in that order, so a hidden or covered main
        // window comes to the front with the focus.
        if (IFrameWindow* frame = f.Frame()) {
            frame->FrameWidget()->show();
            frame->FrameWidget()->raise();
            frame->FrameWidget()->activateWindow();
        }
    });
    // Toggles by the dock's own visibility rather than by the action's check mark, then stores the
    // resulting visibility in the settings.
    Connect("ActInfoWindow", [&f, &p](bool) {
        QDockWidget* panel = f.InfoPanel();
        panel->setVisible(!panel->isVisibleTo(&f));
        p.InfoPanelVisible = panel->isVisibleTo(&f);
    });
    Connect("ActLegend", [&f](bool) {
        if (ISchemaPrinting* printing = f.Services().Printing)
            printing->ShowLegend(f);
    });
    // Toggles the map window by whether it is shown, not by the check mark.
    Connect("ActMap", [&f](bool) {
        if (MapFormShown())
            CloseMapForm();
        else
            ShowMapForm(f);
    });
    Connect("ActDevicesWindow", [this](bool) { DevicesWindow(); });
    Connect("ActEditPipe", [this](bool) { EditPipe(); });
    Connect("ActDevProp", [this](bool) { DevProp(); });
    Connect("ActHelpTechno", [](bool) { ShowHelp(TShema2DForm::HelpContext); });
    Connect("ActTBProp", [this](bool) { TBProp(); });
    Connect("ActTBDelete", [this](bool) { TBDelete(); });
    Connect("ActTBReset", [this](bool) { TBReset(); });
}

// ---- tools and zoom --------------------------------------------------------------------------------------

void TShemaActions::SetTool(int tool, int cursor, bool keepPrevious)
{
    m_form.Tool = tool;
    // PrevTool is overwritten unless keepPrevious is set, which only the text-block tool passes.
    if (!keepPrevious)
        m_form.PrevTool = tool;
    m_form.SetBoxCursor(cursor);
}

void TShemaActions::PageScale()
{
    if (!m_form.View().Document())
        return;
    // Fits the whole schema, then rebuilds the scroll range before scrolling to the origin,
    // because the old range does not match the new zoom.
    FitWholeSchema(m_form.View());
    m_form.UpdateScrollBars();
    m_form.ScrollTo(0, 0);
}

void TShemaActions::PreviousScale()
{
    if (!m_form.View().Document())
        return;
    // The kept scroll position is read before the zoom goes back, and it is restored once the
    // scroll range has been rebuilt for that zoom.
    const TPoint kept = m_form.View().KeptScroll;
    PreviousSchemaZoom(m_form.View());
    m_form.UpdateScrollBars();
    m_form.ScrollTo(kept.X, kept.Y);
}

void TShemaActions::SelectionScale()
{
    TDocumentState* doc = m_form.View().Document();
    TFloatRect box;
    // Does nothing without a document, or when SelectedUzelBox finds no box to zoom to.
    if (!doc || !SelectedUzelBox(doc->Mine(), box))
        return;
    // Storing the current zoom first lets ActPreviousScale return to it.
    m_form.View().SetPrevZoom(m_form.View().Zoom());
    m_form.View().ZoomToRect(box);
    m_form.UpdateScrollBars();
    m_form.RedrawAll();
}

void TShemaActions::UpdateUzel()
{
    TDocumentState* doc = m_form.View().Document();
    TUzel* node = m_form.CurrentUzel();
    if (!doc || !node)
        return;
    node->SetMovedOnSchema(false);
    // The current node's moved-on-schema flag is cleared, then the node is placed again by
    // PlaceUzelOnSchema at ShemaPixPerMetre, and the view is told it moved.
    PlaceUzelOnSchema(*doc, node, true, true, ShemaPixPerMetre());
    m_form.View().UzelMoved(node);
    UpdateShema2D(false);
}

// ---- edit ------------------------------------------------------------------------------------------------

void TShemaActions::SelectAll()
{
    TDocumentState* doc = m_form.View().Document();
    if (!doc)
        return;
    // The dialog opens at the mouse, or at the bottom-right corner of the edit toolbar's button
    // when the action has a button there.
    QPoint at = QCursor::pos();
    if (QToolBar* bar = m_form.ToolBar(QStringLiteral("ToolBarEdit")))
        if (QWidget* button = bar->widgetForAction(Action(QStringLiteral("ActSelectAll"))))
            at = button->mapToGlobal(QPoint(button->width(), button->height()));
    const int choice = SelectAllChoice(at);
    // Only choices 0 to 2 are handled; -1, from a dialog not ended with OK, and any other value
    // end here.
    if (choice < 0 || choice > 2)
        return;
    // Choice 2 keeps the existing selection, while 0 and 1 clear it first.
    if (choice != 2)
        m_form.ClearSelection(false, true);
    // SelectAllOnSchema may change the current objects through current; the branch and the node
    // are written back as weak references, an empty one for null, and the device is not written
    // back.
    TSchemaCurrent current{m_form.CurrentUzel(), m_form.CurrentBranch(), m_form.CurrentDevice()};
    SelectAllOnSchema(doc->Mine(), m_form.View().VisibleBranches(), choice, current);
    m_form.m_currentBranch = current.Branch ? current.Branch->WeakRef() : TMineObjectRef{};
    m_form.m_currentUzel = current.Uzel ? current.Uzel->WeakRef() : TMineObjectRef{};
    m_form.Repaint();
}

void TShemaActions::ToggleLabels(bool nodes, bool result)
{
    // nodes picks the current node instead of the current branch, and result picks the result flag
    // instead of the label flag. The current object is flipped first, then every selected object
    // of the same class copies its new value, so a mixed selection ends up uniform.
    TDocumentState* doc = m_form.View().Document();
    if (!doc)
        return;
    TMine& mine = doc->Mine();
    if (nodes) {
        TUzel* u = m_form.CurrentUzel();
        if (!u)
            return;
        if (result)
            u->SetResultShown(!u->ResultShown());
        else
            u->SetLabelHidden(u->LabelHidden() ? 0 : 1);
        for (TMineObject* o : mine.Selection())
            if (auto* s = dynamic_cast<TUzel*>(o)) {
                if (result)
                    s->SetResultShown(u->ResultShown());
                else
                    s->SetLabelHidden(u->LabelHidden());
            }
    } else {
        TBranch* w = m_form.CurrentBranch();
        if (!w)
            return;
        if (result)
            w->SetResultShown(!w->ResultShown());
        else
            w->SetLabelHidden(w->LabelHidden() ? 0 : 1);
        for (TMineObject* o : mine.Selection())
            if (auto* s = dynamic_cast<TBranch*>(o)) {
                if (result)
                    s->SetResultShown(w->ResultShown());
                else
                    s->SetLabelHidden(w->LabelHidden());
            }
    }
    m_form.UpdateSchema(false);
}

// ---- view ------------------------------------------------------------------------------------------------

void TShemaActions::SetColouring(int tag)
{
    // tag indexes the name array below and must be 0 to 3.
    Params().ColorPaint = std::uint8_t(tag);
    const char* names[] = {"ActStandartColors", "ActLayerColors", "ActColorsFromP", "ActColorsPLF"};
    Action(QString::fromLatin1(names[tag]))->setChecked(true);
    m_coloursButton->setProperty("Image", ColouringImage(tag));
    m_coloursButton->setIcon(ShemaImage(ColouringImage(tag)));
    // AllShown stays true unless layer or plan-position colouring (tag 1 or 3) is chosen and some
    // layer or position is hidden: tag 1 with one hidden layer gives false, while tags 0 and 2, or
    // no child window, give true.
    bool all = true;
    if (IDocumentWindow* child = m_form.ChildForm(); child && (tag == 1 || tag == 3)) {
        const TMine& mine = child->Mine();
        for (int i = 0; i < mine.Layers().Count(); ++i)
            all = all && mine.Layers()[i]->Visible();
        for (int i = 0; i < mine.PLFPositions().Count(); ++i)
            all = all && mine.PLFPositions()[i]->Visible();
    }
    m_form.AllShown = all;
    m_form.Repaint();
}

// ---- mine information
// --------------------------------------------------------------------------------------

void TShemaActions::SetResultBit(int bit, bool on)
{
    // For example, bit 3 gives mask 8: on sets that bit, off clears it, and the other bits are
    // kept.
    const unsigned mask = 1u << bit;
    SetResultBits(on ? m_form.ResultBits | mask : m_form.ResultBits & ~mask);
}

void TShemaActions::SetResultBits(unsigned bits)
{
    // The form's bits, the ten check marks and the view's two derived flags are all set from bits,
    // so after this call they agree.
    m_form.ResultBits = bits;
    for (int bit = 0; bit < 10; ++bit)
        Action(QString::fromLatin1(ResultActions[bit]))->setChecked(bits & (1u << bit));
    m_form.View().PartResultsShown = PartResultsShown(bits);
    m_form.View().UzelResultsShown = UzelResultsShown(bits);
    m_form.UpdateSchema(false);
}

// Picking a pipe kind also turns devices on, and -1 turns them off, both on the action and in the
// settings.
void TShemaActions::SetPipeKind(int kind)
{
    TParams2D& p = Params();
    m_form.PipeKind = kind;
    m_form.View().PipeKind = kind;
    p.PipeIndex = kind;
    Action(QStringLiteral("ActDevices"))->setChecked(kind != -1);
    p.DevVisible = kind != -1;
    Action(QStringLiteral("ActPipe"))->setIcon(ShemaImage(PipeKindImage(kind)));
    // Refreshed because State now reports the new pipe kind.
    RefreshResultsSubmenu();
    m_form.Repaint();
}

// The current branch takes precedence over the current node; nothing opens without a child window
// and the editors library.
void TShemaActions::BranchUzProperties()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    if (!child || !libraries || !libraries->Editors)
        return;
    if (TBranch* w = m_form.CurrentBranch())
        libraries->Editors->ShowBranchProps(*child, w);
    else if (TUzel* u = m_form.CurrentUzel())
        libraries->Editors->ShowUzelProps(u);
}

// ---- schema
// ------------------------------------------------------------------------------------------------

void TShemaActions::SavePicture()
{
    if (!m_form.View().Document())
        return;
    const QString file = SaveFileName(&m_form, QStringLiteral("Экспорт технологической схемы в файл"),
                                      QStringLiteral("Windows Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|"
                                                     "Windows Metafile (*.emf)|*.emf"),
                                      QStringLiteral("bmp"));
    // An empty name from the prompt ends the command.
    if (file.isEmpty())
        return;
    TImageKind kind;
    // Ends when ImageKindOfFile cannot tell the picture kind from the file name.
    if (!ImageKindOfFile(file, kind))
        return;
    const TSchemaView& v = m_form.View();
    // The visible area is the paint box less the scroll bars that are shown: an 800x600 box with
    // only the right bar shown and VBarWidth 17 gives 783x600.
    const TRect visible{0, 0,
                        m_form.ShemaBox()->width() - (m_form.RScrollBar()->isVisible() ? v.VBarWidth : 0),
                        m_form.ShemaBox()->height() - (m_form.BScrollBar()->isVisible() ? v.HBarHeight : 0)};
    // The whole schema plus the label overhang on each axis, rounded to whole pixels.
    const TRect whole{0, 0, RoundInt(v.ShemaWidth() + v.LabelOverhangX()),
                      RoundInt(v.ShemaHeight() + v.LabelOverhangY())};
    ExportDialog(m_form.Paint(), file, visible, whole, kind, Messages(), &m_form);
}

void TShemaActions::PrintShema()
{
    ISchemaPrinting* printing = m_form.Services().Printing;
    TSchemaView& v = m_form.View();
    if (!printing || !v.Document())
        return;
    // Turns view extents into a size, an overhang summed from both sides and the top-left origin:
    // ExtMinX 10 and ExtMaxX 110 give width 100 and origin x 10.
    auto extent = [](const TSchemaExtents& e) {
        TSchemaExtent x;
        x.Width = e.ExtMaxX - e.ExtMinX;
        x.Height = e.ExtMaxY - e.ExtMinY;
        x.LabelOverhangX = e.LabelLeft + e.LabelRight;
        x.LabelOverhangY = e.LabelTop + e.LabelBottom;
        x.Origin = {e.ExtMinX, e.ExtMinY};
        return x;
    };
    TSchemaPrintExtents extents;
    extents.Whole = extent(v.CalcExtents(TSchemaView::emAll));
    extents.Selection = extent(v.CalcExtents(TSchemaView::emSelection));
    extents.VisibleWidth = m_form.ShemaBox()->width() - (m_form.RScrollBar()->isVisible() ? v.VBarWidth : 0);
    extents.VisibleHeight =
        m_form.ShemaBox()->height() - (m_form.BScrollBar()->isVisible() ? v.HBarHeight : 0);
    printing->PrintSchema(m_form, extents);
}

void TShemaActions::Restore()
{
    TDocumentState* doc = m_form.View().Document();
    if (!doc)
        return;
    // Choice 0 redoes everything below, 1 only the branch order and 2 only the label offsets.
    const int choice = RestoreChoice();
    if (choice < 0 || choice > 2)
        return;
    {
        // The wait cursor lives in this block, so the normal cursor is back before the final
        // redraw.
        TWaitCursor wait;
        TSchemaView& v = m_form.View();
        if (choice == 0) {
            // The text blocks stay where they are.
            ResetUzelPositions(*doc, ShemaPixPerMetre());
            v.PointsChanged();
        }
        if (choice == 0 || choice == 1) {
            // The document is busy meanwhile: the frame takes no commands
            // while pending paints are let through.
            TBranchOrderRun run;
            if (IFrameWindow* frame = m_form.Frame())
                run.Progress = &frame->FrameProgress();
            if (IDocumentWindow* child = m_form.ChildForm())
                run.BusyCounter = &child->BusyCounter();
            run.ProcessEvents = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
            RebuildBranchOrder(v, run);
        }
        if (choice == 0 || choice == 2)
            ResetLabelOffsets(doc->Mine(), true);
        // Only a full restore rebuilds the list of visible branches, after both the positions and
        // the order have changed.
        if (choice == 0)
            m_form.BuildVisibleBranches();
    }
    m_form.UpdateSchema(false);
}

// ---- windows
// -----------------------------------------------------------------------------------------------

void TShemaActions::DevicesWindow()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    if (!child || !libraries || !libraries->Editors)
        return;
    // Selected devices open in an editor for just those devices; with none selected, the full
    // device list opens instead, which needs the frame.
    std::vector<TDevice*> selected;
    for (TMineObject* o : child->Mine().Selection())
        if (auto* d = dynamic_cast<TDevice*>(o))
            selected.push_back(d);
    if (!selected.empty())
        libraries->Editors->AllDevicesFor(*child, selected);
    else if (IFrameWindow* frame = m_form.Frame())
        libraries->Editors->AllDevices(*frame, *child);
}

void TShemaActions::EditPipe()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    TBranch* w = m_form.CurrentBranch();
    if (!child || !w || !libraries || !libraries->Editors)
        return;
    // The pipe editor is created through the frame only when it does not exist yet, and it is
    // bound to the current branch on every call.
    if (IFrameWindow* frame = m_form.Frame(); frame && !libraries->Editors->PipeEditorExists())
        libraries->Editors->EditPipe(*frame, *child);
    libraries->Editors->BindPipeEditor(*child, w);
}

void TShemaActions::DevProp()
{
    IDocumentWindow* child = m_form.ChildForm();
    const TLibraries* libraries = m_form.Services().Libraries;
    TDevice* d = m_form.CurrentDevice();
    // The device must be selected as well as current.
    if (child && d && d->Selected() && libraries && libraries->Editors)
        libraries->Editors->ShowDeviceEditor(*child, *d);
}

void TShemaActions::TBProp()
{
    TTextBlock2D* block = m_form.CurrentTextBlock();
    // Stops when there is no current block or its editor was not confirmed.
    if (!block || !EditCurrentTextBlock(QCursor::pos()))
        return;
    // The editor may have been closed with the window's document gone.
    if ((block = m_form.CurrentTextBlock())) {
        block->Measure();
        m_form.Repaint();
    }
}

void TShemaActions::TBDelete()
{
    TTextBlock2D* block = m_form.CurrentTextBlock();
    TDocumentState* doc = m_form.View().Document();
    if (!block || !doc)
        return;
    // Nothing is removed unless the question is answered with yes.
    if (!Messages().AskYesNo(ProgramCaption(),
                             QStringLiteral("Удалить текстовый блок \"%1\"?").arg(block->Text())))
        return;
    TTextBlock2DList& list = doc->Mine().TextBlocks();
    // A block that is not in the document's list is left alone.
    const int index = list.IndexOf(block);
    if (index < 0)
        return;
    // Forgotten before it is freed: the next click must not reach it.
    m_form.m_currentTextBlock = nullptr;
    m_form.m_buttonDown = false;
    // Which path runs depends on whether the list owns its blocks: an owning list deletes the
    // block itself, otherwise the block is taken out and deleted here, so it is freed exactly
    // once.
    if (list.OwnsObjects()) {
        list.Delete(index);
    } else {
        list.Extract(block);
        delete block;
    }
    // Removing a block changes the extents, so the scroll range is rebuilt before the repaint.
    doc->SetModified(true);
    m_form.View().RecalcExtents();
    m_form.UpdateScrollBars();
    m_form.Repaint();
}

void TShemaActions::TBReset()
{
    TTextBlock2D* block = m_form.CurrentTextBlock();
    if (!block)
        return;
    // The block is measured again after its style is reset, and then the extents and the scroll
    // range follow the new size.
    block->ResetStyle();
    block->Measure();
    m_form.View().RecalcExtents();
    m_form.UpdateScrollBars();
    m_form.Repaint();
}

// ---- changes reported by the grids and editors ---------------------------------------------------------

void TShema2DForm::UzelCoordsChanged(TUzel* node, bool, bool)
{
    // The two flags are ignored: any change to a node's coordinates moves it in the view, then
    // refreshes the extents and the scroll range and redraws.
    if (!m_view.Document() || !node)
        return;
    m_view.UzelMoved(node);
    m_view.RecalcExtents();
    UpdateScrollBars();
    RedrawAll();
}

void TShema2DForm::BranchChanged(TBranch* working)
{
    // Needs a branch with both end nodes. The view's BranchChanged handles the branch, and only
    // the scroll range is updated here, with no redraw.
    if (!m_view.Document() || !working || !working->BeginNode() || !working->EndNode())
        return;
    m_view.BranchChanged(working);
    UpdateScrollBars();
}
