// The report's pages replayed into a PDF file without a window.
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"
#include "model/printing/PreviewDocument.h"
#include "model/printing/ReportFile.h"
#include "tests/support/PdfTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Pages in the given orientations, each saying its number.
void Build(TPreviewDocument& Doc, const std::vector<TPrinterOrientation>& Orientations)
{
    auto canvas = Doc.BeginDocument(Orientations.front());
    for (std::size_t i = 0; i < Orientations.size(); ++i) {
        if (i > 0)
            Doc.NewPage(*canvas, Orientations[i]);
        canvas->TextOut(1, 1, QStringLiteral("лист %1").arg(i + 1));
    }
    Doc.EndDocument(std::move(canvas));
}

QByteArray Contents(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReportFile, EveryPageKeepsItsOrientation)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    TPreviewDocument doc;
    Build(doc, {poPortrait, poLandscape, poLandscape, poPortrait});
    PrintPagesToPdf(doc, QStringLiteral("t"), pdf);
    EXPECT_EQ(PdfPageSizes(pdf, 4), (QStringList{QStringLiteral("595 x 842"), QStringLiteral("842 x 595"),
                                                 QStringLiteral("842 x 595"), QStringLiteral("595 x 842")}));
    QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(text, QStringLiteral("лист1лист2лист3лист4"));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.pdf")});
}

// A job killed midway on a FAT stick leaves a hidden temporary beside its
// file: the next job of that file removes it, and nothing of a like name.
TEST(ReportFile, TheNextJobRemovesWhatAKilledJobLeft)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    const QStringList kept = {QStringLiteral(".r.pdf.tnv-tmp-XXXXXX.pdf"), QStringLiteral("r.pdf.Ab12Cd")};
    for (const QString& name : kept + QStringList{QStringLiteral(".r.pdf.tnv-tmp-Ab12Cd")})
        SaveWholeFile(dir.filePath(name), name.toUtf8());
    TPreviewDocument doc;
    Build(doc, {poPortrait});
    PrintPagesToPdf(doc, QStringLiteral("t"), pdf);
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    QStringList expected = kept + QStringList{QStringLiteral("r.pdf")};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(PdfPageSizes(pdf, 1), QStringList{QStringLiteral("595 x 842")});
}

TEST(ReportFile, FailuresKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("old.pdf"));
    SaveWholeFile(pdf, QByteArray("old"));
    TPreviewDocument empty;
    EXPECT_THROW(PrintPagesToPdf(empty, QString(), pdf), EPrintError);
    EXPECT_EQ(Contents(pdf), QByteArray("old"));

    // A folder where the file should go cannot be replaced.
    const QString busy = dir.filePath(QStringLiteral("busy.pdf"));
    ASSERT_TRUE(QDir().mkpath(busy));
    TPreviewDocument doc;
    Build(doc, {poPortrait});
    EXPECT_ANY_THROW(PrintPagesToPdf(doc, QString(), busy));
    EXPECT_TRUE(QFileInfo(busy).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")});
}
