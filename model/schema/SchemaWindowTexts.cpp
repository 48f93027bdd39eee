/*
 * Builds the Russian texts the schema window shows: the mine summary, descriptions of a working,
 * node or device for the info panel, the zoom panel text, hover hints and cursor coordinates.
 * Caption and value lines all go through Line, which has DotLeaderLine lay them out on the given
 * canvas to a width with a '.' fill. Lines are joined with CR LF. ObjectInfoText picks the
 * describer by the object's dynamic type; the other functions are plain formatters with no state
 * of their own.
 */
#include "model/schema/SchemaWindowTexts.h"

#include "model/base/ModelText.h"
#include "model/base/Numbers.h"
#include "model/canvas/Canvas2D.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString Line(TCanvas& Canvas, const QString& Caption, const QString& Value, int Width)
{
    QString result;
    DotLeaderLine(Canvas, Caption, Value, result, Width, QLatin1Char('.'));
    return result;
}

QString OneDecimal(double Value)
{
    return FormatFixed(Value, 1);
}

QString YesNo(bool Value)
{
    return Value ? QStringLiteral("Да") : QStringLiteral("Нет");
}

QString NodeNumber(const TUzel* Node)
{
    // A null node prints a placeholder word instead of a number.
    return Node ? QString::number(Node->Number()) : QStringLiteral("не определен");
}

QString CraneSubKind(int Method)
{
    static const char* const names[] = {"пож. ствол", "вод. завеса", "УАП", "техн. нужды"};
    // Methods 0 to 3 index the names; any other value gives an empty string, so the device title
    // ends with empty brackets.
    return Method >= 0 && Method < 4 ? QString::fromUtf8(names[Method]) : QString();
}

} // namespace

QString MineSummaryText(TCanvas& Canvas, const TMine& Mine)
{
    QString text = QStringLiteral("Шахта: \"") + Mine.Name() + QStringLiteral("\"") + CrLf + CrLf;
    const struct {
        const char* caption;
        int count;
    } lines[] = {
        {"  Ветвей:", Mine.Branches().Count()},
        {"  Узлов:", Mine.Uzels().Count()},
        {"  Пластов:", Mine.Layers().Count()},
        {"  Устройств:", Mine.DeviceLists(0).Count()},
    };
    // The counts are read from the mine as the text is built, and each line is laid out at width
    // 70.
    for (const auto& l : lines)
        text += Line(Canvas, QString::fromUtf8(l.caption), QString::number(l.count), 70) + CrLf;
    return text;
}

QString BranchInfoText(TCanvas& Canvas, const TBranch& Working, int Width)
{
    QString text = QStringLiteral("Ветвь ") + QString::number(Working.Number());
    const QString remark = Working.Remark().trimmed();
    // Emptiness is tested on the trimmed remark, but the remark is printed as stored, surrounding
    // blanks included.
    if (!remark.isEmpty())
        text += CrLf + u'"' + Working.Remark() + u'"';
    // The empty string becomes a blank line between the title and the node lines after the join.
    QStringList lines{text, QString()};
    // Without its node the caption keeps its blank before the words.
    lines << (Working.BeginNode()
                  ? Line(Canvas, QStringLiteral("  Нач. узел:"), NodeNumber(Working.BeginNode()), Width)
                  : Line(Canvas, QStringLiteral("  Нач. узел: "), NodeNumber(nullptr), Width));
    lines << Line(Canvas, QStringLiteral("  Конеч. узел:"), NodeNumber(Working.EndNode()), Width);
    lines << Line(Canvas, QStringLiteral("  Длина (м):"), OneDecimal(Working.Length()), Width);
    lines << Line(Canvas, QStringLiteral("  Угол накл. (°):"), OneDecimal(Working.Angle()), Width);
    return lines.join(CrLf);
}

QString UzelInfoText(TCanvas& Canvas, const TUzel& Node, int Width, bool Full, bool WithTitle)
{
    // The full form describes a node on its own; the short form, with the deeper indent, is nested
    // under a working in ObjectInfoText.
    const QString indent = Full ? QStringLiteral("  ") : QStringLiteral("    ");
    QStringList lines;
    if (WithTitle)
        lines << QStringLiteral("Узел ") + QString::number(Node.Number()) << QString();
    // Coordinate lines are laid out 50 narrower than Width, while the full-form lines keep Width.
    lines << Line(Canvas, indent + QStringLiteral("X (м)"), OneDecimal(Node.GetX()), Width - 50);
    lines << Line(Canvas, indent + QStringLiteral("Y (м)"), OneDecimal(Node.GetY()), Width - 50);
    lines << Line(Canvas, indent + QStringLiteral("Z (м)"), OneDecimal(Node.GetZ()), Width - 50);
    if (Full) {
        lines << Line(Canvas, QStringLiteral("  Поверхностный:"), YesNo(Node.Surface()), Width);
        lines << Line(Canvas, QStringLiteral("  Инцид. ветвей:"), QString::number(Node.BranchCount()), Width);
    }
    return lines.join(CrLf);
}

QString DeviceInfoText(TCanvas& Canvas, const TDevice& Device, int Width)
{
    QString title = Device.KindName();
    // A crane's title gets its method name in brackets after the kind name.
    if (const auto* crane = dynamic_cast<const TCrane*>(&Device))
        title = QStringLiteral("%1 (%2)").arg(title, CraneSubKind(crane->Method()));
    QStringList lines{title, QString()};
    lines << Line(Canvas, QStringLiteral("  Номер"), QString::number(Device.Number()), Width);
    lines << Line(Canvas, QStringLiteral("  Модель"), Device.Model(), Width);
    lines << Line(Canvas, QStringLiteral("  Выс. отм (м)"), OneDecimal(Device.GetZ()), Width);
    // Position is a fraction shown as a percentage: 0.25 prints as 25.0.
    lines << Line(Canvas, QStringLiteral("  Позиция (%)"), OneDecimal(Device.Position() * 100), Width);
    // Only the first matching kind adds its state lines; pumps and reducers show the inverse of
    // Off, so Off false reads as yes. A device of none of these kinds ends with an empty line
    // instead.
    if (const auto* pump = dynamic_cast<const TPump*>(&Device))
        lines << Line(Canvas, QStringLiteral("  Включен"), YesNo(!pump->Off()), Width);
    else if (const auto* reducer = dynamic_cast<const TReducer*>(&Device))
        lines << Line(Canvas, QStringLiteral("  Включен"), YesNo(!reducer->Off()), Width);
    else if (const auto* gate = dynamic_cast<const TGate*>(&Device))
        lines << Line(Canvas, QStringLiteral("  Закрыта"), YesNo(gate->Closed()), Width);
    else if (const auto* crane = dynamic_cast<const TCrane*>(&Device))
        lines << (crane->ConsumptionOn()
                      ? Line(Canvas, QStringLiteral("  Расход (м3/ч)"), OneDecimal(crane->Flow()), Width)
                      : Line(Canvas, QStringLiteral("  Расход"), QStringLiteral("Нет"), Width));
    else if (const auto* tank = dynamic_cast<const TJetBreakTank*>(&Device)) {
        lines << Line(Canvas, QStringLiteral("  Объем (м3)"), FloatToStr(tank->Volume()), Width);
        lines << Line(Canvas, QStringLiteral("  Обвод"),
                      tank->BypassFeed() ? QStringLiteral("Есть") : QStringLiteral("Нет"), Width);
    } else
        lines << QString();
    return lines.join(CrLf);
}

QString ObjectInfoText(TCanvas& Canvas, const TMineObject* Object, bool WithTitle)
{
    if (const auto* working = dynamic_cast<const TBranch*>(Object)) {
        // A working is followed by the short form of each end node it has, at width 95 and
        // separated by blank lines; a missing node is skipped.
        QString text = BranchInfoText(Canvas, *working, 85) + CrLf + CrLf;
        if (working->BeginNode())
            text += UzelInfoText(Canvas, *working->BeginNode(), 95, false, WithTitle) + CrLf + CrLf;
        if (working->EndNode())
            text += UzelInfoText(Canvas, *working->EndNode(), 95, false, WithTitle);
        return text;
    }
    if (const auto* node = dynamic_cast<const TUzel*>(Object))
        return UzelInfoText(Canvas, *node, 95, true, WithTitle);
    if (const auto* device = dynamic_cast<const TDevice*>(Object))
        return DeviceInfoText(Canvas, *device, 85);
    // Any other object type, or null, gives an empty text.
    return {};
}

QString ZoomPanelText(double Zoom)
{
    // A zoom of 1.234 rounds to 123 and is shown with a percent sign.
    return FormatModelText(QStringLiteral("Масштаб %d%%"), {RoundInt(Zoom * 100)});
}

QString HoverText(const QString& DefaultText, const TDevice* Device, const TBranch* Working,
                  const TUzel* Node)
{
    // Working, node, device: a later one replaces an earlier.
    if (Device)
        return FormatModelText(QStringLiteral("%s №%d"), {Device->KindName(), Device->Number()});
    if (Node)
        return FormatModelText(QStringLiteral("Узел %d"), {Node->Number()});
    if (Working) {
        // A remark of only blanks counts as none, so the hint falls back to the number alone.
        if (!Working->Remark().trimmed().isEmpty())
            return FormatModelText(QStringLiteral("Ветвь %d: %s"), {Working->Number(), Working->Remark()});
        return FormatModelText(QStringLiteral("Ветвь %d"), {Working->Number()});
    }
    return DefaultText;
}

QString CoordinateText(double ScreenX, double ScreenY, double Zoom, double ScreenOffsetX,
                       double ScreenOffsetY, double SchemaOffsetX, double SchemaOffsetY, int PixelsPerCmX,
                       int PixelsPerCmY)
{
    // Points left of or above the paint box, and a zoom that is not positive or is NaN, give an
    // empty text.
    if (ScreenX < 0 || ScreenY < 0 || !(Zoom > 0))
        return {};
    const double x = (ScreenX - ScreenOffsetX) / Zoom - SchemaOffsetX;
    const double y = (ScreenY - ScreenOffsetY) / Zoom - SchemaOffsetY;
    // Both forms give the same coordinate relative to the schema offset: with ScreenX 250,
    // ScreenOffsetX 50, Zoom 2 and SchemaOffsetX 10, x is 90 and px is 90. The centimetre value
    // divides x by the pixels per centimetre, so at 30 it is 3.
    const int px = RoundInt((ScreenX - (Zoom * SchemaOffsetX + ScreenOffsetX)) / Zoom);
    const int py = RoundInt((ScreenY - (Zoom * SchemaOffsetY + ScreenOffsetY)) / Zoom);
    return FormatModelText(QStringLiteral(" X: %1f см  (%d пикс)       Y: %1f см  (%d пикс)"),
                           {x / PixelsPerCmX, px, y / PixelsPerCmY, py});
}
