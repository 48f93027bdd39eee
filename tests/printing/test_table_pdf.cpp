/*
 * Prints one three-column TTable through TPrintPreview to a PDF file and reads it back. Print
 * calls OnDrawDocument, which builds the table row by row and records headerTop and total. After
 * printing, pdftotext checks the order of the title, the captions and the remark's words, and that
 * the remark wrapped. A 254 dpi rendering, 100 pixels a cm, is then probed at the header frame's
 * edges using the two recorded values.
 */
#include "model/printing/Table.h"
#include "printing/NewPrinters.h"
#include "printing/PrintPreview.h"
#include "tests/support/PdfTools.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// One table through the real measurer and the "PDF file" printer, on a page
// with the report window's margins.
TEST(TablePdf, TitleHeaderAndWrappedTextReachThePaper)
{
    QTemporaryDir dir;
    TPrinter printer;
    // With no system printers the output goes to the file AskFileName names; it returns pdf by
    // reference, with no dialog.
    printer.SystemPrinters = [] { return QStringList(); };
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    printer.AskFileName = [&](const QString&) { return pdf; };
    TPrintPreview preview;
    preview.PrintOn = &printer;
    preview.Margins().SetBottom(0.7);

    const QString remark = QStringLiteral("Участок вдоль конвейерного штрека до вентиляционной сбойки");
    // Set inside the drawing callback and read once Print has returned; they stay 0 if the
    // callback never ran.
    double headerTop = 0, total = 0;
    preview.OnDrawDocument = [&](TPrintPreview& P) {
        auto c = P.BeginDocument(poPortrait);
        TTable t(c.get(), poPortrait, 3, 3, 0.7);
        t.SetTitle({QStringLiteral("Топологическая таблица ветвей")}, QStringLiteral("Arial"),
                   FontStyle::Bold, 14, QStringLiteral("Arial"), FontStyle::Bold, 12);
        const double widths[] = {1.5, 2.0, 3.0};
        // The "\r\n" puts a caption on two lines; only the first-line words are checked in the
        // text.
        const char* captions[] = {"Ветвь\r\n№", "Длина\r\n(м)", "Комментарий"};
        for (int i = 0; i < 3; ++i) {
            t.Columns[std::size_t(i)].Width = widths[i];
            t.Columns[std::size_t(i)].Font.Name = QStringLiteral("Arial");
            t.Columns[std::size_t(i)].Font.Style = i == 0 ? FontStyle::Bold : 0;
            t.Header.Cells[std::size_t(i)] = THeaderCell{i, 0, i, 0, QString::fromUtf8(captions[i])};
        }
        t.Columns[1].Format = DT_RIGHT;
        t.Header.Font.Name = QStringLiteral("Arial");
        t.Header.Font.Style = FontStyle::Bold;
        t.Header.Font.SetSize(9);
        t.Header.Format = DT_CENTER | DT_VCENTER;
        t.SetParams(true, 1, 1.0, 0.5, 0, 0.002, 0.03, true);
        const TTexts rows[] = {{"17", "120.5", remark}, {"18", "45.0", ""}};
        // The table is told the row that follows before writing the current one: row 0 before
        // BeginTable, row 1 just before row 0 is written. The last row is written with
        // WriteRow(true).
        t.SetNextCells(rows[0]);
        t.BeginTable(0);
        // The header frame's top is taken 0.4 below the title's bottom, in the same units as the
        // page margins, which the pixel checks multiply by 100.
        headerTop = t.TitleBottom() + 0.4;
        total = t.TotalWidth();
        for (int i = 0; i < 2; ++i) {
            t.Cells = rows[i];
            if (i == 0)
                t.SetNextCells(rows[1]);
            t.WriteRow(i == 1);
        }
        t.EndTable();
        P.EndDocument(std::move(c));
    };
    preview.Print(1, 0, 0);
    ASSERT_TRUE(QFile::exists(pdf));

    // In reading order: the title, the captions, the remark's words. The
    // extractor splits some words at wide glyph gaps: blanks are left out.
    QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    QStringList expected{QStringLiteral("Топологическая таблица ветвей"), QStringLiteral("Ветвь"),
                         QStringLiteral("Комментарий")};
    // The remark's words are appended one by one, so each must appear after the one before it.
    expected << remark.split(u' ');
    qsizetype at = 0;
    for (QString piece : expected) {
        piece.remove(u' ');
        const qsizetype found = text.indexOf(piece, at);
        EXPECT_GE(found, 0) << piece.toStdString() << " in " << text.toStdString();
        // A missing piece leaves at unchanged, so the pieces after it are still searched from the
        // last match.
        if (found >= 0)
            at = found + piece.size();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("45.0"))) << text.toStdString();
    // The remark is longer than its column: it wrapped onto more lines.
    const QString layout =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    int remarkLines = 0;
    for (QString line : layout.split(u'\n')) {
        line.remove(QRegularExpression(QStringLiteral("\\s")));
        // A line counts once whether it holds the first word, the last or both, so 2 means
        // "Участок" and "сбойки" ended on different lines.
        remarkLines +=
            line.contains(QStringLiteral("Участок")) || line.contains(QStringLiteral("сбойки")) ? 1 : 0;
    }
    EXPECT_EQ(remarkLines, 2) << layout.toStdString();

    // The header's frame at 100 pixels a cm: its top edge from the left
    // margin (2.5 cm) and the top one (1.5 cm).
    const QString png = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"), {"-r", "254", "-png", "-singlefile", pdf, png});
    const QImage img(png + ".png");
    ASSERT_FALSE(img.isNull());
    const QString shots = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        img.copy(0, 0, 1300, 600).save(shots + "/table_pdf_page.png");
    // Converts cm to pixels (×100 at 254 dpi) and looks up to 4 px to each side of the expected
    // line. A vertical line is searched along x and a horizontal one along y; a gray level under
    // 128 counts as dark.
    const auto darkNear = [&](double Xcm, double Ycm, bool Vertical) {
        for (int d = -4; d <= 4; ++d) {
            const int x = int(Xcm * 100) + (Vertical ? d : 0);
            const int y = int(Ycm * 100) + (Vertical ? 0 : d);
            if (qGray(img.pixel(x, y)) < 128)
                return true;
        }
        return false;
    };
    // The header's top edge is sampled every 0.5 cm from 0.3 to 0.2 short of its total width,
    // offset by the 2.5 cm left and 1.5 cm top margins.
    for (double x = 0.3; x < total - 0.2; x += 0.5)
        EXPECT_TRUE(darkNear(2.5 + x, 1.5 + headerTop, false)) << "top edge at " << x;
    // The left and right edges are sampled 0.1, 0.3, 0.5 and 0.7 below the header's top.
    for (double y = 0.1; y < 0.9; y += 0.2) {
        EXPECT_TRUE(darkNear(2.5, 1.5 + headerTop + y, true)) << "left edge at " << y;
        EXPECT_TRUE(darkNear(2.5 + total, 1.5 + headerTop + y, true)) << "right edge at " << y;
    }
    // Inside the cells, away from the captions, the paper is white.
    EXPECT_FALSE(darkNear(2.5 + 0.2, 1.5 + headerTop + 0.5, true));
}
