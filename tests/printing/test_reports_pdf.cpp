// The two reports of a mine through the report window and the "PDF file"
// printer, read back with pdftotext.
#include "model/document/ColumnModel.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/settings/Config.h"
#include "model/mine/Mine.h"
#include "model/printing/DevicesReport.h"
#include "model/printing/TablesReport.h"
#include "model/results/HydroUnit.h"
#include "printing/NewPrinters.h"
#include "printing/PrintDevicesForm.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintTablesForm.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/ResultFixture.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <QScopeGuard>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Prints every page once.
class TAllPages : public IPrintDialogs {
public:
    // Answers as an accepted print dialog: the range runs from page 0 to pageCount - 1, with 1 in
    // the third field. The setup and printer-choice dialogs report cancelled.
    bool ExecutePrint(TPrinter&, int pageCount, TPrintRequest& request) override
    {
        request = {0, pageCount - 1, 1};
        return true;
    }
    bool ExecuteSetup(TPrinter&) override { return false; }
    bool ExecutePrinterChoice(TPrinter&) override { return false; }
};

class ReportsPdf : public ::testing::Test {
protected:
    // Printer() is shared by all tests, so its two hooks are saved here and restored in TearDown.
    // The empty system list keeps the machine's own printers out of the test. AskFileName returns
    // Pdf without a dialog; the lambda reads Pdf when called, so setting Pdf after it is enough.
    void SetUp() override
    {
        m_systemPrinters = Printer().SystemPrinters;
        m_askFileName = Printer().AskFileName;
        Printer().SystemPrinters = [] { return QStringList(); };
        Printer().AskFileName = [this](const QString&) { return Pdf; };
        Printer().SetPrinterIndex(0);
        Pdf = Dir.filePath(QStringLiteral("report.pdf"));
        // DocumentReport expects "узлов: 21" from the mine this fills.
        FillSampleMine(State, 20);
        State.SetFileName(QStringLiteral("/data/north.tnv"));
    }
    // Puts back the hooks saved in SetUp, since later tests use the same Printer().
    void TearDown() override
    {
        Printer().SystemPrinters = m_systemPrinters;
        Printer().AskFileName = m_askFileName;
    }

    // The text of the PDF without blanks: the extractor splits some words.
    QString Text() const
    {
        // pdftotext writes the text to standard output because of "-"; if the tool is absent the
        // output is empty and every expected piece fails. Removing all whitespace means callers
        // must compare stripped pieces, as ExpectAll does.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        return text.remove(QRegularExpression(QStringLiteral("\\s")));
    }
    static void ExpectAll(const QString& text, const QStringList& pieces)
    {
        // Each piece is stripped the same way as the text, so "Страница 2" is looked for as
        // "Страница2". A failure message shows the first 600 characters of the text.
        for (QString piece : pieces) {
            piece.remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(text.contains(piece))
                << piece.toStdString() << " in " << text.left(600).toStdString();
        }
    }

    // The temporary directory, and the PDF in it, are removed when the fixture is destroyed.
    QTemporaryDir Dir;
    QString Pdf;
    TDocumentState State;
    TFakeMessageService Messages;
    TAllPages Dialogs;

private:
    std::function<QStringList()> m_systemPrinters;
    std::function<QString(const QString&)> m_askFileName;
};

} // namespace

TEST_F(ReportsPdf, DocumentReport)
{
    TTablesReport r;
    FillTablesReport(State, r);
    r.TitlePage = true;
    r.Now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    ShowTablesReport(r, false, 1, Messages, Dialogs);
    ASSERT_TRUE(QFile::exists(Pdf));
    const QString text = Text();
    ExpectAll(text, {QStringLiteral("04.03.2026"), QStringLiteral("трубопровода \"Тарнувель\""),
                     QStringLiteral("Исходные данные."), QStringLiteral("Файл \"north.tnv\""),
                     QStringLiteral("узлов: 21"), QStringLiteral("Топологическая таблица узлов"),
                     QStringLiteral("Топологическая таблица ветвей"), QStringLiteral("Страница 2"),
                     QStringLiteral("Страница 3"), QStringLiteral("Тарнувель. Файл \"north.tnv\"")});
    // No footer on the title page.
    EXPECT_FALSE(text.contains(QStringLiteral("Страница1")));
    // Printing asked no question through the message service.
    EXPECT_TRUE(Messages.Asked.isEmpty());
}

TEST_F(ReportsPdf, DevicePrintout)
{
    TDevicesReport r;
    r.Printout.Rows = {{QStringLiteral("№"), QStringLiteral("Тип"), QStringLiteral("Модель")},
                       {QStringLiteral("11"), QStringLiteral("Кран"), QStringLiteral("ПК-50")},
                       {QStringLiteral("12"), QStringLiteral("Задвижка"), QStringLiteral("ЗКС-150")}};
    r.Printout.ColumnWidths = {40, 80, 120};
    r.Printout.LayerText = QStringLiteral("Все пласты");
    r.Printout.PipeText = QStringLiteral("Пожарно-оросительный");
    // The blanks around the kind cannot affect the check, since Text and ExpectAll drop all
    // whitespace.
    r.Printout.KindText = QStringLiteral(" БРС ");
    r.RowsToPrint = {0, 1};
    r.MineName = State.Mine().Name();
    r.Counts = CountDevicesByKind(State.Mine());
    r.Now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    ShowDevicesReport(r, State.FileName(), false, 1, Messages, Dialogs);
    ASSERT_TRUE(QFile::exists(Pdf));
    ExpectAll(Text(), {QStringLiteral("Таблица устройств."), QStringLiteral("Версия 1 beta 4"),
                       QStringLiteral("все пласты"), QStringLiteral("Всего устройств:"),
                       QStringLiteral("всего резеруаров(БРС):"), QStringLiteral("Таблица устройств (БРС)"),
                       QStringLiteral("ПК-50"), QStringLiteral("ЗКС-150"), QStringLiteral("Страница 2"),
                       QStringLiteral("Тарнувель. Файл \"north.tnv\"")});
}

// Result rows handed in print their landscape table and the shortage table.
TEST_F(ReportsPdf, ResultTables)
{
    // A separate document holds the fixture's results. Only its mine and branch columns are used;
    // the file name comes from State.
    TDocumentState results;
    TResultFixture fix(&results.Mine());
    TTablesReport r;
    r.Mine = &results.Mine();
    r.FileName = State.FileName();
    r.ResultColumns = &results.HydroBranchCols;
    r.ResultsCaption = QStringLiteral("Полностью");
    for (int i = 0; i < fix.rows->Count(); ++i)
        r.Results.push_back(fix.rows->GetItem(i));
    // Handing in a point with too little pressure is what should produce the "Недостаток давления"
    // table.
    r.Lowers = {fix.crane2};
    ShowTablesReport(r, false, 1, Messages, Dialogs);
    ASSERT_TRUE(QFile::exists(Pdf));
    ExpectAll(Text(), {QStringLiteral("Таблица результатов (полностью)"), QStringLiteral("штрек"),
                       QStringLiteral("Недостаток давления")});
    // Only when the variable is set, page 1 is rendered at 80 dpi to report_results_page.png in
    // that directory; -singlefile writes the one page under the given name plus ".png".
    const QString shots = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {"-r", "80", "-png", "-f", "1", "-l", "1", "-singlefile", Pdf,
                                             shots + "/report_results_page"});
        p.waitForFinished(60000);
    }
}

namespace {

struct TPdfWord {
    QString Text;
    // Right edge of the word in PDF points, as pdftotext -bbox reports it; Page counts from 0.
    double XMax = 0;
    int Page = 0;
};

struct TPdfPage {
    double Width = 0, Height = 0;
};

// Every word of the PDF with its right edge in points and its page
// (pdftotext -bbox); the pages' sizes.
std::vector<TPdfWord> PdfWords(const QString& pdf, std::vector<TPdfPage>* pages = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The first alternative matches a page tag, with width and height in groups 1 and 2. The
    // second matches a word, with its xMax in group 3 and its text in group 4. Group 1 being
    // non-empty is how a page tag is told from a word.
    static const QRegularExpression item(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" "
        "xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::vector<TPdfWord> out;
    // Starts at -1 so that the first page tag makes it 0, matching the index of that page in
    // pages.
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            if (pages)
                pages->push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        QString text = m.captured(4);
        // The -bbox output is XHTML, so these entities are turned back into characters before
        // words are compared with plain strings.
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        out.push_back({text, m.captured(3).toDouble(), page});
    }
    return out;
}

// The text in drawing order, every run of blanks one space.
QString RawText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // simplified() joins lines, so a name broken across two printed lines still reads as one
    // string with a single space.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// The working table of a mine printed whole: on landscape pages, every
// caption and every seam and plan-position name whole, nothing beyond the
// right margin of its page.
static void ExpectWorkingTableReads(const QString& pdf, const TDocumentState& doc, const QStringList& words)
{
    std::vector<TPdfPage> pages;
    const std::vector<TPdfWord> found = PdfWords(pdf, &pages);
    ASSERT_FALSE(found.empty());
    // The right margin, 1.5 cm from the paper's right edge.
    const double margin = 1.5 / 2.54 * 72;
    QSet<int> workingPages;
    // A working-table page is one carrying the title "Топологическая таблица ветвей":
    // "Топологическая" with "ветвей" two words later. The i + 2 bound keeps the look-ahead inside
    // the vector.
    for (std::size_t i = 0; i + 2 < found.size(); ++i)
        if (found[i].Text == QStringLiteral("Топологическая") &&
            found[i + 2].Text == QStringLiteral("ветвей"))
            workingPages.insert(found[i].Page);
    ASSERT_FALSE(workingPages.isEmpty());
    for (int p : workingPages) {
        EXPECT_GT(pages[std::size_t(p)].Width, pages[std::size_t(p)].Height)
            << "page " << p + 1 << " lies across";
    }
    for (const TPdfWord& w : found)
        EXPECT_LE(w.XMax, pages[std::size_t(w.Page)].Width - margin + 1)
            << w.Text.toStdString() << " on page " << w.Page + 1;
    QSet<QString> seen;
    for (const TPdfWord& w : found)
        seen.insert(w.Text);
    for (const QString& word : words)
        EXPECT_TRUE(seen.contains(word)) << word.toStdString() << " is a word of its own";
    // Each word of every visible caption and its units line must come out as a word of its own; a
    // caption split inside a word would leave only fragments in seen.
    for (int i = 0; i < doc.BranchCols.Count(); ++i) {
        const TColumnInfo& c = doc.BranchCols[i];
        if (!c.Visible)
            continue;
        for (const QString& piece :
             (c.Caption + u' ' + c.UnitsLine)
                 .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_TRUE(seen.contains(piece)) << piece.toStdString() << " of " << c.Caption.toStdString();
    }
    const QString raw = RawText(pdf);
    for (int i = 0; i < doc.Mine().Layers().Count(); ++i)
        EXPECT_TRUE(raw.contains(doc.Mine().Layers()[i]->Name().simplified()))
            << doc.Mine().Layers()[i]->Name().toStdString();
    for (int i = 0; i < doc.Mine().PLFPositions().Count(); ++i)
        EXPECT_TRUE(raw.contains(doc.Mine().PLFPositions()[i]->Name().simplified()))
            << doc.Mine().PLFPositions()[i]->Name().toStdString();
}

class ReportsPdfSample : public ReportsPdf {
protected:
    void SetUp() override
    {
        ReportsPdf::SetUp();
        // The global Config is pointed at a fresh configuration for this test. m_kept captured the
        // previous pointer when the fixture was built, before SetUp, and TearDown puts it back.
        Config = &m_config;
        ASSERT_EQ(LoadFromFile(Sample, QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv"), Messages,
                               TSchemaScale{}),
                  TLoadResult::Loaded);
    }
    void TearDown() override
    {
        Config = m_kept;
        ReportsPdf::TearDown();
    }
    void Print()
    {
        TTablesReport r;
        FillTablesReport(Sample, r);
        r.TitlePage = true;
        ShowTablesReport(r, false, 1, Messages, Dialogs);
        ASSERT_TRUE(QFile::exists(Pdf));
    }

    TDocumentState Sample;

private:
    TConfig m_config{TConfigEnvironment{}};
    TConfig* m_kept = Config;
};

TEST_F(ReportsPdfSample, WorkingTablePrintsOnLandscapePagesWithWordsWhole)
{
    // The stored widths are wider than a portrait page together.
    double stored = 0;
    // Only visible columns are summed, as only they are printed.
    for (int i = 0; i < Sample.BranchCols.Count(); ++i)
        if (Sample.BranchCols[i].Visible)
            stored += Sample.BranchCols[i].WidthFactor;
    EXPECT_GT(stored, 17.0);
    Print();
    // Words laid out at the printer's resolution keep their letters together.
    ExpectWorkingTableReads(Pdf, Sample,
                            {QStringLiteral("Ствол"), QStringLiteral("главный"),
                             QStringLiteral("Околоствольный"), QStringLiteral("электроподстанции"),
                             QStringLiteral("(поверхность")});
    EXPECT_TRUE(Messages.Asked.isEmpty());
}

TEST_F(ReportsPdfSample, LongSeamAndPlanPositionNamesStayWhole)
{
    const QStringList seams = {QStringLiteral("Пласт Толмачевский-Верхний, нижняя пачка"),
                               QStringLiteral("Пласт Красноорловский")};
    // Names alternate between the two seams and are numbered from 1: layer 0 gets "…нижняя пачка
    // №1", layer 1 "Пласт Красноорловский №2", layer 2 the first again with "№3".
    for (int i = 0; i < Sample.Mine().Layers().Count(); ++i)
        Sample.Mine().Layers()[i]->SetName(seams[i % seams.size()] + QStringLiteral(" №%1").arg(i + 1));
    for (int i = 0; i < Sample.Mine().PLFPositions().Count(); ++i)
        Sample.Mine().PLFPositions()[i]->SetName(
            QStringLiteral("Позиция %1. Конвейерный штрек северного крыла, гор. -480 м").arg(i + 1));
    // Without plan positions the renaming above would test nothing for them.
    ASSERT_GT(Sample.Mine().PLFPositions().Count(), 0);
    Print();
    ExpectWorkingTableReads(Pdf, Sample,
                            {QStringLiteral("Толмачевский-Верхний,"), QStringLiteral("Красноорловский"),
                             QStringLiteral("Конвейерный")});
    const QString shots = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QProcess p;
        // Only page 5 is rendered.
        p.start(QStringLiteral("pdftoppm"), {"-r", "80", "-png", "-f", "5", "-l", "5", "-singlefile", Pdf,
                                             shots + "/report_long_names_page"});
        p.waitForFinished(60000);
    }
}

TEST_F(ReportsPdfSample, WorkingTableGivesLeftOverWidthToTheRemark)
{
    Print();
    std::vector<TPdfPage> pages;
    const std::vector<TPdfWord> found = PdfWords(Pdf, &pages);
    QSet<int> workingPages;
    for (std::size_t i = 0; i + 2 < found.size(); ++i)
        if (found[i].Text == QStringLiteral("Топологическая") && found[i + 2].Text == QStringLiteral("ветвей"))
            workingPages.insert(found[i].Page);
    ASSERT_FALSE(workingPages.isEmpty());
    const int workings = Sample.Mine().Branches().Count();
    // All branches are assumed to print on the working-table pages: 60 workings on 3 pages give 20
    // a page and pass, while the same on 6 pages give 10 and fail.
    const double perPage = double(workings) / workingPages.size();
    // The remark wrapped to 3-4 lines beside 3 cm of empty page: about 10
    // workings a page then, about 20 once it has the width.
    EXPECT_GE(perPage, 15) << workings << " workings on " << workingPages.size() << " pages";
    // Every word inside the right margin, every caption whole.
    ExpectWorkingTableReads(Pdf, Sample, {QStringLiteral("Околоствольный")});
    const QString shots = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QProcess p;
        // Page indices are 0-based, while pdftoppm's -f and -l count from 1, hence the + 1.
        const QString first = QString::number(*std::min_element(workingPages.begin(), workingPages.end()) + 1);
        p.start(QStringLiteral("pdftoppm"),
                {"-r", "80", "-png", "-f", first, "-l", first, "-singlefile", Pdf, shots + "/report_working_table_page"});
        p.waitForFinished(60000);
    }
}
