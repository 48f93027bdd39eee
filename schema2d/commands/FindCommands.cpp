#include "schema2d/commands/FindCommands.h"

#include "app/common/QtMessageService.h"
#include "app/dialogs/FindDialog.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/schema/ZOrder.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/SchemaActions.h"
#include "schema2d/window/Shema2DForm.h"

#include <QAction>
#include <QTimer>

namespace {

const QString& MessageCaption()
{
    static const QString caption = QStringLiteral("Сообщение");
    return caption;
}

IMessageService& Messages(TShema2DForm& form)
{
    return *form.Services().Messages;
}

// The schema point at zoom 1 that is brought to the centre.
bool TargetPoint(const TMineObject* object, TFloatPoint& p)
{
    if (auto* u = dynamic_cast<const TUzel*>(object)) {
        p = {u->GetX2D(), u->GetY2D()};
        return true;
    }
    if (auto* w = dynamic_cast<const TBranch*>(object)) {
        if (!w->BeginNode() || !w->EndNode())
            return false;
        p = w->Point2DAt(0.5);
        return true;
    }
    if (auto* d = dynamic_cast<const TDevice*>(object)) {
        const TBranch* w = d->Branch();
        if (!w || !w->BeginNode() || !w->EndNode())
            return false;
        p = w->Point2DAt(d->Position());
        return true;
    }
    return false;
}

// The schema shows the pipe of a device with its devices.
void ShowPipeKind(TShema2DForm& form, TSchemaPipe kind)
{
    form.Actions().SetPipeKind(kind);
}

const TCustomLayer* LayerAt(const TMine& mine, bool plf, int index)
{
    if (plf)
        return index >= 0 && index < mine.PLFPositions().Count() ? mine.PLFPositions()[index] : nullptr;
    return index >= 0 && index < mine.Layers().Count() ? mine.Layers()[index] : nullptr;
}

bool HiddenLayer(const TMine& mine, bool plf, int index)
{
    const TCustomLayer* layer = LayerAt(mine, plf, index);
    return layer && !layer->Visible();
}

QString TopologyMessage(const TBranch* w)
{
    return QStringLiteral("Вывод ветви №%1 на графическую схему невозможен,\r\nт.к. для нее не "
                          "определены начальный или конечный узлы.\r\nПроверьте топологию")
        .arg(w->Number());
}

// The message of a working on a hidden plan position or seam; empty when
// it is shown.
QString HiddenMessage(const TMine& mine, const TBranch* w)
{
    if (mine.PLFPositions().Count() > 0 && HiddenLayer(mine, true, w->PLFIndex()))
        return QStringLiteral("Объект невидим, т.к. отключена позиция ПЛА \"%1\"")
            .arg(mine.PLFPositions()[w->PLFIndex()]->Name());
    if (mine.Layers().Count() > 0 && HiddenLayer(mine, false, w->LayerIndex()))
        return QStringLiteral("Объект невидим, т.к. отключен пласт \"%1\"")
            .arg(mine.Layers()[w->LayerIndex()]->Name());
    return {};
}

// The entry points: the point straight to the centre, or as near as the
// bars allow, and the blink in whichever phase its ticks say.
void CentreAndBlink(TShema2DForm& form, TMineObject* object)
{
    TFloatPoint p;
    if (!object || !form.View().Document() || &form.View().Document()->Mine() != object->Mine() ||
        !TargetPoint(object, p))
        return;
    TSchemaView& view = form.View();
    form.UpdateScrollBars();
    const QWidget* box = form.ShemaBox();
    // Screen point less half the box, from the current origin: the same as
    // the zoomed point plus the leading margin less the minimum extent.
    const double x = p.X * view.Zoom() + view.ScreenOffsetX() + view.ScrollX() - box->width() / 2.0;
    const double y = p.Y * view.Zoom() + view.ScreenOffsetY() + view.ScrollY() - box->height() / 2.0;
    form.ScrollTo(RoundInt(x), RoundInt(y));
    form.UpdateScrollBars();
    TSchemaBlink& blink = SchemaBlink(form);
    // Already centred: ticks of a find still centring must not carry the
    // view off towards that find's target.
    blink.StepX = blink.StepY = 0;
    blink.SetTarget(object);
    blink.Start();
    form.RedrawAll();
}

} // namespace

// ---- find ----------------------------------------------------------------------------------------

void RunFindCommand(TShema2DForm& form)
{
    StopBlinking(form);
    SchemaBlink(form).Reset();
    TDocumentState* doc = form.View().Document();
    if (!doc)
        return;
    FindOnSchema(form, ShowFindDialog(doc->Mine()));
}

void FindOnSchema(TShema2DForm& form, TMineObject* found)
{
    TDocumentState* doc = form.View().Document();
    if (!found || !doc)
        return;
    TMine& mine = doc->Mine();
    QString message;
    TMineObject* target = nullptr;
    TBranch* shown = nullptr;
    if (auto* node = dynamic_cast<TUzel*>(found)) {
        if (!mine.Uzels().Contains(node))
            message = QStringLiteral("Узел не найден");
        else {
            target = node;
            // The last incident working decides whether the node is hidden;
            // it is shown unless its position or its seam is switched off.
            const auto& incident = node->Branches();
            for (int i = 0; i < incident.Count(); ++i) {
                shown = incident[i];
                if (HiddenMessage(mine, shown).isEmpty())
                    shown = nullptr;
            }
        }
    } else if (auto* working = dynamic_cast<TBranch*>(found)) {
        if (!mine.Branches().Contains(working))
            message = QStringLiteral("Выработка не найдена");
        else {
            target = shown = working;
            if (!working->BeginNode() || !working->EndNode())
                message = TopologyMessage(working);
        }
    } else if (auto* device = dynamic_cast<TDevice*>(found)) {
        if (!mine.DeviceLists(0).Contains(device))
            message = QStringLiteral("Устройство не найдено");
        else {
            target = device;
            shown = device->Branch();
            ShowPipeKind(form, TSchemaPipe::Fire);
        }
    } else if (auto* position = dynamic_cast<TPLFPosition*>(found)) {
        message = QStringLiteral("Выработка не найдена");
        const int index = mine.PLFPositions().IndexOf(position);
        for (int i = 0; index >= 0 && i < mine.Branches().Count(); ++i)
            if (mine.Branches()[i]->PLFIndex() == index) {
                target = shown = mine.Branches()[i];
                message.clear();
                break;
            }
    }
    TSchemaBlink& blink = SchemaBlink(form);
    TFloatPoint p;
    // A device or a plan position on a working without both nodes has no
    // point either: said as for the working itself.
    const bool placed = target && TargetPoint(target, p);
    if (message.isEmpty() && target && !placed && shown)
        message = TopologyMessage(shown);
    if (!message.isEmpty() || !placed) {
        if (!message.isEmpty())
            Messages(form).Information(MessageCaption(), message);
        return;
    }
    if (shown) {
        const QString hidden = HiddenMessage(mine, shown);
        if (!hidden.isEmpty())
            Messages(form).Information(MessageCaption(), hidden);
    }
    // A tenth of the way from the target's screen point to the box's centre
    // on each of the first ticks.
    const TSchemaView& view = form.View();
    const QWidget* box = form.ShemaBox();
    blink.StepX = (p.X * view.Zoom() - box->width() / 2.0 + view.ScreenOffsetX()) / 10;
    blink.StepY = (p.Y * view.Zoom() - box->height() / 2.0 + view.ScreenOffsetY()) / 10;
    blink.SetTarget(target);
    blink.Start();
}

// ---- the draw order ------------------------------------------------------------------------------

void RunZOrderCommand(TShema2DForm& form, TZOrderCommand command)
{
    TDocumentState* doc = form.View().Document();
    if (!doc || command < zoToTop || command > zoStepDown)
        return;
    TInfoBranchList& list = doc->SchemaBranches();
    std::vector<TBranch*> before;
    before.reserve(size_t(list.Count()));
    for (TMineObject* o : list)
        before.push_back(static_cast<TBranch*>(o));
    const std::vector<TBranch*> after = MoveZOrder(before, command, 6 * form.View().ObjScale());
    if (after != before) {
        // Not a change of the model: the modified flag stays as it is.
        list.Clear();
        for (TBranch* w : after)
            list.Add(w);
    }
    // The visible list anew; the index only takes the new order.
    form.View().DrawOrderChanged();
    form.Repaint();
}

// ---- the entry points ----------------------------------------------------------------------------

void ShowUzelOnShema(TUzel* node)
{
    if (Shema2DForm && node)
        CentreAndBlink(*Shema2DForm, node);
}

void ShowBranchOnShema(TBranch* working)
{
    if (Shema2DForm && working)
        CentreAndBlink(*Shema2DForm, working);
}

void ShowDeviceOnShema(TDevice* device)
{
    const TDocumentState* doc = Shema2DForm ? Shema2DForm->View().Document() : nullptr;
    if (!device || !doc || device->Mine() != &doc->Mine())
        return;
    // The gas pipes, from index 3 on, share the degassing kind.
    if (TBranch* w = device->Branch(); w && device->Pipe())
        if (const int index = w->Pipes().IndexOf(device->Pipe()); index >= 0)
            ShowPipeKind(*Shema2DForm, SchemaPipeOf(std::min(int(TSchemaPipe::Degassing), index)));
    CentreAndBlink(*Shema2DForm, device);
}
