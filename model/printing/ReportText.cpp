/*
 * Lays out report text on a preview document in centimetres. The usable area is the current page's
 * size, or the paper's when no page is being drawn, less the margins. Lines are written downward,
 * with Y advanced by each line's height, and a new page starts when a line would pass the bottom.
 * Word wrapping takes a fit test rather than a canvas, and WriteWrappedText binds it to the canvas
 * width. The title head and the footer draw the fixed parts of report pages; the footer saves and
 * restores the canvas pen, brush and font.
 */
#include "model/printing/ReportText.h"

#include <QFileInfo>

namespace {

// Null when the document's drawing index is negative or past the last page.
const TPreviewPage* DrawnPage(const TPreviewDocument& Doc)
{
    const int i = Doc.DrawingPage();
    return i >= 0 && i < Doc.PageCount() ? &Doc.Page(i) : nullptr;
}

} // namespace

double UsableWidth(const TPreviewDocument& Doc)
{
    const TPreviewPage* p = DrawnPage(Doc);
    // Without a page being drawn, the document's paper size is used.
    const double w = p ? p->WidthCM() : Doc.PaperWidthCM();
    return w - Doc.Margins().Left() - Doc.Margins().Right();
}

double UsableHeight(const TPreviewDocument& Doc)
{
    const TPreviewPage* p = DrawnPage(Doc);
    const double h = p ? p->HeightCM() : Doc.PaperHeightCM();
    return h - Doc.Margins().Top() - Doc.Margins().Bottom();
}

void WriteLineWithBreak(TPreviewDocument& Doc, TPreviewCanvas& Canvas, double X, double& Y,
                        const QString& Text)
{
    const double h = Canvas.TextHeight(Text);
    // Only a line whose bottom passes the usable height breaks. With usable height 27.5 and a
    // 0.5-high line at Y 27.2, the bottom reaches 27.7, so the line moves to a new page at Y 0.
    if (Y + h > UsableHeight(Doc)) {
        const TPreviewPage* p = DrawnPage(Doc);
        // The new page keeps the orientation of the page being drawn, or is portrait without one.
        Doc.NewPage(Canvas, p ? p->Orientation() : poPortrait);
        Y = 0;
    }
    Canvas.TextOut(X, Y, Text);
    Y += h;
}

QStringList WrapWords(const QString& Text, const std::function<bool(const QString&)>& Fits)
{
    QStringList lines;
    QString line;
    // Splitting on single spaces yields empty words for runs of spaces, so doubled spaces survive
    // inside a line.
    for (QString word : Text.split(u' ')) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (Fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        // A word too wide alone goes in pieces.
        while (!Fits(word) && word.size() > 1) {
            qsizetype n = 1;
            while (n < word.size() && Fits(word.left(n + 1)))
                ++n;
            lines << word.left(n);
            word = word.mid(n);
        }
        line = word;
    }
    // The last line is always added, so an empty text yields one empty line.
    lines << line;
    return lines;
}

void WriteWrappedText(TPreviewDocument& Doc, TPreviewCanvas& Canvas, double X, double& Y, const QString& Text)
{
    // Room is measured from X to the right margin. When it is negative, nothing fits and every
    // character becomes its own line.
    const double room = UsableWidth(Doc) - X;
    for (const QString& line : WrapWords(Text, [&](const QString& s) { return Canvas.TextWidth(s) <= room; }))
        WriteLineWithBreak(Doc, Canvas, X, Y, line);
}

void SetReportFont(TPreviewCanvas& Canvas, const QString& Name, int Size, TFontStyles Style)
{
    Canvas.Font().Name = Name;
    Canvas.Font().Style = Style;
    Canvas.Font().SetSize(Size);
}

double DrawTitleHead(TPreviewDocument& Doc, TPreviewCanvas& Canvas, const QDateTime& Now,
                     const QString& SecondProgramLine)
{
    const double w = UsableWidth(Doc);
    SetReportFont(Canvas, QStringLiteral("Arial"), 10);
    Canvas.Pen().Width = 1;
    const QString date = Now.date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString time = Now.time().toString(QStringLiteral("H:mm:ss"));
    Canvas.TextOut(0, 0, date);
    Canvas.TextOut(w - Canvas.TextWidth(time), 0, time);
    // The rule sits 0.3 below the taller of the two texts, and the program lines start 5 further
    // down.
    double y = std::max(Canvas.TextHeight(date), Canvas.TextHeight(time));
    y += 0.3;
    Canvas.Line(0, y, w, y);
    SetReportFont(Canvas, QStringLiteral("Arial"), 12);
    y += 5;
    WriteLineWithBreak(Doc, Canvas, 0, y, ProgramLine1());
    WriteLineWithBreak(Doc, Canvas, 0, y, SecondProgramLine);
    return y;
}

void DrawReportFooter(TPreviewDocument& Doc, TPreviewCanvas& Canvas, int PageIndex, const QString& FileName)
{
    const TFont font = Canvas.Font();
    const TPen pen = Canvas.Pen();
    const TBrush brush = Canvas.Brush();
    const TPreviewPage& page = Doc.Page(PageIndex);
    // Sizes come from the page at PageIndex, so each orientation puts the footer at its own
    // bottom.
    const double w = page.WidthCM() - Doc.Margins().Left() - Doc.Margins().Right();
    const double h = page.HeightCM() - Doc.Margins().Top() - Doc.Margins().Bottom();
    Canvas.Pen().Color = clBlack;
    // The pen is at least one pixel even when 0.01 cm rounds to zero.
    Canvas.Pen().Width = std::max(1, Canvas.CmToPx(0.01));
    Canvas.Font().SetSize(8);
    // The rule lies 1 cm above the usable bottom, and both texts start 0.1 below it.
    Canvas.Line(0, h - 1, w, h - 1);
    // A clear brush keeps the text from painting a background over the rule.
    Canvas.Brush().Style = bsClear;
    Canvas.TextOut(0, h - 0.9, QStringLiteral("Страница %1").arg(PageIndex + 1));
    // Only the file name, without its directory, is shown, ending at the right margin.
    const QString file = QStringLiteral("Тарнувель. Файл \"%1\"").arg(QFileInfo(FileName).fileName());
    Canvas.TextOut(w - Canvas.TextWidth(file), h - 0.9, file);
    Canvas.Brush() = brush;
    Canvas.Pen() = pen;
    Canvas.SetFont(font);
}

QString ProgramLine1()
{
    return QStringLiteral("Программа расчета расчета подземного пожарно-оросительного ");
}

QString ProgramLineWithVersion()
{
    return QStringLiteral("трубопровода \"Тарнувель\". Версия 1 beta 4");
}

QString ProgramLineShort()
{
    return QStringLiteral("трубопровода \"Тарнувель\"");
}
