/*
 * Draws the two blocks a printed schema sheet carries beside the schema: the passport strip (mine
 * name, heading, legend rows, signatures) and the four tables of the title block. Positions are
 * given in cm and scaled by the input's pixels per cm. DrawLegendBlock both draws and measures: it
 * returns the height it used, and MeasureLegend and MeasureLegendForPrinter turn that height into
 * the cm the next draw's white strip takes. Text wholly outside a sheet's printable band or area
 * is skipped, but positions still advance, so a block split over several sheets lines up on each
 * of them.
 */
#include "model/printing/SheetBlocks.h"

#include "model/base/Numbers.h"
#include "model/canvas/PainterCanvas.h"
#include "model/printing/ReportText.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

void DrawTextLine(TCanvas& Canvas, int& Y, const QString& Text, double Factor, int Step, int X)
{
    Canvas.TextOut(X, Y, Text);
    if (Step != -1) {
        Y += Step;
        return;
    }
    // An empty line still takes the font's height.
    const int height = Canvas.TextHeight(Text.isEmpty() ? QStringLiteral(" ") : Text);
    // The legend passes Factor = printer px per cm / screen px per cm, which scales a screen
    // height to its printed height: 20 screen px at 38 and 118 px/cm step 62 printer px.
    Y += Factor > -1 ? RoundInt(height * Factor) : height;
}

namespace {

void SetFont(TCanvas& Canvas, int Points, TFontStyles Style)
{
    Canvas.Font.Name = QStringLiteral("Arial");
    Canvas.Font.Color = clBlack;
    Canvas.Font.SetSize(Points);
    Canvas.Font.Style = Style;
}

void Line(TCanvas& Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

} // namespace

// Walks y down the strip from 1 cm below YOffset, one part after another. The result is how far y
// travelled from that start, so the first 1 cm is not in it. The walk is the same on a screen
// canvas, on the printer-resolution image used for measuring and on each sheet, and every part
// moves y the same way whether or not it is drawn.
int DrawLegendBlock(TCanvas& Canvas, bool OnPrinter, int YOffset, const TLegendBlockInput& Input)
{
    const TPasport& pasport = *Input.Passport;
    const double px = Input.PxPerCmX;
    const double py = Input.PxPerCmY;
    auto X = [&](double Cm) { return RoundInt(Cm * px); };
    auto Dy = [&](double Cm) { return RoundInt(Cm * py); };
    // -1 on the printer, where heights are used as measured; on the screen, the factor that scales
    // heights to printer pixels.
    const double r = OnPrinter ? -1 : py / Input.ScreenPxPerCmY;

    int y = Dy(1) - YOffset;
    const int start = y;

    Canvas.Pen = TPen{clBlack, std::max(1, X(0.01)), psSolid};
    Canvas.Brush = TBrush{clWhite, bsSolid};
    // The white strip is 12 cm wide and as high as the last measured height plus the 1 cm start;
    // before any measure (height 0) it covers only the start.
    Canvas.Rectangle(0, 0, X(12), RoundInt(Input.LegendHeightCm * py) + y);
    Canvas.Brush.Style = bsClear;

    // On a screen canvas text widths come in screen pixels, so the 10 cm room is converted with
    // the screen's scale there.
    const int textX = X(1.5);
    // The heading and the signatures stay inside the strip's frame.
    const int room = OnPrinter ? X(LegendStripTextCm) : RoundInt(LegendStripTextCm * Input.ScreenPxPerCmX);
    // A SheetTop of -1 or a band with no height draws everything. Otherwise a span is drawn when
    // [top, bottom) overlaps the band, so a line crossing a sheet's edge is drawn on both sheets.
    const auto onSheet = [&](int top, int bottom) {
        if (Input.SheetTop < 0 || Input.SheetHeight <= 0)
            return true;
        return bottom > Input.SheetTop && top < Input.SheetTop + Input.SheetHeight;
    };
    // The step is worked out as DrawTextLine would with factor r, so a skipped line moves y
    // exactly as a drawn one and the parts below keep their places on every sheet.
    const auto textLine = [&](const QString& text) {
        const int height = Canvas.TextHeight(text.isEmpty() ? QStringLiteral(" ") : text);
        const int step = r > -1 ? RoundInt(height * r) : height;
        if (onSheet(y, y + step))
            DrawTextLine(Canvas, y, text, r, -1, textX);
        else
            y += step;
    };
    const auto lines = [&](const QString& text) {
        for (const QString& line :
             WrapWords(text, [&](const QString& s) { return Canvas.TextWidth(s) <= room; }))
            textLine(line);
    };
    const TMineName& name = pasport.MineName;
    if (name.Print) {
        SetFont(Canvas, 16, 0);
        for (const QString& line : name.Lines)
            lines(line);
        textLine(QString());
        SetFont(Canvas, 24, FontStyle::Bold);
        for (const char* word : {"СХЕМА", "ПРОТИВОПОЖАРНОГО", "ТРУБОПРОВОДА"})
            textLine(QString::fromUtf8(word));
        SetFont(Canvas, 16, 0);
        if (name.Layer.Enabled)
            lines(QStringLiteral("Пласт ") + name.Layer.Text);
        if (!name.Period.isEmpty()) {
            textLine(QStringLiteral("К плану ликвидации аварии"));
            lines(name.Period);
        }
    }

    if (pasport.PrintLegend) {
        const TLegendSymbols& symbols = *Input.Symbols;
        y += Dy(1);
        SetFont(Canvas, 11, FontStyle::Underline);
        const int captionHeight = Canvas.TextHeight(QStringLiteral("Условные обозначения"));
        if (onSheet(y, y + captionHeight))
            Canvas.TextOut(textX, y, QStringLiteral("Условные обозначения"));
        y += Dy(1);
        SetFont(Canvas, 10, 0);
        // Frames one 1 cm legend row, from 0.35 cm above y to 0.65 cm below it. It returns false,
        // drawing nothing, for a row wholly off the band; the caller then skips that row's symbol
        // and text but still steps y.
        auto Frame = [&] {
            Canvas.Pen = TPen{clBlack, std::max(1, X(0.02)), psSolid};
            const int top = y - Dy(0.35);
            const int bottom = y + Dy(0.65);
            if (!onSheet(top, bottom))
                return false;
            for (double cm : {1.5, 2.5, 8.5})
                Line(Canvas, X(cm), top, X(cm), bottom);
            Line(Canvas, X(1.5), top, X(8.5), top);
            return true;
        };
        for (size_t i = 0; i < symbols.size(); ++i) {
            const TSymbol& symbol = symbols[i];
            // A symbol that is not printed, or has no drawing procedure, takes no row.
            if (!symbol.Print || !symbol.DrawProc)
                continue;
            if (Frame()) {
                const TPoint centre{X(2.0), (y - Dy(0.35) + y + Dy(0.65)) / 2};
                TGraphic* picture = int(i) == leFireFighting ? Input.Picture : nullptr;
                symbol.DrawProc(Canvas, centre, RoundInt(0.03 * px), picture, clRed, clRed, 0,
                                1.5 * px / Input.ScreenPxPerCmX);
                // Reset so that the name prints black on a clear background, whatever state the
                // symbol's drawing left.
                Canvas.Brush.Style = bsClear;
                Canvas.Font.Color = clBlack;
                if (onSheet(y, y + Canvas.TextHeight(symbol.Name)))
                    Canvas.TextOut(X(3), y, symbol.Name);
            }
            y += Dy(1);
        }
        if (symbols[leDiamColors].Print) {
            for (const TLegendDiameter& d : Input.Diameters) {
                if (Frame()) {
                    Canvas.Pen = TPen{clBlack, 1, psSolid};
                    Canvas.Brush = TBrush{d.Color, bsSolid};
                    Canvas.Rectangle(X(1.7), y, X(2.3), y + Dy(0.3));
                    Canvas.Brush.Style = bsClear;
                    const QString text = QStringLiteral("%1 мм").arg(d.Diameter);
                    if (onSheet(y, y + Canvas.TextHeight(text)))
                        Canvas.TextOut(X(3.5), y, text);
                }
                y += Dy(1);
            }
        }
        Canvas.Pen = TPen{clBlack, std::max(1, X(0.02)), psSolid};
        // Closes the last row: 0.35 cm above y is the bottom of the row just stepped past.
        Line(Canvas, X(1.5), y - Dy(0.35), X(8.5), y - Dy(0.35));
    }

    if (pasport.MineLabel.Print) {
        y += Dy(1);
        SetFont(Canvas, 12, 0);
        lines(QStringLiteral("Главный инженер:   ") + pasport.MineLabel.ChiefEngineer);
        y += Dy(0.2);
        lines(QStringLiteral("Начальник ВТБ:   ") + pasport.MineLabel.HeadVTB);
    }
    return y - start;
}

double MeasureLegend(TCanvas& ScreenCanvas, const TLegendBlockInput& Input)
{
    return DrawLegendBlock(ScreenCanvas, false, 0, Input) / Input.PxPerCmY;
}

double MeasureLegendForPrinter(const TLegendBlockInput& Input, int PrinterDpi)
{
    // Screen fonts scaled up round their heights otherwise than the
    // printer's: the frame would miss the last line.
    QImage sheet(1, 1, QImage::Format_RGB32);
    // Dots per metre from dots per inch: 600 dpi gives RoundInt(600 / 0.0254) = 23622.
    const int dpm = RoundInt(PrinterDpi / 0.0254);
    sheet.setDotsPerMeterX(dpm);
    sheet.setDotsPerMeterY(dpm);
    QPainter painter(&sheet);
    // The image only gives the painter the printer's resolution; the block is drawn onto one
    // pixel, and only the returned height is used.
    TPainterCanvas canvas(painter, PrinterDpi);
    return DrawLegendBlock(canvas, true, 0, Input) / Input.PxPerCmY;
}

namespace {

// A text wrapped and centred both ways in R less the inset.
void CentredCell(TCanvas& Canvas, const QString& Text, TRect R, int Inset)
{
    // Measures the wrapped text in a rect of zero height, then centres it: in a 177 px cell, 40 px
    // of text starts (177 - 40) / 2 = 68 px down. DT_NOCLIP lets text taller than the cell run
    // past its edges instead of being cut.
    R.Left += Inset;
    R.Right -= Inset;
    TRect measured{R.Left, R.Top, R.Right, R.Top};
    Canvas.DrawText(Text, measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    const int height = measured.Bottom - measured.Top;
    TRect place{R.Left, R.Top + (R.Bottom - R.Top - height) / 2, R.Right, 0};
    place.Bottom = place.Top + height;
    Canvas.DrawText(Text, place, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
}

void Caption(TCanvas& Canvas, const QString& Text, TRect R)
{
    Canvas.DrawText(Text, R, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

bool Meets(const TRect& A, const TRect& B)
{
    // Strict overlap: rectangles that only touch at an edge do not meet.
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

void DrawStamp(TCanvas& Canvas, int Top, int XOffset, const TStampInput& Input)
{
    const TShapka& shapka = *Input.Shapka;
    const double px = Input.PxPerCmX;
    const double py = Input.PxPerCmY;
    // Sets the block's right edge on the content's right edge, so 30 cm of content starts the
    // block 11.5 cm in. Content narrower than 18.5 cm starts it at 0.
    const int s = RoundInt((std::max(Input.ContentWidthCm, StampWidthCm) - StampWidthCm) * px) + XOffset;
    auto X = [&](double Cm) { return s + RoundInt(Cm * px); };
    auto Y = [&](double Cm) { return Top + RoundInt(Cm * py); };

    const TRect block{s, Top, X(StampWidthCm), Y(StampHeightCm)};
    const TRect visible{std::max(block.Left, 0), std::max(block.Top, 0),
                        std::min(block.Right, Input.Sheet.cx), std::min(block.Bottom, Input.Sheet.cy)};
    if (visible.Left >= visible.Right || visible.Top >= visible.Bottom)
        return;
    Canvas.Brush = TBrush{clWhite, bsSolid};
    Canvas.FillRect(visible);
    const TRect& printable = Input.Printable;
    // When Printable is empty every cell shows; otherwise a cell must overlap it.
    const auto shows = [&](const TRect& Cell) {
        return printable.Right <= printable.Left || printable.Bottom <= printable.Top ||
               Meets(Cell, printable);
    };

    Canvas.Font.Name = QStringLiteral("Courier New");
    Canvas.Font.Color = clBlack;
    Canvas.Font.Style = 0;
    Canvas.Font.SetSize(7);
    Canvas.Brush.Style = bsClear;
    Canvas.Pen = TPen{clBlack, std::max(1, RoundInt(0.01 * px)), psSolid};
    const int inset = RoundInt(0.05 * px);

    // Table 1.
    const double t1[] = {0, 1.7, 4.0, 5.5, 6.55};
    for (int row = 0; row <= TShapka::T1Rows; ++row)
        Line(Canvas, X(0), Y(0.5 * row), X(6.55), Y(0.5 * row));
    for (double cm : t1)
        Line(Canvas, X(cm), Y(0), X(cm), Y(StampHeightCm));
    const char* captions1[] = {"Должность", "Фамилия", "Подпись", "Дата"};
    Canvas.Font.Style = FontStyle::Bold;
    for (int c = 0; c < TShapka::T1Cols; ++c)
        if (const TRect cell{X(t1[c]), Y(1.0), X(t1[c + 1]), Y(1.5)}; shows(cell))
            Caption(Canvas, QString::fromUtf8(captions1[c]), cell);
    Canvas.Font.Style = 0;
    for (int c = 0; c < TShapka::T1Cols; ++c)
        for (int r = 0; r < TShapka::T1Rows; ++r) {
            // Texts are stored column by column: cell (c, r) is T1[T1Rows × c + r], set in its 0.5
            // cm row and inset from the column rules.
            TRect cell{X(t1[c]) + inset, Y(0.5 * r), X(t1[c + 1]) - inset, Y(0.5 * r + 0.5)};
            if (shows(cell))
                Canvas.DrawText(shapka.T1[size_t(TShapka::T1Rows * c + r)], cell,
                                DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
        }

    // Table 2.
    for (double cm : {0.0, 1.5, 2.5})
        Line(Canvas, X(6.55), Y(cm), X(18.5), Y(cm));
    Line(Canvas, X(18.5), Y(0), X(18.5), Y(2.5));
    Canvas.Font.SetSize(14);
    if (const TRect cell{X(6.55), Y(0), X(18.5), Y(1.5)}; shows(cell))
        CentredCell(Canvas, shapka.T2[0], cell, inset);
    Canvas.Font.SetSize(8);
    if (const TRect cell{X(6.55), Y(1.5), X(18.5), Y(2.5)}; shows(cell))
        CentredCell(Canvas, shapka.T2[1], cell, inset);

    // Table 3.
    for (double cm : {4.0, 5.5})
        Line(Canvas, X(6.55), Y(cm), X(18.5), Y(cm));
    for (double cm : {13.5, 18.5})
        Line(Canvas, X(cm), Y(2.5), X(cm), Y(5.5));
    const double t3x[] = {6.55, 13.5, 18.5};
    const double t3y[] = {2.5, 4.0, 5.5};
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < TShapka::T3Rows; ++r) {
            // The first cell of table 3 is 10 point and the others 8; the texts are stored column
            // by column, as in table 1.
            Canvas.Font.SetSize(c == 0 && r == 0 ? 10 : 8);
            if (const TRect cell{X(t3x[c]), Y(t3y[r]), X(t3x[c + 1]), Y(t3y[r + 1])}; shows(cell))
                CentredCell(Canvas, shapka.T3[size_t(TShapka::T3Rows * c + r)], cell, inset);
        }

    // Table 4, inside table 3's upper right cell.
    Line(Canvas, X(13.5), Y(3.0), X(18.5), Y(3.0));
    for (double cm : {13.5, 15.4, 16.7})
        Line(Canvas, X(cm), Y(2.5), X(cm), Y(4.0));
    const double t4[] = {13.5, 15.4, 16.7, 18.5};
    const char* captions4[] = {"Стадия", "Лист", "Листов"};
    Canvas.Font.SetSize(8);
    for (int c = 0; c < 3; ++c) {
        Canvas.Font.Style = FontStyle::Bold;
        if (const TRect cell{X(t4[c]), Y(2.5), X(t4[c + 1]), Y(3.0)}; shows(cell))
            Caption(Canvas, QString::fromUtf8(captions4[c]), cell);
        Canvas.Font.Style = 0;
        if (const TRect cell{X(t4[c]), Y(3.0), X(t4[c + 1]), Y(4.0)}; shows(cell))
            CentredCell(Canvas, shapka.T4[size_t(TShapka::T4Rows * c + 1)], cell, inset);
    }

    // The outer frame is drawn last, with twice the rule width and a clear brush, so it covers
    // none of the cells.
    Canvas.Pen.Width = std::max(1, RoundInt(0.02 * px));
    Canvas.Brush.Style = bsClear;
    Canvas.Rectangle(block);
}
