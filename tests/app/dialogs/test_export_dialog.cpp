/*
 * Runs ExecuteExport against a fake document window. Its save-file service records the title,
 * filter, default extension and preset filter index it is given, then answers with a set file name
 * and, optionally, a different filter index. Its mdf service only records paths. The tests check
 * which filters are offered, which one is preset, how the extension picks the format, the layout
 * of the text file and the error messages.
 */
#include "app/dialogs/ImpExpResults.h"
#include "model/files/ImpExpKromvital.h"
#include "model/results/ResultExport.h"

#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/ResultFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TExportFixture {
    TFakeDocumentWindow doc;
    QTemporaryDir dir;
    QString answer;          // the name the dialog gives back
    int answerFilter = 0;    // 0: keep the preset
    QString askedFilter;
    QString askedTitle;
    QString askedExt;
    int askedPreset = 0;
    QStringList mdfExports;

    TExportServices Services()
    {
        TExportServices s;
        s.SaveFileName = [this](QWidget*, const QString& title, const QString& filter,
                                const QString& ext, int& index) {
            askedTitle = title;
            askedFilter = filter;
            askedExt = ext;
            askedPreset = index;
            // A non-zero answerFilter overwrites the index the dialog preset, as a user switching
            // filters would.
            if (answerFilter)
                index = answerFilter;
            return answer;
        };
        s.ExportMdf = [this](IDocumentWindow&, const QString& path) { mdfExports << path; };
        return s;
    }

    void InjectResults(TResultFixture& f)
    {
        doc.ResultLists.SetHydroBranches(std::move(f.rows));
    }
};

} // namespace

TEST(ExportDialog, FilterAndPresetFollowTheResults)
{
    TExportFixture e;
    e.answer.clear();
    // An empty name stands for a cancelled save, and the result is false. With no hydro results,
    // only the mdf filter is offered.
    EXPECT_FALSE(ExecuteExport(e.doc, nullptr, e.Services()));
    EXPECT_EQ(e.askedTitle, "Экспорт");
    EXPECT_EQ(e.askedFilter, "Кромвиталь 1.5 (*.mdf)|*.mdf");
    EXPECT_EQ(e.askedExt, ".mdf");
    EXPECT_EQ(e.askedPreset, 1);

    // An empty result list is enough to add the text filter.
    e.doc.ResultLists.SetHydroBranches(std::make_unique<THydroBranchList>());
    ExecuteExport(e.doc, nullptr, e.Services());
    EXPECT_EQ(e.askedFilter, "Кромвиталь 1.5 (*.mdf)|*.mdf|Результаты расчета (*.txt)|*.txt");
    EXPECT_EQ(e.askedPreset, 1);
    // On the results page the text filter, number 2, is preset.
    e.doc.Page = TDocumentPage::Results;
    ExecuteExport(e.doc, nullptr, e.Services());
    EXPECT_EQ(e.askedPreset, 2);
    EXPECT_TRUE(e.mdfExports.isEmpty());
}

TEST(ExportDialog, TheExtensionDecides)
{
    TExportFixture e;
    e.answer = e.dir.filePath("x.doc");
    try {
        ExecuteExport(e.doc, nullptr, e.Services());
        ADD_FAILURE() << "no error";
    } catch (const EResultExportError& err) {
        EXPECT_EQ(err.Message(), "Указано неизвестное расширение файла");
    }

    // Without an extension, the preset filter 1 adds .mdf. An upper-case extension is kept as
    // typed.
    e.answer = e.dir.filePath("plan");
    EXPECT_TRUE(ExecuteExport(e.doc, nullptr, e.Services()));
    e.answer = e.dir.filePath("Plan.MDF");
    EXPECT_TRUE(ExecuteExport(e.doc, nullptr, e.Services()));
    EXPECT_EQ(e.mdfExports, (QStringList{e.dir.filePath("plan.mdf"), e.dir.filePath("Plan.MDF")}));

    // Without results a text export writes nothing and says nothing.
    e.answer = e.dir.filePath("r.txt");
    // The result is true although no file exists, because the text export had no results to write.
    EXPECT_TRUE(ExecuteExport(e.doc, nullptr, e.Services()));
    EXPECT_FALSE(QFile::exists(e.answer));
}

TEST(ExportDialog, TextExportOfInjectedResults)
{
    TExportFixture e;
    TResultFixture f(&e.doc.Mine());
    e.InjectResults(f);
    e.doc.Page = TDocumentPage::Results;
    e.answer = e.dir.filePath("results"); // the second filter is preset: ".txt"
    EXPECT_TRUE(ExecuteExport(e.doc, nullptr, e.Services()));
    QFile file(e.dir.filePath("results.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Each of the five lines starts with a tab and ends in CR LF. Splitting on LF therefore leaves
    // a CR at each end and an empty last piece.
    ASSERT_EQ(lines.size(), 6); // header, four rows, nothing after the last CR LF
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(lines[i].startsWith('\t')) << i;
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    }
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_TRUE(e.mdfExports.isEmpty());

    // A missing folder raises an error that names only the file, not the path.
    e.answer = e.dir.filePath("missing/r.TXT");
    try {
        ExecuteExport(e.doc, nullptr, e.Services());
        ADD_FAILURE() << "no error";
    } catch (const EResultExportError& err) {
        EXPECT_EQ(err.Message(), "Ошибка при экспорте результатов в файл r.TXT:\r\nпуть не найден");
    }
}

TEST(ExportDialog, MdfChoiceWritesTheKromvitalFileByDefault)
{
    TExportFixture e;
    TExportServices s = e.Services();
    // With no mdf service the built-in writer runs, and its bytes match SiblingFileBytes of the
    // same mine.
    s.ExportMdf = nullptr;
    e.answer = e.dir.filePath("k.mdf");
    EXPECT_TRUE(ExecuteExport(e.doc, nullptr, s));
    QFile file(e.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SiblingFileBytes(e.doc.Mine()));
}
