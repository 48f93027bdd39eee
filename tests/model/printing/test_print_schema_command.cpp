// The command line's schema sheets: the sample mine fitted to one sheet of
// a format, with the passport block and the title block asked for.
#include "model/printing/SchemaPrintLayout.h"

#include "tests/support/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct TRun {
    int Code = -1;
    QString Err;
};

TRun PrintSchemaTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TNV_TNVTOOL), QStringList{QStringLiteral("print-schema")} + args);
    TRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

int Pages(const QString& pdf)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    const QRegularExpressionMatch m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page's words without blanks between them.
QString PageText(const QString& pdf)
{
    return RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

const QString Sample = QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv");

} // namespace

TEST(PrintSchemaCommand, SampleFitsOneSheetOfEveryFormatItsBlocksFitOn)
{
    QTemporaryDir dir;
    // The sample's passport block (heading, 13 legend rows, signatures) is
    // about 20.6 cm high: with the label margins and the title block below
    // the schema it needs 28.2 cm down, and the strip beside the title block
    // 30.5 cm across.
    struct Case {
        const char* Format;
        const char* Orientation;
        bool Legend, Stamp;
        bool Fits;
        const char* Size; // pdfinfo's points
    } cases[] = {
        {"A1", "portrait", true, true, true, "1684 x 2381"},
        {"A1", "landscape", true, true, true, "2381 x 1684"},
        {"A3", "portrait", true, true, false, ""}, // the strip beside the title block: 30.5 > 27.7 cm
        {"A3", "landscape", true, true, false, ""}, // 28.2 > 27.2 cm down
        {"A4", "portrait", true, true, false, ""}, // both
        {"A4", "landscape", true, true, false, ""}, // the passport block alone is higher than 18.5 cm
        {"A3", "portrait", true, false, true, "842 x 1191"},
        {"A3", "landscape", false, true, true, "1191 x 842"},
        {"A4", "portrait", false, true, true, "595 x 842"},
        {"A4", "landscape", false, true, true, "842 x 595"},
        {"A4", "landscape", false, false, true, "842 x 595"},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1-%2-%3%4.pdf")
                                 .arg(QLatin1String(c.Format), QLatin1String(c.Orientation))
                                 .arg(c.Legend ? "l" : "")
                                 .arg(c.Stamp ? "s" : "");
        SCOPED_TRACE(name.toStdString());
        const QString pdf = dir.filePath(name);
        QStringList args{Sample, pdf, QLatin1String(c.Format), QLatin1String(c.Orientation)};
        if (c.Legend)
            args << QStringLiteral("--legend");
        if (c.Stamp)
            args << QStringLiteral("--stamp");
        const TRun r = PrintSchemaTool(args);
        if (!c.Fits) {
            EXPECT_EQ(r.Code, 1);
            // Said once, though every pass of the fit finds it.
            EXPECT_EQ(r.Err.count(QStringLiteral("Нельзя задать размер схемы")), 1) << r.Err.toStdString();
            EXPECT_FALSE(QFile::exists(pdf));
            continue;
        }
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
        ASSERT_EQ(Pages(pdf), 1);
        EXPECT_EQ(PdfPageSizes(pdf, 1), QStringList{QString::fromLatin1(c.Size)});
        const QString text = PageText(pdf);
        for (const char* caption : {"Стадия", "Лист", "Листов", "Должность"})
            EXPECT_EQ(text.contains(QString::fromUtf8(caption)), c.Stamp) << caption;
        for (const char* line : {"Условныеобозначения", "СХЕМА", "Главныйинженер:"})
            EXPECT_EQ(text.contains(QString::fromUtf8(line)), c.Legend) << line;
        EXPECT_TRUE(text.contains(QStringLiteral("Страница1")));
        if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
            QFile::copy(pdf, QDir(folder).filePath(QStringLiteral("print_schema_") + name));
    }
}

TEST(PrintSchemaCommand, OptionsInAnyOrderEachOnce)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    EXPECT_EQ(PrintSchemaTool(
                  {Sample, pdf, QStringLiteral("--stamp"), QStringLiteral("landscape"), QStringLiteral("a4")})
                  .Code,
              0);
    EXPECT_EQ(PdfPageSizes(pdf, 1), QStringList{QStringLiteral("842 x 595")});
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("A4"), QStringLiteral("A3")},
          QStringList{QStringLiteral("--stamp"), QStringLiteral("--stamp")},
          QStringList{QStringLiteral("portrait"), QStringLiteral("landscape")},
          QStringList{QStringLiteral("--legends")}, QStringList{QStringLiteral("B5")}}) {
        const QString other = dir.filePath(QStringLiteral("wrong.pdf"));
        EXPECT_EQ(PrintSchemaTool(QStringList{Sample, other} + wrong).Code, 2)
            << wrong.join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(other));
    }
}

TEST(PrintSchemaCommand, EveryWordStaysInsideTheMargins)
{
    // The sample's text block at the schema's right end ("Ствол
    // вентиляционный ...") counts in the fit like the workings do; on
    // smaller sheets its letters are too small to be drawn.
    QTemporaryDir dir;
    const double margin = 72 / 2.54; // 1 cm
    const QStringList cases[] = {
        {QStringLiteral("A1"), QStringLiteral("portrait"), QStringLiteral("--legend"),
         QStringLiteral("--stamp")},
        {QStringLiteral("A1"), QStringLiteral("landscape"), QStringLiteral("--legend"),
         QStringLiteral("--stamp")},
        {QStringLiteral("A2"), QStringLiteral("portrait")},
        {QStringLiteral("A2"), QStringLiteral("landscape")},
    };
    for (const QStringList& options : cases) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const QString pdf = dir.filePath(options.join(u'-') + QStringLiteral(".pdf"));
        ASSERT_EQ(PrintSchemaTool(QStringList{Sample, pdf} + options).Code, 0);
        const QStringList size = PdfPageSizes(pdf, 1).value(0).split(QStringLiteral(" x "));
        ASSERT_EQ(size.size(), 2);
        const double width = size[0].toDouble(), height = size[1].toDouble();
        const std::vector<TPdfWordBox> words = PdfWordBoxes(pdf);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const TPdfWordBox& w) {
            return w.Text.startsWith(QStringLiteral("вентиляци"));
        }));
        for (const TPdfWordBox& w : words) {
            EXPECT_GE(w.Left, margin - 0.5) << w.Text.toStdString();
            EXPECT_LE(w.Right, width - margin + 0.5) << w.Text.toStdString();
            EXPECT_LE(w.Bottom, height) << w.Text.toStdString();
        }
    }
}
