/*
 * Tests for result values and the text export. GetHydroBranchParam and the washer and shortage
 * cell helpers are checked on a TResultFixture. ExportResultsText writes the visible result
 * columns as CP1251 lines into a temporary folder, and its failures are read back through the
 * message of EResultExportError. The last test checks the mapping from errno to the numeric codes
 * and reason texts those messages use.
 */
#include "model/base/Cp1251.h"
#include "model/document/ColumnModel.h"
#include "model/results/ResultExport.h"
#include "model/results/ResultValues.h"

#include "tests/model/support/MineTestSupport.h"
#include "tests/support/ResultFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

// Builds the result column set with its initial columns and captions, which the export writes as
// its header.
TColumnArray ResultColumns()
{
    TColumnArray cols(TColumnGroup::HydroBranch);
    cols.InitColumns();
    cols.InitColumnCaptions();
    return cols;
}

// Returns the message of the export error thrown for the path, or an empty string when the export
// succeeds.
QString ExportError(const TColumnArray& cols, const THydroBranchList* rows, const QString& path)
{
    try {
        ExportResultsText(cols, rows, path);
    } catch (const EResultExportError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(ResultValues, SectionColumnsAndCranePressures)
{
    TResultFixture f;
    const THydroBranch& first = *f.rows->GetItem(0);
    EXPECT_EQ(GetHydroBranchParam(first, hbpNum), 7);
    EXPECT_EQ(GetHydroBranchParam(first, hbpNumS), 1);
    EXPECT_EQ(GetHydroBranchParam(first, hbpNumE), 11);
    EXPECT_DOUBLE_EQ(GetHydroBranchParam(first, hbpL), 25);
    EXPECT_DOUBLE_EQ(GetHydroBranchParam(first, hbpK), 1.05);
    // hbpLk is the length times the coefficient: 25 × 1.05 = 26.25.
    EXPECT_DOUBLE_EQ(GetHydroBranchParam(first, hbpLk), 25 * 1.05);
    EXPECT_DOUBLE_EQ(GetHydroBranchParam(first, hbpQ), 12.345);
    EXPECT_DOUBLE_EQ(GetHydroBranchParam(first, hbpD), 100);
    EXPECT_EQ(GetHydroBranchParam(first, hbpRemark), 0);
    EXPECT_EQ(GetHydroBranchParam(*f.rows->GetItem(3), hbpNumE), 13);

    // Under this locale guard, the expected cell texts below are written with '.' as the decimal
    // point.
    TCLocale c;
    // Own section 0.75..1 of w7 has a length: its start; crane2's own
    // section has none: the end of the one before.
    EXPECT_DOUBLE_EQ(CranePressure(*f.crane), 140);
    EXPECT_DOUBLE_EQ(CranePressure(*f.crane2), 45);
    EXPECT_EQ(WasherCellText(*f.crane, 0), "12");
    EXPECT_EQ(WasherCellText(*f.crane, 1), "140.0");
    EXPECT_EQ(WasherCellText(*f.crane, 2), "0.0");   // below 150: no excess
    EXPECT_EQ(WasherCellText(*f.crane, 6), "-");     // no washer installed
    // The shortage column is the pressure less 60: 140 − 60 = 80.0 for crane and 45 − 60 = −15.0
    // for crane2.
    EXPECT_EQ(LowerCellText(*f.crane, 2), "80.0");
    EXPECT_EQ(LowerCellText(*f.crane2, 1), "45.0");
    EXPECT_EQ(LowerCellText(*f.crane2, 2), "-15.0");

    f.crane->SetWasherIndex(3);
    f.crane->SetWasherInstalled(true);
    f.crane->SetWasherDiameter(38.5);
    static_cast<TWaterPipePart*>(f.crane->PipePart())->SetPStart(200);
    // With the start pressure raised to 200, the excess is 200 − 150 = 50.0, and the installed
    // washer now shows its diameter instead of "-".
    EXPECT_EQ(WasherCellText(*f.crane, 2), "50.0");
    EXPECT_EQ(WasherCellText(*f.crane, 3), "3 - 39.00");
    EXPECT_EQ(WasherCellText(*f.crane, 4), "101.0");
    EXPECT_EQ(WasherCellText(*f.crane, 5), "99.0");
    EXPECT_EQ(WasherCellText(*f.crane, 6), "38.5");
    // Header captions are split into lines with CR LF.
    EXPECT_EQ(WasherHeader(1), "Давл.до\r\nшайбы\r\n[м вод.ст]");
    EXPECT_EQ(LowerHeader(2), "Недостаток\r\n[м]");
}

// Only four columns are visible, with the remark moved first. Each line puts a tab before every
// field and ends with CR LF, encoded in CP1251, and Q is rounded to two decimals (12.345 becomes
// 12.35). The last row has no remark, so its first field is empty.
TEST(ResultExport, TabbedCp1251LinesWithCrLfForTheVisibleColumns)
{
    TCLocale c;
    TResultFixture f;
    TColumnArray cols = ResultColumns();
    for (int i = 0; i < cols.Count(); ++i)
        cols[i].Visible = cols[i].Param == hbpNum || cols[i].Param == hbpQ
                          || cols[i].Param == hbpRemark || cols[i].Param == hbpNumE;
    cols.MoveRecord(cols.IndexOfParam(hbpRemark), 0); // array order decides

    QTemporaryDir dir;
    const QString path = dir.filePath("r.txt");
    ExportResultsText(cols, f.rows.get(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray expected = StringToCp1251(QStringLiteral(
        "\tКомментарий \tВетвь \tКонеч. узел\tQ [м3/ч]\r\n"
        "\tштрек\t7\t11\t12.35\r\n"
        "\tштрек\t7\t12\t0.00\r\n"
        "\tштрек\t7\t2\t0.00\r\n"
        "\t\t8\t13\t0.00\r\n"));
    EXPECT_EQ(bytes, expected);
}

TEST(ResultExport, NoListWritesNothingAndAnEmptyListOnlyTheHeader)
{
    QTemporaryDir dir;
    const TColumnArray cols = ResultColumns();
    // A null list creates no file at all, while an empty list still writes the header line, so the
    // file holds exactly one CR LF.
    ExportResultsText(cols, nullptr, dir.filePath("none.txt"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.txt")));

    THydroBranchList empty;
    ExportResultsText(cols, &empty, dir.filePath("empty.txt"));
    QFile file(dir.filePath("empty.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(StringToCp1251(QStringLiteral("\tВетвь \tНачал. узел\t"))));
    EXPECT_TRUE(bytes.endsWith(StringToCp1251(QStringLiteral("\tКомментарий \tПотери P [м]\r\n"))));
    EXPECT_EQ(bytes.count("\r\n"), 1);
}

// Each message names only the file, not its folder, followed by CR LF and the reason. A plain file
// used as a folder reads as path not found; a directory standing at the target name reads as
// unknown error.
TEST(ResultExport, ErrorsNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    const TColumnArray cols = ResultColumns();
    THydroBranchList empty;
    const QString prefix = QStringLiteral("Ошибка при экспорте результатов в файл ");

    EXPECT_EQ(ExportError(cols, &empty, dir.filePath("missing/r.txt")),
              prefix + "r.txt:\r\nпуть не найден");
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(ExportError(cols, &empty, dir.filePath("plain/r.txt")),
              prefix + "r.txt:\r\nпуть не найден");
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.txt"));
    EXPECT_EQ(ExportError(cols, &empty, dir.filePath("taken.txt")),
              prefix + "taken.txt:\r\nнеизвестная ошибка");

    if (::geteuid() != 0) { // permissions do not stop root
        ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(ExportError(cols, &empty, dir.filePath("ro/r.txt")),
                  prefix + "r.txt:\r\nотказано в доступе");
        // Write permission is given back so the temporary folder can be removed.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// ENOENT maps to 3 when the folder is missing and to 2 otherwise. Codes with no reason of their
// own, such as 0 or 112, read as unknown error.
TEST(ResultExport, ErrnoMapsToWindowsCodesAndReasons)
{
    struct {
        int err;
        bool folderMissing;
        int code;
    } cases[] = {
        {ENOENT, true, 3}, {ENOTDIR, false, 3}, {ENOENT, false, 2}, {EACCES, false, 5},
        {EPERM, false, 5}, {EROFS, false, 5},   {EBUSY, false, 32}, {ETXTBSY, false, 32},
        {ENOSPC, false, 0}, {EISDIR, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsErrorCode(c.err, c.folderMissing), c.code) << c.err;
    EXPECT_EQ(IOErrorText(2), "файл не найден");
    EXPECT_EQ(IOErrorText(3), "путь не найден");
    EXPECT_EQ(IOErrorText(5), "отказано в доступе");
    EXPECT_EQ(IOErrorText(32), "файл занят другим приложением");
    EXPECT_EQ(IOErrorText(0), "неизвестная ошибка");
    EXPECT_EQ(IOErrorText(112), "неизвестная ошибка");
}
